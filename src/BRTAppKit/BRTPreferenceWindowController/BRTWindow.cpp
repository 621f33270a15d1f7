/*
 * Builds the preferences window from its style bits, keeps the size grip in the bottom-right
 * corner above any content, and turns the title bar's maximise into a zoom between the user's
 * frame and a standard frame from the controller. Close, activation and move are passed on as
 * signals; a move is passed on only while the window is visible.
 */
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTWindow.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QSizeGrip>

#include <utility>

BRTWindow::BRTWindow(const QRect &contentRect, unsigned styleMask, QWidget *parent)
    : QMainWindow(parent)
    , m_styleMask(styleMask)
{
    // CustomizeWindowHint drops the platform's default buttons, so only those the bits ask for
    // appear: a mask of 2|8 gives close and maximise, no minimise.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (styleMask & BRTWindowStyleMaskClosable)
        flags |= Qt::WindowCloseButtonHint;
    if (styleMask & BRTWindowStyleMaskMiniaturizable)
        flags |= Qt::WindowMinimizeButtonHint;
    if (styleMask & BRTWindowStyleMaskResizable)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    setGeometry(contentRect);
    // The shortcut closes the window while it is active; keyPressEvent covers the key when it
    // comes straight to the window.
    auto *close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    // Made hidden; only setCanResize(true) on a window with the Resizable bit shows it.
    m_sizeGrip = new QSizeGrip(this);
    m_sizeGrip->resize(m_sizeGrip->sizeHint());
    m_sizeGrip->hide();
}

void BRTWindow::setCanResize(bool canResize)
{
    m_canResize = canResize;
    // Placed after showing, because placeSizeGrip skips a hidden grip.
    m_sizeGrip->setVisible(canResize && (m_styleMask & BRTWindowStyleMaskResizable));
    placeSizeGrip();
}

void BRTWindow::setCanZoom(bool canZoom)
{
    m_canZoom = canZoom;
    // Changing the flags of a shown window hides it: only on a real change.
    const bool button = canZoom && (m_styleMask & BRTWindowStyleMaskResizable);
    if (windowFlags().testFlag(Qt::WindowMaximizeButtonHint) != button)
        setWindowFlag(Qt::WindowMaximizeButtonHint, button);
}

void BRTWindow::zoom()
{
    const QRect current = geometry();
    // With no screen at all, the current frame stands as the default.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect defaultFrame = screen ? screen->availableGeometry() : current;
    QRect standard = m_windowWillUseStandardFrame ? m_windowWillUseStandardFrame(defaultFrame) : defaultFrame;
    // A standard 300x200 with a minimum of 400x250 becomes 400x250.
    standard.setSize(standard.size().expandedTo(minimumSize()).boundedTo(maximumSize()));
    // Back to the saved frame only when the window stands exactly at the standard frame; the saved
    // frame is then forgotten, so the next zoom saves a new one.
    if (current == standard && m_userFrame) {
        setGeometry(*std::exchange(m_userFrame, std::nullopt));
    } else {
        m_userFrame = current;
        setGeometry(standard);
    }
}

void BRTWindow::placeSizeGrip()
{
    if (!m_sizeGrip || m_sizeGrip->isHidden())
        return;
    m_sizeGrip->move(width() - m_sizeGrip->width(), height() - m_sizeGrip->height());
    m_sizeGrip->raise();
}

bool BRTWindow::event(QEvent *event)
{
    // A new content view comes in above the grip: the grip goes back on top.
    if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent *>(event)->child() != m_sizeGrip)
        QMetaObject::invokeMethod(this, &BRTWindow::placeSizeGrip, Qt::QueuedConnection);
    return QMainWindow::event(event);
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
    // Emitted before the base handler accepts the close, while the window is still shown.
    emit windowWillClose();
    QMainWindow::closeEvent(event);
}

void BRTWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Moves made while hidden, such as placing the window before it first shows, emit nothing.
    if (isVisible())
        emit windowDidMove();
}

void BRTWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeSizeGrip();
}

void BRTWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Activation changes come both on gaining and losing focus; only gaining emits.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit windowDidBecomeMain();
    // The maximise button zooms instead: on the next turn, once the state has
    // settled, the window comes back to its frame before and zooms from there
    // (the window manager takes the three requests in order).
    if (event->type() == QEvent::WindowStateChange && windowState().testFlag(Qt::WindowMaximized)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The state may have changed again before this runs; then nothing is done.
                if (!windowState().testFlag(Qt::WindowMaximized))
                    return;
                const QRect userFrame = normalGeometry();
                setWindowState(windowState() & ~Qt::WindowMaximized);
                if (userFrame.isValid())
                    setGeometry(userFrame);
                zoom();
            },
            Qt::QueuedConnection);
    }
}
