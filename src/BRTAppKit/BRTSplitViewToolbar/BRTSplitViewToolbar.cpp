#include "BRTSplitViewToolbar.h"

#include "BRTNSViewExtension.h"
#include "BRTSplitView.h"
#include "BRTSplitViewToolbarLook.h"
#include "Gradient.h"
#include "NotificationCenter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QWindow>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

using BRTSplitViewToolbarLook::forWindowOf;
using BRTSplitViewToolbarLook::grey;

BRTSplitViewToolbar::BRTSplitViewToolbar(QWidget *parent) : QWidget(parent)
{
    resize(parent ? parent->width() : 0, barHeight);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { update(); });
}

void BRTSplitViewToolbar::addItem(BRTSplitViewToolbarButton *button)
{
    button->setParent(this);
    button->setGeometry(0, 0, button->widthInToolbar(), int(m_height) - 1);
    m_buttons.append(button);
    button->show();
    // Laid out at once, so a button added to a bar on screen takes its place.
    m_previousToolbarRect = QRect();
    update();
}

void BRTSplitViewToolbar::removeItem(BRTSplitViewToolbarButton *button)
{
    if (!m_buttons.removeOne(button))
        return;
    button->hide();
    button->setParent(nullptr);
    button->deleteLater();
    m_previousToolbarRect = QRect();
    update();
}

void BRTSplitViewToolbar::removeAllItems()
{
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
    return view && view->parentWidget() == this;
}

void BRTSplitViewToolbar::injectEnclosingSplitView(const Notification &notification)
{
    m_enclosingSplitView = static_cast<const BRTSplitView *>(notification.object);
}

void BRTSplitViewToolbar::enable()
{
    NotificationCenter::defaultCenter()->postNotificationName(ToolbarItemsEnableNotification);
}

void BRTSplitViewToolbar::disable()
{
    NotificationCenter::defaultCenter()->postNotificationName(ToolbarItemsDisableNotification);
}

void BRTSplitViewToolbar::setAnchoredEdge(int edge)
{
    m_anchoredEdge = edge;
    m_previousToolbarRect = QRect();
    update();
}

void BRTSplitViewToolbar::setItemDelimiterEnabled(bool enabled)
{
    m_itemDelimiterEnabled = enabled;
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
    return isInLastSubview() ? splitView->count() - 2 : splitView->indexOf(pane);
}

// The grip runs the bar's full height at the end of the pane it names.
QRect BRTSplitViewToolbar::handleFrame() const
{
    const int paneWidth = parentWidget() ? parentWidget()->width() : width();
    return QRect(m_drawDraggingButtonOnRight ? paneWidth - handleWidth : 0, 0, handleWidth, QWidget::height());
}

void BRTSplitViewToolbar::setDrawDraggingButton(bool draw)
{
    if (draw == m_drawDraggingButton)
        return;
    m_drawDraggingButton = draw;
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
    if (m_draggingHandler) {
        m_draggingHandler->setGeometry(handleFrame());
        recalculateItemPositions();
        update();
    }
}

void BRTSplitViewToolbar::recalculateItemPositions()
{
    const int width = QWidget::width();
    const int reserve = !m_draggingHandler ? 0 : (dividersAreVertical() ? handleReserveVertical : handleWidth);
    int left = m_drawDraggingButtonOnRight ? 0 : reserve;
    int right = m_drawDraggingButtonOnRight ? width - reserve : width;
    // Buttons fill the bar's height but the edge line's row.
    const int y = m_anchoredEdge == AnchoredBottom ? 1 : 0;
    const int d = m_itemDelimiterEnabled ? delimiterWidth : 0;
    m_delimiterOffsets.clear();
    if (m_contentAlign == AlignByButton) {
        for (BRTSplitViewToolbarButton *button : std::as_const(m_buttons)) {
            const int w = button->width();
            if (button->toolbarButtonAlign() == BRTSplitViewToolbarButton::AlignLeft) {
                button->move(left, y);
                left += w + d;
                m_delimiterOffsets.append(button->x() + w);
            } else {
                button->move(right - w, y);
                right -= w + d;
                m_delimiterOffsets.append(button->x() - 1);
            }
        }
    } else if (m_contentAlign == AlignCentred) {
        int total = 0;
        for (const BRTSplitViewToolbarButton *button : std::as_const(m_buttons))
            total += button->width() + d;
        left = int(std::ceil((width - total) / 2.0));
        for (qsizetype k = 0; k < m_buttons.size(); ++k) {
            BRTSplitViewToolbarButton *button = m_buttons[k];
            button->move(left, y);
            left += button->width() + d;
            if (k == 0)
                m_delimiterOffsets.append(button->x() - 1);
            m_delimiterOffsets.append(button->x() + button->width());
        }
    }
}

void BRTSplitViewToolbar::layOutIfResized()
{
    if (rect() != m_previousToolbarRect) {
        recalculateItemPositions();
        m_previousToolbarRect = rect();
    }
}

void BRTSplitViewToolbar::resizeEvent(QResizeEvent *event)
{
    if (m_draggingHandler && m_drawDraggingButtonOnRight)
        m_draggingHandler->move(m_draggingHandler->x() + event->size().width() - event->oldSize().width(), 0);
    if (m_draggingHandler)
        m_draggingHandler->resize(handleWidth, event->size().height());
    layOutIfResized();
}

void BRTSplitViewToolbar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange)
        update();
    QWidget::changeEvent(event);
}

void BRTSplitViewToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    BRTNSViewExtension::applyScale(painter, *this);
    const QRect bounds = rect();
    // Darker at the bottom; the edge line faces the pane's content.
    Gradient(forWindowOf(this, grey(0.75)), forWindowOf(this, grey(0.95))).drawInRect(painter, bounds, 90);
    const int edgeY = m_anchoredEdge == AnchoredTop ? bounds.height() - 1 : 0;
    painter.fillRect(QRect(0, edgeY, bounds.width(), 1), forWindowOf(this, grey(0.5)));
    layOutIfResized();
    drawItemDelimiter(painter);
}

void BRTSplitViewToolbar::drawItemDelimiter(QPainter &painter)
{
    if (!m_itemDelimiterEnabled)
        return;
    const Gradient gradient({{forWindowOf(this, grey(0.75, 0.1)), 0.0},
                             {forWindowOf(this, grey(0.78, 0.5)), 0.1},
                             {forWindowOf(this, grey(0.42)), 0.5},
                             {forWindowOf(this, grey(0.78, 0.5)), 0.9},
                             {forWindowOf(this, grey(0.75, 0.1)), 1.0}});
    const int y = m_anchoredEdge == AnchoredBottom ? 1 : 0;
    for (int offset : std::as_const(m_delimiterOffsets))
        gradient.drawInRect(painter, QRectF(offset, y, delimiterWidth, rect().height() - 1), 90);
}
