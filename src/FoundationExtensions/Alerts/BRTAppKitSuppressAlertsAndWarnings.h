// Which confirmations the user has silenced for good: one show flag per alert
// identifier, kept together as a map in the user defaults. A missing map or a
// missing entry means the alert is shown. Free functions over the shared
// UserDefaults; they hold no state of their own.
#pragma once

#include <QString>

namespace tabwright { class UserDefaults; }

namespace BRTAppKitSuppressAlertsAndWarnings {

// The defaults key of the map from identifier to show flag.
inline const QString SuppressedAlertsDefaultsKey = QStringLiteral("PVNAppKitSuppressedAlertsIdentifierDictionary");

bool shouldShowAlertWithIdentifier(const tabwright::UserDefaults &self, const QString &identifier);

// Rewrites the whole map with the identifier's flag set to `showState`.
void setShowStateForAlertWithIdentifier(tabwright::UserDefaults &self, bool showState, const QString &identifier);

// Every silenced alert shows again.
void resetAlertsAndWarnings(tabwright::UserDefaults &self);

} // namespace BRTAppKitSuppressAlertsAndWarnings
