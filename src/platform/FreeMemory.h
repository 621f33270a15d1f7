// How much more memory the process may take now: what the system says is
// available without swapping (MemAvailable), and under a limit on the
// address space no more than the room left above the reserve. For bounds a
// command names before it starts, not for promises: another program may take
// the memory meanwhile.
#pragma once

#include <QtGlobal>

#include <optional>

namespace tabwright {

namespace FreeMemory {

// None when the system does not tell.
std::optional<qint64> bytes();

} // namespace FreeMemory

} // namespace tabwright
