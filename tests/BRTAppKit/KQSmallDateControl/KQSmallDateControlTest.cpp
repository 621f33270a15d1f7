#include "ActionRecorder.h"
#include "tabwright/BRTAppKit/KQSmallDateControl/KQSmallDateControl.h"
#include "tabwright/BRTAppKit/KQSmallDateControl/Stepper.h"
#include "TestSupport.h"
#include "ScreenPress.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

struct Window
{
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    KQSmallDateControl *control;
    QLineEdit *after = new QLineEdit(&window);
    explicit Window(const QLocale &locale = QLocale(QLocale::German, QLocale::Germany))
        : control(new KQSmallDateControl(&window, locale))
    {
        before->setGeometry(10, 10, 80, 22);
        control->move(10, 40);
        after->setGeometry(10, 80, 80, 22);
        QWidget::setTabOrder(before, control);
        QWidget::setTabOrder(control, after);
        window.resize(200, 120);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void clickField(int position)
    {
        ScreenPress::clickAt(control, control->fieldRect(position).center().toPoint());
    }
    // The strip under a field, where the selection mark is.
    void clickStrip(int position)
    {
        const QPoint p(int(control->fieldRect(position).center().x()), control->height() - 3);
        ScreenPress::clickAt(control, p);
    }
};

QColor pixel(QWidget *widget, int x, int y)
{
    return widget->grab().toImage().pixelColor(x, y);
}

} // namespace

TEST(KQSmallDateControl, daysInMonthTable)
{
    struct Case { qint64 month, year, days; };
    const Case cases[] = {{1, 2001, 31}, {2, 2001, 28}, {2, 2000, 29}, {2, 2100, 28}, {2, 2004, 29},
                          {4, 2001, 30}, {12, 2001, 31}, {0, 2001, 0}, {13, 2001, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(KQSmallDateControl::DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

TEST(KQSmallDateControl, localeOrdersAndSeparators)
{
    struct Case { QLocale locale; int code; std::array<int, 3> positions; QString separator; };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 0, {1, 0, 2}, "/"},
        {QLocale(QLocale::German, QLocale::Germany), 1, {0, 1, 2}, "."},
        {QLocale(QLocale::Japanese, QLocale::Japan), 2, {2, 1, 0}, "/"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KQSmallDateControl::orderCodeForLocale(c.locale), c.code) << c.locale.name().toStdString();
        EXPECT_EQ(KQSmallDateControl::positionsForOrderCode(c.code), c.positions);
        EXPECT_EQ(KQSmallDateControl::separatorForLocale(c.locale), c.separator);
    }
    EXPECT_EQ(KQSmallDateControl::positionsForOrderCode(3), (std::array<int, 3>{2, 0, 1}));
    EXPECT_EQ(KQSmallDateControl::positionsForOrderCode(5), (std::array<int, 3>{1, 2, 0}));

    KQSmallDateControl us(nullptr, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(QStringList({us.textAt(0), us.textAt(1), us.textAt(2)}), QStringList({"01", "01", "2000"}));
    TestSupport::saveScreenshot(us.grab(), "date-control-en_US.png");
    KQSmallDateControl de(nullptr, QLocale(QLocale::German, QLocale::Germany));
    de.setDate(QDate(2004, 2, 29));
    EXPECT_EQ(QStringList({de.textAt(0), de.textAt(1), de.textAt(2)}), QStringList({"29", "02", "2004"}));
    TestSupport::saveScreenshot(de.grab(), "date-control-de_DE.png");
    // The box is white and the fields lie in order, left to right.
    const QImage picture = de.grab().toImage();
    EXPECT_EQ(picture.pixelColor(de.width() / 2, 3), QColor(Qt::white));
    EXPECT_LT(de.fieldRect(0).right(), de.fieldRect(1).left());
    EXPECT_LT(de.fieldRect(1).right(), de.fieldRect(2).left());
}

TEST(KQSmallDateControl, monthAndYearKeepTheDayInsideTheMonth)
{
    KQSmallDateControl control;
    struct Case { qint64 year; qint64 day; };
    for (const Case c : {Case{2001, 28}, Case{2000, 29}, Case{2100, 28}}) {
        control.setYear(c.year);
        control.setMonth(1);
        control.setDay(31);
        control.setMonth(2);
        EXPECT_EQ(control.day(), c.day) << c.year;
    }
    control.setDate(QDate(2000, 2, 29));
    control.setYear(1900);
    EXPECT_EQ(control.day(), 28);
    control.setMonth(13);
    EXPECT_EQ(control.day(), 0);
    EXPECT_FALSE(control.date().isValid());
    control.setDate(QDate(2004, 2, 29));
    EXPECT_EQ(control.date(), QDate(2004, 2, 29));
    // A year past an int is no date, not the year it would wrap to.
    control.setYear(4294967296LL + 2004);
    EXPECT_FALSE(control.date().isValid());
}

TEST(KQSmallDateControl, typingIsCheckedAndTabMovesOn)
{
    // Counters outlive the window: closing it ends the edit and reports that.
    int ends = 0;
    Window w;
    KQSmallDateControl *control = w.control;
    QObject::connect(control, &KQSmallDateControl::textDidEndEditing, [&] { ++ends; });

    // Month 13 is refused; Tab moves to the year.
    w.clickField(1);
    ASSERT_TRUE(control->isEditing());
    QTest::keyClicks(control->fieldEditor(), "13");
    QTest::keyClick(control->fieldEditor(), Qt::Key_Tab);
    EXPECT_EQ(control->month(), 1);
    EXPECT_EQ(control->selected(), 2);
    EXPECT_TRUE(control->isEditing());
    EXPECT_EQ(ends, 1);

    // A digit typed in front of a day's two digits is taken; the limits
    // judge the text when editing ends: "021" is day 21, "131" is dropped.
    const struct {
        int cursor;
        const char *typed, *text;
        qint64 day;
    } inFront[] = {{1, "2", "021", 21}, {0, "1", "121", 21}};
    for (const auto &c : inFront) {
        w.clickField(0);
        control->fieldEditor()->setCursorPosition(c.cursor);
        QTest::keyClicks(control->fieldEditor(), c.typed);
        EXPECT_EQ(control->fieldEditor()->text(), c.text);
        QTest::keyClick(control->fieldEditor(), Qt::Key_Tab);
        EXPECT_EQ(control->day(), c.day) << c.text;
    }
    control->setDay(1);
    control->updateCells();

    // Letters and a third digit are refused keystroke by keystroke.
    w.clickField(0);
    QTest::keyClicks(control->fieldEditor(), "1x57");
    EXPECT_EQ(control->fieldEditor()->text(), "15");
    // Pasted letters are refused too.
    QApplication::clipboard()->setText(QStringLiteral("4a"));
    control->fieldEditor()->selectAll();
    control->fieldEditor()->paste();
    EXPECT_EQ(control->fieldEditor()->text(), "15");
    QApplication::clipboard()->setText(QStringLiteral("07"));
    control->fieldEditor()->selectAll();
    control->fieldEditor()->paste();
    EXPECT_EQ(control->fieldEditor()->text(), "07");
    control->fieldEditor()->selectAll();
    QTest::keyClicks(control->fieldEditor(), "15");
    // A click on another field takes the typed day over first.
    w.clickField(1);
    EXPECT_EQ(control->day(), 15);
    EXPECT_EQ(control->selected(), 1);
    QTest::keyClicks(control->fieldEditor(), "02");
    QTest::keyClick(control->fieldEditor(), Qt::Key_Tab);
    EXPECT_EQ(control->date(), QDate(2000, 2, 15));
    QTest::keyClicks(control->fieldEditor(), "0999");
    EXPECT_EQ(control->fieldEditor()->text(), "0999");
    QTest::keyClick(control->fieldEditor(), Qt::Key_Return);
    EXPECT_EQ(control->year(), 2000);
    EXPECT_FALSE(control->isEditing());
    TestSupport::saveScreenshot(w.window.grab(), "date-control-window.png");

    // Tab out of the last field leaves the control.
    w.clickField(2);
    QTest::keyClick(control->fieldEditor(), Qt::Key_Tab);
    EXPECT_FALSE(control->isEditing());
    EXPECT_TRUE(w.after->hasFocus());
    // Shift-Tab from the first field goes back to the view before.
    w.clickField(0);
    QTest::keyClick(control->fieldEditor(), Qt::Key_Backtab);
    EXPECT_TRUE(w.before->hasFocus());
}

TEST(KQSmallDateControl, theMarkAndTheStripLieUnderTheFields)
{
    int ends = 0;
    Window w;
    KQSmallDateControl *control = w.control;
    const QRectF field = control->fieldRect(1);
    // The box has a margin above and below; the mark points up at the field.
    EXPECT_GT(field.top(), 2);
    EXPECT_LE(field.bottom(), control->height() - 9 + 0.01);
    EXPECT_EQ(pixel(control, int(field.center().x()), 1), pixel(control, 0, 0));
    control->setSelected(1);
    const int mark = int(std::floor(field.center().x()));
    EXPECT_LT(pixel(control, mark, control->height() - 5).lightness(), 200);

    QObject::connect(control, &KQSmallDateControl::textDidEndEditing, [&] { ++ends; });
    // Only the primary button selects a field.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        ScreenPress::clickAt(control, control->fieldRect(0).center().toPoint(), button);
        EXPECT_FALSE(control->isEditing()) << button;
        EXPECT_EQ(control->selected(), 1) << button;
    }
    w.clickStrip(0);
    EXPECT_TRUE(control->isEditing());
    EXPECT_EQ(control->selected(), 0);
    QTest::keyClicks(control->fieldEditor(), "07");
    // A click into the strip of the field being edited starts it over
    // without reporting an end; the typed day is kept.
    w.clickStrip(0);
    EXPECT_EQ(control->day(), 7);
    EXPECT_EQ(ends, 0);
    w.clickStrip(2);
    EXPECT_EQ(control->selected(), 2);
    EXPECT_EQ(ends, 1);
}

TEST(KQSmallDateControl, theBezelIsOnePointWiderWithADarkTopAndLeft)
{
    KQSmallDateControl control(nullptr, QLocale(QLocale::English, QLocale::UnitedStates));
    const int flatWidth = control.width();
    control.setAppearance(KQSmallDateControl::BezelAppearance);
    EXPECT_FALSE(control.isFlatAppearance());
    EXPECT_EQ(control.width(), flatWidth + 1);
    const QImage picture = control.grab().toImage();
    TestSupport::saveScreenshot(control.grab(), "date-control-bezel.png");
    const int top = 0; // the box reaches the top edge
    EXPECT_LT(picture.pixelColor(control.width() / 2, top).lightness(), 100);
    EXPECT_LT(picture.pixelColor(0, control.height() / 2).lightness(), 100);
    EXPECT_GT(picture.pixelColor(control.width() - 2, control.height() / 2).lightness(), 140);
    // Each bezel line ends where it is meant to: the box's last row (h - 7)
    // stays white at both sides, the light bottom line (row h - 8) and the
    // dark inner top line (row 1) stop one pixel short of the right edge.
    const int w = control.width(), h = control.height();
    const struct {
        QPoint at;
        int grey;
    } bezel[] = {
        {{0, h - 8}, 85},      {{0, h - 7}, 255},     {{1, h - 8}, 170},     {{w - 2, h - 8}, 170},
        {{w - 1, h - 8}, 255}, {{w - 2, h - 7}, 255}, {{w - 2, 2}, 170},     {{w - 1, 1}, 255},
        {{w - 2, 1}, 85},      {{1, 1}, 85},
    };
    for (const auto &c : bezel)
        EXPECT_NEAR(picture.pixelColor(c.at).red(), c.grey, 2) << c.at.x() << "," << c.at.y();
    control.setAppearance(KQSmallDateControl::AutomaticAppearance);
    EXPECT_TRUE(control.isFlatAppearance());
    EXPECT_EQ(control.width(), flatWidth);
    // Only automatic and flat are flat; an unknown appearance draws the bezel.
    for (const auto &[appearance, flat] : {std::pair{2, true}, std::pair{1, false}, std::pair{3, false},
                                           std::pair{-1, false}}) {
        control.setAppearance(appearance);
        EXPECT_EQ(control.isFlatAppearance(), flat) << appearance;
    }
}

// Gaining the focus starts editing, in the first field or, coming
// backwards, in the last; a window activated again only gives it back.
TEST(KQSmallDateControl, gainingTheFocusStartsEditing)
{
    Window w;
    KQSmallDateControl *control = w.control;
    control->setSelected(1);
    control->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(control->isEditing());
    EXPECT_EQ(control->selected(), 0);
    EXPECT_TRUE(control->fieldEditor()->hasFocus());
    // Return ends the edit and leaves the focus with the control, not
    // editing.
    QTest::keyClick(control->fieldEditor(), Qt::Key_Return);
    EXPECT_FALSE(control->isEditing());
    EXPECT_TRUE(control->hasFocus());

    w.before->setFocus();
    control->setFocus(Qt::BacktabFocusReason);
    EXPECT_TRUE(control->isEditing());
    EXPECT_EQ(control->selected(), 2);

    QTest::keyClick(control->fieldEditor(), Qt::Key_Return);
    QFocusEvent activated(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(control, &activated);
    EXPECT_FALSE(control->isEditing());
}

TEST(KQSmallDateControl, theStepperFollowsTheSelectedFieldAndStepsIt)
{
    Window w;
    KQSmallDateControl *control = w.control;
    Stepper *stepper = new Stepper(&w.window);
    control->setStepper(stepper);
    stepper->show();
    // Two points right of the control, top edges aligned; moving keeps it there.
    EXPECT_EQ(stepper->pos(), QPoint(control->geometry().right() + 3, control->y()));
    control->move(20, 42);
    EXPECT_EQ(stepper->pos(), QPoint(control->geometry().right() + 3, 42));
    TestSupport::saveScreenshot(w.window.grab(), "date-control-stepper.png");

    control->setDate(QDate(2004, 1, 31));
    w.clickField(1); // the month (German order: day, month, year)
    EXPECT_EQ(stepper->minValue(), 1);
    EXPECT_EQ(stepper->maxValue(), 12);
    EXPECT_EQ(stepper->value(), 1);
    const QPoint up(stepper->width() / 2, 3), down(stepper->width() / 2, stepper->height() - 3);
    ScreenPress::clickAt(stepper, up);
    // February of a leap year: the day comes down to 29; the editor shows it.
    EXPECT_EQ(control->date(), QDate(2004, 2, 29));
    EXPECT_EQ(control->fieldEditor()->text(), "02");
    ScreenPress::clickAt(stepper, down);
    ScreenPress::clickAt(stepper, down);
    EXPECT_EQ(control->month(), 12); // wraps round

    // Typing moves the stepper along while the text is in range, else the
    // value it had when the field was selected comes back.
    w.clickField(2);
    EXPECT_EQ(stepper->minValue(), 1000);
    EXPECT_EQ(control->stepperMidValue(), 2004);
    QTest::keyClicks(control->fieldEditor(), "1999");
    EXPECT_EQ(stepper->value(), 1999);
    QTest::keyClick(control->fieldEditor(), Qt::Key_Backspace);
    EXPECT_EQ(stepper->value(), 2004);
    QTest::keyClicks(control->fieldEditor(), "8");
    w.clickField(0);
    EXPECT_EQ(control->year(), 1998);
    EXPECT_EQ(control->date(), QDate(1998, 12, 29));
    EXPECT_EQ(stepper->maxValue(), 31);
    EXPECT_EQ(stepper->value(), 29);

    // A second control in February does not limit the day typed here.
    auto *other = new KQSmallDateControl(&w.window, QLocale(QLocale::German, QLocale::Germany));
    other->setDate(QDate(2001, 2, 3));
    control->setDate(QDate(2001, 3, 1));
    w.clickField(0);
    QTest::keyClicks(control->fieldEditor(), "31");
    QTest::keyClick(control->fieldEditor(), Qt::Key_Return);
    EXPECT_EQ(control->date(), QDate(2001, 3, 31));
    EXPECT_EQ(other->date(), QDate(2001, 2, 3));
}

TEST(KQSmallDateControl, disablingEndsTheEditAndReturnSendsTheAction)
{
    int lastMovement = -1;
    Window w;
    KQSmallDateControl *control = w.control;
    Stepper *stepper = new Stepper(&w.window);
    control->setStepper(stepper);
    w.clickField(0);
    QTest::keyClicks(control->fieldEditor(), "12");
    control->setEnabled(false);
    EXPECT_FALSE(control->isEditing());
    EXPECT_FALSE(control->fieldEditor()->isVisible());
    EXPECT_FALSE(stepper->isEnabled());
    EXPECT_EQ(control->day(), 12);
    // A disabled control shows no mark and takes no clicks.
    w.clickField(1);
    EXPECT_FALSE(control->isEditing());
    control->setEnabled(true);
    EXPECT_TRUE(stepper->isEnabled());

    ActionRecorder counter;
    control->setTarget(&counter);
    control->setAction(ActionRecorder::Action);
    QObject::connect(control, &KQSmallDateControl::textDidEndEditing, [&](int movement) { lastMovement = movement; });
    w.clickField(1);
    QTest::keyClicks(control->fieldEditor(), "3");
    QTest::keyClick(control->fieldEditor(), Qt::Key_Return);
    EXPECT_EQ(control->month(), 3);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(lastMovement, KQSmallDateControl::ReturnMovement);
}

TEST(KQSmallDateControl, anUnhandledReturnReachesTheDefaultButton)
{
    QDialog dialog;
    auto *control = new KQSmallDateControl(&dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->move(0, 40);
    ok->setDefault(true);
    int clicked = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicked; });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ScreenPress::clickAt(control, control->fieldRect(2).center().toPoint());
    ASSERT_TRUE(control->isEditing());
    QTest::keyClicks(control->fieldEditor(), "2024");
    QTest::keyClick(control->fieldEditor(), Qt::Key_Return);
    EXPECT_EQ(control->year(), 2024);
    EXPECT_EQ(clicked, 1);
}

TEST(KQSmallDateControl, itsWindowTakesTheMouse)
{
    Window w;
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&w.window, "date control"), 3);
}
