// The split view's delegate: offers every question first to its own delegate
// and otherwise answers from the BRTSplitSubview panes. Whether a pane follows
// the split view's resizing is never offered to the delegate.
#pragma once

#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitViewDelegate.h"

#include <QObject>

class BRTSplitSubview;

class BRTSplitViewController : public QObject, public BRTSplitViewDelegate
{
    Q_OBJECT
public:
    explicit BRTSplitViewController(QObject *parent = nullptr) : QObject(parent) {}

    BRTSplitViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(BRTSplitViewDelegate *delegate) { m_delegate = delegate; }

    std::optional<bool> splitViewCanCollapseSubview(BRTSplitView *splitView, QWidget *pane) override;
    std::optional<bool> splitViewShouldHideDividerAtIndex(BRTSplitView *splitView, int divider) override;
    std::optional<double> splitViewConstrainMinCoordinate(BRTSplitView *splitView, double proposed,
                                                          int divider) override;
    std::optional<double> splitViewConstrainMaxCoordinate(BRTSplitView *splitView, double proposed,
                                                          int divider) override;
    bool splitViewResizeSubviewsWithOldSize(BRTSplitView *splitView, QSize oldSize) override;
    std::optional<QRect> splitViewAdditionalEffectiveRectOfDividerAtIndex(BRTSplitView *splitView,
                                                                          int divider) override;
    std::optional<bool> splitViewShouldAdjustSizeOfSubview(BRTSplitView *splitView, QWidget *pane) override;

private:
    static BRTSplitSubview *paneAt(BRTSplitView *splitView, int index);
    static QRect toolbarGrabStrip(BRTSplitView *splitView, int divider);
    BRTSplitViewDelegate *m_delegate = nullptr;
};
