/*
 * Tests BRTSplitView and BRTSplitSubview on a fixture of three coloured panes of 200 with 6-pixel
 * dividers and a BRTSplitViewController as delegate. The tests cover collapsing and expanding by
 * sibling mode, delegate refusals, panes outside a split view, divider drags held by pane
 * minimums, panes that keep their size on resize, and the BRTResizablePane interface. Divider
 * drags use QMouseEvents sent straight to the QSplitterHandle.
 */
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitSubview.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitView.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitViewController.h"

#include "TestSupport.h"
#include "ScreenPress.h"

#include <QLabel>
#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Three coloured panes in a window; dividers 6 px thick.
struct ThreePanes
{
    explicit ThreePanes(Qt::Orientation orientation = Qt::Horizontal)
    {
        splitView = new BRTSplitView(orientation, &window);
        splitView->setHandleWidth(6);
        splitView->setDelegate(&controller);
        const QColor colours[] = {QColor(200, 60, 60), QColor(60, 160, 60), QColor(60, 60, 200)};
        for (int i = 0; i < 3; ++i) {
            panes[i] = new BRTSplitSubview;
            // Fills each pane with its palette colour so that screenshots show which pane is
            // which.
            panes[i]->setAutoFillBackground(true);
            QPalette palette = panes[i]->palette();
            palette.setColor(QPalette::Window, colours[i]);
            panes[i]->setPalette(palette);
            splitView->addWidget(panes[i]);
        }
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(splitView);
        // 612 = 3 × 200 + 2 × 6 along the split.
        window.resize(orientation == Qt::Horizontal ? QSize(612, 200) : QSize(200, 612));
        window.show();
        splitView->setSizes({200, 200, 200});
    }
    QList<int> sizes() const { return splitView->sizes(); }

    QWidget window;
    BRTSplitViewController controller;
    BRTSplitView *splitView = nullptr;
    BRTSplitSubview *panes[3] = {};
};

// at is in the widget's coordinates, and the global point is mapped from it.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Drags divider `d` by `delta` pixels with real mouse events.
void dragDivider(BRTSplitView *splitView, int d, int delta)
{
    // QSplitter's handle 0 comes before the first widget and is not shown, so divider d is handle
    // d + 1.
    QSplitterHandle *handle = splitView->handle(d + 1);
    const QPoint start = handle->rect().center();
    // isVertical() is true for the horizontal fixture, whose drags below move positions along x,
    // so the delta goes along x there.
    const QPoint end = start + (splitView->isVertical() ? QPoint(delta, 0) : QPoint(0, delta));
    sendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseMove, end, Qt::LeftButton);
    sendMouse(handle, QEvent::MouseButtonRelease, end, Qt::NoButton);
}

TEST(BRTSplitView, CollapseAndExpandMoveSpaceToTheNamedSibling)
{
    const struct {
        Qt::Orientation orientation;
        int pane;
        int mode;
        QList<int> collapsed;
    } cases[] = {
        {Qt::Horizontal, 1, BRTSplitSubview::NextSibling, {200, 0, 400}},
        {Qt::Horizontal, 1, BRTSplitSubview::PreviousSibling, {400, 0, 200}},
        {Qt::Horizontal, 0, BRTSplitSubview::PreviousSibling, {0, 400, 200}}, // no previous: the next takes it
        {Qt::Vertical, 1, BRTSplitSubview::NextSibling, {200, 0, 400}},
        {Qt::Horizontal, 2, 7, {200, 200, 200}}, // last pane, no sibling: nothing
    };
    for (const auto &c : cases) {
        ThreePanes fixture(c.orientation);
        BRTSplitSubview *pane = fixture.panes[c.pane];
        pane->setIsCollapsible(true);
        pane->setSiblingResizeMode(c.mode);
        pane->toggleCollapse();
        EXPECT_EQ(fixture.sizes(), c.collapsed) << c.pane << " mode " << c.mode;
        // isCollapsed must be true exactly when the table gives the pane a size of 0.
        EXPECT_EQ(pane->isCollapsed(), c.collapsed[c.pane] == 0);
        if (c.pane == 1 && c.orientation == Qt::Horizontal) {
            TestSupport::saveWindowScreenshot(&fixture.window,
                                              QStringLiteral("splitview-collapsed-mode%1.png").arg(c.mode));
            // The divider beside the collapsed pane hides, the other stays.
            const int hidden = c.mode == BRTSplitSubview::NextSibling ? 1 : 0;
            EXPECT_TRUE(fixture.splitView->isDividerHidden(hidden));
            EXPECT_FALSE(fixture.splitView->isDividerHidden(1 - hidden));
        }
        // Toggling again must restore 200 each and show both dividers.
        pane->toggleCollapse();
        EXPECT_EQ(fixture.sizes(), QList<int>({200, 200, 200})) << c.pane << " mode " << c.mode;
        EXPECT_FALSE(fixture.splitView->isDividerHidden(0));
        EXPECT_FALSE(fixture.splitView->isDividerHidden(1));
    }
}

TEST(BRTSplitView, RefusalsAndPanesOutsideASplitView)
{
    ThreePanes fixture;
    fixture.panes[1]->toggleCollapse(); // not collapsible: beeps only
    EXPECT_EQ(fixture.sizes(), QList<int>({200, 200, 200}));

    // A delegate that refuses every collapse. With it on the controller, even a collapsible pane
    // keeps its size.
    struct Refuser : BRTSplitViewDelegate
    {
        std::optional<bool> splitViewCanCollapseSubview(BRTSplitView *, QWidget *) override { return false; }
    } refuser;
    fixture.controller.setDelegate(&refuser);
    fixture.panes[1]->setIsCollapsible(true);
    fixture.panes[1]->setIsCollapsed(true);
    EXPECT_EQ(fixture.sizes(), QList<int>({200, 200, 200}));

    // A pane in no split view does not collapse and has nothing to expand.
    BRTSplitSubview loose;
    loose.setIsCollapsible(true);
    loose.toggleCollapse();
    EXPECT_FALSE(loose.isCollapsed());
    EXPECT_EQ(loose.splitSubviewToExpand(), nullptr);
    EXPECT_EQ(enclosingBRTSplitView(&loose), nullptr);
    // The enclosing helpers find the pane and the view from a widget nested inside the pane.
    auto *label = new QLabel(fixture.panes[2]);
    EXPECT_EQ(enclosingBRTSplitSubview(label), fixture.panes[2]);
    EXPECT_EQ(enclosingBRTSplitView(label), fixture.splitView);
    // For the last pane, the pane to expand is its neighbour before it, pane 1.
    EXPECT_EQ(fixture.panes[2]->splitSubviewToExpand(), fixture.panes[1]);
}

TEST(BRTSplitView, DividerDragsKeepThePaneMinimums)
{
    const struct {
        double leftMin;
        double middleMin;
        int drag;
        int expectedPosition;
    } cases[] = {
        {120, 80, -150, 120}, // left minimum
        {120, 80, +150, 320}, // 400 max possible − the middle pane's 80
        {120, 0, +150, 280},  // no middle minimum: the left one's 120 counts
        {0, 0, -500, 0},
        {0, 0, +30, 230},
    };
    for (const auto &c : cases) {
        ThreePanes fixture;
        fixture.panes[0]->setMinSize(c.leftMin);
        fixture.panes[1]->setMinSize(c.middleMin);
        EXPECT_EQ(fixture.splitView->maxPossiblePositionOfDividerAtIndex(0), 400);
        dragDivider(fixture.splitView, 0, c.drag);
        EXPECT_EQ(fixture.splitView->positionOfDivider(0), c.expectedPosition)
            << c.leftMin << " " << c.middleMin << " " << c.drag;
    }
}

TEST(BRTSplitView, PanesThatDoNotFollowKeepTheirSizeOnResize)
{
    ThreePanes fixture;
    // Pane 0 is set not to follow the view's size. Widening the window by 100 then leaves it at
    // 200, and panes 1 and 2 share 400 + 100 = 500.
    fixture.panes[0]->setResizesWithSplitView(false);
    fixture.window.resize(712, 200);
    // Lets the resize reach the split view before its sizes are read.
    QApplication::processEvents();
    const QList<int> sizes = fixture.sizes();
    EXPECT_EQ(sizes[0], 200);
    EXPECT_EQ(sizes[1] + sizes[2], 500);
}

TEST(BRTSplitView, ResizablePaneInterface)
{
    ThreePanes fixture;
    BRTResizablePane *pane = fixture.panes[1];
    EXPECT_EQ(pane->panePosition(), 1);
    EXPECT_EQ(pane->paneDimension(), 200);
    // Widening pane 1 by 50 takes the 50 from pane 2, the next pane.
    pane->setPaneDimension(250);
    EXPECT_EQ(fixture.sizes(), QList<int>({200, 250, 150}));
    // The last pane has no next pane, so its 100-pixel cut goes to pane 1, giving {200, 300, 100}.
    static_cast<BRTResizablePane *>(fixture.panes[2])->setPaneDimension(100);
    EXPECT_EQ(fixture.sizes(), QList<int>({200, 300, 100}));
}

} // namespace

TEST(BRTSplitView, ItsWindowTakesTheMouse)
{
    ThreePanes scene;
    // The check expects a count of at least 4 from the window of three panes and two dividers.
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&scene.window, "split view"), 4);
}
