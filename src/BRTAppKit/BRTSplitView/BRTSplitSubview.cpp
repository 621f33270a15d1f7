/*
 * Pane widget that passes collapse, expand, index and size requests on to the nearest enclosing
 * BRTSplitView, which it looks up on each call. Outside a split view, every such request does
 * nothing and reads fall back to defaults. It also installs a pane toolbar. When the pane has no
 * layout, resizeEvent keeps that toolbar on its anchored edge and lets the content child above it
 * absorb each size change.
 */
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitSubview.h"

#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitView.h"

#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbar.h"

#include <QApplication>
#include <QLayout>
#include <QResizeEvent>

#include <cmath>

using namespace tabwright;

BRTSplitSubview::BRTSplitSubview(QWidget *parent) : QWidget(parent) {}

bool BRTSplitSubview::isCollapsed() const
{
    const BRTSplitView *splitView = enclosingBRTSplitView(this);
    // Outside a split view a pane counts as expanded; inside one, collapsed means its size is 0.
    return splitView && splitView->isSubviewCollapsed(const_cast<BRTSplitSubview *>(this));
}

void BRTSplitSubview::setIsCollapsed(bool collapsed)
{
    if (BRTSplitView *splitView = enclosingBRTSplitView(this)) {
        if (collapsed)
            splitView->collapseSubview(this);
        else
            splitView->expandSubview(this);
    }
}

QWidget *BRTSplitSubview::splitSubviewToExpand() const
{
    const BRTSplitView *splitView = enclosingBRTSplitView(this);
    return splitView ? splitView->siblingToExpand(const_cast<BRTSplitSubview *>(this)) : nullptr;
}

void BRTSplitSubview::toggleCollapse()
{
    if (!m_isCollapsible) {
        QApplication::beep();
        return;
    }
    // The split view's delegate may still refuse, so a toggle can leave the state unchanged.
    setIsCollapsed(!isCollapsed());
}

int BRTSplitSubview::panePosition() const
{
    const BRTSplitView *splitView = enclosingBRTSplitView(this);
    // A pane nested deeper than directly in the split view gets -1 from indexOf, which is clamped
    // to 0.
    return splitView ? qMax(0, splitView->indexOf(const_cast<BRTSplitSubview *>(this))) : 0;
}

double BRTSplitSubview::paneDimension() const
{
    const BRTSplitView *splitView = enclosingBRTSplitView(this);
    // Side-by-side panes (isVertical) measure width and stacked ones height; outside a split view
    // the width is used.
    return splitView && !splitView->isVertical() ? height() : width();
}

void BRTSplitSubview::setPaneDimension(double dimension)
{
    // Rounds half away from zero, e.g. 120.5 becomes 121, before the split view clamps it against
    // the pane's neighbour.
    if (BRTSplitView *splitView = enclosingBRTSplitView(this))
        splitView->setSizeOfSubview(this, int(std::lround(dimension)));
}

BRTSplitViewToolbar *BRTSplitSubview::splitViewToolbar() const
{
    return qobject_cast<BRTSplitViewToolbar *>(m_toolbar.data());
}

BRTSplitViewToolbar *BRTSplitSubview::installToolbar()
{
    // Collected while the new bar has no parent, so the bar itself can never be taken as the
    // content above it.
    const QList<QWidget *> children = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    auto *bar = new BRTSplitViewToolbar;
    const int barHeight = int(bar->toolbarHeight());
    if (layout()) {
        layout()->addWidget(bar);
    } else {
        if (!children.isEmpty()) {
            m_contentAboveToolbar = children.last();
            const QRect frame = m_contentAboveToolbar->geometry();
            // E.g. a 200x300 child with a 23-pixel bar becomes 200x277.
            m_contentAboveToolbar->setGeometry(frame.adjusted(0, 0, 0, -barHeight));
        }
        bar->setParent(this);
        bar->setGeometry(0, height() - barHeight, width(), barHeight);
    }
    bar->show();
    m_toolbar = bar;
    return bar;
}

void BRTSplitSubview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    BRTSplitViewToolbar *bar = splitViewToolbar();
    if (!bar || layout() || bar->parentWidget() != this)
        return;
    const QSize delta = event->size() - event->oldSize();
    // The first resize has no valid old size, so the content is left as is; later, growing the
    // pane from 200x300 to 250x320 grows the content by 50x20.
    if (m_contentAboveToolbar && event->oldSize().isValid())
        m_contentAboveToolbar->resize(m_contentAboveToolbar->size() + delta);
    const int y = bar->anchoredEdge() == BRTSplitViewToolbar::AnchoredTop ? 0 : height() - bar->height();
    bar->setGeometry(0, y, width(), bar->height());
}

BRTSplitSubview *enclosingBRTSplitSubview(const QWidget *view)
{
    // Starts at the parent, so a pane never finds itself.
    for (QWidget *up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *pane = qobject_cast<BRTSplitSubview *>(up))
            return pane;
    }
    return nullptr;
}
