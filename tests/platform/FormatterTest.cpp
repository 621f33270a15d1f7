/*
 * Checks that IntegerFormatter prints whole numbers with every digit and parses such a string back
 * into a qlonglong.
 */
#include "tabwright/platform/Formatter.h"

#include <gtest/gtest.h>

// A whole number is shown with all its digits, however many.
TEST(IntegerFormatter, ShowsEveryDigit)
{
    const IntegerFormatter formatter;
    EXPECT_EQ(formatter.stringForObjectValue(QVariant(qlonglong(-42))), "-42");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so exact output shows the value is
    // not passed through floating point.
    EXPECT_EQ(formatter.stringForObjectValue(QVariant(qlonglong(9007199254740993))), "9007199254740993");
    EXPECT_EQ(formatter.stringForObjectValue(QVariant(~qulonglong(0))), "18446744073709551615");
    const QString huge = formatter.stringForObjectValue(QVariant(1e300));
    // A leading 1 plus 300 digits; only the length and first digit are checked because the double
    // nearest 1e300 is not exactly ten to the 300th.
    EXPECT_EQ(huge.size(), 301) << huge.toStdString();
    EXPECT_TRUE(huge.startsWith(u'1'));
    EXPECT_EQ(formatter.objectValueForString(QStringLiteral("9007199254740993")), QVariant(qlonglong(9007199254740993)));
}
