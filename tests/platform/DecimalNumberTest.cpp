/*
 * Checks DecimalNumber, a decimal value kept to 38 significant digits. Parsing accepts signs,
 * exponents and surrounding spaces and refuses malformed text. toString writes plain digits with
 * no exponent and no trailing zeros. Addition is exact in decimal and rounds half away from zero
 * past the kept digits. Whole numbers and doubles convert, and NaN or infinity turn into a NaN
 * that spreads through sums.
 */
#include "tabwright/platform/DecimalNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tabwright;

namespace {

// Parses text that a test expects to be valid. A parse failure is recorded as a non-fatal
// expectation, and NaN is returned so the test still runs on.
DecimalNumber dec(const char *text)
{
    const auto number = DecimalNumber::fromString(QString::fromLatin1(text));
    EXPECT_TRUE(number.has_value()) << text;
    return number.value_or(DecimalNumber::notANumber());
}

TEST(DecimalNumber, ReadsAndWritesPlainDecimalText)
{
    const struct
    {
        const char *text, *written;
    } cases[] = {
        {"0.1", "0.1"},       {"-12.50", "-12.5"}, {"+7", "7"},        {"1e3", "1000"},
        {"2.5E-3", "0.0025"}, {"000.000", "0"},    {"-0", "0"},        {".5", "0.5"},
        {"1.", "1"},          {" 42 ", "42"},      {"1e-7", "0.0000001"},
        // More than 38 digits: rounded half away from zero.
        {"123456789012345678901234567890123456785", "123456789012345678901234567890123456790"},
        {"-99999999999999999999999999999999999999.5", "-100000000000000000000000000000000000000"},
    };
    // Each case round-trips text through parse and write. For example, "-12.50" loses its trailing
    // zero and "1e3" is written out as "1000".
    for (const auto &c : cases)
        EXPECT_EQ(dec(c.text).toString(), QString::fromLatin1(c.written)) << c.text;

    // Empty text, a bare sign or point, a second point, an exponent without digits, trailing
    // letters, hex and an exponent as large as 1001 are all refused, not read as zero.
    for (const char *bad : {"", "-", ".", "1.2.3", "1e", "1e5x", "abc", "0x10", "1e1001"})
        EXPECT_FALSE(DecimalNumber::fromString(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(DecimalNumber, SumsExactlyInDecimal)
{
    const struct
    {
        const char *a, *b, *sum;
    } cases[] = {
        {"0.1", "0.2", "0.3"},
        {"0.7", "-0.2", "0.5"},
        {"-0.7", "0.2", "-0.5"},
        {"0.3", "-0.3", "0"},
        {"1e20", "0.01", "100000000000000000000.01"},
        {"999.99", "0.01", "1000"},
        {"-1000", "0.001", "-999.999"},
        // 39 digits exact, 38 kept: the last one rounds half away from zero.
        {"10000000000000000000000000000000000000", "0.5", "10000000000000000000000000000000000001"},
        {"-10000000000000000000000000000000000000", "-0.4", "-10000000000000000000000000000000000000"},
        // A tiny addend far below the kept digits changes nothing, either way.
        {"1e50", "1e-50", "100000000000000000000000000000000000000000000000000"},
        {"1e50", "-1e-50", "100000000000000000000000000000000000000000000000000"},
        {"1e50", "1e13", "100000000000000000000000000000000000010000000000000"},
    };
    // Each sum is checked in both orders, so the rounding and the choice of result digits cannot
    // depend on which operand comes first.
    for (const auto &c : cases) {
        EXPECT_EQ((dec(c.a) + dec(c.b)).toString(), QString::fromLatin1(c.sum)) << c.a << " + " << c.b;
        EXPECT_EQ((dec(c.b) + dec(c.a)).toString(), QString::fromLatin1(c.sum)) << c.b << " + " << c.a;
    }
    // The sum equals the parsed 0.3 exactly, unlike binary doubles, where 0.1 + 0.2 gives the
    // 0.30000000000000004 that is checked to differ.
    EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
    EXPECT_NE(dec("0.1") + dec("0.2"), dec("0.30000000000000004"));
}

TEST(DecimalNumber, ConvertsWholeNumbersAndDoubles)
{
    EXPECT_EQ(DecimalNumber(std::numeric_limits<qint64>::min()).toString(), "-9223372036854775808");
    EXPECT_EQ(DecimalNumber(1200), dec("1.2e3"));
    EXPECT_EQ(DecimalNumber::fromDouble(0.1).toString(), "0.1");
    EXPECT_EQ(DecimalNumber::fromDouble(-2.5e-7).toString(), "-0.00000025");
    EXPECT_EQ(DecimalNumber::fromDouble(1e300).toDouble(), 1e300);
    EXPECT_DOUBLE_EQ(dec("0.3").toDouble(), 0.3);

    // NaN from a double stays NaN after adding 1, infinity turns into NaN when added, and NaN
    // writes as "NaN".
    const DecimalNumber nan = DecimalNumber::fromDouble(std::nan(""));
    EXPECT_TRUE(nan.isNotANumber());
    EXPECT_TRUE((nan + DecimalNumber(1)).isNotANumber());
    EXPECT_TRUE((DecimalNumber(1) + DecimalNumber::fromDouble(INFINITY)).isNotANumber());
    EXPECT_EQ(nan.toString(), "NaN");
}

} // namespace
