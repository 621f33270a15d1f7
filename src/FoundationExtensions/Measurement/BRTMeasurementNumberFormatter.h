// Formatters whose object values are lengths in points and whose texts show
// them in a unit ("2.54 cm"). Reading is forgiving: a text always reads,
// a typed unit suffix wins over the shown unit, and stray letters are
// dropped ("a1b2" reads as 12). The app formatter follows the unit the
// measurement centre keeps for one application context.
#pragma once

#include "tabwright/FoundationExtensions/Measurement/BRTMeasurementUnits.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/NumberFormatter.h"

class BRTMeasurementNumberFormatter : public tabwright::NumberFormatter
{
public:
    // Inches, four digits after the point.
    BRTMeasurementNumberFormatter();

    BRTMeasurementUnitType showType() const { return m_showType; }
    void setShowType(BRTMeasurementUnitType showType);
    quint32 numberOfDigitsAfterPoint() const { return m_numberOfDigitsAfterPoint; }
    void setNumberOfDigitsAfterPoint(quint32 digits);

    QString stringForObjectValue(const QVariant &object) const override;
    // Never anything: the plain string is always used.
    QVariant attributedStringForObjectValueWithDefaultAttributes(const QVariant &object) const;
    // Always reads: the empty text gives an invalid object.
    bool getObjectValueForStringErrorDescription(QVariant *object, const QString &text,
                                                 QString *errorDescription) const override;

protected:
    void setNewFormatString();

private:
    BRTMeasurementUnitType m_showType = BRTInchUnit;
    quint32 m_numberOfDigitsAfterPoint = 4;
};

class BRTAppMeasurementNumberFormatter : public BRTMeasurementNumberFormatter
{
public:
    // Follows the page context.
    BRTAppMeasurementNumberFormatter();
    ~BRTAppMeasurementNumberFormatter() override;

    GDNAppUnitType appUnitType() const { return m_appUnitType; }
    // Takes the context's unit from the centre as the shown unit.
    void setAppUnitType(GDNAppUnitType context);

    // A number container shows as its number, then " " and its info text
    // when it has one (an empty text counts; a null one does not).
    QString stringForObjectValue(const QVariant &object) const override;

    void handleBRTApplicationMeasurementCenterGDNAppUnitDidChangedNotification(const tabwright::Notification &notification);

private:
    void setup();

    GDNAppUnitType m_appUnitType = GDNAppPageUnit;
    tabwright::NotificationCenter::ObserverToken m_observer = 0;
};

// The fraction part of a pattern: "." and one "0" per digit, or nothing.
QString BRTFractionPattern(quint32 digitsAfterPoint);
