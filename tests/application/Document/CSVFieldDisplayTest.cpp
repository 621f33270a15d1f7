/*
 * Checks, case by case, that CSVFieldDisplay flags a field holding a line break and shows each
 * break as one U+21B5 sign. A CR LF pair counts once, and tabs and nearby characters such as
 * U+2027 and U+202A stay as they are.
 */
#include "tabwright/application/Document/CSVFieldDisplay.h"

#include <gtest/gtest.h>

TEST(CSVFieldDisplay, EveryLineBreakShowsAsOneReturnSign)
{
    const struct
    {
        QString field;
        bool breaks;
        QString shown;
    } cases[] = {
        {"plain", false, "plain"},
        {"", false, ""},
        {"tab\tstays", false, "tab\tstays"},
        {"a\nb", true, "a\u21B5b"},
        {"a\r\nb", true, "a\u21B5b"},
        {"a\rb", true, "a\u21B5b"},
        {"a\n\nb", true, "a\u21B5\u21B5b"},
        {"a\r\n\r\nb\r", true, "a\u21B5\u21B5b\u21B5"},
        {QString("a") + QChar(0x2028) + "b" + QChar(0x2029), true, "a\u21B5b\u21B5"},
        {QString("arrows ") + QChar(0x2027) + QChar(0x202A), false, QString("arrows ") + QChar(0x2027) + QChar(0x202A)},
    };
    for (const auto &c : cases) {
        // qPrintable puts the failing field into the test message.
        EXPECT_EQ(CSVFieldDisplay::containsLineBreak(c.field), c.breaks) << qPrintable(c.field);
        EXPECT_EQ(CSVFieldDisplay::singleLineText(c.field), c.shown) << qPrintable(c.field);
    }
}
