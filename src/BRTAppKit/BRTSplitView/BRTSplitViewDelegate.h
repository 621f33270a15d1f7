// What a split view asks its delegate. Every question is optional: an empty
// answer (or `false` from resizeSubviews) means "no answer", and the split
// view then does what it does by itself. Divider d lies between panes d and
// d + 1; coordinates are along the split, in the split view's pixels.
#pragma once

#include <QRect>
#include <QSize>

#include <optional>

class BRTSplitView;
class QWidget;

class BRTSplitViewDelegate
{
public:
    virtual ~BRTSplitViewDelegate() = default;
    virtual std::optional<bool> splitViewCanCollapseSubview(BRTSplitView *, QWidget *) { return {}; }
    virtual std::optional<bool> splitViewShouldHideDividerAtIndex(BRTSplitView *, int) { return {}; }
    virtual std::optional<double> splitViewConstrainMinCoordinate(BRTSplitView *, double, int) { return {}; }
    virtual std::optional<double> splitViewConstrainMaxCoordinate(BRTSplitView *, double, int) { return {}; }
    virtual std::optional<double> splitViewConstrainSplitPosition(BRTSplitView *, double, int) { return {}; }
    // True when the delegate laid the panes out itself.
    virtual bool splitViewResizeSubviewsWithOldSize(BRTSplitView *, QSize) { return false; }
    virtual std::optional<QRect> splitViewAdditionalEffectiveRectOfDividerAtIndex(BRTSplitView *, int) { return {}; }
    virtual std::optional<bool> splitViewShouldAdjustSizeOfSubview(BRTSplitView *, QWidget *) { return {}; }
    // Asked by delegates that pass questions on (the anchored button bar).
    virtual std::optional<bool> splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(BRTSplitView *, QWidget *,
                                                                                             int)
    {
        return {};
    }
    virtual std::optional<QRect> splitViewEffectiveRectForDrawnRectOfDividerAtIndex(BRTSplitView *, QRect, QRect, int)
    {
        return {};
    }
};

// A pane whose size along its split can be read and changed, as the pane
// resize grip needs it. A maximum of 0 or less means no limit.
class BRTResizablePane
{
public:
    virtual ~BRTResizablePane() = default;
    virtual int panePosition() const = 0;
    virtual double paneDimension() const = 0;
    virtual double paneMinimumDimension() const = 0;
    virtual double paneMaximumDimension() const = 0;
    virtual bool paneCanCollapse() const = 0;
    virtual void paneCollapse() = 0;
    virtual void setPaneDimension(double dimension) = 0;
};
