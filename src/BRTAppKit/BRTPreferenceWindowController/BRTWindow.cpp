#include "BRTWindow.h"

#include <QCloseEvent>
#include <QShortcut>

BRTWindow::BRTWindow(const QRect &contentRect, unsigned styleMask, QWidget *parent)
    : QMainWindow(parent)
    , m_styleMask(styleMask)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (styleMask & BRTWindowStyleMaskClosable)
        flags |= Qt::WindowCloseButtonHint;
    if (styleMask & BRTWindowStyleMaskMiniaturizable)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setGeometry(contentRect);
    auto *close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void BRTWindow::setCanZoom(bool canZoom)
{
    m_canZoom = canZoom;
    // Changing the flags of a shown window hides it: only on a real change.
    const bool button = canZoom && (m_styleMask & BRTWindowStyleMaskResizable);
    if (windowFlags().testFlag(Qt::WindowMaximizeButtonHint) != button)
        setWindowFlag(Qt::WindowMaximizeButtonHint, button);
}

void BRTWindow::keyPressEvent(QKeyEvent *event)
{
    // For a key that reaches the window without passing the shortcut map.
    if (event->matches(QKeySequence::Close))
        close();
    else
        QMainWindow::keyPressEvent(event);
}

void BRTWindow::closeEvent(QCloseEvent *event)
{
    emit windowWillClose();
    QMainWindow::closeEvent(event);
}

void BRTWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (isVisible())
        emit windowDidMove();
}

void BRTWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit windowDidBecomeMain();
}
