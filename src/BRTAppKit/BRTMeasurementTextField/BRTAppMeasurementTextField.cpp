/*
 * Ties a field to one unit context through the default notification center. When the unit-change
 * notification's object equals the field's context number, setCalUnitType() is called with it;
 * that call does nothing here and is for subclasses to override. Restoring from an archive reads
 * the context, then registers, then calls setCalUnitType(). The destructor unregisters, since the
 * registered callback captures this.
 */
#include "tabwright/BRTAppKit/BRTMeasurementTextField/BRTAppMeasurementTextField.h"

#include "tabwright/FoundationExtensions/Measurement/BRTApplicationMeasurementCenter.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/NotificationCenter.h"

using namespace tabwright;

BRTAppMeasurementTextField::BRTAppMeasurementTextField(QWidget *parent) : BRTMeasurementTextField(parent)
{
    // From a constructor, a virtual call reaches this class's empty version, never a subclass
    // override, so a new field just keeps context 0.
    setCalUnitType(0);
    setup();
}

BRTAppMeasurementTextField::BRTAppMeasurementTextField(const QCborMap &coder, QWidget *parent)
    : BRTMeasurementTextField(parent)
{
    // Stored directly, because this class's setCalUnitType() ignores its argument; only this
    // assignment keeps the archived context.
    m_calUnitType = KeyedArchive::decodeInt32ForKey(coder, CalUnitTypeKey);
    setup();
    setCalUnitType(m_calUnitType);
}

BRTAppMeasurementTextField::~BRTAppMeasurementTextField()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
}

void BRTAppMeasurementTextField::encodeWithCoder(QCborMap &coder) const
{
    KeyedArchive::encodeInt32ForKey(coder, CalUnitTypeKey, qint32(m_calUnitType)); // only ever set from 32 bits
}

void BRTAppMeasurementTextField::setCalUnitType(qint64)
{
}

void BRTAppMeasurementTextField::setup()
{
    NotificationCenter::defaultCenter()->addObserver(
        this, BRTApplicationMeasurementCenterBRTAppUnitDidChangedNotification, nullptr,
        [this](const Notification &notification) {
            handleBRTApplicationMeasurementCenterBRTAppUnitDidChangedNotification(notification);
        });
}

void BRTAppMeasurementTextField::handleBRTApplicationMeasurementCenterBRTAppUnitDidChangedNotification(
    const Notification &notification)
{
    // The notification's object carries the context whose unit changed. A field of any other
    // context ignores it.
    const int context = notification.objectValue.toInt();
    if (context == m_calUnitType)
        setCalUnitType(context);
}
