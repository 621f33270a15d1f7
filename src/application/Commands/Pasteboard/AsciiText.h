// Loops over text that is mostly ASCII, for the clipboard's million-field
// copies: counted loops without an early exit, so that the compiler turns
// them into vector code. Stateless functions over UTF-8 bytes or UTF-16.
#pragma once

#include <QtGlobal>

#include <type_traits>

namespace AsciiText {

template <typename Unit>
bool isAscii(const Unit *units, qsizetype count)
{
    std::make_unsigned_t<Unit> bits = 0;
    for (qsizetype i = 0; i < count; ++i)
        bits |= std::make_unsigned_t<Unit>(units[i]);
    return bits < 0x80;
}

// ASCII in one unit type to another (UTF-8 to UTF-16 or back).
template <typename From, typename To>
void convert(const From *from, qsizetype count, To *to)
{
    for (qsizetype i = 0; i < count; ++i)
        to[i] = To(from[i]);
}

} // namespace AsciiText
