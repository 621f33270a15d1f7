// The key of a standard action (Save As, Quit, ...) on this desktop. Qt asks
// the platform theme, and a theme may have none for some actions (the plain
// X11 one has no Save As): those then take the key most desktops use, so
// that every standard item of the menus has its key.
#pragma once

#include <QKeySequence>

namespace tabwright {

namespace StandardShortcut {

// The desktop's first key for `key`, else the common one (none for an action
// without a common key).
QKeySequence keySequence(QKeySequence::StandardKey key);

} // namespace StandardShortcut

} // namespace tabwright
