// Under a limit on the address space (ulimit -v), the large allocations of
// work on other threads (the rows of a read and their lists, long fields,
// bulk edits) stop short of its last part and fail as running out of
// memory. That part stays for the interface thread, which goes on drawing
// meanwhile and then says what happened; its own allocations may use it.
// Without a limit nothing is held back.
#pragma once

#include <cstddef>
#include <optional>

namespace tabwright {

namespace AddressSpaceReserve {

// Whether `bytes` more leave the reserve (room for a thread per core and for
// drawing) free, or the caller is the
// interface thread. Amounts under 64 KB are not looked at: they come from
// memory the allocator holds already, and the reserve has room for them.
bool allows(size_t bytes);
// Throws std::bad_alloc unless allows(bytes).
void check(size_t bytes);
// The bytes of address space left above the reserve under a limit; none
// without a limit (or when the space in use cannot be told).
std::optional<size_t> roomLeft();
// Under a limit, keeps the heap to a few arenas: by default every thread that
// allocates may get one of its own, each taking 64 MB of address space, and a
// few threads then leave no room for the stack of the next one. Without a
// limit nothing changes. Called before threads are made, and again whenever.
void keepHeapArenasFew();

} // namespace AddressSpaceReserve

} // namespace tabwright
