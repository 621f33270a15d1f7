/*
 * Feeds worked numbers through the cover flow's geometry functions and picture helpers. The
 * functions cover the item size left after reserved space, each item's pose around the selection
 * (x, angle and two depths), the scroll offset that centres the selection, and the projected quad
 * of a posed item. They also cover the placeholder canvas and icon, hit rectangle edges, the cap
 * on decoded picture sizes, and the shade painted past a reflection. Most tests run a table of
 * cases through one function and stream each case's name or index into the failure message.
 */
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowGeometry.h"
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowPictures.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace BRTCoverFlowGeometry;

TEST(BRTCoverFlowGeometry, EffectiveItemSize)
{
    struct Case
    {
        const char *what;
        ItemSizeInputs inputs;
        QSizeF expected;
    };
    // The stored 140 x 100 grows to 252 x 180 when nothing sits below the row. A scroller, and
    // then an accessory as well, shrink it, while without autoresizing the stored size comes back
    // unchanged.
    const Case cases[] = {
        {"no scroller, no accessory", {300, {140, 100}, true, false, 16, -1}, {252, 180}},
        {"with scroller: 52 reserved", {300, {140, 100}, true, true, 16, -1}, {207, 148}},
        {"scroller and accessory 30 high", {300, {140, 100}, true, true, 16, 30}, {165, 118}},
        {"no autoresizing: the stored size", {300, {140, 100}, false, true, 16, 30}, {140, 100}},
        {"a tiny view is still 1 high", {20, {140, 100}, true, false, 16, -1}, {1, 1}},
        {"fractions are cut", {301, {150, 100}, true, false, 16, -1}, {271, 180}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(effectiveItemSize(c.inputs), c.expected) << c.what;
}

TEST(BRTCoverFlowGeometry, ItemLayoutAroundTheSelection)
{
    const double w = 100;
    const double area = 2000;
    const qint64 n = 11;
    // With these numbers: floor(((2000 - 1100) + 10 x -10) x 0.5 + 12) = floor(800 x 0.5 + 12) =
    // 412.
    const double x0 = std::floor(((area - w * n) + (n - 1) * (w / -10)) * 0.5 + 12);
    struct Case
    {
        qint64 index;
        double x;
        double angle;
        double imageDepth;
        double itemDepth;
    };
    // The selected item sits 5 x 110 past x0, and each other item takes a slot 110 further per
    // step. A neighbour k steps away is then pulled 75 x (k - 0.85) towards the selection. The
    // terms are written in single precision so the expected values match float arithmetic to 1e-9;
    // the round figures are checked further down.
    const Case cases[] = {
        {5, x0 + 550, 0, 100, 0},
        {4, x0 + 440 + 75 * double(1.0f - 0.85f), 0.79, 0, -0.1},
        {3, x0 + 330 + 75 * double(2.0f - 0.85f), 0.79, 0, -0.2},
        {6, x0 + 660 - 75 * double(1.0f - 0.85f), -0.79, 0, -0.1},
        {7, x0 + 770 - 75 * double(2.0f - 0.85f), -0.79, 0, -0.2},
    };
    for (const Case &c : cases) {
        const ItemPose pose = itemPose(c.index, 5, n, w, area);
        EXPECT_NEAR(pose.x, c.x, 1e-9) << c.index;
        EXPECT_DOUBLE_EQ(pose.angle, c.angle) << c.index;
        EXPECT_DOUBLE_EQ(pose.imageDepth, c.imageDepth) << c.index;
        EXPECT_NEAR(pose.itemDepth, c.itemDepth, 1e-12) << c.index;
    }
    // About x0 + 451.25 and x0 + 416.25; neighbours 0.9875 w from the
    // selection, further items 0.35 w apart.
    EXPECT_NEAR(itemPose(4, 5, n, w, area).x - x0, 451.25, 1e-4);
    EXPECT_NEAR(itemPose(3, 5, n, w, area).x - x0, 416.25, 1e-4);
    EXPECT_NEAR(itemPose(5, 5, n, w, area).x - itemPose(4, 5, n, w, area).x, 98.75, 1e-4);

    // One item, selected: centred and shifted 12 to the right.
    const ItemPose single = itemPose(0, 0, 1, 252, 600);
    // (600 - 252) / 2 + 12 = 186.
    EXPECT_DOUBLE_EQ(single.x, std::floor((600 - 252) / 2.0 + 12));
    EXPECT_DOUBLE_EQ(single.imageDepth, 100);
    EXPECT_DOUBLE_EQ(single.angle, 0);

    // A selection stored past the items puts every item on its left.
    EXPECT_DOUBLE_EQ(itemPose(0, 7, 3, w, area).angle, 0.79);
}

TEST(BRTCoverFlowGeometry, ScrollPositionCentresTheSelection)
{
    const double w = 100, area = 1000;
    const qint64 n = 9;
    // For the first, middle and last of 9 items, the selected item's centre minus the scroll
    // offset must land on the area's middle: pose.x - scroll + 50 = 500.
    for (qint64 s : {0, 4, 8}) {
        const double scroll = positionOfSelectedItem(s, n, w, area);
        const ItemPose pose = itemPose(s, s, n, w, area);
        EXPECT_NEAR(pose.x - scroll + w / 2, area / 2, 1e-3) << s;
    }
}

TEST(BRTCoverFlowGeometry, PerspectiveOfAnItem)
{
    // A left neighbour of 100 x 100 seen from 420 in front of its middle:
    // the outer edge comes forward, the inner one recedes.
    const ItemPose left{0, SideAngle, 0, -0.1};
    // The signs of the expected values show the corner order: 0 is top left, 1 is top right and 3
    // is bottom left. The outer left edge reaches 54.62 from the middle, the inner edge only
    // 46.10.
    const QPolygonF quad = projectedQuad(QPointF(0, 0), QSizeF(100, 100), left, false);
    EXPECT_NEAR(quad[0].x(), -38.44, 0.01);
    EXPECT_NEAR(quad[0].y(), -54.62, 0.01);
    EXPECT_NEAR(quad[3].y(), 54.62, 0.01);
    EXPECT_NEAR(quad[1].x(), 32.45, 0.01);
    EXPECT_NEAR(quad[1].y(), -46.10, 0.01);
    // A right neighbour mirrors it.
    const QPolygonF mirrored = projectedQuad(QPointF(0, 0), QSizeF(100, 100), {0, -SideAngle, 0, -0.1}, false);
    EXPECT_NEAR(mirrored[1].x(), 38.44, 0.01);
    EXPECT_NEAR(mirrored[0].x(), -32.45, 0.01);
    // The selected picture comes forward 100 and so grows 1.3125 times.
    const QPolygonF front = projectedQuad(QPointF(0, 0), QSizeF(100, 100), {0, 0, 100, 0}, false);
    // 420 / (420 - 100) = 1.3125, so a 100-wide picture appears 131.25 wide.
    EXPECT_NEAR(front.boundingRect().width(), 131.25, 1e-9);
    // With the reflection the quad reaches 1.5 heights below the middle.
    const QPolygonF whole = projectedQuad(QPointF(0, 0), QSizeF(100, 100), {0, 0, 0, 0}, true);
    EXPECT_NEAR(whole[2].y(), 150, 1e-9);
}

TEST(BRTCoverFlowGeometry, PlaceholderCanvasAndIcon)
{
    struct Case
    {
        QSizeF itemSize, iconSize;
        QSizeF canvas;
        QRectF icon;
    };
    // The canvas is 600 high, with its width set by the item's aspect, so 252 / 180 x 600 = 840.
    // The icon is fitted into half the canvas each way and centred. For example, 16 x 16 in 420 x
    // 300 gives 300 x 300 at (270, 150), and 64 x 16 gives 420 x 105 at y = (600 - 105) / 2 =
    // 247.5. An empty icon size gives an empty rectangle.
    const Case cases[] = {
        {{252, 180}, {16, 16}, {840, 600}, {270, 150, 300, 300}},
        {{252, 180}, {64, 16}, {840, 600}, {210, 247.5, 420, 105}},
        {{140, 100}, {}, {840, 600}, {}},
        {{100, 100}, {32, 48}, {600, 600}, {200, 150, 200, 300}},
    };
    for (const Case &c : cases) {
        const PlaceholderLayout layout = placeholderLayout(c.itemSize, c.iconSize);
        EXPECT_EQ(layout.canvas, c.canvas);
        EXPECT_EQ(layout.icon, c.icon);
    }
}

TEST(BRTCoverFlowGeometry, HitRectangleEdges)
{
    const QRectF r(10, 10, 20, 20);
    EXPECT_TRUE(hitRectContains(r, {10, 30}));  // left and bottom edges inside
    EXPECT_FALSE(hitRectContains(r, {30, 20})); // right edge outside
    EXPECT_FALSE(hitRectContains(r, {20, 10})); // top edge outside
    // An empty rectangle holds no point, not even its own origin.
    EXPECT_FALSE(hitRectContains(QRectF(), {0, 0}));
}

TEST(BRTCoverFlowPictures, DecodedPicturesAreCapped)
{
    // Heights are capped at twice the given 180, so 1024 x 768 becomes 480 x 360 with its 4:3
    // kept, while 300 x 200 is already under the cap. The 4000 x 100 case ends at 80 x 2, under
    // the 20 height cap and still 40:1, so height is not the only limit.
    EXPECT_EQ(BRTCoverFlowPictures::cappedPictureSize({1024, 768}, 180), QSize(480, 360));
    EXPECT_EQ(BRTCoverFlowPictures::cappedPictureSize({300, 200}, 180), QSize(300, 200));
    EXPECT_EQ(BRTCoverFlowPictures::cappedPictureSize({4000, 100}, 10), QSize(80, 2));
}

// The shade over a reflection reaches a point past it on either side and two
// points past its far edge, black from 60 % at the join to full at its end;
// the part beyond the reflection is painted with the composite.
TEST(BRTCoverFlowPictures, TheReflectionShadeReachesPastTheReflection)
{
    const QSize item(40, 30);
    QImage white(10, 10, QImage::Format_RGB32);
    white.fill(Qt::white);
    // The composite for a 40 x 30 item runs 60 high, picture then reflection. Drawing it at (2, 2)
    // on a 44 x 66 canvas leaves white margins so that overhang on each side can be seen.
    const QImage composite = BRTCoverFlowPictures::compositeWithReflection(white, item, 1);
    QImage canvas(44, 66, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.translate(2, 2);
        painter.drawImage(0, 0, composite);
        BRTCoverFlowPictures::drawReflectionShadeOverhang(painter, item, 1);
    }
    // Undoes the (2, 2) offset so the cases read in item coordinates. Only red is read because
    // black shade over white lowers every channel alike.
    const auto level = [&canvas](int x, int y) { return qRed(canvas.pixel(x + 2, y + 2)); };
    // At the join the shade is 60 % black, leaving about 0.4 x 255 = 102. The reflection's far
    // edge is nearly black, and so is a point two past it, while every point one step further out
    // stays white.
    const struct
    {
        const char *where;
        QPoint at;
        int least, most;
    } cases[] = {
        {"the picture", {20, 10}, 255, 255},
        {"the reflection at the join", {20, 30}, 95, 105},
        {"the reflection at its far edge", {20, 59}, 0, 12},
        {"a point left of the reflection, at the join", {-1, 30}, 95, 105},
        {"a point right of the reflection, halfway down", {40, 45}, 40, 70},
        {"two points past the far edge", {20, 61}, 0, 3},
        {"beside the picture", {-1, 10}, 255, 255},
        {"two points left of the reflection", {-2, 30}, 255, 255},
        {"three points past the far edge", {20, 62}, 255, 255},
    };
    for (const auto &c : cases) {
        EXPECT_GE(level(c.at.x(), c.at.y()), c.least) << c.where;
        EXPECT_LE(level(c.at.x(), c.at.y()), c.most) << c.where;
    }
}
