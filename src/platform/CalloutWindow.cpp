/*
 * Shows a view in a frameless, translucent tool window shaped as a rounded balloon with an arrow
 * on top. pointAt() sizes the window, places it under the tip, keeps it on screen, and works out
 * where the arrow goes. balloonPath() builds the shape from m_arrowX, and both painting and the
 * window mask use it, so pointAt() must set m_arrowX before the window is shown.
 */
#include "tabwright/platform/CalloutWindow.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tabwright {

namespace {

constexpr qreal kCornerRadius = 7;

} // namespace

CalloutWindow::CalloutWindow(QWidget *view, QWidget *parentWindow)
    : QWidget(parentWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_view(view)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    // The top margin adds the arrow's height, so the view sits below the arrow.
    layout->setContentsMargins(Margin, Margin + ArrowHeight, Margin, Margin);
    layout->addWidget(view);
}

void CalloutWindow::pointAt(const QPoint &point, int distance)
{
    // The layout sets the size first, because the placement below depends on width().
    adjustSize();
    QWidget *parentWindow = parentWidget() ? parentWidget()->window() : nullptr;
    const QPoint tip = (parentWindow ? parentWindow->mapToGlobal(point) : point) + QPoint(0, distance);
    int left = tip.x() - width() / 2;
    if (QScreen *screen = parentWindow ? parentWindow->screen() : this->screen()) {
        const QRect available = screen->availableGeometry();
        // The inner max keeps the bounds ordered when the window is wider than the screen; it then
        // starts at the screen's left edge.
        left = std::clamp(left, available.left(), std::max(available.left(), available.right() + 1 - width()));
    }
    // The arrow stays over the spot even where the balloon had to move aside.
    m_arrowX = std::clamp(tip.x() - left, int(kCornerRadius) + ArrowWidth / 2,
                          std::max(int(kCornerRadius) + ArrowWidth / 2, width() - int(kCornerRadius) - ArrowWidth / 2));
    // The window's top is the tip, since the arrow's point sits at y 0.5.
    move(left, tip.y());
    updateMask();
    show();
    raise();
    activateWindow();
}

QPoint CalloutWindow::arrowTip() const
{
    return mapToGlobal(QPoint(m_arrowX, 0));
}

QPainterPath CalloutWindow::balloonPath() const
{
    // Half-pixel insets put a 1-pixel pen on pixel centres.
    const QRectF body = QRectF(rect()).adjusted(0.5, ArrowHeight + 0.5, -0.5, -0.5);
    QPainterPath balloon;
    balloon.addRoundedRect(body, kCornerRadius, kCornerRadius);
    QPainterPath arrow;
    // The arrow's base dips 1 pixel into the body, so the union joins them without a seam.
    arrow.moveTo(m_arrowX - ArrowWidth / 2.0, body.top() + 1);
    arrow.lineTo(m_arrowX, 0.5);
    arrow.lineTo(m_arrowX + ArrowWidth / 2.0, body.top() + 1);
    arrow.closeSubpath();
    return balloon.united(arrow);
}

void CalloutWindow::updateMask()
{
    // Without a compositing manager a translucent window's clear parts show
    // black: the window is cut to the balloon and its outline instead.
    QPainterPathStroker outline;
    outline.setWidth(2);
    // The 2-pixel stroke widens the mask so the antialiased border is not clipped.
    const QPainterPath shape = balloonPath().united(outline.createStroke(balloonPath()));
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void CalloutWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath balloon = balloonPath();
    painter.fillPath(balloon, palette().window());
    painter.setPen(QPen(palette().color(QPalette::Dark), 1));
    painter.drawPath(balloon);
}

void CalloutWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is taken here and does not reach the parent.
        emit escapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tabwright
