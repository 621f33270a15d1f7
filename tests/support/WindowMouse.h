// Mouse events sent the way a user's arrive: to the top-level window at the
// point of a widget inside it, so the window system's routing (the child
// under the point, the mouse grab, the buttons already held) takes part.
// The widget's window must be shown.
#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace WindowMouse {

// The buttons these helpers hold down. QTest's own record can keep a button
// that a widget-level double click pressed and never let go, which would
// ride along with every later event.
inline Qt::MouseButtons &held()
{
    static Qt::MouseButtons buttons;
    return buttons;
}

inline QWindow *topLevel(QWidget *widget)
{
    return widget->window()->windowHandle();
}

inline QPoint inWindow(QWidget *widget, QPoint point)
{
    QTestPrivate::qtestMouseButtons = held();
    return widget->mapTo(widget->window(), point);
}

inline void press(QWidget *widget, Qt::MouseButton button, QPoint point, Qt::KeyboardModifiers modifiers = {})
{
    const QPoint at = inWindow(widget, point);
    held() |= button;
    QTest::mousePress(topLevel(widget), button, modifiers, at);
}

inline void release(QWidget *widget, Qt::MouseButton button, QPoint point, Qt::KeyboardModifiers modifiers = {})
{
    const QPoint at = inWindow(widget, point);
    held() &= ~Qt::MouseButtons(button);
    QTest::mouseRelease(topLevel(widget), button, modifiers, at);
}

inline void move(QWidget *widget, QPoint point)
{
    QTest::mouseMove(topLevel(widget), inWindow(widget, point));
}

inline void click(QWidget *widget, Qt::MouseButton button, QPoint point, Qt::KeyboardModifiers modifiers = {})
{
    press(widget, button, point, modifiers);
    release(widget, button, point, modifiers);
}

} // namespace WindowMouse
