// How the desktop knows the application: the id under which its desktop
// entry, icons and metadata are installed, and its icon, compiled in from
// the same files. Window managers and docks group the application's windows
// under that entry and show that icon.
#pragma once

#include <QIcon>
#include <QString>

namespace tabwright {

namespace ApplicationIdentity {

// Reverse-domain id: the desktop entry is "<id>.desktop", the icon "<id>".
inline const QString DesktopId = QStringLiteral("org.tabwright.Tabwright");

// Every compiled-in size of the application icon.
QIcon applicationIcon();

// Names the running application's desktop entry and gives every window the
// application icon. Call once the application object exists.
void apply();

} // namespace ApplicationIdentity

} // namespace tabwright
