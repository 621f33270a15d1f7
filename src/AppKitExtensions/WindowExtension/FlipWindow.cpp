/*
 * Shows a flip in a frameless top-level tool window laid over a screen area. setProgress() stores
 * the progress and schedules a repaint, and each paint clears the window and lets the held
 * renderer draw the frame at that progress. The window deletes itself on close and emits closed()
 * after the base handling.
 */
#include "tabwright/AppKitExtensions/WindowExtension/FlipWindow.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QPainter>

using namespace tabwright;

FlipWindow::FlipWindow(const QRect &screenGeometry)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(screenGeometry);
}

void FlipWindow::setProgress(qreal progress)
{
    m_progress = progress;
    update();
}

void FlipWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void FlipWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    // Source mode writes the transparent fill as it is instead of blending it, so the previous
    // frame's pixels are wiped before the faces are drawn over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_renderer.drawFrame(painter, m_progress);
}
