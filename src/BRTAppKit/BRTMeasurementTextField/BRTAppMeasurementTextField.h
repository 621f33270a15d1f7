// A measurement field that belongs to one of the application's unit
// contexts (page, font, line, text ruler). When the unit of its context
// changes it is told through setCalUnitType(); what it then shows is left
// to subclasses: here that call does nothing.
#pragma once

#include "tabwright/BRTAppKit/BRTMeasurementTextField/BRTMeasurementTextField.h"

#include <QCborMap>

namespace tabwright { struct Notification; }

class BRTAppMeasurementTextField : public BRTMeasurementTextField
{
    Q_OBJECT
public:
    static inline const QString CalUnitTypeKey = QStringLiteral("_calUnitType");

    explicit BRTAppMeasurementTextField(QWidget *parent = nullptr);
    BRTAppMeasurementTextField(const QCborMap &coder, QWidget *parent = nullptr);
    ~BRTAppMeasurementTextField() override;

    void encodeWithCoder(QCborMap &coder) const;

    qint64 calUnitType() const { return m_calUnitType; }
    virtual void setCalUnitType(qint64 context);

private:
    void setup();
    void handleBRTApplicationMeasurementCenterBRTAppUnitDidChangedNotification(const tabwright::Notification &notification);

    qint64 m_calUnitType = 0;
};
