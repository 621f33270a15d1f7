/*
 * Draws the grip and turns left-button drags on it into divider moves of the enclosing split view.
 * A press picks the divider whose extra grab area lies under the pointer and records how far the
 * press is from that divider. Each move with the left button held puts the divider at the pointer
 * minus that distance, as constrained by the split view, and the left button's release ends the
 * drag. The grip repaints on focus-window and activation changes, so its lines dim with the
 * window.
 */
#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbarDraggingHandle.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitView.h"
#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbarLook.h"
#include "tabwright/platform/Gradient.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWindow>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace tabwright;

namespace {
constexpr int lineSpacing = 4;
constexpr int lineThickness = 1;
constexpr int lineCount = 3;
} // namespace

BRTSplitViewToolbarDraggingHandle::BRTSplitViewToolbarDraggingHandle(QWidget *parent) : QWidget(parent)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { update(); });
}

void BRTSplitViewToolbarDraggingHandle::setVertical(bool vertical)
{
    m_vertical = vertical;
    // Vertical dividers move sideways, so they get the horizontal split cursor; horizontal ones
    // get the vertical cursor.
    setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    update();
}

void BRTSplitViewToolbarDraggingHandle::paintEvent(QPaintEvent *)
{
    using BRTSplitViewToolbarLook::forWindowOf;
    using BRTSplitViewToolbarLook::grey;
    // Each line is lighter at both ends and darkest at 0.4 along its length, and every stop is
    // dimmed while the grip's window is inactive.
    const Gradient gradient({{forWindowOf(this, grey(0.73)), 0.0},
                             {forWindowOf(this, grey(0.22)), 0.4},
                             {forWindowOf(this, grey(0.73)), 1.0}});
    QPainter painter(this);
    const QRect bounds = BRTNSViewExtension::applyScale(painter, *this).toRect();
    if (m_vertical) {
        // Three 1-pixel vertical lines, measured in from the right edge. In a 20-wide grip they
        // stand at x 14, 10 and 6, kept 3 pixels clear of the top and bottom.
        for (int inset : {6, 10, 14})
            gradient.drawInRect(painter, QRectF(bounds.right() + 1 - inset, bounds.top() + 3, lineThickness,
                                                bounds.height() - 6), 90);
        return;
    }
    // Horizontal lines, centred as a group; counted from the bottom edge.
    const int margin = int(std::ceil((bounds.height() + 1 - (lineCount * lineThickness
                                                             + (lineCount - 1) * lineSpacing)) / 2.0));
    for (int line = 0; line < lineCount; ++line) {
        const int fromBottom = margin + line * (lineThickness + lineSpacing);
        gradient.drawInRect(painter, QRectF(bounds.left() + 5, bounds.height() - fromBottom - lineThickness,
                                            bounds.width() - 10, lineThickness), 135);
    }
}

void BRTSplitViewToolbarDraggingHandle::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

void BRTSplitViewToolbarDraggingHandle::mousePressEvent(QMouseEvent *event)
{
    // Another button pressed during a drag leaves it going.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Cleared first, so a press that finds no split view or no divider leaves no drag for later
    // moves.
    m_divider = -1;
    BRTSplitView *splitView = enclosingBRTSplitView(this);
    if (!splitView)
        return QWidget::mousePressEvent(event);
    // The press is mapped into the split view's coordinates, the space in which divider grab areas
    // and positions are given.
    const QPoint at = mapTo(splitView, event->position().toPoint());
    m_divider = splitView->dividerWithAdditionalEffectiveRectAt(at);
    if (m_divider < 0)
        return QWidget::mousePressEvent(event);
    // Example: a press at x 305 on a divider at 300 keeps an offset of 5; a move to 350 then
    // proposes 345, so the divider does not jump under the pointer.
    m_offset = (splitView->isVertical() ? at.x() : at.y()) - splitView->positionOfDivider(m_divider);
    event->accept();
}

void BRTSplitViewToolbarDraggingHandle::mouseMoveEvent(QMouseEvent *event)
{
    BRTSplitView *splitView = enclosingBRTSplitView(this);
    // Moves with no drag started, or without the left button held, pass to the base class
    // untouched.
    if (m_divider < 0 || !splitView || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    // Taken from the global position, so the result does not depend on where the grip itself
    // stands after the divider moved.
    const QPoint at = splitView->mapFromGlobal(event->globalPosition().toPoint());
    const int proposed = (splitView->isVertical() ? at.x() : at.y()) - m_offset;
    splitView->setPositionOfDivider(splitView->constrainedDividerPosition(proposed, m_divider), m_divider);
    event->accept();
}

void BRTSplitViewToolbarDraggingHandle::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button drags the divider; another button's release
    // leaves the drag going.
    if (event->button() == Qt::LeftButton)
        m_divider = -1;
    QWidget::mouseReleaseEvent(event);
}
