/*
 * Checks the cover flow scroller's part rectangles, its mapping between float and integer values,
 * hit testing that follows the arrow shapes, full redraws, the action signal on presses, repeats
 * and knob drags, and its looks in active, inactive and pressed windows. ScrollerWindow places a
 * 400 x 16 scroller on a black window, records hitPart() each time action fires, and can render
 * the scroller alone to an image. Each test sets the number of increments before reading values,
 * the knob or hits, since with none there is no knob at all. Mouse input comes from QTest events
 * or from the WindowMouse helper.
 */
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowScroller.h"

#include "TestSupport.h"
#include "WindowMouse.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A scroller 400 x 16 on a black window, as under a cover flow.
struct ScrollerWindow
{
    ScrollerWindow()
    {
        window.setStyleSheet("background: black");
        window.resize(440, 40);
        scroller = new BRTCoverFlowScroller(&window);
        scroller->setGeometry(20, 12, 400, 16);
        // Records the part being pressed at each emission, which lets tests count repeats and
        // check which part sent them.
        QObject::connect(scroller, &BRTCoverFlowScroller::action, [this] {
            parts.append(scroller->hitPart());
        });
    }
    // The image is filled black before rendering, so any part the scroller leaves undrawn reads as
    // black.
    QImage picture()
    {
        QImage image(scroller->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        scroller->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    QWidget window;
    BRTCoverFlowScroller *scroller = nullptr;
    QList<BRTCoverFlowScroller::Part> parts;
};

} // namespace

TEST(BRTCoverFlowScroller, PartRectangles)
{
    ScrollerWindow w;
    BRTCoverFlowScroller &s = *w.scroller;
    s.setNumberOfIncrements(4);
    EXPECT_FLOAT_EQ(s.knobProportion(), 0.2f);
    s.setIntegerValue(2);
    EXPECT_FLOAT_EQ(s.floatValue(), 0.51f);
    EXPECT_EQ(s.integerValue(), 2);
    const QRectF knob = s.rectForPart(BRTCoverFlowScroller::Knob);
    // At value 2 of 4 the knob is centred: 164.2 + 71.6 / 2 = 200, the middle of the 400-wide
    // scroller.
    EXPECT_NEAR(knob.x(), 164.2, 1e-3);
    EXPECT_NEAR(knob.width(), 71.6, 1e-3);
    EXPECT_EQ(knob.y(), 0);
    EXPECT_EQ(knob.height(), 16);
    // The slot spans 15 to 385, and each 30-wide arrow rectangle overlaps it by 15 at its end.
    EXPECT_EQ(s.rectForPart(BRTCoverFlowScroller::KnobSlot), QRectF(15, 0, 370, 16));
    EXPECT_EQ(s.rectForPart(BRTCoverFlowScroller::DecrementLine), QRectF(0, 0, 30, 16));
    EXPECT_EQ(s.rectForPart(BRTCoverFlowScroller::IncrementLine), QRectF(370, 0, 30, 16));
    EXPECT_EQ(s.rectForPart(BRTCoverFlowScroller::NoPart), QRectF());

    s.setNumberOfIncrements(100);
    // A proportional knob for 100 increments would be a sliver of the 370-wide slot; the expected
    // 30 shows a minimum width.
    EXPECT_EQ(s.rectForPart(BRTCoverFlowScroller::Knob).width(), 30);

    // The float value set before the increment count changes survives the change: 1.0 with 4
    // increments reads back as 4.
    s.setFloatValue(1.0f);
    s.setNumberOfIncrements(4);
    EXPECT_EQ(s.integerValue(), 4);
    // 0.2499 x 4 = 0.9996 reads back as 0 and not 1, so the integer value is not rounded to the
    // nearest increment.
    s.setFloatValue(0.2499f);
    EXPECT_EQ(s.integerValue(), 0);
    s.setFloatValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s.floatValue(), 0.0f) << "NaN is no place on the scroller";
    EXPECT_EQ(s.integerValue(), 0);

    // No increments: value 0 and no knob at all, nothing divided by zero.
    s.setNumberOfIncrements(0);
    EXPECT_FLOAT_EQ(s.knobProportion(), 1.0f);
    // With no increments, setting an integer value still leaves the float value at 0.0, and the
    // knob has no rectangle.
    s.setIntegerValue(3);
    EXPECT_EQ(s.floatValue(), 0.0f);
    EXPECT_EQ(s.rectForPart(BRTCoverFlowScroller::Knob), QRectF());
}

TEST(BRTCoverFlowScroller, IntegerValueRoundTrip)
{
    BRTCoverFlowScroller s;
    // Counting mismatches gives one failure message per increment count instead of one per value.
    // Every value from 0 to n inclusive must read back unchanged and map to at most 1.0.
    for (quint64 n : {4u, 99u, 100u, 1000u}) {
        s.setNumberOfIncrements(n);
        int wrong = 0;
        for (qint64 v = 0; v <= qint64(n); ++v) {
            s.setIntegerValue(v);
            if (s.integerValue() != v || s.floatValue() > 1.0f)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << n;
    }
}

TEST(BRTCoverFlowScroller, HitTestingFollowsTheArrowShapes)
{
    ScrollerWindow w;
    BRTCoverFlowScroller &s = *w.scroller;
    s.setNumberOfIncrements(4);
    s.setIntegerValue(0);
    // Points are in scroller coordinates, and y 8 is the middle of the 16-high bar.
    EXPECT_EQ(s.testPart({10, 8}), BRTCoverFlowScroller::DecrementLine);
    EXPECT_EQ(s.testPart({390, 8}), BRTCoverFlowScroller::IncrementLine);
    EXPECT_EQ(s.testPart({100, 8}), BRTCoverFlowScroller::NoPart); // the slot is no part
    EXPECT_EQ(s.testPart({1, 1}), BRTCoverFlowScroller::NoPart);   // outside the rounded end
    // The left arrow's notch: on the knob when the knob stands at the start...
    EXPECT_EQ(s.testPart({26, 8}), BRTCoverFlowScroller::Knob);
    // ...and on nothing when it does not.
    s.setIntegerValue(2);
    // With the knob at value 2, starting at 164.2, the notch points beside both arrows hold
    // nothing.
    EXPECT_EQ(s.testPart({26, 8}), BRTCoverFlowScroller::NoPart);
    EXPECT_EQ(s.testPart({374, 8}), BRTCoverFlowScroller::NoPart);
    EXPECT_EQ(s.testPart({200, 8}), BRTCoverFlowScroller::Knob);
    // The knob's rectangle holds its left and top edges, not its right and
    // bottom ones.
    const QRectF knob = s.rectForPart(BRTCoverFlowScroller::Knob);
    // A QRectF's right() and bottom() are left + width and top + height, so these points lie on
    // the edges the knob's rectangle leaves out.
    const struct
    {
        QPointF at;
        BRTCoverFlowScroller::Part part;
    } edges[] = {
        {{knob.left(), 8}, BRTCoverFlowScroller::Knob},
        {{knob.right(), 8}, BRTCoverFlowScroller::NoPart},
        {{200, knob.top()}, BRTCoverFlowScroller::Knob},
        {{200, knob.bottom()}, BRTCoverFlowScroller::NoPart},
    };
    for (const auto &e : edges)
        EXPECT_EQ(s.testPart(e.at), e.part) << e.at.x() << "," << e.at.y();
}

// Whatever part of the scroller is marked for drawing, all of it is drawn.
TEST(BRTCoverFlowScroller, APartialRedrawRedrawsTheWhole)
{
    ScrollerWindow w;
    w.scroller->setNumberOfIncrements(4);
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    struct PaintWatcher : QObject
    {
        QList<QRect> painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Returning false lets the paint event reach the scroller after its rectangle is
            // logged.
            if (event->type() == QEvent::Paint)
                painted.append(static_cast<QPaintEvent *>(event)->rect());
            return false;
        }
    } watcher;
    w.scroller->installEventFilter(&watcher);
    QApplication::processEvents();
    // Paints from showing the window are flushed and cleared first, so only the repaint caused by
    // the 3 x 3 update is looked at.
    watcher.painted.clear();
    w.scroller->update(QRect(100, 4, 3, 3));
    EXPECT_TRUE(TestSupport::waitFor([&] { return watcher.painted.contains(w.scroller->rect()); }));
    // Removes the filter while both objects still exist, since the watcher is destroyed before the
    // window holding the scroller.
    w.scroller->removeEventFilter(&watcher);
}

TEST(BRTCoverFlowScroller, ArrowsAndKnobSendTheAction)
{
    ScrollerWindow w;
    BRTCoverFlowScroller &s = *w.scroller;
    w.window.show();
    s.setNumberOfIncrements(10);
    s.setIntegerValue(0);

    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(10, 8));
    EXPECT_EQ(s.hitPart(), BRTCoverFlowScroller::DecrementLine);
    // Held down, the arrow repeats.
    EXPECT_TRUE(TestSupport::waitFor([&] { return w.parts.size() >= 3; }));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(10, 8));
    EXPECT_EQ(s.hitPart(), BRTCoverFlowScroller::NoPart);
    for (auto part : w.parts)
        EXPECT_EQ(part, BRTCoverFlowScroller::DecrementLine);

    w.parts.clear();
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(390, 8));
    // A quick click on the right arrow sends exactly one action, with no repeat.
    EXPECT_EQ(w.parts, QList<BRTCoverFlowScroller::Part>{BRTCoverFlowScroller::IncrementLine});

    // Dragging the knob all the way moves the value to the end.
    w.parts.clear();
    // The drag starts from the knob's centre. Moving 160 points lands between the ends, while
    // moving 400 goes past the slot and must stop at the last value, 10.
    const QPoint grab = s.rectForPart(BRTCoverFlowScroller::Knob).center().toPoint();
    QTest::mousePress(&s, Qt::LeftButton, {}, grab);
    QTest::mouseMove(&s, grab + QPoint(160, 0));
    const qint64 midway = s.integerValue();
    QTest::mouseMove(&s, grab + QPoint(400, 0));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, grab + QPoint(400, 0));
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 10);
    EXPECT_EQ(s.integerValue(), 10);
    ASSERT_GE(w.parts.size(), 3);
    for (auto part : w.parts)
        EXPECT_EQ(part, BRTCoverFlowScroller::Knob);
}

// Without increments nothing shows, and nothing that does not show answers
// a click: only the arrows are still found by their shapes.
TEST(BRTCoverFlowScroller, DrawsNoKnobAndFindsNoneWithoutIncrements)
{
    ScrollerWindow w;
    const QImage empty = w.picture();
    // Sampling every seventh pixel along the middle row finds only black: with no increments
    // neither the knob nor the arrows are drawn.
    for (int x = 0; x < empty.width(); x += 7)
        ASSERT_EQ(empty.pixel(x, 8), qRgb(0, 0, 0));

    BRTCoverFlowScroller &s = *w.scroller;
    EXPECT_EQ(s.testPart({200, 8}), BRTCoverFlowScroller::NoPart);
    EXPECT_EQ(s.testPart({26, 8}), BRTCoverFlowScroller::NoPart);
    EXPECT_EQ(s.testPart({10, 8}), BRTCoverFlowScroller::DecrementLine);
    EXPECT_EQ(s.testPart({390, 8}), BRTCoverFlowScroller::IncrementLine);

    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    // A click where the knob would stand sends no action and leaves no part pressed.
    WindowMouse::click(&s, Qt::LeftButton, QPoint(200, 8));
    EXPECT_TRUE(w.parts.isEmpty());
    EXPECT_EQ(s.hitPart(), BRTCoverFlowScroller::NoPart);
}

// Only the button that pressed a part lets it go: a right click during a
// knob drag leaves the drag going.
TEST(BRTCoverFlowScroller, OnlyThePressingButtonEndsADrag)
{
    ScrollerWindow w;
    BRTCoverFlowScroller &s = *w.scroller;
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    s.setNumberOfIncrements(10);
    s.setIntegerValue(0);
    const QPoint grab = s.rectForPart(BRTCoverFlowScroller::Knob).center().toPoint();
    // The left press starts a knob drag. The right press and release in between must leave hitPart
    // on the knob, so the move that follows still drags.
    WindowMouse::press(&s, Qt::LeftButton, grab);
    WindowMouse::press(&s, Qt::RightButton, grab);
    WindowMouse::release(&s, Qt::RightButton, grab);
    EXPECT_EQ(s.hitPart(), BRTCoverFlowScroller::Knob);
    WindowMouse::move(&s, grab + QPoint(400, 0));
    EXPECT_EQ(s.integerValue(), 10);
    WindowMouse::release(&s, Qt::LeftButton, grab + QPoint(400, 0));
    EXPECT_EQ(s.hitPart(), BRTCoverFlowScroller::NoPart);
}

TEST(BRTCoverFlowScroller, OutlinesDimWhenTheWindowIsInactive)
{
    ScrollerWindow w;
    BRTCoverFlowScroller &s = *w.scroller;
    s.setNumberOfIncrements(4);
    s.setIntegerValue(1);
    w.window.show();
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    const QImage active = w.picture();
    TestSupport::saveScreenshot(QPixmap::fromImage(active), "cover-flow-scroller-active.png");

    // The left arrow's triangle, pressed.
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(10, 8));
    const QImage pressed = w.picture();
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(10, 8));

    // Showing and activating a second window is what makes the scroller's window inactive for the
    // next picture.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(w.window.isActiveWindow());
    const QImage inactive = w.picture();
    TestSupport::saveScreenshot(QPixmap::fromImage(inactive), "cover-flow-scroller-inactive.png");

    // The point (13, 8) lies in the left arrow's triangle, and the pressed picture was taken while
    // the press at (10, 8) was held.
    const QPoint triangle(13, 8);
    EXPECT_EQ(qRed(pressed.pixel(triangle)), 255);
    EXPECT_GT(qRed(active.pixel(triangle)), qRed(inactive.pixel(triangle)) + 20);
    EXPECT_GT(qRed(pressed.pixel(triangle)), qRed(active.pixel(triangle)) + 50);
    // The knob's body is near black with its gloss on the upper half.
    const QRect knob = s.rectForPart(BRTCoverFlowScroller::Knob).toRect();
    // y 13 is in the lower half of the 16-high knob and y 3 in the upper half, which the test
    // expects to be brighter.
    EXPECT_LT(qRed(active.pixel(knob.center().x(), 13)), 40);
    EXPECT_GT(qRed(active.pixel(knob.center().x(), 3)), qRed(active.pixel(knob.center().x(), 13)));
}
