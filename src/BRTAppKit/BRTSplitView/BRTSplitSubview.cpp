#include "BRTSplitSubview.h"

#include "BRTSplitView.h"

#include <QApplication>

#include <cmath>

BRTSplitSubview::BRTSplitSubview(QWidget *parent) : QWidget(parent) {}

bool BRTSplitSubview::isCollapsed() const
{
    const BRTSplitView *splitView = enclosingBRTSplitView(this);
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
    setIsCollapsed(!isCollapsed());
}

int BRTSplitSubview::panePosition() const
{
    const BRTSplitView *splitView = enclosingBRTSplitView(this);
    return splitView ? qMax(0, splitView->indexOf(const_cast<BRTSplitSubview *>(this))) : 0;
}

double BRTSplitSubview::paneDimension() const
{
    const BRTSplitView *splitView = enclosingBRTSplitView(this);
    return splitView && !splitView->isVertical() ? height() : width();
}

void BRTSplitSubview::setPaneDimension(double dimension)
{
    if (BRTSplitView *splitView = enclosingBRTSplitView(this))
        splitView->setSizeOfSubview(this, int(std::lround(dimension)));
}

BRTSplitSubview *enclosingBRTSplitSubview(const QWidget *view)
{
    for (QWidget *up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto *pane = qobject_cast<BRTSplitSubview *>(up))
            return pane;
    }
    return nullptr;
}
