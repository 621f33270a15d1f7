/*
 * Bar along one edge of a pane that lays out BRTSplitViewToolbarButton children from both ends or
 * centred. It draws a gradient background with delimiters between items. It may also carry a
 * dragging grip that the split view's controller treats as a grab area for the nearest divider.
 * Geometry is worked out in BRTNSViewExtension's drawing units and converted to widget frames when
 * children are placed. Layout is lazy: settings reset m_previousToolbarRect, and the next resize
 * or paint runs recalculateItemPositions, which also fills the delimiter offsets that paintEvent
 * draws.
 */
#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbar.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitView.h"
#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbarLook.h"
#include "tabwright/platform/Gradient.h"
#include "tabwright/platform/NotificationCenter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWindow>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

using namespace tabwright;

using BRTSplitViewToolbarLook::forWindowOf;
using BRTSplitViewToolbarLook::grey;

// A new bar has a zero frame: its client (or installToolbar()) places it.
BRTSplitViewToolbar::BRTSplitViewToolbar(QWidget *parent) : QWidget(parent)
{
    setGeometry(0, 0, 0, 0);
    // Repaints when the focus window changes, as the colours come from forWindowOf.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { update(); });
}

// The button waits at the bar's left end, on its bottom edge, until the
// client lays the bar out (or the bar's size changes).
void BRTSplitViewToolbar::addItem(BRTSplitViewToolbarButton *button)
{
    button->setParent(this);
    // One less than the bar's height, e.g. with m_height 23 the button is 22 high.
    const double buttonHeight = m_height - 1;
    const double bottom = BRTNSViewExtension::drawingRect(*this).height();
    button->setGeometry(BRTNSViewExtension::rectToFrame(
        *this, QRectF(0, bottom - buttonHeight, button->widthInToolbar(), buttonHeight)));
    // Held as QPointer, so a button deleted elsewhere is skipped by items() and dropped before
    // layout.
    m_buttons.append(button);
    button->show();
}

// The other buttons stay where they are until the client lays the bar out.
void BRTSplitViewToolbar::removeItem(BRTSplitViewToolbarButton *button)
{
    if (!button)
        return;
    // The button is not deleted; once unparented, its owner must free it.
    m_buttons.removeAll(button);
    if (button->parentWidget()) {
        button->hide();
        button->setParent(nullptr);
    }
}

QList<BRTSplitViewToolbarButton *> BRTSplitViewToolbar::items() const
{
    QList<BRTSplitViewToolbarButton *> buttons;
    for (const QPointer<BRTSplitViewToolbarButton> &button : m_buttons) {
        if (button)
            buttons.append(button);
    }
    return buttons;
}

void BRTSplitViewToolbar::dropDeletedButtons()
{
    m_buttons.removeIf([](const QPointer<BRTSplitViewToolbarButton> &button) { return button.isNull(); });
}

void BRTSplitViewToolbar::removeAllItems()
{
    // Every direct child goes, not only the listed buttons, and deletion is deferred to the event
    // loop.
    const QList<QWidget *> children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    m_buttons.clear();
    update();
}

bool BRTSplitViewToolbar::containsSubView(const QWidget *view) const
{
    // Direct children only; a view nested inside a button does not count.
    return view && view->parentWidget() == this;
}

void BRTSplitViewToolbar::injectEnclosingSplitView(const Notification &notification)
{
    m_enclosingSplitView = static_cast<const BRTSplitView *>(notification.object);
}

void BRTSplitViewToolbar::enable()
{
    // Only posts the notification; the bar's own state does not change, and listeners decide what
    // to enable.
    NotificationCenter::defaultCenter()->postNotificationName(ToolbarItemsEnableNotification);
}

void BRTSplitViewToolbar::disable()
{
    NotificationCenter::defaultCenter()->postNotificationName(ToolbarItemsDisableNotification);
}

// Each child stands where the edge puts it, however often the edge is set;
// nothing is laid out again sideways.
void BRTSplitViewToolbar::setAnchoredEdge(int edge)
{
    m_anchoredEdge = edge;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->move(child->x(), originOnBaseline(*child, 0).y());
    update();
}

QPoint BRTSplitViewToolbar::originOnBaseline(const QWidget &child, double x) const
{
    const double height = BRTNSViewExtension::rectFromFrame(*this, QRectF(child.rect())).height();
    // Distance from the drawing top is the bar's height less the baseline and the child's height:
    // e.g. a 23-high bar, baseline 2 and an 18-high child give 3.
    const double top = BRTNSViewExtension::drawingRect(*this).height() - itemBaseline() - height;
    return BRTNSViewExtension::pointToFrame(*this, QPointF(x, top)).toPoint();
}

void BRTSplitViewToolbar::setItemDelimiterEnabled(bool enabled)
{
    m_itemDelimiterEnabled = enabled;
    // Clearing the remembered rect forces a new layout at the next paint or resize, even though
    // the size is unchanged.
    m_previousToolbarRect = QRect();
    update();
}

void BRTSplitViewToolbar::setContentAlign(int align)
{
    m_contentAlign = align;
    m_previousToolbarRect = QRect();
    update();
}

QWidget *BRTSplitViewToolbar::paneInSplitView(BRTSplitView **splitViewOut) const
{
    BRTSplitView *splitView = enclosingBRTSplitView(this);
    if (splitViewOut)
        *splitViewOut = splitView;
    QWidget *pane = parentWidget();
    // Climbs to the ancestor that is a direct child of the split view; without a split view the
    // result is null.
    while (pane && splitView && pane->parentWidget() != splitView)
        pane = pane->parentWidget();
    return splitView ? pane : nullptr;
}

bool BRTSplitViewToolbar::dividersAreVertical() const
{
    const BRTSplitView *splitView = enclosingBRTSplitView(this);
    return splitView && splitView->isVertical();
}

bool BRTSplitViewToolbar::isInLastSubview() const
{
    BRTSplitView *splitView = nullptr;
    QWidget *pane = paneInSplitView(&splitView);
    return pane && splitView->indexOf(pane) == splitView->count() - 1;
}

int BRTSplitViewToolbar::dividerIndexNearestToHandle() const
{
    BRTSplitView *splitView = nullptr;
    QWidget *pane = paneInSplitView(&splitView);
    if (!pane)
        return -1;
    // A bar in the last pane grabs the divider before it, all others the divider after. With 3
    // panes, pane 2 gives 1 and pane 0 gives 0; a lone pane gives -1.
    return isInLastSubview() ? splitView->count() - 2 : splitView->indexOf(pane);
}

// The grip is as high as the bar, at the end of the pane it names, and
// stands on the item baseline.
QRect BRTSplitViewToolbar::handleFrame() const
{
    const QRectF bounds = BRTNSViewExtension::drawingRect(*this);
    const double paneWidth =
        parentWidget() ? BRTNSViewExtension::rectFromFrame(*this, QRectF(parentWidget()->rect())).width() : bounds.width();
    return BRTNSViewExtension::rectToFrame(*this, QRectF(m_drawDraggingButtonOnRight ? paneWidth - handleWidth : 0,
                                                         -itemBaseline(), handleWidth, bounds.height()));
}

void BRTSplitViewToolbar::setDrawDraggingButton(bool draw)
{
    if (draw == m_drawDraggingButton)
        return;
    m_drawDraggingButton = draw;
    // The old grip is discarded even when a new one will be made, so it never keeps a stale
    // orientation or frame.
    delete m_draggingHandler;
    // Under horizontal dividers (or outside a split view) only a bar at the
    // bottom of its pane gets a grip.
    if (draw && (dividersAreVertical() || m_anchoredEdge == AnchoredBottom)) {
        m_draggingHandler = new BRTSplitViewToolbarDraggingHandle(this);
        m_draggingHandler->setVertical(dividersAreVertical());
        m_draggingHandler->setGeometry(handleFrame());
        m_draggingHandler->show();
    }
    recalculateItemPositions();
    update();
}

void BRTSplitViewToolbar::setDrawDraggingButtonOnRight(bool onRight)
{
    m_drawDraggingButtonOnRight = onRight;
    // Without a grip only the flag changes; it takes effect when a grip is next made.
    if (m_draggingHandler) {
        m_draggingHandler->setGeometry(handleFrame());
        recalculateItemPositions();
        update();
    }
}

// Positions and offsets are in the bar's own units (see drawingRect).
void BRTSplitViewToolbar::recalculateItemPositions()
{
    dropDeletedButtons();
    const int width = int(BRTNSViewExtension::drawingRect(*this).width());
    // Space kept free for the grip at the end it sits on; its size depends on the divider
    // direction.
    const int reserve = !m_draggingHandler ? 0 : (dividersAreVertical() ? handleReserveVertical : handleWidth);
    int left = m_drawDraggingButtonOnRight ? 0 : reserve;
    int right = m_drawDraggingButtonOnRight ? width - reserve : width;
    const int d = m_itemDelimiterEnabled ? delimiterWidth : 0;
    const auto widthOf = [this](const QWidget *button) {
        return int(std::lround(BRTNSViewExtension::rectFromFrame(*this, QRectF(button->rect())).width()));
    };
    const auto place = [this](QWidget *button, int x) { button->move(originOnBaseline(*button, x)); };
    m_delimiterOffsets.clear();
    // With an alignment other than these two, buttons stay where they are and no delimiters are
    // drawn.
    if (m_contentAlign == AlignByButton) {
        for (BRTSplitViewToolbarButton *button : std::as_const(m_buttons)) {
            const int w = widthOf(button);
            if (button->toolbarButtonAlign() == BRTSplitViewToolbarButton::AlignLeft) {
                place(button, left);
                m_delimiterOffsets.append(left + w);
                // Left-aligned buttons fill from the left and right-aligned ones from the right,
                // each with a delimiter beside it. E.g. with width 200, no grip and d 1, a 30-wide
                // left button lands at 0 with a delimiter at 30. A 40-wide right button lands at
                // 160 with a delimiter at 159.
                left += w + d;
            } else {
                place(button, right - w);
                m_delimiterOffsets.append(right - w - 1);
                right -= w + d;
            }
        }
    } else if (m_contentAlign == AlignCentred) {
        int total = 0;
        for (const BRTSplitViewToolbarButton *button : std::as_const(m_buttons))
            total += widthOf(button) + d;
        // Centred content ignores the grip reserve. E.g. width 200, buttons 30 and 40 wide and d 1
        // give a total of 72 and a start at 64, with delimiters at 63, 94 and 135.
        left = int(std::ceil((width - total) / 2.0));
        for (qsizetype k = 0; k < m_buttons.size(); ++k) {
            BRTSplitViewToolbarButton *button = m_buttons[k];
            const int w = widthOf(button);
            place(button, left);
            if (k == 0)
                m_delimiterOffsets.append(left - 1);
            m_delimiterOffsets.append(left + w);
            left += w + d;
        }
    }
}

void BRTSplitViewToolbar::layOutIfResized()
{
    // rect() is local, so only a size change, not a move, triggers a new layout.
    if (rect() != m_previousToolbarRect) {
        recalculateItemPositions();
        m_previousToolbarRect = rect();
    }
}

void BRTSplitViewToolbar::resizeEvent(QResizeEvent *event)
{
    if (m_draggingHandler) {
        // A grip on the right follows the right edge: widening from 200 to 260 moves a grip at 185
        // to 245.
        const int shift = m_drawDraggingButtonOnRight ? event->size().width() - event->oldSize().width() : 0;
        m_draggingHandler->resize(handleWidth, event->size().height());
        m_draggingHandler->move(m_draggingHandler->x() + shift, originOnBaseline(*m_draggingHandler, 0).y());
    }
    layOutIfResized();
}

void BRTSplitViewToolbar::changeEvent(QEvent *event)
{
    // Repaints when the window becomes active or inactive.
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

void BRTSplitViewToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    // Darker at the bottom; the edge line faces the pane's content.
    Gradient(forWindowOf(this, grey(0.75)), forWindowOf(this, grey(0.95))).drawInRect(painter, bounds, 90);
    const double edgeY = m_anchoredEdge == AnchoredTop ? bounds.height() - 1 : 0;
    painter.fillRect(QRectF(0, edgeY, bounds.width(), 1), forWindowOf(this, grey(0.5)));
    // Laid out before the delimiters are drawn, so their offsets match the current width.
    layOutIfResized();
    drawItemDelimiter(painter, bounds);
}

void BRTSplitViewToolbar::drawItemDelimiter(QPainter &painter, const QRectF &bounds)
{
    if (!m_itemDelimiterEnabled)
        return;
    const Gradient gradient({{forWindowOf(this, grey(0.75, 0.1)), 0.0},
                             {forWindowOf(this, grey(0.78, 0.5)), 0.1},
                             {forWindowOf(this, grey(0.42)), 0.5},
                             {forWindowOf(this, grey(0.78, 0.5)), 0.9},
                             {forWindowOf(this, grey(0.75, 0.1)), 1.0}});
    // Anchored at the bottom, the edge line fills row 0, so the delimiters start one row lower.
    const int y = m_anchoredEdge == AnchoredBottom ? 1 : 0;
    for (int offset : std::as_const(m_delimiterOffsets))
        gradient.drawInRect(painter, QRectF(offset, y, delimiterWidth, bounds.height() - 1), 90);
}
