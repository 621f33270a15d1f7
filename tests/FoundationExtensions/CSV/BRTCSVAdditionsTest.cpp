/*
 * Tests the CSV string helpers: cutting a fixed string's length off both ends, trimming characters
 * chosen by a predicate, and replacing substrings.
 */
#include "tabwright/FoundationExtensions/CSV/BRTCSVAdditions.h"

#include <gtest/gtest.h>

using namespace BRTCSVAdditions;

TEST(CSVAdditions, TrimString)
{
    const std::tuple<QString, QString, QString> cases[] = {
        {"\"ab\"", "\"", "ab"},
        {"xxabxx", "xx", "ab"},   // cuts without comparing
        {"\"", "\"", ""},         // too short for both cuts: empty, never out of range
        {"", "\"", ""},
    };
    for (const auto &[text, cut, expected] : cases) {
        QString s = text;
        trimString_csv(s, cut);
        EXPECT_EQ(s, expected) << text.toStdString();
    }
}

TEST(CSVAdditions, TrimCharactersInSetAndReplace)
{
    // The line-break predicate also covers U+2028 and U+0085, so all of these are trimmed from
    // both ends while the inner LF is kept.
    QString s = QString::fromUtf8("\n\u2028a\nb\r\u0085");
    trimCharactersInSet_csv(s, isLineBreak_csv);
    EXPECT_EQ(s, "a\nb");
    s = QString::fromUtf8("\u00A0\t a b \u3000");
    trimCharactersInSet_csv(s, isWhiteSpace_csv);
    EXPECT_EQ(s, "a b");
    // Replacement scans left to right without overlapping. Three leading quotes become two (one
    // pair plus the leftover quote), and four trailing quotes become two.
    s = "\"\"\"a\"\"\"\"";
    replaceOccurrencesOfStringWithString_csv(s, "\"\"", "\"");
    EXPECT_EQ(s, "\"\"a\"\"");
}
