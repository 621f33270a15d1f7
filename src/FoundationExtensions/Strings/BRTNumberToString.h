// A whole number spelt as decimal text, as letters (1 A, 26 Z, 27 AA: a
// bijective base 26) or as Roman numerals (up to 4999). Zero is "NUL" in
// every kind, as are Roman numbers above 4999.
#pragma once

#include <QString>

using BRTNumberToStringType = qint32;
inline constexpr BRTNumberToStringType BRTNumberDecimal = 0;
inline constexpr BRTNumberToStringType BRTNumberUpperCaseLetters = 1;
inline constexpr BRTNumberToStringType BRTNumberLowerCaseLetters = 2;
inline constexpr BRTNumberToStringType BRTNumberUpperCaseRoman = 3;
inline constexpr BRTNumberToStringType BRTNumberLowerCaseRoman = 4;

// A null string for an unknown type.
QString BRTNumberToString(quint64 number, BRTNumberToStringType type);
// Appends `digit` (0 to 9) with the symbols for one, five and ten.
void BRTAppendRomanDigit(QChar one, QChar five, QChar ten, int digit, QString &string);

namespace BRTNSNumberExtensions {
// The number's unsigned value spelt (a negative one wraps, as unsigned does).
QString numberToStringWithType(qint64 self, BRTNumberToStringType type);
} // namespace BRTNSNumberExtensions
