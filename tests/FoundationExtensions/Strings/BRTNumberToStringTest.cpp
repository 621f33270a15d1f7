/*
 * Checks BRTNumberToString in decimal, letter and Roman spellings, plus the helper that appends
 * one Roman digit. Zero in any spelling and Roman numbers from 5000 up come out as "NUL", and a
 * type value the function does not handle gives a null string.
 */
#include "tabwright/FoundationExtensions/Strings/BRTNumberToString.h"

#include <gtest/gtest.h>

namespace {

TEST(BRTNumberToString, SpellingsOfEveryKind)
{
    struct Case { quint64 number; BRTNumberToStringType type; const char *text; };
    // Letters count in bijective base 26 with no zero digit: 27 is "AA", 702 = 26 × 27 is "ZZ",
    // and 703 starts "AAA". Roman thousands repeat "M", so 4999 still has a spelling.
    const Case cases[] = {
        {0, BRTNumberDecimal, "NUL"},
        {0, BRTNumberUpperCaseRoman, "NUL"},
        {0, BRTNumberLowerCaseLetters, "NUL"},
        {42, BRTNumberDecimal, "42"},
        {18446744073709551615ull, BRTNumberDecimal, "18446744073709551615"},
        {1, BRTNumberUpperCaseLetters, "A"},
        {26, BRTNumberUpperCaseLetters, "Z"},
        {27, BRTNumberUpperCaseLetters, "AA"},
        {28, BRTNumberUpperCaseLetters, "AB"},
        {702, BRTNumberUpperCaseLetters, "ZZ"},
        {703, BRTNumberUpperCaseLetters, "AAA"},
        {28, BRTNumberLowerCaseLetters, "ab"},
        {1, BRTNumberUpperCaseRoman, "I"},
        {4, BRTNumberUpperCaseRoman, "IV"},
        {9, BRTNumberUpperCaseRoman, "IX"},
        {14, BRTNumberUpperCaseRoman, "XIV"},
        {40, BRTNumberUpperCaseRoman, "XL"},
        {90, BRTNumberUpperCaseRoman, "XC"},
        {400, BRTNumberUpperCaseRoman, "CD"},
        {1666, BRTNumberUpperCaseRoman, "MDCLXVI"},
        {1994, BRTNumberUpperCaseRoman, "MCMXCIV"},
        {3888, BRTNumberUpperCaseRoman, "MMMDCCCLXXXVIII"},
        {4000, BRTNumberUpperCaseRoman, "MMMM"},
        {4999, BRTNumberUpperCaseRoman, "MMMMCMXCIX"},
        {5000, BRTNumberUpperCaseRoman, "NUL"},
        {1994, BRTNumberLowerCaseRoman, "mcmxciv"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BRTNumberToString(c.number, c.type), QString::fromLatin1(c.text)) << c.number << " type " << c.type;
    EXPECT_TRUE(BRTNumberToString(5, 5).isNull());
    EXPECT_EQ(BRTNSNumberExtensions::numberToStringWithType(12, BRTNumberUpperCaseRoman), "XII");
}

TEST(BRTNumberToString, RomanDigits)
{
    const char *const expected[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", ""};
    for (int digit = 0; digit <= 10; ++digit) {
        QString text = QStringLiteral(">");
        // The helper takes the one, five and ten letters and appends to the given text. The ">"
        // prefix shows it appends rather than replaces, and digits 0 and 10 append nothing.
        BRTAppendRomanDigit(u'I', u'V', u'X', digit, text);
        EXPECT_EQ(text, QStringLiteral(">") + QString::fromLatin1(expected[digit])) << digit;
    }
}

} // namespace
