/*
 * Maps each application unit context to a user-defaults key and reads or writes the unit there as
 * an integer. The single instance comes from informationCenter, and building it registers the
 * fallback units, so a read before any write still finds a unit. Each setter call posts the change
 * notification with the context as its value. BRTAppMeasurementNumberFormatter listens for that
 * notification and reloads its unit.
 */
#include "tabwright/FoundationExtensions/Measurement/BRTApplicationMeasurementCenter.h"

#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/UserDefaults.h"

using namespace tabwright;

BRTApplicationMeasurementCenter::BRTApplicationMeasurementCenter()
{
    registerDefaults();
}

BRTApplicationMeasurementCenter *BRTApplicationMeasurementCenter::informationCenter()
{
    // A function-local static is initialised once, even with concurrent first callers, and is
    // never deleted.
    static BRTApplicationMeasurementCenter *const center = new BRTApplicationMeasurementCenter;
    return center;
}

void BRTApplicationMeasurementCenter::registerDefaults()
{
    UserDefaults::standardUserDefaults()->registerDefaults({
        {PageUnitKey, BRTCentimeterUnit},
        {FontUnitKey, BRTPointUnit},
        {LineUnitKey, BRTMillimeterUnit},
        {TextRulerUnitKey, BRTMillimeterUnit},
    });
}

QString BRTApplicationMeasurementCenter::keyForGDNAppUnitType(GDNAppUnitType context)
{
    switch (context) {
    case GDNAppPageUnit: return PageUnitKey;
    case GDNAppFontUnit: return FontUnitKey;
    case GDNAppLineUnit: return LineUnitKey;
    case GDNAppTextRulerUnit: return TextRulerUnitKey;
    // An unknown context gives a null string, not an empty one; both callers test it with isNull.
    default: return {};
    }
}

BRTMeasurementUnitType BRTApplicationMeasurementCenter::measurementUnitTypeForGDNAppUnitType(
    GDNAppUnitType context) const
{
    const QString key = keyForGDNAppUnitType(context);
    // The null key is checked first, so an unknown context never reaches the defaults.
    return key.isNull() ? BRTPointUnit : UserDefaults::standardUserDefaults()->integerForKey(key);
}

void BRTApplicationMeasurementCenter::setMeasurementUnitTypeForGDNAppUnitType(BRTMeasurementUnitType unit,
                                                                            GDNAppUnitType context)
{
    const QString key = keyForGDNAppUnitType(context);
    if (!key.isNull())
        UserDefaults::standardUserDefaults()->setIntegerForKey(unit, key);
    // The notification carries only the context, never the unit. Listeners read the unit back from
    // the centre, so the store above must come first.
    Notification notification;
    notification.name = BRTApplicationMeasurementCenterBRTAppUnitDidChangedNotification;
    notification.objectValue = QVariant::fromValue<qint32>(context);
    NotificationCenter::defaultCenter()->postNotification(notification);
}
