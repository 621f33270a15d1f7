/*
 * Checks the Clipper-backed boolean operations, offsets and polygon conversion on bezier paths,
 * mostly by measuring results with a shoelace area and a subpath count rather than by comparing
 * points. Inputs are built from rectangles, ovals and hand-drawn open paths. Results are expected
 * to be flat closed outlines whose coordinates are whole tenths. Some tests fill their results
 * into a strip of cells and save it as a screenshot, which is not checked. Coordinates Clipper
 * cannot hold, and a NaN offset, must give empty paths.
 */
#include "tabwright/AppKitExtensions/BezierPath/ClipperExtensions.h"

#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace tabwright;

using namespace ClipperExtensions;

namespace {

BezierPath square(qreal x, qreal y, qreal size)
{
    return BezierPath::pathWithRect(QRectF(x, y, size, size));
}

BezierPath circle(QPointF centre, qreal radius)
{
    return BezierPath::pathWithOvalInRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius));
}

// The area a flat path encloses, holes counting against it (Clipper orients
// holes against their outer polygon).
double enclosedArea(const BezierPath &path)
{
    // Shoelace sum: each edge adds the cross product of its end points. A 10 square gives 0 + 100
    // + 100 + 0 = 200, so its area is 100.
    double twiceArea = 0;
    QPointF start, previous;
    auto edge = [&](QPointF to) {
        twiceArea += previous.x() * to.y() - to.x() * previous.y();
        previous = to;
    };
    for (qsizetype i = 0; i < path.elementCount(); ++i) {
        QPointF p[3];
        switch (path.elementAt(i, p)) {
        // Before the first move-to, and after a close-path, previous equals start, so the closing
        // edge below adds zero.
        case PathElement::MoveTo:
            edge(start); // closes the subpath before, if left open
            start = previous = p[0];
            break;
        case PathElement::LineTo:
            edge(p[0]);
            break;
        case PathElement::CurveTo:
            ADD_FAILURE() << "results are flat";
            break;
        case PathElement::ClosePath:
            edge(start);
            break;
        }
    }
    // Closes the last subpath if it was left open; after a close-path it adds zero.
    edge(start);
    // The absolute value makes the result independent of the outer orientation; holes subtract
    // only because they run the other way.
    return std::abs(twiceArea) / 2;
}

int subpathCount(const BezierPath &path)
{
    // Each move-to starts one subpath.
    int count = 0;
    for (qsizetype i = 0; i < path.elementCount(); ++i)
        count += path.elementAt(i) == PathElement::MoveTo;
    return count;
}

// A picture of paths filled in turn, each in a cell of 130 x 130 points.
void savePicture(const std::vector<std::pair<BezierPath, QColor>> &cells, const QString &name)
{
    // Cells sit side by side, 130 points each. Paths are drawn 15 points in from each cell's
    // corner, with a thin black outline.
    QImage image(int(cells.size()) * 130, 130, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < cells.size(); ++i) {
        painter.save();
        painter.translate(double(i) * 130 + 15, 15);
        painter.setPen(QPen(Qt::black, 0.5));
        painter.setBrush(cells[i].second);
        painter.drawPath(cells[i].first.toPainterPath());
        painter.restore();
    }
    painter.end();
    // The save result is not checked: the picture is only for a look.
    TestSupport::saveScreenshot(QPixmap::fromImage(image), name);
}

} // namespace

TEST(ClipperExtensions, OverlappingSquaresCombineByEachOperation)
{
    const BezierPath a = square(0, 0, 100);
    const BezierPath b = square(50, 50, 100);
    // Squares of 100 overlap in a 50 by 50 corner: intersection 2500, union 10000 + 10000 - 2500 =
    // 17500, difference 10000 - 2500 = 7500, XOR 17500 - 2500 = 15000.
    const struct { quint64 code; BezierPath result; double area; } cases[] = {
        {IntersectionOperation, bezierPathByIntersectingPath(a, b), 2500},
        {UnionOperation, bezierPathByUnionWithPath(a, b), 17500},
        {DifferenceOperation, bezierPathByDifferenceWithPath(a, b), 7500},
        {XOROperation, bezierPathByXORWithPath(a, b), 15000},
    };
    std::vector<std::pair<BezierPath, QColor>> picture;
    for (const auto &c : cases) {
        EXPECT_EQ(enclosedArea(c.result), c.area) << c.code;
        // Given the same operation code, the generic entry must enclose the same area as the named
        // function.
        EXPECT_EQ(enclosedArea(bezierPathByApplyingBooleanOperationWithPath(a, c.code, b)), c.area) << c.code;
        // Scaled by 0.66 so that the 150 wide union fits in a cell with its margin.
        picture.push_back({c.result.transformed(QTransform::fromScale(0.66, 0.66)), QColor(80, 140, 220)});
    }
    savePicture(picture, "clipper-booleans.png");

    // Code 4 matches none of the four codes above. The result must be empty, and it must be a new
    // path rather than the receiver.
    const BezierPath none = bezierPathByApplyingBooleanOperationWithPath(a, 4, b);
    EXPECT_TRUE(none.isEmpty()) << "code 4 is no operation";
    EXPECT_FALSE(none.isSharedWith(a));
    EXPECT_TRUE(bezierPathByIntersectingPath(a, square(200, 0, 10)).isEmpty()) << "apart";
}

TEST(ClipperExtensions, ResultsAreClosedOutlinesOnATenthGrid)
{
    const BezierPath disc = circle(QPointF(3.333, 7.777), 20);
    // The union of a disc with itself returns the disc's outline flattened into many line-tos.
    const BezierPath outline = bezierPathByUnionWithPath(disc, disc);
    ASSERT_GT(outline.elementCount(), 100);
    // The area is pi * 20 * 20, within 0.5 to allow for the flattening.
    EXPECT_NEAR(enclosedArea(outline), M_PI * 400, 0.5);
    for (qsizetype i = 0; i < outline.elementCount(); ++i) {
        QPointF p[3];
        const PathElement kind = outline.elementAt(i, p);
        ASSERT_NE(kind, PathElement::CurveTo);
        // Every coordinate must be a whole number of tenths, so 3.333 may not appear as it stands.
        for (qreal c : {p[0].x(), p[0].y()})
            ASSERT_NEAR(c * 10, std::round(c * 10), 1e-9) << c;
    }
    EXPECT_EQ(outline.elementAt(outline.elementCount() - 1), PathElement::ClosePath);
    EXPECT_TRUE(isClosed(outline));
    EXPECT_FALSE(isClosed(BezierPath())) << "nothing to close";
}

TEST(ClipperExtensions, IsClosedLooksAtEverySubpath)
{
    // Open lines and 5 wide squares; each subpath is placed 20 lower than the one before, so none
    // touch.
    auto openLine = [](qreal y) {
        BezierPath p;
        p.moveTo({0, y});
        p.lineTo({10, y});
        return p;
    };
    struct Case {
        const char *name;
        std::vector<bool> subpathsClosed;
        bool expected;
    };
    const Case cases[] = {
        {"open then closed", {false, true}, true},
        {"closed then open", {true, false}, true},
        {"open, open, closed", {false, false, true}, true},
        {"none closed", {false, false}, false},
    };
    for (const Case &c : cases) {
        BezierPath path;
        qreal y = 0;
        for (bool closed : c.subpathsClosed) {
            path.appendPath(closed ? square(0, y, 5) : openLine(y));
            y += 20;
        }
        // isClosed must be true when any subpath is closed, wherever it stands, and false when
        // none is.
        EXPECT_EQ(isClosed(path), c.expected) << c.name;
    }
}

TEST(ClipperExtensions, SubpathsStayApartAndHolesStayHoles)
{
    BezierPath ring = circle(QPointF(50, 50), 50);
    ring.appendPath(circle(QPointF(50, 50), 25)); // same direction: a hole only by even-odd
    // A 120 square around the ring keeps all of it, so the intersection shows how the inner circle
    // is read: as a hole.
    const BezierPath kept = bezierPathByIntersectingPath(ring, square(-10, -10, 120));
    const double ringArea = M_PI * (50 * 50 - 25 * 25);
    // Outer minus inner disc, pi * (2500 - 625), within 0.1 percent.
    EXPECT_NEAR(enclosedArea(kept), ringArea, ringArea * 0.001);
    // The centre lies in the hole; (87, 50) is 37 from the centre, between the radii 25 and 50.
    EXPECT_FALSE(kept.contains(QPointF(50, 50)));
    EXPECT_TRUE(kept.contains(QPointF(87, 50)));

    // Both as one polygon, as the conversion lays them out: each ring ends
    // back at its start.
    BezierPath two = square(0, 0, 10);
    two.appendPath(square(30, 0, 10));
    // At scale 10 each square gives four corners and a return to its start, five points each, ten
    // in one polygon. Index 4 is the first square's return to (0, 0), and index 5 is the second
    // square's start (30, 0) scaled to (300, 0).
    const ClipperLib::Path polygon = PolygonFromBezierPath(two, 10);
    ASSERT_EQ(polygon.size(), 10u);
    EXPECT_EQ(polygon[4], ClipperLib::IntPoint(0, 0));
    EXPECT_EQ(polygon[5], ClipperLib::IntPoint(300, 0));
    // Split per subpath, there is one polygon for each square.
    EXPECT_EQ(PolygonsFromBezierPath(two, 10).size(), 2u);

    // An open line encloses nothing.
    BezierPath line;
    line.moveTo(QPointF(0, 50));
    line.lineTo(QPointF(200, 50));
    EXPECT_EQ(PolygonFromBezierPath(line, 10).size(), 3u) << "its two ends and the start again";
    // The open line adds no area to the union and leaves nothing in the intersection.
    EXPECT_EQ(enclosedArea(bezierPathByUnionWithPath(square(0, 0, 100), line)), 10000);
    EXPECT_TRUE(bezierPathByIntersectingPath(square(0, 0, 100), line).isEmpty());

    // An open subpath encloses what filling it shows (as if closed), however
    // far the subpath after it begins: no area comes from joining the two.
    auto openCorner = [] {
        BezierPath corner;
        corner.moveTo(QPointF(0, 0));
        corner.lineTo(QPointF(10, 0));
        corner.lineTo(QPointF(10, 10));
        return corner;
    };
    BezierPath farLine;
    farLine.moveTo(QPointF(30, 0));
    farLine.lineTo(QPointF(30, 10));
    // The open corner alone encloses a right triangle of 50. A 10 square adds 100 wherever it
    // lies, and an open line adds nothing.
    const struct { const char *name; BezierPath after; double area; } followers[] = {
        {"nothing", BezierPath(), 50},
        {"a square near it", square(40, 0, 10), 150},
        {"a square far away", square(400, 300, 10), 150},
        {"an open line", farLine, 50},
    };
    // A square from -100 to 900 covers every follower, so intersecting with it keeps each path
    // whole.
    const BezierPath cover = square(-100, -100, 1000);
    for (const auto &c : followers) {
        BezierPath path = openCorner();
        path.appendPath(c.after);
        // The union of the path with itself and its intersection with the cover must give the same
        // area.
        EXPECT_EQ(enclosedArea(bezierPathByUnionWithPath(path, path)), c.area) << c.name;
        EXPECT_EQ(enclosedArea(bezierPathByIntersectingPath(path, cover)), c.area) << c.name;
    }
}

TEST(ClipperExtensions, OffsetsGrowBySquareRoundOrMiterJoins)
{
    const BezierPath box = square(0, 0, 10);
    // A 10 square grown by 1: miter keeps the corners sharp, 12 * 12 = 144; round adds quarter
    // circles, 100 + 4 * 10 + pi = 143.14; the squared-off styles lie between the two.
    const struct { quint64 join; double area; double tolerance; } cases[] = {
        {quint64(LineJoinStyle::Miter), 144.0, 0.0},
        {quint64(LineJoinStyle::Bevel), 143.3, 0.05},
        {7, 143.3, 0.05}, // any other style squares off too
        {quint64(LineJoinStyle::Round), 143.14, 0.15},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(enclosedArea(bezierPathWithOffsetJoinStyleMiterLimit(box, 1, c.join, 10)), c.area, c.tolerance)
            << c.join;
    // An offset of -2 shrinks the square to 6 * 6 = 36.
    EXPECT_NEAR(enclosedArea(bezierPathWithOffsetJoinStyleMiterLimit(box, -2, 0, 10)), 36, 1e-9) << "shrinks";

    BezierPath rounded = box;
    rounded.setLineJoinStyle(LineJoinStyle::Round);
    // With no style given, the path's own round join gives the rounded area.
    EXPECT_NEAR(enclosedArea(bezierPathWithOffset(rounded, 1)), 143.14, 0.15) << "the path's own join";

    // A sharp wedge: its miter reaches far unless the limit cuts it.
    BezierPath wedge;
    wedge.moveTo(QPointF(0, 0));
    wedge.lineTo(QPointF(100, 5));
    wedge.lineTo(QPointF(0, 10));
    wedge.closePath();
    // The tip at (100, 5) has a half angle of about 2.86 degrees, so a miter for offset 1 reaches
    // about 1 / sin(2.86°), roughly 20, beyond it.
    wedge.setMiterLimit(50);
    EXPECT_GT(bezierPathWithOffset(wedge, 1).bounds().right(), 119) << "limit 50 keeps the miter 20 long";
    wedge.setMiterLimit(2);
    EXPECT_LT(bezierPathWithOffset(wedge, 1).bounds().right(), 103) << "limit 2 cuts it";

    BezierPath apart = square(0, 0, 10);
    apart.appendPath(square(30, 0, 10));
    const BezierPath grown = bezierPathWithOffset(apart, 1);
    // Squares 20 apart, grown by 1, stay separate: two 12 * 12 outlines, 288 in all.
    EXPECT_EQ(subpathCount(grown), 2) << "no band between them";
    EXPECT_NEAR(enclosedArea(grown), 288, 1e-9);

    BezierPath ring = circle(QPointF(50, 50), 50);
    ring.appendPath(circle(QPointF(50, 50), 25));
    // The outer radius grows to 51 and the hole's radius shrinks to 24; a tolerance of 6 allows
    // for flattening.
    EXPECT_NEAR(enclosedArea(bezierPathWithOffset(ring, 1)), M_PI * (51 * 51 - 24 * 24), 6) << "the hole shrinks";

    // An offset of zero returns the receiver itself rather than a copy.
    EXPECT_TRUE(bezierPathWithOffset(box, 0.0).isSharedWith(box)) << "the receiver itself";

    std::vector<std::pair<BezierPath, QColor>> picture;
    // Join styles 0, 1 and 2 on the stretched wedge, grown by 8.
    for (quint64 join : {0, 1, 2}) {
        BezierPath shown = wedge.transformed(QTransform::fromScale(0.8, 4));
        shown.setMiterLimit(10);
        BezierPath both = bezierPathWithOffsetJoinStyleMiterLimit(shown, 8, join, 10);
        both.appendPath(shown);
        // Even-odd filling with the original appended leaves the wedge as a hole, so only the
        // grown band is coloured.
        both.setWindingRule(WindingRule::EvenOdd);
        picture.push_back({both, QColor(240, 160, 60)});
    }
    savePicture(picture, "clipper-joins.png");
}

TEST(ClipperExtensions, CoordinatesClipperCannotTakeGiveAnEmptyPath)
{
    // NaN, infinity and a value beyond Clipper's integer range once scaled; each is put into a
    // line-to after an otherwise ordinary square.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300};
    for (double value : values) {
        BezierPath bad = square(0, 0, 10);
        bad.lineTo(QPointF(value, 5));
        EXPECT_TRUE(bezierPathByUnionWithPath(bad, square(0, 0, 5)).isEmpty()) << value;
        EXPECT_TRUE(bezierPathWithOffset(bad, 1).isEmpty()) << value;
        // The conversion itself gives an empty polygon for such a path.
        EXPECT_TRUE(PolygonFromBezierPath(bad, 10).empty()) << value;
    }
    // A NaN offset gives an empty result as well.
    EXPECT_TRUE(bezierPathWithOffset(square(0, 0, 10), std::numeric_limits<double>::quiet_NaN()).isEmpty());
}
