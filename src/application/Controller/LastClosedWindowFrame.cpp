/*
 * Keeps the geometry of the last closed document window in the user defaults and hands it to one
 * new window. remember stores the saveGeometry() bytes; applyTo reads them, removes the key before
 * restoring so the frame is used at most once, and puts back the window's previous geometry when
 * another visible top-level window has exactly the same rectangle.
 */
#include "tabwright/application/Controller/LastClosedWindowFrame.h"

#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

using namespace tabwright;

void LastClosedWindowFrame::remember(const QWidget *window)
{
    if (window)
        UserDefaults::standardUserDefaults()->setObjectForKey(window->saveGeometry(), DefaultsKey);
}

bool LastClosedWindowFrame::applyTo(QWidget *window)
{
    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    const QByteArray frame = defaults->dataForKey(DefaultsKey);
    if (frame.isEmpty())
        return false;
    // Removing the key before restoring means a frame that fails to restore is dropped as well,
    // not retried on the next window.
    defaults->removeObjectForKey(DefaultsKey);
    const QRect before = window->geometry();
    if (!window->restoreGeometry(frame))
        return false;
    const QWidgetList shown = QApplication::topLevelWidgets();
    const bool covers = std::any_of(shown.cbegin(), shown.cend(), [window](const QWidget *other) {
        return other != window && other->isVisible() && other->geometry() == window->geometry();
    });
    if (covers)
        window->setGeometry(before);
    return !covers;
}
