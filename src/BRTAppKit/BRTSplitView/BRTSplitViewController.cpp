/*
 * Delegate for BRTSplitView that first asks its own optional delegate. When that gives no answer,
 * it derives one from the BRTSplitSubview panes around the divider or pane in question:
 * collapsibility, minimum sizes, stretching and the grab strip of a pane toolbar. Its fallbacks
 * return a value in every case. The split view's defaults therefore apply only to questions the
 * controller does not override, such as the split position itself.
 */
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitViewController.h"

#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitSubview.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitView.h"
#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbar.h"

using namespace tabwright;

BRTSplitSubview *BRTSplitViewController::paneAt(BRTSplitView *splitView, int index)
{
    // Null for an out-of-range index or for a pane that is not a BRTSplitSubview.
    return index >= 0 && index < splitView->count() ? qobject_cast<BRTSplitSubview *>(splitView->widget(index))
                                                    : nullptr;
}

std::optional<bool> BRTSplitViewController::splitViewCanCollapseSubview(BRTSplitView *splitView, QWidget *pane)
{
    if (m_delegate) {
        if (auto answer = m_delegate->splitViewCanCollapseSubview(splitView, pane))
            return answer;
    }
    const auto *splitSubview = qobject_cast<BRTSplitSubview *>(pane);
    // A plain widget pane gets an explicit false, so the split view refuses both to collapse and
    // to expand it.
    return splitSubview && splitSubview->isCollapsible();
}

std::optional<bool> BRTSplitViewController::splitViewShouldHideDividerAtIndex(BRTSplitView *splitView, int divider)
{
    if (m_delegate) {
        if (auto answer = m_delegate->splitViewShouldHideDividerAtIndex(splitView, divider))
            return answer;
    }
    // The same value the split view would fall back to, but given as an explicit answer.
    return splitView->hideDividersOfCollapsedSubviews();
}

std::optional<double> BRTSplitViewController::splitViewConstrainMinCoordinate(BRTSplitView *splitView,
                                                                              double proposed, int divider)
{
    if (m_delegate) {
        if (auto answer = m_delegate->splitViewConstrainMinCoordinate(splitView, proposed, divider))
            return answer;
    }
    const BRTSplitSubview *pane = paneAt(splitView, divider);
    const double minSize = pane ? pane->minSize() : 0;
    // The pane before divider d is pane d; e.g. a proposed 0 with a minimum of 120 gives 120.
    return minSize == 0 ? proposed : proposed + minSize;
}

// Without a minimum on the pane after the divider, the pane before it lends
// its minimum to this limit too.
std::optional<double> BRTSplitViewController::splitViewConstrainMaxCoordinate(BRTSplitView *splitView,
                                                                              double proposed, int divider)
{
    if (m_delegate) {
        if (auto answer = m_delegate->splitViewConstrainMaxCoordinate(splitView, proposed, divider))
            return answer;
    }
    const BRTSplitSubview *next = paneAt(splitView, divider + 1);
    if (next && next->minSize() != 0)
        return proposed - next->minSize();
    const BRTSplitSubview *pane = paneAt(splitView, divider);
    // E.g. a maximum of 595, with no minimum on the next pane and 120 on the pane before, gives
    // 475.
    return proposed - (pane ? pane->minSize() : 0);
}

bool BRTSplitViewController::splitViewResizeSubviewsWithOldSize(BRTSplitView *splitView, QSize oldSize)
{
    return m_delegate && m_delegate->splitViewResizeSubviewsWithOldSize(splitView, oldSize);
}

std::optional<QRect> BRTSplitViewController::splitViewAdditionalEffectiveRectOfDividerAtIndex(
    BRTSplitView *splitView, int divider)
{
    if (m_delegate) {
        if (auto answer = m_delegate->splitViewAdditionalEffectiveRectOfDividerAtIndex(splitView, divider))
            return answer;
    }
    // Always an answer: an empty rect when no toolbar grip is found, and it contains no point.
    return toolbarGrabStrip(splitView, divider);
}

// A 15-pixel strip over the grip of a pane toolbar next to the divider, so
// that dragging the grip moves the divider.
QRect BRTSplitViewController::toolbarGrabStrip(BRTSplitView *splitView, int divider)
{
    const auto grabbing = [divider](const BRTSplitSubview *pane) -> BRTSplitViewToolbar * {
        BRTSplitViewToolbar *bar = pane ? pane->splitViewToolbar() : nullptr;
        return bar && bar->dividerIndexNearestToHandle() == divider && bar->drawDraggingButton() ? bar : nullptr;
    };
    const BRTSplitSubview *pane = paneAt(splitView, divider);
    // The pane before the divider is tried first, then the one after it.
    BRTSplitViewToolbar *bar = grabbing(pane);
    if (!bar) {
        pane = paneAt(splitView, divider + 1);
        bar = grabbing(pane);
    }
    if (!bar)
        return QRect();
    const QPoint paneOrigin = pane->mapTo(splitView, QPoint(0, 0));
    // E.g. a pane at x 205 that is 300 wide, with its grip on the right, gives a strip from 490 to
    // 505.
    const int x = bar->drawDraggingButtonOnRight() ? paneOrigin.x() + pane->width() - 15 : paneOrigin.x();
    return QRect(x, bar->mapTo(splitView, QPoint(0, 0)).y(), 15, bar->height());
}

std::optional<bool> BRTSplitViewController::splitViewShouldAdjustSizeOfSubview(BRTSplitView *, QWidget *pane)
{
    const auto *splitSubview = qobject_cast<BRTSplitSubview *>(pane);
    // Plain widgets always follow the split view's resizing.
    return !splitSubview || splitSubview->resizesWithSplitView();
}
