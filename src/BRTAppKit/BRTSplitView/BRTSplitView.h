// A splitter whose panes collapse and expand by code, with a delegate that
// constrains divider drags, decides collapsing and hides dividers. Divider d
// is the splitter's handle d + 1 (handle 0 never shows). A collapsed pane has
// size 0; its size before collapsing is kept so that expanding restores it.
#pragma once

#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitViewDelegate.h"

#include <QHash>
#include <QPointer>
#include <QSplitter>

class BRTSplitView : public QSplitter
{
    Q_OBJECT
public:
    explicit BRTSplitView(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);
    // Announces the end while the view is still whole: views inside the
    // panes that hold on to it are destroyed only after this class is gone.
    ~BRTSplitView() override;

    BRTSplitViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(BRTSplitViewDelegate *delegate);
    bool hideDividersOfCollapsedSubviews() const { return m_hideDividersOfCollapsedSubviews; }
    void setHideDividersOfCollapsedSubviews(bool hide);

    // Vertical dividers: panes side by side.
    bool isVertical() const { return orientation() == Qt::Horizontal; }
    int dividerThickness() const { return handleWidth(); }
    int dividerCount() const { return qMax(0, count() - 1); }
    int positionOfDivider(int divider) const;
    double minPossiblePositionOfDividerAtIndex(int divider) const;
    double maxPossiblePositionOfDividerAtIndex(int divider) const;
    void setPositionOfDivider(int position, int divider);
    // Where a drag of the divider to `proposed` ends, after the delegate's limits.
    int constrainedDividerPosition(double proposed, int divider);

    // The divider whose extra grab area, as the delegate gives it, holds
    // `point` (in the split view); -1 when none. Views inside the panes that
    // pass their drags on to a divider (a toolbar's grip) ask this.
    int dividerWithAdditionalEffectiveRectAt(QPoint point);

    bool isDividerHidden(int divider) const;
    bool isSubviewCollapsed(QWidget *pane) const;
    void collapseSubview(QWidget *pane);
    void expandSubview(QWidget *pane);
    // The sibling that takes a collapsing pane's space, as the pane names it.
    QWidget *siblingToExpand(QWidget *pane) const;
    // Sets a pane's size along the split; the neighbour after it (or, for the
    // last pane, before it) gives or takes the difference.
    void setSizeOfSubview(QWidget *pane, int size);

signals:
    void willBeDestroyed();

protected:
    QSplitterHandle *createHandle() override;
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    bool delegateRefusesCollapsing(QWidget *pane);
    void applySizes(const QList<int> &sizes);
    void updateDividerVisibility();
    void updateStretchFactors();

    BRTSplitViewDelegate *m_delegate = nullptr;
    bool m_hideDividersOfCollapsedSubviews = true;
    QHash<QWidget *, int> m_sizesBeforeCollapse;
    QHash<QWidget *, int> m_collapseDividers;
};

// The nearest ancestor of `view` (never `view` itself) of the type; null when none.
BRTSplitView *enclosingBRTSplitView(const QWidget *view);
