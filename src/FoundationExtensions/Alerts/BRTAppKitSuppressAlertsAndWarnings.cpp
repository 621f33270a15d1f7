/*
 * Reads and writes per-identifier show flags kept as a single map under one defaults key.
 */
#include "tabwright/FoundationExtensions/Alerts/BRTAppKitSuppressAlertsAndWarnings.h"

#include "tabwright/platform/UserDefaults.h"

#include <QVariantMap>

using namespace tabwright;

bool BRTAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(const UserDefaults &self,
                                                                       const QString &identifier)
{
    const QVariant showState = self.dictionaryForKey(SuppressedAlertsDefaultsKey).value(identifier);
    // An absent map or entry gives an invalid QVariant, which counts as shown; a stored flag goes
    // through toBool.
    return !showState.isValid() || showState.toBool();
}

void BRTAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(UserDefaults &self, bool showState,
                                                                            const QString &identifier)
{
    // Read, insert, write back: the whole map is stored again, so other identifiers keep their
    // flags.
    QVariantMap showStates = self.dictionaryForKey(SuppressedAlertsDefaultsKey);
    showStates.insert(identifier, showState);
    self.setObjectForKey(showStates, SuppressedAlertsDefaultsKey);
}

void BRTAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(UserDefaults &self)
{
    // After this every lookup finds no entry and so shows its alert.
    self.setObjectForKey(QVariantMap(), SuppressedAlertsDefaultsKey);
}
