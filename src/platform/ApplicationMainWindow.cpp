#include "tabwright/platform/ApplicationMainWindow.h"

#include <QApplication>
#include <QWidget>

namespace tabwright {

namespace ApplicationMainWindow {

QWidget *mainWindow()
{
    QWidget *window = QApplication::activeWindow();
    // A dialog, tool window, sheet or popup stands in front of the window it
    // belongs to, which stays the main one.
    while (window && window->parentWidget()) {
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Dialog && type != Qt::Sheet && type != Qt::Tool && type != Qt::Popup && type != Qt::Drawer)
            break;
        window = window->parentWidget()->window();
    }
    return window;
}

bool isMainWindowVisible()
{
    const QWidget *window = mainWindow();
    return window && window->isVisible();
}

} // namespace ApplicationMainWindow

} // namespace tabwright
