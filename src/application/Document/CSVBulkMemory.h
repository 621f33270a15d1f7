// Raw, growable memory for the large arrays of a bulk edit (a batch of a
// million field writes and its undo record). Small sizes live on the heap;
// large ones in anonymous memory with transparent huge pages, which costs a
// fraction of the page faults of ordinary pages, and grows by remapping
// instead of copying. Holds bytes only: the owner constructs and destroys
// what it keeps there. Move-only; owns its memory.
#pragma once

#include <cstddef>

class CSVBulkMemory
{
public:
    CSVBulkMemory() = default;
    CSVBulkMemory(CSVBulkMemory &&other) noexcept;
    CSVBulkMemory &operator=(CSVBulkMemory &&other) noexcept;
    CSVBulkMemory(const CSVBulkMemory &) = delete;
    CSVBulkMemory &operator=(const CSVBulkMemory &) = delete;
    ~CSVBulkMemory();

    void *data() const { return m_data; }
    size_t capacity() const { return m_capacity; }
    // Room for at least `bytes`, the first `used` of them kept (a growing
    // owner asks for more than it needs, so growth stays rare). Throws
    // std::bad_alloc when no memory can be had.
    void reserve(size_t bytes, size_t used);
    // How many bytes from the start the owner has filled: in sanitizer
    // builds the mapped bytes past them are marked unusable (see
    // CSVArenaPoisoning.h), so that reading what was never written is
    // caught. Set before writing further.
    void setUsedBytes(size_t used);

    // Faults fresh anonymous memory in, a slice per thread: on a large bulk
    // edit, the system filling new pages costs more than the work itself.
    // Where the system cannot, the memory simply faults in on first use.
    static void populate(void *memory, size_t bytes);

private:
    void release();

    void markMappedTail();

    void *m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_used = 0;
    bool m_mapped = false;
};
