/*
 * Shows and reads whole numbers through an ICU number format opened with the pattern "#0" for the
 * current locale's name. Each IntegerFormatter owns its own Icu handle, and a copy opens a fresh
 * one rather than sharing it. When opening fails, the handle stays null and both conversions give
 * no result. Output picks an ICU call by the value's type. Input strips grouping separators and
 * white space, then requires that ICU consume the whole remaining text.
 */
#include "tabwright/platform/Formatter.h"

#include "tabwright/platform/KeyValueValues.h"

#include <QLocale>
#include <QRegularExpression>

#include <unicode/unum.h>

#include <functional>

struct IntegerFormatter::Icu
{
    UNumberFormat *format = nullptr;

    Icu()
    {
        static const QString pattern = QStringLiteral("#0");
        UErrorCode status = U_ZERO_ERROR;
        const QByteArray locale = QLocale().name().toLatin1();
        format = unum_open(UNUM_PATTERN_DECIMAL, reinterpret_cast<const UChar *>(pattern.utf16()),
                           int32_t(pattern.size()), locale.constData(), nullptr, &status);
        // The handle is cleared on failure so that the destructor and both conversions see no
        // format.
        if (U_FAILURE(status)) {
            format = nullptr;
            return;
        }
        unum_setAttribute(format, UNUM_LENIENT_PARSE, 1);
        // Integer-only parsing stops at the decimal separator instead of reading a fraction, which
        // leaves the position short of the text's end.
        unum_setAttribute(format, UNUM_PARSE_INT_ONLY, 1);
    }
    ~Icu()
    {
        if (format)
            unum_close(format);
    }
};

IntegerFormatter::IntegerFormatter()
    : m_icu(std::make_unique<Icu>())
{
}

IntegerFormatter::~IntegerFormatter() = default;

// The other formatter's handle is ignored and a new one is opened for the current locale, so two
// formatters never close the same UNumberFormat.
IntegerFormatter::IntegerFormatter(const IntegerFormatter &)
    : m_icu(std::make_unique<Icu>())
{
}

QString IntegerFormatter::stringForObjectValue(const QVariant &value) const
{
    if (!m_icu->format || KeyValue::isNil(value))
        return {};
    // A string value gives a null string rather than being parsed and shown again.
    if (value.metaType() == QMetaType::fromType<QString>())
        return {};
    // Whole numbers are formatted as they are: through a double, one above
    // 2^53 would show as a neighbour, and typing the shown text back would
    // change the value.
    std::function<int32_t(UChar *, int32_t, UErrorCode *)> format;
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        format = [this, number = value.toLongLong()](UChar *out, int32_t room, UErrorCode *status) {
            return unum_formatInt64(m_icu->format, number, out, room, nullptr, status);
        };
        break;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // Unsigned values go as decimal digits, because one above the int64 maximum, such as
        // 18446744073709551615, would not fit unum_formatInt64.
        format = [this, digits = QByteArray::number(value.toULongLong())](UChar *out, int32_t room, UErrorCode *status) {
            return unum_formatDecimal(m_icu->format, digits.constData(), int32_t(digits.size()), out, room, nullptr,
                                      status);
        };
        break;
    // Any other type is formatted as a double when QVariant can convert it; otherwise the result
    // is a null string.
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return {};
        format = [this, number](UChar *out, int32_t room, UErrorCode *status) {
            return unum_formatDouble(m_icu->format, number, out, room, nullptr, status);
        };
        break;
    }
    }
    // A whole number of 1e300 has three hundred digits: a text longer than
    // the first guess is formatted again into room of its size.
    QString text(64, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = format(reinterpret_cast<UChar *>(text.data()), int32_t(text.size()), &status);
    // When the first call needs more than 64 UTF-16 units, it reports the needed length, and the
    // second call writes into text resized to exactly that.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        text.resize(length);
        status = U_ZERO_ERROR;
        length = format(reinterpret_cast<UChar *>(text.data()), int32_t(text.size()), &status);
    }
    if (U_FAILURE(status))
        return {};
    text.truncate(length);
    return text;
}

std::optional<QVariant> IntegerFormatter::objectValueForString(const QString &text) const
{
    if (!m_icu->format)
        return std::nullopt;
    // Lenient: grouping separators and white space anywhere are skipped.
    UChar separator[8];
    UErrorCode symbolStatus = U_ZERO_ERROR;
    const int32_t separatorLength =
        unum_getSymbol(m_icu->format, UNUM_GROUPING_SEPARATOR_SYMBOL, separator, 8, &symbolStatus);
    QString trimmed = text;
    if (U_SUCCESS(symbolStatus) && separatorLength > 0)
        trimmed.remove(QString(reinterpret_cast<const QChar *>(separator), separatorLength));
    // With white space gone, a text such as " 1 234 " becomes "1234" before parsing.
    trimmed.remove(QRegularExpression(QStringLiteral("\\s")));
    if (trimmed.isEmpty())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    int32_t position = 0;
    const int64_t number = unum_parseInt64(m_icu->format, reinterpret_cast<const UChar *>(trimmed.utf16()),
                                           int32_t(trimmed.size()), &position, &status);
    // The whole text must be the number: "3.5" or "12abc" stand for none.
    if (U_FAILURE(status) || position != trimmed.size())
        return std::nullopt;
    // The result is always a qlonglong, whatever type the formatted value had.
    return QVariant(qlonglong(number));
}

std::unique_ptr<Formatter> IntegerFormatter::copy() const
{
    // Goes through the copy constructor, so the copy gets its own ICU handle.
    return std::make_unique<IntegerFormatter>(*this);
}
