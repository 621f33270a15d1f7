#include "tabwright/application/Controller/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

QRect cascadedFrame(const QRect &previous, QSize frameSize, const QRect &available)
{
    frameSize = frameSize.boundedTo(available.size());
    QRect frame(QPoint(), frameSize);
    if (previous.isNull()) {
        frame.moveCenter(available.center());
        return frame;
    }
    frame.moveTopLeft(previous.topLeft() + QPoint(CascadeStep, CascadeStep));
    if (!available.contains(frame))
        frame.moveTopLeft(available.topLeft());
    return frame;
}

void placeNewWindow(QWidget *window, const QWidget *previous)
{
    QScreen *screen = previous ? previous->screen() : QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    const QRect available = screen->availableGeometry();
    // The decoration a shown window has around its contents; a new window
    // is taken to get the same. Before any is shown, room for a title bar.
    const bool afterShown = previous && previous->isVisible();
    const QSize decoration = afterShown ? previous->frameGeometry().size() - previous->geometry().size()
                                        : QSize(8, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8);
    // Some of the area stays free, so that windows can cascade.
    const QSize largest = available.size() * 9 / 10;
    const QRect frame =
        cascadedFrame(afterShown ? previous->frameGeometry() : QRect(), (window->size() + decoration).boundedTo(largest), available);
    window->resize(frame.size() - decoration);
    // move() places the frame's top left corner.
    window->move(frame.topLeft());
}

} // namespace WindowPlacement
