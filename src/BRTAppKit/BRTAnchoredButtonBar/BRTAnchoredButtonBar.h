// The slim grey bar along the bottom (or top) edge of a pane that carries
// small square bar buttons and pop-ups edge to edge. It paints a two-tone
// grey face, hairlines, a separator after its rightmost bar button and, when
// resizable, a ribbed resize handle. In a pane of a side-by-side split view
// it becomes the split view's delegate when it wakes, so that dragging its
// handle moves the divider next to its pane; every other delegate question
// goes on to splitViewDelegate().
//
// The bar is laid out y-up (its handle stands 6 points above its bottom
// edge); hairline positions count pixels from an edge. Two setters set the
// bottom flag: setIsAtBottom() also sets the height (23 or 24 points), the
// class-wide last style and repaints; setAtBottom() only stores.
#pragma once

#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitViewDelegate.h"
#include "tabwright/platform/Gradient.h"

#include <QCborMap>
#include <QPointer>
#include <QWidget>

class BRTSplitView;

class BRTAnchoredButtonBar : public QWidget, public BRTSplitViewDelegate
{
    Q_OBJECT

public:
    // Resizable, at the bottom.
    explicit BRTAnchoredButtonBar(QWidget *parent = nullptr);
    explicit BRTAnchoredButtonBar(const QRect &frame, QWidget *parent = nullptr);
    // The four settings through their setters, the style index last. A
    // missing switch is off; one of the wrong kind keeps its default; an
    // index beyond 32 bits is refused. Flags that were set after the index
    // (the archive says so) are set again after it, so a bar comes back as
    // it was archived.
    explicit BRTAnchoredButtonBar(const QCborMap &coder, QWidget *parent = nullptr);
    // A split view whose delegate the bar still is lets go of it.
    ~BRTAnchoredButtonBar() override;
    void encodeWithCoder(QCborMap &coder) const;

    // Takes over the enclosing side-by-side split view's delegate when the
    // bar is resizable (the earlier delegate is dropped), then stacks the bar
    // over its siblings. Runs by itself when the bar is first shown.
    void awakeFromNib();

    bool isResizable() const { return m_isResizable; }
    void setResizable(bool resizable) { m_isResizable = resizable; }
    bool isAtBottom() const { return m_isAtBottom; }
    void setAtBottom(bool atBottom) { m_isAtBottom = atBottom; }
    void setIsAtBottom(bool atBottom);
    bool handleIsRightAligned() const { return m_handleIsRightAligned; }
    void setHandleIsRightAligned(bool rightAligned) { m_handleIsRightAligned = rightAligned; }
    // 0 bottom and resizable, 1 bottom and fixed, 2 top and fixed; other
    // values leave both flags.
    qint32 selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(qint32 index);
    // Whether the last setIsAtBottom() of any bar made a top bar.
    static bool wasBorderedBar();

    // Not owned.
    BRTSplitViewDelegate *splitViewDelegate() const { return m_splitViewDelegate; }
    void setSplitViewDelegate(BRTSplitViewDelegate *delegate) { m_splitViewDelegate = delegate; }

    BRTSplitView *splitView() const;
    bool isInLastSubview() const;

    // The face of the bar and of its buttons: grey 0.95 to 0.83, a hard step
    // back to 0.95, then 0.92.
    static const tabwright::Gradient &barFaceGradient();

    // The area next to the divider from which the handle drags it, in the
    // split view's coordinates.
    QRect handleDragRect() const;

    // Split view questions: the second delegate's answer when it gives one.
    std::optional<QRect> splitViewAdditionalEffectiveRectOfDividerAtIndex(BRTSplitView *splitView,
                                                                         int divider) override;
    std::optional<double> splitViewConstrainMinCoordinate(BRTSplitView *splitView, double proposed,
                                                          int divider) override;
    std::optional<double> splitViewConstrainMaxCoordinate(BRTSplitView *splitView, double proposed,
                                                          int divider) override;
    std::optional<double> splitViewConstrainSplitPosition(BRTSplitView *splitView, double proposed,
                                                          int divider) override;
    bool splitViewResizeSubviewsWithOldSize(BRTSplitView *splitView, QSize oldSize) override;
    std::optional<bool> splitViewCanCollapseSubview(BRTSplitView *splitView, QWidget *pane) override;
    std::optional<bool> splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(BRTSplitView *splitView,
                                                                                     QWidget *pane,
                                                                                     int divider) override;
    std::optional<bool> splitViewShouldHideDividerAtIndex(BRTSplitView *splitView, int divider) override;
    std::optional<QRect> splitViewEffectiveRectForDrawnRectOfDividerAtIndex(BRTSplitView *splitView,
                                                                           QRect proposed, QRect drawn,
                                                                           int divider) override;

    // Drawing steps, in the bar's y-down coordinates.
    void drawResizeHandleInRectWithColor(QPainter &painter, const QRectF &rect, const QColor &color) const;
    // Also sets the edge flags of the bar buttons.
    void drawLastButtonInsetInRect(QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void init();
    void viewDidMoveToSuperview();
    // The divider next to the bar's pane, or -1.
    int adjacentDivider() const;
    // Whether `point` lies in the area from which the divider can be dragged.
    bool isOverDividerArea(QPointF point) const;
    QRectF handleRect() const;

    bool m_isResizable = true;
    bool m_isAtBottom = true;
    bool m_handleIsRightAligned = false;
    qint32 m_selectedIndex = 0;
    BRTSplitViewDelegate *m_splitViewDelegate = nullptr;
    QPointer<BRTSplitView> m_delegatedSplitView;
    bool m_awake = false;
    int m_dragDivider = -1;
    int m_dragOffset = 0;
};
