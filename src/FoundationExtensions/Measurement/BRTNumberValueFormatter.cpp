/*
 * Rebuilds its pattern from the sign kind and the digit count whenever either one changes or the
 * formatter is decoded. Both settings are archived alongside the base formatter's state. The
 * transformer scales by 100 in single precision.
 */
#include "tabwright/FoundationExtensions/Measurement/BRTNumberValueFormatter.h"

#include "tabwright/FoundationExtensions/Measurement/BRTMeasurementNumberFormatter.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/StringsTable.h"

#include <limits>

using namespace tabwright;

BRTNumberValueFormatter::BRTNumberValueFormatter()
{
    setNewFormatString();
}

void BRTNumberValueFormatter::setShowNumberType(qint32 showType)
{
    m_showType = showType;
    setNewFormatString();
}

void BRTNumberValueFormatter::setNumberOfDigitsAfterPoint(quint32 digits)
{
    m_numberOfDigitsAfterPoint = digits;
    setNewFormatString();
}

void BRTNumberValueFormatter::setNewFormatString()
{
    // For example, Degree with one digit gives "#0.0" followed by the quoted degree sign.
    QString pattern = QStringLiteral("#0") + BRTFractionPattern(m_numberOfDigitsAfterPoint);
    if (m_showType != Plain) {
        // Any type other than Plain, Percent or Degree, unknown values included, takes the
        // per-inch sign.
        const QString key = m_showType == Percent  ? QStringLiteral("BRTNumberTextFieldPercentChar")
                            : m_showType == Degree ? QStringLiteral("BRTNumberTextFieldDegreeChar")
                                                   : QStringLiteral("BRTNumberTextFieldPDIChar");
        // Quoted, so a percent sign is a sign and never scales the value.
        pattern += quotedLiteral(StringsTable::localizedString(SignTableName, key));
    }
    setFormat(pattern);
}

void BRTNumberValueFormatter::encodeWithCoder(QCborMap &coder) const
{
    // The base state goes first; decoding reads it in the same order.
    NumberFormatter::encodeWithCoder(coder);
    KeyedArchive::encodeInt32ForKey(coder, ShowTypeKey, m_showType);
    KeyedArchive::encodeInt64ForKey(coder, DigitsKey, m_numberOfDigitsAfterPoint);
}

void BRTNumberValueFormatter::initWithCoder(const QCborMap &coder)
{
    NumberFormatter::initWithCoder(coder);
    // A missing key reads as 0, as any keyed integer does; so does a number
    // too wide for the field, never its low bits.
    m_showType = KeyedArchive::decodeInt32ForKey(coder, ShowTypeKey);
    const qint64 digits = KeyedArchive::decodeInt64ForKey(coder, DigitsKey);
    // For example, a stored -1 or 2^32 gives 0 digits.
    m_numberOfDigitsAfterPoint = digits >= 0 && digits <= std::numeric_limits<quint32>::max() ? quint32(digits) : 0;
    // The fields were set directly rather than through the setters, so the pattern must be rebuilt
    // here.
    setNewFormatString();
}

QVariant BRT0_1to0_100ValueTransformer::transformedValue(const QVariant &value) const
{
    // For example, 0.125 becomes 12.5. A value that does not convert to a number reads as 0.
    return double(value.toFloat() * 100.0f);
}

QVariant BRT0_1to0_100ValueTransformer::reverseTransformedValue(const QVariant &value) const
{
    return double(value.toFloat() / 100.0f);
}
