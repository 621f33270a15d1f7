// A number formatter driven by a decimal pattern ("#0.00'cm'"), over ICU.
// Digits and separators follow the current locale when the pattern is set;
// the pattern is compiled once in setFormat(), never per value. Subclasses
// refine the object-value conversions, as the library's formatters do.
#pragma once

#include <QCborMap>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace tabwright {

class NumberFormatter
{
public:
    // The platform's behaviour and style numbers, kept for callers that ask.
    static constexpr qint64 FormatterBehavior10_4 = 1040;
    static constexpr qint64 DecimalStyle = 1;

    NumberFormatter();
    virtual ~NumberFormatter();
    NumberFormatter(const NumberFormatter &) = delete;
    NumberFormatter &operator=(const NumberFormatter &) = delete;

    // The pattern in ICU syntax; text meant literally must be quoted
    // (quotedLiteral()). Compiled for the locale current at this call.
    void setFormat(const QString &pattern);
    QString format() const { return m_pattern; }

    std::optional<double> minimum() const { return m_minimum; }
    void setMinimum(std::optional<double> minimum) { m_minimum = minimum; }
    std::optional<double> maximum() const { return m_maximum; }
    void setMaximum(std::optional<double> maximum) { m_maximum = maximum; }

    QString stringFromNumber(double value) const;
    // The number the whole text stands for (surrounding white space
    // allowed), inside minimum and maximum; nothing otherwise.
    std::optional<double> numberFromString(const QString &text) const;
    // The same whether or not the number lies inside minimum and maximum.
    std::optional<double> numberReadFromString(const QString &text) const;

    // Object values: numbers, and strings read as their leading number.
    // Anything else formats as a null string.
    virtual QString stringForObjectValue(const QVariant &object) const;
    // Answers whether the text was read; `object` receives the number.
    virtual bool getObjectValueForStringErrorDescription(QVariant *object, const QString &text,
                                                         QString *errorDescription) const;

    // The formatter's own archive keys ("format", "minimum", "maximum").
    virtual void encodeWithCoder(QCborMap &coder) const;
    virtual void initWithCoder(const QCborMap &coder);

    // `text` as a quoted literal of a pattern (empty stays empty).
    static QString quotedLiteral(const QString &text);
    // The leading number of `text` in the current locale's notation,
    // leading white space skipped, as a scanner reads it.
    static std::optional<double> scanDouble(const QString &text);
    // The leading number of `text` in C notation, 0 when there is none.
    static double leadingDoubleValue(const QString &text);
    // Whether `object` holds a number (not a string, not a container).
    static bool isNumber(const QVariant &object);

private:
    struct Icu;
    QString m_pattern;
    std::unique_ptr<Icu> m_icu;
    std::optional<double> m_minimum;
    std::optional<double> m_maximum;
};

} // namespace tabwright
