// Memory that the row arenas map for themselves is invisible to
// AddressSanitizer, which only watches the heap. In builds with it, the
// arenas mark what holds no row as unusable (poisoned) and clear the mark
// as rows are made there, so that a read or write past a row, or into a
// row already freed, is caught as it is on the heap; rows also get a gap
// between them for overflows to land in. Elsewhere all of this is nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TABWRIGHT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TABWRIGHT_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(TABWRIGHT_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace CSVArenaPoisoning {

#if defined(TABWRIGHT_ADDRESS_SANITIZER)
constexpr bool kEnabled = true;
inline void poison(const void *memory, size_t bytes)
{
    ASAN_POISON_MEMORY_REGION(memory, bytes);
}
inline void unpoison(const void *memory, size_t bytes)
{
    ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
}
#else
constexpr bool kEnabled = false;
inline void poison(const void *, size_t) {}
inline void unpoison(const void *, size_t) {}
#endif

// The gap after each row, and the alignment that keeps each gap a whole
// number of the sanitizer's 8-byte granules.
constexpr size_t kGapBytes = kEnabled ? 16 : 0;
constexpr size_t kAlignment = kEnabled ? 8 : 4;

} // namespace CSVArenaPoisoning
