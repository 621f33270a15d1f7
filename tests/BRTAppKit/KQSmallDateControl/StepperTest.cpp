/*
 * Tests Stepper through real clicks and presses on its two arrow halves. A click steps the value
 * by the increment between the minimum and maximum, wrapping round or stopping at a limit. Each
 * click sends the action to the target, with the stepper as sender. setValue clamps out-of-range
 * values, and a disabled stepper ignores clicks. A held arrow repeats and is drawn pressed until
 * the same button is let go.
 */
#include "ActionRecorder.h"
#include "tabwright/BRTAppKit/KQSmallDateControl/Stepper.h"
#include "TestSupport.h"
#include "ScreenPress.h"
#include "WindowMouse.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// The arrows split the height in halves; these points lie 3 pixels inside the top and bottom
// edges, at the horizontal centre.
QPoint upArrow(const Stepper &stepper) { return QPoint(stepper.width() / 2, 3); }
QPoint downArrow(const Stepper &stepper) { return QPoint(stepper.width() / 2, stepper.height() - 3); }

} // namespace

TEST(Stepper, clicksStepWithinTheLimitsAndSendTheAction)
{
    // With wraps, 12 up gives 1 and 1 down gives 12; without, the value stays at the limit, yet
    // the action is still sent once.
    struct Case { bool wraps; double start; bool up; double expected; };
    const Case cases[] = {
        {true, 5, true, 6},   {true, 5, false, 4},  {true, 12, true, 1},
        {true, 1, false, 12}, {false, 12, true, 12}, {false, 1, false, 1},
    };
    for (const Case &c : cases) {
        Stepper stepper;
        // Autorepeat is off so that one click makes exactly one step and one action.
        stepper.setAutorepeat(false);
        stepper.setMinValue(1);
        stepper.setMaxValue(12);
        stepper.setValueWraps(c.wraps);
        stepper.setValue(c.start);
        ActionRecorder counter;
        stepper.setTarget(&counter);
        stepper.setAction(ActionRecorder::Action);
        stepper.show();
        ScreenPress::clickAt(&stepper, c.up ? upArrow(stepper) : downArrow(stepper));
        EXPECT_EQ(stepper.value(), c.expected) << c.start << (c.up ? " up" : " down");
        EXPECT_EQ(counter.count, 1);
        EXPECT_EQ(counter.sender, &stepper);
    }
}

TEST(Stepper, valuesAreClampedAndADisabledStepperIgnoresClicks)
{
    Stepper stepper;
    stepper.setMinValue(1000);
    stepper.setMaxValue(9999);
    // Out-of-range values are clamped, not refused: 12 becomes 1000, and 20000 becomes 9999.
    stepper.setValue(12);
    EXPECT_EQ(stepper.value(), 1000);
    stepper.setValue(20000);
    EXPECT_EQ(stepper.value(), 9999);
    stepper.setIncrement(10);
    stepper.setValueWraps(false);
    stepper.setValue(2000);
    stepper.show();
    // One click with increment 10 moves 2000 to 2010.
    ScreenPress::clickAt(&stepper, upArrow(stepper));
    EXPECT_EQ(stepper.value(), 2010);
    stepper.setEnabled(false);
    ScreenPress::clickAt(&stepper, upArrow(stepper));
    EXPECT_EQ(stepper.value(), 2010);
}

TEST(Stepper, aHeldArrowRepeatsUntilReleased)
{
    Stepper stepper;
    stepper.setMaxValue(100);
    stepper.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stepper));
    WindowMouse::press(&stepper, Qt::LeftButton, upArrow(stepper));
    // The press itself makes the first step, before any repeat has fired.
    EXPECT_EQ(stepper.value(), 1);
    EXPECT_EQ(stepper.trackedArrow(), Stepper::Up);
    // Beside the arrows: the pressed upper half darkens, the lower stays.
    const QPoint upperFace(2, 5), lowerFace(2, 16);
    const QColor face = stepper.palette().color(QPalette::Active, QPalette::Button);
    const QColor pressed = stepper.palette().color(QPalette::Active, QPalette::Mid);
    const QImage held = stepper.grab().toImage();
    EXPECT_EQ(held.pixel(upperFace), pressed.rgb());
    EXPECT_EQ(held.pixel(lowerFace), face.rgb());
    TestSupport::saveScreenshot(stepper.grab(), "stepper-up-pressed.png");
    // Only autorepeat can bring the value to 3 while the button stays down.
    ASSERT_TRUE(TestSupport::waitFor([&] { return stepper.value() >= 3; }));
    // Another button let go leaves the arrow held.
    WindowMouse::press(&stepper, Qt::RightButton, upArrow(stepper));
    WindowMouse::release(&stepper, Qt::RightButton, upArrow(stepper));
    EXPECT_EQ(stepper.trackedArrow(), Stepper::Up);
    WindowMouse::release(&stepper, Qt::LeftButton, upArrow(stepper));
    EXPECT_EQ(stepper.trackedArrow(), Stepper::NoArrow);
    EXPECT_EQ(stepper.grab().toImage().pixel(upperFace), face.rgb());
    const double released = stepper.value();
    ScreenPress::clickAt(&stepper, downArrow(stepper));
    // Exactly one step down shows that no repeat is still running after the release.
    EXPECT_EQ(stepper.value(), released - 1);
}

TEST(Stepper, itsWindowTakesTheMouse)
{
    Stepper stepper;
    EXPECT_GE(ScreenPress::expectControlTakesTheMouse(&stepper, "stepper"), 1);
}
