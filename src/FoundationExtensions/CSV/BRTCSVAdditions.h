// The three string helpers the CSV reader finishes its fields with, and the
// two character sets it classifies by. Free functions on a QString that they
// change in place; the range forms let the reader work without copies.
#pragma once

#include <QChar>
#include <QString>

#include <array>
#include <cstddef>

namespace BRTCSVAdditions {

// U+000A through U+000D, U+0085, U+2028 and U+2029: every one ends a line.
constexpr bool isLineBreak_csv(char16_t unit)
{
    return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

// Every unit of that set, for the tables built from it.
inline constexpr auto lineBreakUnits_csv = [] {
    constexpr auto count = [] {
        std::size_t n = 0;
        for (char32_t unit = 0; unit <= 0xFFFF; ++unit)
            n += isLineBreak_csv(char16_t(unit));
        return n;
    }();
    std::array<char16_t, count> units{};
    std::size_t n = 0;
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit)
        if (isLineBreak_csv(char16_t(unit)))
            units[n++] = char16_t(unit);
    return units;
}();

// Categories Zs, Zl and Zp plus U+0009 through U+000D and U+0085; all of
// them lie in the basic plane, so a code unit test is exact.
inline bool isWhiteSpace_csv(char16_t unit)
{
    return QChar::isSpace(unit);
}

// Narrows [begin, end) of `text` so that neither end holds a unit of the set.
template<typename InSet>
void trimRange_csv(const QChar *text, qsizetype &begin, qsizetype &end, InSet inSet)
{
    while (begin < end && inSet(text[begin].unicode()))
        ++begin;
    while (end > begin && inSet(text[end - 1].unicode()))
        --end;
}

// Removes as many characters as `s` has from the start and then from the
// end, without comparing: the caller has checked that both ends match. A
// receiver too short for both cuts ends up empty.
void trimString_csv(QString &self, const QString &s);

// Trims the units for which `inSet` answers true from both ends.
template<typename InSet>
void trimCharactersInSet_csv(QString &self, InSet inSet)
{
    qsizetype begin = 0;
    qsizetype end = self.size();
    trimRange_csv(self.constData(), begin, end, inSet);
    if (begin == 0 && end == self.size())
        return;
    self = self.mid(begin, end - begin);
}

// Every occurrence, literal comparison, left to right, non-overlapping.
void replaceOccurrencesOfStringWithString_csv(QString &self, const QString &target,
                                              const QString &replacement);

} // namespace BRTCSVAdditions
