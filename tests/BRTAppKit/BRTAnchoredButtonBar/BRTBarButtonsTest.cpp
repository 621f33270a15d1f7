#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTAnchoredButtonBar.h"
#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTBarButtons.h"
#include "TestSupport.h"
#include "ScreenPress.h"
#include "WindowMouse.h"

#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

using namespace tabwright;

namespace {

int over(int under, int colour, double alpha)
{
    return int(std::lround(colour * alpha + under * (1 - alpha)));
}

::testing::AssertionResult greyNear(const QImage &image, int x, int y, int expected, int tolerance = 3)
{
    const QColor c = image.pixelColor(x, y);
    if (std::abs(c.red() - expected) <= tolerance && std::abs(c.blue() - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << qPrintable(c.name())
                                         << ", expected grey " << expected;
}

// A bar with three buttons at x 0, 30 and 60, each 30 wide.
struct BarScene
{
    explicit BarScene(bool bottom)
    {
        bar = new BRTAnchoredButtonBar(QRect(0, 0, 200, bottom ? 23 : 24), &window);
        if (!bottom)
            bar->setSelectedIndex(2);
        const QString titles[] = {QStringLiteral("+"), QStringLiteral("\u2212"), QString()};
        for (int i = 0; i < 3; ++i) {
            auto *button = new BRTAnchoredButton(titles[i], bar);
            button->setGeometry(30 * i, bottom ? -1 : 0, 30, 24);
            buttons.append(button);
        }
        buttons[2]->setImage(BRTAnchoredButtonCell::actionTemplateImage());
        window.resize(200, 24);
        window.show();
    }
    QImage picture() { return window.grab().toImage(); }

    QWidget window;
    BRTAnchoredButtonBar *bar;
    QList<BRTAnchoredButton *> buttons;
};

TEST(BarButtonsTest, ButtonInABottomBar)
{
    BarScene scene(true);
    const QImage picture = scene.picture();
    TestSupport::saveScreenshot(QPixmap::fromImage(picture.scaled(picture.size() * 3)),
                                QStringLiteral("bar-bottom-three-buttons.png"));
    // The middle button (x 30 to 59, rows -1 to 22 of the bar): its top
    // row continues the bar's top hairline, its bottom row in 170.
    const QImage button = scene.buttons[1]->grab().toImage();
    EXPECT_TRUE(greyNear(button, 15, 0, 202));
    EXPECT_TRUE(greyNear(button, 15, 23, 170));
    // Outer columns faint black, shortened by a pixel at both ends; half
    // white just inside them.
    const int face = button.pixelColor(10, 5).red();
    EXPECT_TRUE(greyNear(button, 0, 5, over(face, 0, 0.2)));
    EXPECT_TRUE(greyNear(button, 29, 5, over(face, 0, 0.2)));
    EXPECT_TRUE(greyNear(button, 1, 5, over(face, 255, 0.5)));
    EXPECT_TRUE(greyNear(button, 28, 5, over(face, 255, 0.5)));
    EXPECT_TRUE(greyNear(button, 0, 0, 202));
    // Neither the outer nor the inner columns reach the bottom hairline.
    for (int x : {0, 1, 28, 29})
        EXPECT_TRUE(greyNear(button, x, 23, 170)) << x;
    // The first button sits at the left end and draws no edge line there.
    EXPECT_TRUE(scene.buttons[0]->isAtLeftEdgeOfBar());
    EXPECT_TRUE(greyNear(scene.buttons[0]->grab().toImage(), 0, 5, over(face, 0, 0.2)));
    // The action icon is drawn at 10 x 10 points, the image kept as it is.
    EXPECT_EQ(BRTAnchoredButtonCell::drawnSizeOfImage(scene.buttons[2]->image()), QSizeF(10, 10));
    EXPECT_EQ(scene.buttons[2]->image().size(), QSize(20, 20));
}

TEST(BarButtonsTest, ButtonAtTheLeftEndOfATopBar)
{
    BarScene scene(false);
    scene.bar->repaint();
    const QImage picture = scene.picture();
    TestSupport::saveScreenshot(QPixmap::fromImage(picture.scaled(picture.size() * 3)),
                                QStringLiteral("bar-top-three-buttons.png"));
    const QImage first = scene.buttons[0]->grab().toImage();
    const QImage second = scene.buttons[1]->grab().toImage();
    EXPECT_TRUE(greyNear(first, 15, 0, 190));
    const int face = second.pixelColor(10, 5).red();
    // The left end's black column is drawn over in 170; a middle button
    // keeps its black (alpha 0.25) columns.
    EXPECT_TRUE(greyNear(first, 0, 5, 170));
    EXPECT_TRUE(greyNear(second, 0, 5, over(face, 0, 0.25)));
}

TEST(BarButtonsTest, ButtonOutsideABarDrawsAsInATopBar)
{
    QWidget window;
    auto *button = new BRTAnchoredButton(QStringLiteral("Go"), &window);
    button->setGeometry(0, 0, 30, 24);
    window.show();
    const QImage picture = button->grab().toImage();
    EXPECT_TRUE(greyNear(picture, 15, 0, 190));
    EXPECT_EQ(button->height(), 24);
}

TEST(BarButtonsTest, PressingDarkensAndRaises)
{
    BarScene scene(true);
    BRTAnchoredButton *first = scene.buttons[0];
    const QImage before = first->grab().toImage();
    // Another button's press leaves the order alone.
    QObject *const lastBefore = scene.bar->children().last();
    ASSERT_NE(lastBefore, first);
    ScreenPress::clickAt(first, QPoint(15, 12), Qt::RightButton);
    EXPECT_EQ(scene.bar->children().last(), lastBefore);
    ScreenPress::pressAt(first, QPoint(15, 12));
    EXPECT_EQ(scene.bar->children().last(), first);
    const QImage pressed = first->grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(scene.picture().scaled(600, 72)),
                                QStringLiteral("bar-button-pressed.png"));
    EXPECT_TRUE(greyNear(pressed, 10, 5, over(before.pixelColor(10, 5).red(), 0, 0.35)));
    EXPECT_TRUE(greyNear(pressed, 10, 0, over(before.pixelColor(10, 0).red(), 0, 0.35)));
    ScreenPress::releaseAt(first, QPoint(15, 12));
    EXPECT_TRUE(greyNear(first->grab().toImage(), 10, 5, before.pixelColor(10, 5).red(), 0));
}

TEST(BarButtonsTest, DisabledLabelAtSixtyPercent)
{
    QWidget window;
    auto *button = new BRTAnchoredButton(QStringLiteral("\u2588\u2588\u2588"), &window);
    button->setGeometry(0, 0, 60, 24);
    window.show();
    auto darkest = [](const QImage &image) {
        int least = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                least = qMin(least, image.pixelColor(x, y).red());
        return least;
    };
    EXPECT_LE(darkest(button->grab().toImage()), 14);
    button->setEnabled(false);
    EXPECT_GT(darkest(button->grab().toImage()), 70);
}

TEST(BarButtonsTest, PullDownAndPopUpArrows)
{
    // A pull-down: one arrow, its left side 11 points from the right end,
    // around the middle; a pop-up: a pair pointing away from each other.
    const QList<QRectF> pullDown = BRTAnchoredPopUpButtonCell::arrowRectsInFrame(QRectF(0, 0, 50, 24), true);
    ASSERT_EQ(pullDown.size(), 1);
    EXPECT_EQ(pullDown[0], QRectF(39, 10, 7, 4));
    const QList<QRectF> popUp = BRTAnchoredPopUpButtonCell::arrowRectsInFrame(QRectF(0, 0, 50, 24), false);
    ASSERT_EQ(popUp.size(), 2);
    EXPECT_EQ(popUp[0], QRectF(39, 12, 7, 4));
    EXPECT_EQ(popUp[1], QRectF(39, 7, 7, 4));

    QWidget window;
    window.resize(160, 24);
    auto *bar = new BRTAnchoredButtonBar(QRect(0, 0, 160, 23), &window);
    bar->setResizable(false);
    auto *pull = new BRTAnchoredPopUpButton(bar);
    pull->setPullsDown(true);
    pull->addItemWithTitle(QString(), BRTAnchoredButtonCell::actionTemplateImage());
    pull->addItemWithTitle(QStringLiteral("Rename"));
    pull->setGeometry(0, -1, 50, 24);
    auto *pop = new BRTAnchoredPopUpButton(bar);
    pop->addItemWithTitle(QStringLiteral("All"));
    pop->addItemWithTitle(QStringLiteral("Some"));
    pop->setGeometry(50, -1, 60, 24);
    window.show();
    const QImage picture = window.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(picture.scaled(picture.size() * 4)),
                                QStringLiteral("bar-popup-arrows.png"));
    const QImage pullPicture = pull->grab().toImage();
    // The arrow's widest row (its top) is dark; above it the face.
    EXPECT_LT(pullPicture.pixelColor(42, 10).red(), 120);
    EXPECT_GT(pullPicture.pixelColor(42, 8).red(), 180);
    const QImage popPicture = pop->grab().toImage();
    EXPECT_LT(popPicture.pixelColor(52, 12).red(), 120); // top of the down arrow
    EXPECT_LT(popPicture.pixelColor(52, 10).red(), 120); // base of the up arrow
    EXPECT_EQ(pop->indexOfSelectedItem(), 0);

    pop->setEnabled(false);
    EXPECT_GT(pop->grab().toImage().pixelColor(52, 12).red(), 120);
}

TEST(BarButtonsTest, PopUpMenuChoosesItsItem)
{
    BRTAnchoredPopUpButton pop;
    pop.addItemWithTitle(QStringLiteral("All"));
    pop.addItemWithTitle(QStringLiteral("Some"));
    pop.resize(60, 24);
    pop.show();
    int activated = -1;
    QObject::connect(&pop, &BRTAnchoredPopUpButton::itemActivated, [&](int index) { activated = index; });
    // The press opens the menu, where a click chooses the item.
    QTimer::singleShot(0, [&] {
        QMenu *menu = pop.menu();
        if (QTest::qWaitForWindowExposed(menu))
            ScreenPress::clickAt(menu, menu->actionGeometry(menu->actions().at(1)).center());
    });
    ScreenPress::pressAt(&pop, QPoint(10, 10));
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(pop.indexOfSelectedItem(), 1);
    EXPECT_TRUE(pop.menu()->actions().at(1)->isChecked());
}

// Only the primary button presses a pop-up: another button's press neither
// opens its menu nor raises it over its neighbours.
TEST(BarButtonsTest, PopUpRaisesOnlyOnItsPrimaryPress)
{
    BarScene scene(true);
    auto *pop = new BRTAnchoredPopUpButton(scene.bar);
    pop->addItemWithTitle(QStringLiteral("All"));
    pop->setGeometry(90, -1, 60, 24);
    pop->show();
    scene.buttons[0]->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window));
    WindowMouse::press(pop, Qt::RightButton, QPoint(10, 12));
    WindowMouse::release(pop, Qt::RightButton, QPoint(10, 12));
    EXPECT_EQ(scene.bar->children().last(), scene.buttons[0]);
    bool menuShown = false;
    QTimer::singleShot(0, [&] {
        menuShown = pop->menu()->isVisible();
        pop->menu()->close();
    });
    WindowMouse::press(pop, Qt::LeftButton, QPoint(10, 12));
    WindowMouse::release(pop, Qt::LeftButton, QPoint(10, 12));
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(scene.bar->children().last(), pop);
}

TEST(BarButtonsTest, UnanchoredButtonsAre22PointsHigh)
{
    BRTUnanchoredButtonContainer container;
    container.resize(200, 40);
    auto *button = new BRTUnanchoredButton(QStringLiteral("Add"), &container);
    button->setGeometry(10, 5, 50, 22);
    auto *other = new QWidget(&container);
    other->setGeometry(70, 5, 40, 30);
    container.show();
    EXPECT_EQ(button->height(), 22);
    EXPECT_EQ(other->size(), QSize(40, 22));

    // Pressed: dark over all but one point at top and bottom.
    const QImage before = button->grab().toImage();
    ScreenPress::pressAt(button, QPoint(10, 10));
    const QImage pressed = button->grab().toImage();
    EXPECT_TRUE(greyNear(pressed, 25, 10, over(before.pixelColor(25, 10).red(), 0, 0.35)));
    EXPECT_TRUE(greyNear(pressed, 25, 0, before.pixelColor(25, 0).red(), 0));
    ScreenPress::releaseAt(button, QPoint(10, 10));
    // Its bezel: face inset two points at top and bottom, 126 on row 1,
    // 151 on the row above the bottom.
    EXPECT_TRUE(greyNear(before, 25, 1, 126));
    EXPECT_TRUE(greyNear(before, 25, 20, 151));
}

} // namespace

// Each button of a bar, at either edge of a window, is what a press at it
// reaches.
TEST(BarButtonsTest, EveryButtonOfABarTakesTheMouse)
{
    for (bool bottom : {true, false}) {
        BarScene scene(bottom);
        EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&scene.window, bottom ? "bottom bar" : "top bar"), 3);
    }
}
