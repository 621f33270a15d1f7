// A decimal number: sign, up to 38 significant decimal digits and a power of
// ten, so 0.1 + 0.2 is 0.3 exactly; or "not a number", which every sum with
// it gives. A sum is formed exactly, then rounded to 38 digits, half away
// from zero. The exponent is a plain int, wide enough for any double. A value
// type; copies are independent.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace tabwright {

class DecimalNumber
{
public:
    static constexpr int maximumDigits = 38;
    static constexpr int maximumTextExponent = 1000;

    DecimalNumber() = default; // zero
    DecimalNumber(qint64 value);
    // The shortest decimal text that reads back as the same double; not a
    // number for an infinity or NaN.
    static DecimalNumber fromDouble(double value);
    static DecimalNumber notANumber();
    // Plain or exponent notation ("-12.5", "1e-3"); nothing for other text
    // and for a written exponent beyond +-1000 (doubles need at most 324).
    static std::optional<DecimalNumber> fromString(const QString &text);

    DecimalNumber operator+(const DecimalNumber &other) const;
    DecimalNumber &operator+=(const DecimalNumber &other) { return *this = *this + other; }
    DecimalNumber operator-() const;

    bool isNotANumber() const { return m_notANumber; }
    bool isZero() const { return !m_notANumber && m_mantissa == 0; }
    bool isNegative() const { return m_negative; }
    double toDouble() const;
    // Plain notation without trailing zeros: "0.3", "-12", "100"; "NaN".
    QString toString() const;

    bool operator==(const DecimalNumber &other) const = default;

private:
    using Mantissa = unsigned __int128;

    // Digits most significant first, any number of them, times 10^exponent.
    static DecimalNumber fromDigits(bool negative, std::string digits, qint64 exponent);
    std::string digits() const;

    bool m_notANumber = false;
    bool m_negative = false;
    Mantissa m_mantissa = 0; // below 10^38
    int m_exponent = 0;
};

} // namespace tabwright
