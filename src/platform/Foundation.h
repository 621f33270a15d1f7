// Value conventions shared by every layer.
#pragma once

#include <QtGlobal>

#include <limits>

namespace tabwright {

// "Not found": the largest signed 64-bit integer. Stored in files and
// settings, so it is never -1 and never narrowed.
inline constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

// A text encoding number as the document formats store it (UTF-8 is 4).
// Always unsigned 64-bit: values such as 0x8C000100 exceed 32-bit signed.
using StringEncoding = quint64;

} // namespace tabwright
