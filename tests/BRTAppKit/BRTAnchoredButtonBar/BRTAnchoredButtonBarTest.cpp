#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTAnchoredButtonBar.h"
#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTBarButtons.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitView.h"
#include "TestSupport.h"
#include "ScreenPress.h"
#include "WindowMouse.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tabwright;

namespace {

int grey(float level)
{
    return int(std::lround(level * 255));
}

// `colour` laid over an opaque `under` at the colour's alpha.
int over(int under, int colour, double alpha)
{
    return int(std::lround(colour * alpha + under * (1 - alpha)));
}

::testing::AssertionResult greyNear(const QImage &image, int x, int y, int expected, int tolerance = 2)
{
    const QColor c = image.pixelColor(x, y);
    if (std::abs(c.red() - expected) <= tolerance && std::abs(c.green() - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << qPrintable(c.name())
                                         << ", expected grey " << expected;
}

// A subclass counts as no bar button for the separator and edge flags.
class SpecialButton : public BRTAnchoredButton
{
    Q_OBJECT
};

TEST(AnchoredButtonBarTest, BottomBarFaceHairlineAndHandle)
{
    BRTAnchoredButtonBar bar(QRect(0, 0, 200, 23));
    const QImage picture = bar.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(picture.scaled(picture.size() * 3)),
                                QStringLiteral("anchored-bar-empty.png"));
    // Top row: the hairline; below it the face from 0.95 down to 0.83, a
    // hard step back to 0.95 in the middle, then 0.92 at the bottom.
    EXPECT_TRUE(greyNear(picture, 50, 0, 202));
    EXPECT_TRUE(greyNear(picture, 50, 1, grey(0.95f), 3));
    EXPECT_TRUE(greyNear(picture, 50, 11, grey(0.83f), 4));
    EXPECT_TRUE(greyNear(picture, 50, 12, grey(0.95f), 4));
    EXPECT_TRUE(greyNear(picture, 50, 22, grey(0.92f), 3));
    // Dark ribs on columns 189, 192, 195 over rows 7 to 16 (y up 6 to 16);
    // light ribs one column right and one row lower.
    for (int x : {189, 192, 195}) {
        const int face = picture.pixelColor(x, 10).red();
        EXPECT_LT(face, 130) << x;
        EXPECT_LT(picture.pixelColor(x, 7).red(), 130) << x;
        EXPECT_GT(picture.pixelColor(x + 1, 10).red(), 220) << x;
    }
    EXPECT_GT(picture.pixelColor(190, 17).red(), 220);
    EXPECT_GT(picture.pixelColor(189, 5).red(), 180);
    // Each rib is exactly as high as the handle, 10 pixels: the dark ones
    // end above row 17, the light ones above row 18.
    const auto faceAt = [&](int y) { return picture.pixelColor(180, y).red(); };
    for (int x : {189, 192, 195}) {
        EXPECT_TRUE(greyNear(picture, x, 6, faceAt(6))) << x;
        EXPECT_TRUE(greyNear(picture, x, 17, faceAt(17))) << x;
        EXPECT_TRUE(greyNear(picture, x + 1, 7, faceAt(7))) << x;
        EXPECT_TRUE(greyNear(picture, x + 1, 18, faceAt(18))) << x;
    }
}

TEST(AnchoredButtonBarTest, TopBarHasHairlinesAllRoundAndNoHandle)
{
    BRTAnchoredButtonBar bar(QRect(0, 0, 200, 24));
    bar.setSelectedIndex(2);
    EXPECT_FALSE(bar.isAtBottom());
    EXPECT_FALSE(bar.isResizable());
    EXPECT_EQ(bar.height(), 24); // the style index stores, it does not resize
    const QImage picture = bar.grab().toImage();
    EXPECT_TRUE(greyNear(picture, 50, 0, 190));
    EXPECT_TRUE(greyNear(picture, 50, 23, 170));
    EXPECT_TRUE(greyNear(picture, 0, 10, 170));
    EXPECT_TRUE(greyNear(picture, 199, 10, 170));
    // Side lines leave the corner pixels to the horizontal ones.
    EXPECT_TRUE(greyNear(picture, 0, 0, 190));
    EXPECT_GT(picture.pixelColor(189, 10).red(), 180);
}

TEST(AnchoredButtonBarTest, SeparatorAndEdgeFlagsFollowTheButtons)
{
    BRTAnchoredButtonBar bar(QRect(0, 0, 200, 23));
    bar.setResizable(false);
    QList<BRTAnchoredButton *> buttons;
    for (int i = 0; i < 3; ++i) {
        auto *button = new BRTAnchoredButton(&bar);
        button->setGeometry(30 * i, 0, 30, 24);
        buttons.append(button);
    }
    auto *special = new SpecialButton;
    special->setParent(&bar);
    special->setGeometry(170, 0, 30, 24);
    // Hide the buttons to see the bar's own separator.
    for (QWidget *w : bar.findChildren<QWidget *>())
        w->hide();
    const QImage picture = bar.grab().toImage();
    EXPECT_TRUE(buttons[0]->isAtLeftEdgeOfBar());
    EXPECT_FALSE(buttons[1]->isAtLeftEdgeOfBar());
    for (auto *button : buttons)
        EXPECT_FALSE(button->isAtRightEdgeOfBar());
    EXPECT_FALSE(special->isAtRightEdgeOfBar());
    // White at half opacity on column 90 (the last bar button's right end),
    // none at the subclass's end.
    const int face = picture.pixelColor(80, 5).red();
    EXPECT_TRUE(greyNear(picture, 90, 5, over(face, 255, 0.5)));
    EXPECT_TRUE(greyNear(picture, 200 - 1, 5, picture.pixelColor(150, 5).red()));
}

TEST(AnchoredButtonBarTest, SettersArchiveAndLastStyle)
{
    BRTAnchoredButtonBar bar(QRect(0, 0, 100, 23));
    bar.setIsAtBottom(false);
    EXPECT_EQ(bar.height(), 24);
    EXPECT_TRUE(BRTAnchoredButtonBar::wasBorderedBar());
    BRTAnchoredButtonBar other(QRect(0, 0, 100, 24));
    other.setIsAtBottom(true);
    EXPECT_EQ(other.height(), 23);
    EXPECT_FALSE(BRTAnchoredButtonBar::wasBorderedBar());
    bar.setAtBottom(true);
    EXPECT_EQ(bar.height(), 24); // the plain setter only stores

    QCborMap coder;
    coder.insert(QStringLiteral("BRTABBIsResizable"), true);
    coder.insert(QStringLiteral("BRTABBIsAtBottom"), true);
    coder.insert(QStringLiteral("BRTABBSelectedIndex"), 1);
    const BRTAnchoredButtonBar decoded(coder);
    EXPECT_FALSE(decoded.isResizable());
    EXPECT_TRUE(decoded.isAtBottom());

    QCborMap malformed;
    malformed.insert(QStringLiteral("BRTABBIsResizable"), QStringLiteral("yes"));
    malformed.insert(QStringLiteral("BRTABBSelectedIndex"), 99);
    const BRTAnchoredButtonBar fromMalformed(malformed);
    EXPECT_TRUE(fromMalformed.isResizable());
    EXPECT_FALSE(fromMalformed.isAtBottom());

    bar.setSelectedIndex(7);
    bar.setHandleIsRightAligned(true);
    QCborMap written;
    bar.encodeWithCoder(written);
    const BRTAnchoredButtonBar roundTrip(written);
    EXPECT_EQ(roundTrip.selectedIndex(), 7);
    EXPECT_TRUE(roundTrip.handleIsRightAligned());
    EXPECT_EQ(roundTrip.isAtBottom(), bar.isAtBottom());
    EXPECT_EQ(roundTrip.isResizable(), bar.isResizable());
}

// Every bar comes back from its archive as it was, the flags set after the
// style index included; the index is a 32-bit number, and a stored one
// beyond 32 bits is refused rather than cut to its low bits.
TEST(AnchoredButtonBarTest, ArchiveBringsBackIndexAndFlagsTogether)
{
    for (const qint32 index : {0, 1, 2, 3, -1, std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min()}) {
        for (int flags = 0; flags < 8; ++flags) {
            SCOPED_TRACE(testing::Message() << "index " << index << ", flags " << flags);
            BRTAnchoredButtonBar bar;
            bar.setSelectedIndex(index);
            bar.setResizable(flags & 1);
            bar.setAtBottom(flags & 2);
            bar.setHandleIsRightAligned(flags & 4);
            QCborMap coder;
            bar.encodeWithCoder(coder);
            const BRTAnchoredButtonBar back(coder);
            EXPECT_EQ(back.selectedIndex(), index);
            EXPECT_EQ(back.isResizable(), bar.isResizable());
            EXPECT_EQ(back.isAtBottom(), bar.isAtBottom());
            EXPECT_EQ(back.handleIsRightAligned(), bar.handleIsRightAligned());
        }
    }

    // 4294967297 is 2^32 + 1: its low bits would read as style 1 (fixed).
    for (const qint64 stored : {Q_INT64_C(4294967297), Q_INT64_C(-4294967296), Q_INT64_C(2147483648)}) {
        QCborMap coder;
        coder.insert(QStringLiteral("BRTABBIsResizable"), true);
        coder.insert(QStringLiteral("BRTABBIsAtBottom"), false);
        coder.insert(QStringLiteral("BRTABBSelectedIndex"), stored);
        const BRTAnchoredButtonBar decoded(coder);
        EXPECT_EQ(decoded.selectedIndex(), 0) << stored;
        EXPECT_TRUE(decoded.isResizable()) << stored;
        EXPECT_FALSE(decoded.isAtBottom()) << stored;
    }
}

// A second delegate answers what it answers; the bar falls back for the rest.
TEST(AnchoredButtonBarTest, PassesSplitViewQuestionsOn)
{
    struct CollapseOnly : BRTSplitViewDelegate
    {
        std::optional<bool> splitViewCanCollapseSubview(BRTSplitView *, QWidget *) override { return true; }
    } second;
    BRTAnchoredButtonBar bar;
    bar.setSplitViewDelegate(&second);
    BRTSplitView split;
    EXPECT_EQ(bar.splitViewCanCollapseSubview(&split, nullptr), true);
    EXPECT_EQ(bar.splitViewShouldHideDividerAtIndex(&split, 0), false);
    EXPECT_EQ(bar.splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(&split, nullptr, 0), false);
    EXPECT_EQ(bar.splitViewConstrainMinCoordinate(&split, 42, 0), 42);
    EXPECT_EQ(bar.splitViewConstrainMaxCoordinate(&split, 43, 0), 43);
    EXPECT_EQ(bar.splitViewConstrainSplitPosition(&split, 44, 0), 44);
    EXPECT_FALSE(bar.splitViewResizeSubviewsWithOldSize(&split, QSize()));
    EXPECT_EQ(bar.splitViewEffectiveRectForDrawnRectOfDividerAtIndex(&split, QRect(1, 2, 3, 4), QRect(), 0),
              QRect(1, 2, 3, 4));
}

// Two panes side by side, a resizable bar along the bottom of each; the bar
// of the left pane becomes the split view's delegate and its handle drags
// the divider.
struct SplitScene
{
    SplitScene()
    {
        split.resize(400, 200);
        for (int i = 0; i < 2; ++i) {
            auto *pane = new QWidget;
            auto *bar = new BRTAnchoredButtonBar(pane);
            bars.append(bar);
            split.addWidget(pane);
        }
        split.setSizes({200, 196});
        split.show();
        for (auto *bar : bars)
            bar->setGeometry(0, bar->parentWidget()->height() - 23, bar->parentWidget()->width(), 23);
    }
    BRTSplitView split;
    QList<BRTAnchoredButtonBar *> bars;
};

TEST(AnchoredButtonBarTest, HandleDragsTheDivider)
{
    SplitScene scene;
    BRTAnchoredButtonBar *left = scene.bars[0];
    EXPECT_FALSE(left->handleIsRightAligned());
    EXPECT_TRUE(scene.bars[1]->handleIsRightAligned());
    // The last bar to wake holds the delegate; wake the left one last.
    left->awakeFromNib();
    EXPECT_EQ(scene.split.delegate(), left);
    const QRect handle = left->handleDragRect();
    EXPECT_EQ(handle, QRect(left->width() - 15, 200 - 23, 15, 23));
    EXPECT_EQ(scene.bars[1]->handleDragRect().x(), scene.split.width() - scene.bars[1]->width());

    const int before = scene.split.positionOfDivider(0);
    const QPoint grip(left->width() - 8, 12);
    ScreenPress::pressAt(left, grip);
    WindowMouse::move(left, grip - QPoint(60, 0));
    ScreenPress::releaseAt(left, grip - QPoint(60, 0));
    EXPECT_EQ(scene.split.positionOfDivider(0), before - 60);

    // A press away from the handle leaves the divider where it is.
    const int after = scene.split.positionOfDivider(0);
    ScreenPress::pressAt(left, QPoint(20, 12));
    WindowMouse::move(left, QPoint(80, 12));
    ScreenPress::releaseAt(left, QPoint(80, 12));
    EXPECT_EQ(scene.split.positionOfDivider(0), after);

    // A bar taken away leaves no delegate behind.
    delete left;
    EXPECT_EQ(scene.split.delegate(), nullptr);
    scene.split.resize(500, 200);
}

// Only the release of the primary button ends a handle drag: a right click
// in the middle of it leaves the divider following the mouse.
TEST(AnchoredButtonBarTest, OnlyThePrimaryReleaseEndsAHandleDrag)
{
    SplitScene scene;
    BRTAnchoredButtonBar *left = scene.bars[0];
    left->awakeFromNib();
    const int before = scene.split.positionOfDivider(0);
    const QPoint grip(left->width() - 8, 12);
    ScreenPress::pressAt(left, grip);
    WindowMouse::move(left, grip - QPoint(30, 0));
    EXPECT_EQ(scene.split.positionOfDivider(0), before - 30);
    for (const Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) {
        QMouseEvent press(QEvent::MouseButtonPress, grip - QPoint(30, 0), left->mapToGlobal(grip - QPoint(30, 0)),
                          other, Qt::LeftButton | other, {});
        QApplication::sendEvent(left, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, grip - QPoint(30, 0),
                            left->mapToGlobal(grip - QPoint(30, 0)), other, Qt::LeftButton, {});
        QApplication::sendEvent(left, &release);
    }
    WindowMouse::move(left, grip - QPoint(50, 0));
    EXPECT_EQ(scene.split.positionOfDivider(0), before - 50) << "the drag goes on";
    ScreenPress::releaseAt(left, grip - QPoint(50, 0));
    WindowMouse::move(left, grip - QPoint(70, 0));
    EXPECT_EQ(scene.split.positionOfDivider(0), before - 50) << "the left release ended it";
}

// The panes, and their bars, are destroyed after the split view's own part:
// a bar that still asked the split view for its delegate then would call
// into an object that is no longer a split view (the sanitizer builds
// catch that).
TEST(AnchoredButtonBarTest, SplitViewDestroyedBeforeItsBars)
{
    auto *scene = new SplitScene;
    scene->bars[0]->awakeFromNib();
    ASSERT_EQ(scene->split.delegate(), scene->bars[0]);
    int destroyedBars = 0;
    for (auto *bar : scene->bars)
        QObject::connect(bar, &QObject::destroyed, [&destroyedBars] { ++destroyedBars; });
    delete scene;
    EXPECT_EQ(destroyedBars, 2);
}

TEST(AnchoredButtonBarTest, NoTakeOverWhenFixedOrStacked)
{
    SplitScene scene;
    scene.split.setDelegate(nullptr);
    scene.bars[0]->setResizable(false);
    scene.bars[0]->awakeFromNib();
    EXPECT_EQ(scene.split.delegate(), nullptr);

    BRTSplitView stacked(Qt::Vertical);
    auto *pane = new QWidget;
    auto *bar = new BRTAnchoredButtonBar(pane);
    stacked.addWidget(pane);
    bar->awakeFromNib();
    EXPECT_EQ(stacked.delegate(), nullptr);
}

} // namespace

#include "BRTAnchoredButtonBarTest.moc"

// Two bars at the foot of the panes of a split view, each with buttons.
TEST(AnchoredButtonBarTest, TheirWindowTakesTheMouse)
{
    SplitScene scene;
    for (BRTAnchoredButtonBar *bar : scene.bars) {
        for (int i = 0; i < 2; ++i) {
            auto *button = new BRTAnchoredButton(i ? QStringLiteral("\u2212") : QStringLiteral("+"), bar);
            button->setGeometry(30 * i, -1, 30, 24);
            button->show();
        }
    }
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&scene.split, "button bars in a split view"), 5);
}
