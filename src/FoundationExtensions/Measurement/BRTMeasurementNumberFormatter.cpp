/*
 * Formats lengths held in points as text in the shown unit, and reads text back into points. The
 * pattern is rebuilt whenever the unit or the digit count changes, so the setters must be used
 * rather than setting the format directly. The app formatter subscribes to the centre's
 * notification in setup and unsubscribes in its destructor. It re-reads its unit only when the
 * posted context is its own.
 */
#include "tabwright/FoundationExtensions/Measurement/BRTMeasurementNumberFormatter.h"

#include "tabwright/FoundationExtensions/Measurement/BRTApplicationMeasurementCenter.h"
#include "tabwright/FoundationExtensions/Strings/BRTNSStringExtension.h"
#include "tabwright/FoundationExtensions/Measurement/BRTNumberContainer.h"

#include <QChar>

using namespace tabwright;

// For example, 3 gives ".000" and 0 gives nothing, so the pattern stays "#0" with no decimal
// point.
QString BRTFractionPattern(quint32 digitsAfterPoint)
{
    if (digitsAfterPoint == 0)
        return {};
    return QLatin1Char('.') + QString(qsizetype(digitsAfterPoint), QLatin1Char('0'));
}

BRTMeasurementNumberFormatter::BRTMeasurementNumberFormatter()
{
    setNewFormatString();
}

void BRTMeasurementNumberFormatter::setShowType(BRTMeasurementUnitType showType)
{
    m_showType = showType;
    setNewFormatString();
}

void BRTMeasurementNumberFormatter::setNumberOfDigitsAfterPoint(quint32 digits)
{
    m_numberOfDigitsAfterPoint = digits;
    setNewFormatString();
}

// With two digits and centimetres, this gives "#0.00" followed by the quoted separator and the
// short name.
void BRTMeasurementNumberFormatter::setNewFormatString()
{
    // Separator and unit name are literal text, never pattern symbols.
    setFormat(QStringLiteral("#0") + BRTFractionPattern(m_numberOfDigitsAfterPoint)
              + quotedLiteral(BRTMeasurementLib::separatorText() + BRTUnitShortName(m_showType)));
}

QString BRTMeasurementNumberFormatter::stringForObjectValue(const QVariant &object) const
{
    // An invalid value gives an empty string rather than a null one.
    if (!object.isValid())
        return QString(QLatin1String(""));
    double value = 0.0;
    if (isNumber(object))
        value = object.toDouble();
    else if (object.typeId() == QMetaType::QString)
        value = leadingDoubleValue(object.toString());
    else
        return NumberFormatter::stringForObjectValue(object);
    if (value != 0.0)
        value = BRTConvertUnitValue(BRTPointUnit, m_showType, value);
    return stringFromNumber(value);
}

QVariant BRTMeasurementNumberFormatter::attributedStringForObjectValueWithDefaultAttributes(const QVariant &) const
{
    return {};
}

bool BRTMeasurementNumberFormatter::getObjectValueForStringErrorDescription(QVariant *object, const QString &text,
                                                                            QString *) const
{
    // A null out-pointer still reports success, and nothing is read.
    if (!object)
        return true;
    if (text.isEmpty()) {
        *object = QVariant();
        return true;
    }
    // A clean number is taken in the shown unit. For example, "2.54" with centimetres shown gives
    // 72 points.
    if (const std::optional<double> parsed = numberFromString(text)) {
        *object = double(float(BRTConvertUnitValue(m_showType, BRTPointUnit, *parsed)));
        return true;
    }
    // A recognised suffix overrides the shown unit: "1 in" reads as 72 points even while
    // centimetres are shown.
    BRTMeasurementUnitType unit = m_showType;
    if (!BRTUnitTypeForSuffix(text, &unit))
        unit = m_showType;
    // Letters and combining marks are dropped before scanning, so "1 in" scans as "1 ". If that
    // scan fails, the leading number of the original text is used.
    const QString number = BRTNSStringExtension::stringByRemovingCharactersInSet(text, [](char32_t c) {
        return QChar::isLetter(c) || QChar::isMark(c);
    });
    const std::optional<double> scanned = scanDouble(number);
    const double value = scanned ? *scanned : leadingDoubleValue(text);
    *object = BRTConvertUnitValue(unit, BRTPointUnit, value);
    return true;
}

BRTAppMeasurementNumberFormatter::BRTAppMeasurementNumberFormatter()
{
    setup();
    // This must run after setup, so the observer exists before the first unit is read.
    setAppUnitType(GDNAppPageUnit);
}

BRTAppMeasurementNumberFormatter::~BRTAppMeasurementNumberFormatter()
{
    // The observer's block captures this, so it has to be removed before the object goes away.
    NotificationCenter::defaultCenter()->removeObserver(m_observer);
}

void BRTAppMeasurementNumberFormatter::setup()
{
    m_observer = NotificationCenter::defaultCenter()->addObserver(
        nullptr, BRTApplicationMeasurementCenterBRTAppUnitDidChangedNotification, nullptr,
        [this](const Notification &notification) {
            handleBRTApplicationMeasurementCenterGDNAppUnitDidChangedNotification(notification);
        });
}

void BRTAppMeasurementNumberFormatter::setAppUnitType(GDNAppUnitType context)
{
    m_appUnitType = context;
    setShowType(BRTApplicationMeasurementCenter::informationCenter()->measurementUnitTypeForGDNAppUnitType(context));
}

void BRTAppMeasurementNumberFormatter::handleBRTApplicationMeasurementCenterGDNAppUnitDidChangedNotification(
    const Notification &notification)
{
    bool isNumber = false;
    // A value that does not convert to an integer is ignored.
    const int context = notification.objectValue.toInt(&isNumber);
    if (isNumber && context == m_appUnitType)
        setAppUnitType(context);
}

QString BRTAppMeasurementNumberFormatter::stringForObjectValue(const QVariant &object) const
{
    if (object.typeId() != qMetaTypeId<BRTNumberContainer>())
        return BRTMeasurementNumberFormatter::stringForObjectValue(object);
    const BRTNumberContainer container = object.value<BRTNumberContainer>();
    // The container's number is formatted as a point value. The info text is added only when it is
    // non-null.
    QString text = BRTMeasurementNumberFormatter::stringForObjectValue(container.numberObject());
    if (!container.infoString().isNull())
        text += QLatin1Char(' ') + container.infoString();
    return text;
}
