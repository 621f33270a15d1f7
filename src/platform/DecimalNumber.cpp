/*
 * Stores a number as a sign, a 128-bit mantissa with no trailing zeros and an exponent of ten.
 * Arithmetic goes through decimal digit strings. operator+ lines both addends up at the lower
 * exponent, adds or subtracts them digit by digit, and hands the result to fromDigits. fromDigits
 * strips leading zeros, rounds to 38 digits, moves trailing zeros into the exponent and clamps the
 * exponent to int. fromString and fromDouble parse into the same digits-and-exponent form and also
 * end in fromDigits. toString writes the digits back out in plain notation.
 */
#include "tabwright/platform/DecimalNumber.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tabwright {

namespace {

// Compares two digit strings without leading zeros as whole numbers.
int compareMagnitudes(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // With equal lengths, comparing the text gives the numeric order.
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string withoutLeadingZeros(std::string digits)
{
    const auto first = digits.find_first_not_of('0');
    // All zeros become the empty string, which fromDigits reads as zero.
    return first == std::string::npos ? std::string() : digits.substr(first);
}

std::string addMagnitudes(const std::string &a, const std::string &b)
{
    std::string sum;
    int carry = 0;
    // The loop keeps going while a carry is left: "999" + "1" gives "0001", reversed to "1000".
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
        const int da = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
        const int db = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
        const int d = da + db + carry;
        sum.push_back(char('0' + d % 10));
        carry = d / 10;
    }
    std::reverse(sum.begin(), sum.end());
    return sum;
}

// a - b for a >= b.
std::string subtractMagnitudes(const std::string &a, const std::string &b)
{
    std::string difference;
    int borrow = 0;
    // Example: "1000" - "1" gives "0999", and the leading zero is then stripped to "999".
    for (std::size_t i = 0; i < a.size(); ++i) {
        int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = d < 0;
        difference.push_back(char('0' + (d + 10) % 10));
    }
    std::reverse(difference.begin(), difference.end());
    return withoutLeadingZeros(difference);
}

} // namespace

DecimalNumber::DecimalNumber(qint64 value)
{
    m_negative = value < 0;
    // Negating the smallest qint64 overflows; its magnitude fits unsigned.
    m_mantissa = m_negative ? Mantissa(0) - Mantissa(value) : Mantissa(value);
    // 1200 becomes mantissa 12, exponent 2, the same fields fromString("12e2") gives, so the
    // defaulted == treats equal values alike.
    while (m_mantissa != 0 && m_mantissa % 10 == 0) {
        m_mantissa /= 10;
        ++m_exponent;
    }
}

DecimalNumber DecimalNumber::notANumber()
{
    DecimalNumber number;
    number.m_notANumber = true;
    return number;
}

DecimalNumber DecimalNumber::fromDouble(double value)
{
    if (!std::isfinite(value))
        return notANumber();
    // Shortest text makes 0.1 exactly 1e-1 rather than its binary expansion. For a finite double
    // the text is digits, an optional point and an exponent within range, so fromString accepts
    // it.
    return *fromString(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

std::optional<DecimalNumber> DecimalNumber::fromString(const QString &text)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    std::string digits;
    qint64 exponent = 0;
    bool seenPoint = false, seenDigit = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            seenDigit = true;
            digits.push_back(char(c.unicode()));
            if (seenPoint)
                --exponent;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            // Parsing stops at the first other character; only an exponent may follow.
            break;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        bool ok = false;
        // toInt fails on text such as "1e" or "1e2.5", and the whole number is then refused.
        const int power = s.mid(i + 1).toInt(&ok);
        if (!ok || std::abs(power) > maximumTextExponent)
            return std::nullopt;
        exponent += power;
        i = s.size();
    }
    // Text left over is refused, as in "12abc"; in "1.2.3" the second point ends the loop and is
    // caught here.
    if (i != s.size())
        return std::nullopt;
    return fromDigits(negative, std::move(digits), exponent);
}

DecimalNumber DecimalNumber::fromDigits(bool negative, std::string digits, qint64 exponent)
{
    digits = withoutLeadingZeros(std::move(digits));
    DecimalNumber number;
    if (digits.empty())
        return number;
    if (digits.size() > std::size_t(maximumDigits)) {
        // The first digit dropped decides the rounding, applied to the magnitude so the sign does
        // not matter. With 40 digits, the exponent rises by 2 and the 39th digit is checked
        // against '5'.
        const bool roundUp = digits[maximumDigits] >= '5';
        exponent += qint64(digits.size()) - maximumDigits;
        digits.resize(maximumDigits);
        if (roundUp)
            digits = addMagnitudes(digits, "1");
        // 99..9 rounded up gains a digit, which is a zero.
        if (digits.size() > std::size_t(maximumDigits)) {
            digits.pop_back();
            ++exponent;
        }
    }
    // By this point the digits are not empty and do not start with '0', so the loop stops.
    // Rounding up "…99" can leave zeros at the end to strip.
    while (digits.back() == '0') {
        digits.pop_back();
        ++exponent;
    }
    for (char d : digits)
        number.m_mantissa = number.m_mantissa * 10 + Mantissa(d - '0');
    number.m_negative = negative;
    // An exponent beyond int's range is clamped rather than wrapped.
    number.m_exponent = int(std::clamp<qint64>(exponent, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
    return number;
}

std::string DecimalNumber::digits() const
{
    std::string digits;
    // Zero gives the empty string.
    for (Mantissa m = m_mantissa; m != 0; m /= 10)
        digits.push_back(char('0' + int(m % 10)));
    std::reverse(digits.begin(), digits.end());
    return digits;
}

DecimalNumber DecimalNumber::operator+(const DecimalNumber &other) const
{
    if (m_notANumber || other.m_notANumber)
        return notANumber();
    if (other.isZero())
        return *this;
    if (isZero())
        return other;
    // An addend whose leading digit lies more than two places below the other
    // addend's last digit cannot reach the 38 digits kept.
    const DecimalNumber &high = m_exponent >= other.m_exponent ? *this : other;
    const DecimalNumber &low = m_exponent >= other.m_exponent ? other : *this;
    std::string highDigits = high.digits();
    std::string lowDigits = low.digits();
    const qint64 gap = qint64(high.m_exponent) - low.m_exponent;
    // This is how far low's leading digit sits below high's last digit. For 1e50 + 1: gap 50, less
    // 1 digit, is 49 > 40, so 1e50 comes back unchanged.
    if (gap - qint64(lowDigits.size()) > maximumDigits + 2)
        return high;
    // Padding high with zeros puts both at low's exponent. For 20 + 1.5: "2" with exponent 1
    // becomes "200", and "200" + "15" is "215" with exponent -1, that is 21.5.
    highDigits.append(std::size_t(gap), '0');

    if (high.m_negative == low.m_negative)
        return fromDigits(high.m_negative, addMagnitudes(highDigits, lowDigits), low.m_exponent);
    const int order = compareMagnitudes(highDigits, lowDigits);
    // Exact cancellation gives the default zero, which is never negative.
    if (order == 0)
        return DecimalNumber();
    // The larger magnitude keeps its sign: 3 + (-5) gives "5" - "3" = 2, negative.
    return order > 0 ? fromDigits(high.m_negative, subtractMagnitudes(highDigits, lowDigits), low.m_exponent)
                     : fromDigits(low.m_negative, subtractMagnitudes(lowDigits, highDigits), low.m_exponent);
}

DecimalNumber DecimalNumber::operator-() const
{
    DecimalNumber negated = *this;
    // Zero and NaN keep their sign, so a negative zero never comes about.
    if (!isZero() && !m_notANumber)
        negated.m_negative = !m_negative;
    return negated;
}

double DecimalNumber::toDouble() const
{
    return m_notANumber ? std::numeric_limits<double>::quiet_NaN() : toString().toDouble();
}

QString DecimalNumber::toString() const
{
    if (m_notANumber)
        return QStringLiteral("NaN");
    if (isZero())
        return QStringLiteral("0");
    std::string text = digits();
    if (m_exponent >= 0) {
        // Example: mantissa 12 with exponent 2 gives "1200".
        text.append(std::size_t(m_exponent), '0');
    } else {
        const std::size_t fraction = std::size_t(-qint64(m_exponent));
        // Example: mantissa 5 with exponent -3 adds three zeros to make "0005", and the point goes
        // in 3 places from the end: "0.005".
        if (fraction >= text.size())
            text.insert(0, fraction - text.size() + 1, '0');
        text.insert(text.size() - fraction, 1, '.');
    }
    return (m_negative ? QStringLiteral("-") : QString()) + QString::fromStdString(text);
}

} // namespace tabwright
