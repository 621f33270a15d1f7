#include "KQSmallDateControl.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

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
        QTest::mouseClick(control, Qt::LeftButton, {}, control->fieldRect(position).center().toPoint());
    }
};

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
    EXPECT_EQ(picture.pixelColor(de.width() / 2, de.height() - 4), QColor(Qt::white));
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
}

TEST(KQSmallDateControl, typingIsCheckedAndTabMovesOn)
{
    Window w;
    KQSmallDateControl *control = w.control;
    int ends = 0;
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

    // Letters and a third digit are refused keystroke by keystroke.
    w.clickField(0);
    QTest::keyClicks(control->fieldEditor(), "1x57");
    EXPECT_EQ(control->fieldEditor()->text(), "15");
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
