/*
 * Formats and reads numbers through an ICU UNumberFormat compiled from a decimal pattern for the
 * current locale. setFormat builds the formatter with lenient parsing off. Formatting falls back
 * to QString::number when no formatter could be built. Reading requires the whole trimmed text to
 * be one number, and numberFromString then applies the optional minimum and maximum. Static
 * helpers quote literals, scan a leading number in locale or C notation, and classify QVariant
 * numbers; the coder methods archive the pattern and bounds.
 */
#include "tabwright/platform/NumberFormatter.h"

#include <QLocale>
#include <QMetaType>
#include <QRegularExpression>

#include <unicode/unum.h>

using namespace tabwright;

namespace tabwright {

namespace {

// ICU knows the C locale as the POSIX variant of US English.
QByteArray icuLocaleName()
{
    const QString name = QLocale().name();
    // QLocale() gives the default locale's name, such as "de_DE". Only "C" is renamed, for ICU.
    return (name == QLatin1String("C") ? QStringLiteral("en_US_POSIX") : name).toLatin1();
}

struct UNumberFormatCloser
{
    void operator()(UNumberFormat *format) const { unum_close(format); }
};
using UniqueFormat = std::unique_ptr<UNumberFormat, UNumberFormatCloser>;

UniqueFormat openFormat(UNumberFormatStyle style, const QString &pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    // UChar and QString's storage are both UTF-16, so the buffer is passed as is. For styles other
    // than the pattern styles, ICU does not use the pattern.
    UNumberFormat *format = unum_open(style, reinterpret_cast<const UChar *>(pattern.utf16()),
                                      int32_t(pattern.size()), icuLocaleName().constData(), &parseError,
                                      &status);
    // On failure, any formatter ICU returned is closed and a null one is given back; callers treat
    // null as having no format.
    if (U_FAILURE(status)) {
        qWarning("Number pattern \"%s\" is not valid (%s)", qPrintable(pattern), u_errorName(status));
        if (format)
            unum_close(format);
        return {};
    }
    return UniqueFormat(format);
}

// Parses from `position`; answers the number and moves `position` past it.
std::optional<double> parseAt(UNumberFormat *format, const QString &text, int32_t &position)
{
    if (!format)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // `position` goes in as the start and comes back just past the parsed text.
    const double value = unum_parseDouble(format, reinterpret_cast<const UChar *>(text.utf16()),
                                          int32_t(text.size()), &position, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return value;
}

} // namespace

struct NumberFormatter::Icu
{
    UniqueFormat format;
};

NumberFormatter::NumberFormatter() : m_icu(std::make_unique<Icu>())
{
    // The default pattern shows at least one integer digit and up to three fraction digits:
    // 3.14159 gives "3.142", 2 gives "2".
    setFormat(QStringLiteral("#0.###"));
}

NumberFormatter::~NumberFormatter() = default;

void NumberFormatter::setFormat(const QString &pattern)
{
    m_pattern = pattern;
    // A pattern that fails to compile leaves the format null but is still stored, so format()
    // returns it and encodeWithCoder archives it.
    m_icu->format = openFormat(UNUM_PATTERN_DECIMAL, pattern);
    if (m_icu->format)
        unum_setAttribute(m_icu->format.get(), UNUM_LENIENT_PARSE, 0);
}

QString NumberFormatter::stringFromNumber(double value) const
{
    if (!m_icu->format)
        return QString::number(value);
    // Tried with 128 UChars first; on overflow ICU returns the length needed, and the value is
    // formatted again into a string of exactly that size.
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = unum_formatDouble(m_icu->format.get(), value, buffer, 128, nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        QString result(length, Qt::Uninitialized);
        status = U_ZERO_ERROR;
        unum_formatDouble(m_icu->format.get(), value, reinterpret_cast<UChar *>(result.data()), length,
                          nullptr, &status);
        // A string that fills its buffer exactly earns ICU a not-terminated warning, which
        // U_SUCCESS still counts as success.
        return U_SUCCESS(status) ? result : QString::number(value);
    }
    if (U_FAILURE(status))
        return QString::number(value);
    return QString(reinterpret_cast<const QChar *>(buffer), length);
}

std::optional<double> NumberFormatter::numberFromString(const QString &text) const
{
    const std::optional<double> value = numberReadFromString(text);
    // Both bounds are inclusive: with minimum 0, "0" is accepted and "-1" is not.
    if (!value || (m_minimum && *value < *m_minimum) || (m_maximum && *value > *m_maximum))
        return std::nullopt;
    return value;
}

std::optional<double> NumberFormatter::numberReadFromString(const QString &text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    int32_t position = 0;
    const std::optional<double> value = parseAt(m_icu->format.get(), trimmed, position);
    // Trailing text is refused: in "12abc", 12 is parsed but the position stops at 2, not 5.
    if (!value || position != trimmed.size())
        return std::nullopt;
    return value;
}

QString NumberFormatter::stringForObjectValue(const QVariant &object) const
{
    if (isNumber(object))
        return stringFromNumber(object.toDouble());
    if (object.typeId() == QMetaType::QString)
        return stringFromNumber(leadingDoubleValue(object.toString()));
    return {};
}

bool NumberFormatter::getObjectValueForStringErrorDescription(QVariant *object, const QString &text,
                                                              QString *errorDescription) const
{
    const std::optional<double> value = numberFromString(text);
    if (!value) {
        if (errorDescription)
            *errorDescription = QStringLiteral("Invalid number");
        return false;
    }
    // `object` may be null, in which case only validity is reported.
    if (object)
        *object = *value;
    return true;
}

void NumberFormatter::encodeWithCoder(QCborMap &coder) const
{
    coder.insert(QStringLiteral("format"), m_pattern);
    if (m_minimum)
        coder.insert(QStringLiteral("minimum"), *m_minimum);
    if (m_maximum)
        coder.insert(QStringLiteral("maximum"), *m_maximum);
}

void NumberFormatter::initWithCoder(const QCborMap &coder)
{
    const QCborValue pattern = coder.value(QStringLiteral("format"));
    // A missing or non-string "format" keeps the current pattern. The bounds below are reset to
    // none when absent or not numeric.
    if (pattern.isString())
        setFormat(pattern.toString());
    const QCborValue minimum = coder.value(QStringLiteral("minimum"));
    m_minimum = minimum.isDouble() || minimum.isInteger() ? std::optional<double>(minimum.toDouble())
                                                          : std::nullopt;
    const QCborValue maximum = coder.value(QStringLiteral("maximum"));
    m_maximum = maximum.isDouble() || maximum.isInteger() ? std::optional<double>(maximum.toDouble())
                                                          : std::nullopt;
}

QString NumberFormatter::quotedLiteral(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString quoted = text;
    // Apostrophes are doubled inside the quotes: it's becomes 'it''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::optional<double> NumberFormatter::scanDouble(const QString &text)
{
    // A plain decimal reader of the current locale, without grouping, that
    // stops where the number ends. Built once per thread and locale.
    thread_local QByteArray localeName;
    // One scanner per thread, so no UNumberFormat is used by two threads at once. It is rebuilt
    // when the default locale's name changes.
    thread_local UniqueFormat scanner;
    if (!scanner || localeName != icuLocaleName()) {
        localeName = icuLocaleName();
        scanner = openFormat(UNUM_DECIMAL, QString());
        if (scanner)
            unum_setAttribute(scanner.get(), UNUM_GROUPING_USED, 0);
    }
    int32_t position = 0;
    // Leading white space is skipped by hand. Text that is only white space gives none.
    while (position < text.size() && text.at(position).isSpace())
        ++position;
    if (position == text.size())
        return std::nullopt;
    // Unlike numberReadFromString, trailing text is accepted: "12 apples" gives 12.
    return parseAt(scanner.get(), text, position);
}

double NumberFormatter::leadingDoubleValue(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

bool NumberFormatter::isNumber(const QVariant &object)
{
    switch (object.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    // Bool counts as a number, so true formats as 1.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace tabwright
