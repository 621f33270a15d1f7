/*
 * Tests the grip that resizes a split subview. FakePane implements BRTResizablePane with plain
 * fields, so drag steps can be checked without a split view. Drags are built from QMouseEvents at
 * given global x positions and delivered straight to the grip with sendEvent. Further tests check
 * which side the grip takes when it is shown, and then drag and draw a grip inside a real
 * BRTSplitView, including a drag that collapses the pane.
 */
#include "tabwright/BRTAppKit/BRTSplitSubviewResizeButton/BRTSplitSubviewResizeButton.h"

#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitSubview.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitView.h"
#include "TestSupport.h"
#include "ScreenPress.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A pane that records what the grip does to it.
class FakePane : public QWidget, public BRTResizablePane
{
public:
    // A pane starts at 200, inside a range of 100 to 300, and is not collapsible.
    int position = 0;
    double dimension = 200, minimum = 100, maximum = 300;
    bool canCollapse = false, collapsed = false;
    int panePosition() const override { return position; }
    double paneDimension() const override { return dimension; }
    double paneMinimumDimension() const override { return minimum; }
    double paneMaximumDimension() const override { return maximum; }
    bool paneCanCollapse() const override { return canCollapse; }
    void paneCollapse() override { collapsed = true; }
    void setPaneDimension(double value) override { dimension = value; }
};

// The local point comes from the global one. The button is Left except on moves, and the held
// buttons are Left except on release.
void sendMouse(QWidget *widget, QEvent::Type type, double globalX)
{
    const QPointF global(globalX, 5);
    QMouseEvent event(type, widget->mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses at x 100, drags to each x in turn, releases.
void drag(QWidget *grip, const QList<double> &xs)
{
    // A list with no x values releases where it pressed, at 100.
    sendMouse(grip, QEvent::MouseButtonPress, 100);
    for (double x : xs)
        sendMouse(grip, QEvent::MouseMove, x);
    sendMouse(grip, QEvent::MouseButtonRelease, xs.isEmpty() ? 100 : xs.last());
}

TEST(BRTSplitSubviewResizeButton, DragSteps)
{
    // The expected values show each step measured from the previous x, not from the press. In
    // "equal to the minimum", the move to 0 would give 100, which is left as is, and the move to
    // 10 then gives 200 + 10 = 210. A result equal to the maximum is refused (200 + 100 = 300).
    // Going below 100 either does nothing, after which the move from -10 to 50 gives 260, or
    // collapses the pane and ignores the rest of the drag.
    const struct {
        const char *what;
        int position;
        double maximum;
        bool canCollapse;
        QList<double> xs;
        double dimension;
        bool collapsed;
    } cases[] = {
        {"first pane widens to the right", 0, 300, false, {110}, 210, false},
        {"later pane narrows to the right", 1, 300, false, {110}, 190, false},
        {"equal to the minimum: unchanged, goes on", 0, 300, false, {0, 10}, 210, false},
        {"at the maximum: unchanged", 0, 300, false, {200}, 200, false},
        {"a maximum of 0: unchanged", 0, 0, false, {400}, 200, false},
        {"below the minimum, cannot collapse", 0, 300, false, {-10, 50}, 260, false},
        {"below the minimum collapses and ends", 0, 300, true, {-10, 150}, 200, true},
        {"mouse-up first", 0, 300, true, {}, 200, false},
    };
    for (const auto &c : cases) {
        FakePane pane;
        pane.position = c.position;
        pane.maximum = c.maximum;
        pane.canCollapse = c.canCollapse;
        // The grip's parent is the pane, so the pane's fields are what the drag changes.
        auto *grip = new BRTSplitSubviewResizeButton(&pane);
        grip->awakeFromNib();
        drag(grip, c.xs);
        EXPECT_EQ(pane.dimension, c.dimension) << c.what;
        EXPECT_EQ(pane.collapsed, c.collapsed) << c.what;
    }
}

// The side is chosen once the grip stands in its pane, from the pane's
// place; a side the client sets afterwards stays, however often the grip is
// shown again. A grip in no pane keeps the side it has.
TEST(BRTSplitSubviewResizeButton, SideFollowsThePaneOnceAndLonelyGripDoesNothing)
{
    using Cell = BRTSplitSubviewResizeButtonCell;
    const struct
    {
        const char *where;
        int position;
        bool inPane;
        Cell::ImagePosition side;
    } cases[] = {
        {"the first pane", 0, true, Cell::ImageRight},
        {"a later pane", 2, true, Cell::ImageLeft},
        {"no pane", 2, false, Cell::ImageRight},
    };
    for (const auto &c : cases) {
        FakePane pane;
        pane.position = c.position;
        QWidget plain;
        // The cast gives both branches of the conditional the same pointer type.
        auto *grip = new BRTSplitSubviewResizeButton(c.inPane ? static_cast<QWidget *>(&pane) : &plain);
        // The top-level widget is the pane or the plain widget. Showing it is when the side is
        // expected to be chosen.
        QWidget *window = grip->window();
        window->show();
        EXPECT_EQ(grip->cell().imagePosition(), c.side) << c.where;
        // A side the client sets must survive hiding and showing again.
        grip->cell().setImagePosition(Cell::ImageRight);
        window->hide();
        window->show();
        EXPECT_EQ(grip->cell().imagePosition(), Cell::ImageRight) << c.where;
    }
    QWidget plain;
    auto *grip = new BRTSplitSubviewResizeButton(&plain);
    // In a plain widget the drag does not leave the grip's cell tracking.
    drag(grip, {150});
    EXPECT_FALSE(grip->cell().isTracking());
}

TEST(BRTSplitSubviewResizeButton, ResizesItsPaneInASplitView)
{
    QWidget window;
    auto *splitView = new BRTSplitView(Qt::Horizontal, &window);
    splitView->setHandleWidth(1);
    auto *sidebar = new BRTSplitSubview;
    sidebar->setMinSize(80);
    sidebar->setIsCollapsible(true);
    auto *content = new BRTSplitSubview;
    splitView->addWidget(sidebar);
    splitView->addWidget(content);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitView);
    auto *grip = new BRTSplitSubviewResizeButton(sidebar);
    // With a handle 1 pixel wide, 501 = 200 + 1 + 300.
    window.resize(501, 120);
    window.show();
    splitView->setSizes({200, 300});
    // Places the grip in the sidebar's bottom-right 15 x 15 corner, from (185, 105) to (200, 120).
    grip->setGeometry(200 - 15, 120 - 15, 15, 15);
    // Steps of +30 and +30 from the press at 100 widen the sidebar to 260, and the content pane
    // gets the remaining 240.
    drag(grip, {130, 160});
    EXPECT_EQ(splitView->sizes(), QList<int>({260, 240}));
    const QImage picture = window.grab().toImage();
    TestSupport::saveScreenshot(window.grab(), QStringLiteral("grip-dragged.png"));
    EXPECT_EQ(picture.pixelColor(189, 112), QColor(90, 90, 90)); // the grip's lines show
    // ...on a bezel that sets the grip off from its pane.
    const QColor paneColour = picture.pixelColor(150, 60);
    int differing = 0;
    // Rows 105 and 119 are the grip's top and bottom edges. More than 10 of their 15 columns must
    // differ from the pane colour.
    for (int x = 185; x < 200; ++x)
        differing += picture.pixelColor(x, 105) != paneColour || picture.pixelColor(x, 119) != paneColour;
    EXPECT_GT(differing, 10);
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&window, "split view with a grip"), 2);
    // A step of -200 would bring the sidebar from 260 to 60, below its minimum of 80. Because the
    // sidebar is collapsible, it collapses.
    drag(grip, {-100});
    EXPECT_TRUE(sidebar->isCollapsed());
}

} // namespace
