/*
 * Tests the path-building and path-querying helpers on small hand-made paths. The queries covered
 * are first and last points, start and end angles, snapping a point to a nearby path point, and
 * the point and slope at a given length along a path. The builders covered are rounded rectangles,
 * crosses, bleed marks and crop marks. Shapes such as line, square and circle come from the test
 * support, and most checks run a table of cases that names the failing one in the message.
 */
#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"

#include "BezierPathTestSupport.h"
#include "tabwright/platform/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tabwright;

using namespace BRTNSBezierPathExtension;
using namespace PathTests;

namespace {

// atan2 is taken in float and only then widened, so the expected angles carry float rounding:
// atan2(10, 10) comes out as 45.0000013 degrees, not 45.
double floatDegrees(float dy, float dx)
{
    return double(std::atan2(dy, dx)) * 180.0 / std::numbers::pi;
}

BezierPath curveFromOrigin()
{
    // curveTo takes the end point first and then the two control points, so this curve ends at
    // (100, 0) with control points (0, 10) and (100, 10).
    BezierPath path;
    path.moveTo({0, 0});
    path.curveTo({100, 0}, {0, 10}, {100, 10});
    return path;
}

} // namespace

TEST(BezierPathConstruction, FirstAndLastPoints)
{
    BezierPath startsWithCurve;
    // A curve-to with no move-to before it: its end point (7, 8) counts as the first point.
    startsWithCurve.curveTo({7, 8}, {1, 2}, {3, 4});
    BezierPath single;
    single.moveTo({3, 4});
    struct Case { const char *name; QPointF actual, expected; };
    // An empty path answers (0, 0) at both ends, and a closed square's last point is its start.
    const Case cases[] = {
        {"first of empty", firstPoint(BezierPath()), {0, 0}},
        {"first of a curve", firstPoint(startsWithCurve), {7, 8}},
        {"first of a line", firstPoint(line({1, 2}, {3, 4})), {1, 2}},
        {"last of a line", lastPoint(line({1, 2}, {3, 4})), {3, 4}},
        {"last of a closed square", lastPoint(square(10)), {0, 0}},
        {"last of a curve", lastPoint(curveFromOrigin()), {100, 0}},
        {"last of empty", lastPoint(BezierPath()), {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(Geometry::equalPoints(c.actual, c.expected)) << c.name;
}

TEST(BezierPathConstruction, StartAndEndAngles)
{
    const BezierPath diagonal = line({0, 0}, {10, 10});
    EXPECT_EQ(startAngle(diagonal), floatDegrees(10, 10));
    EXPECT_NEAR(startAngle(diagonal), 45.0000013, 1e-7);
    // The end angle points from the end back along the path: from (10, 10) towards (0, 0), which
    // is -135 degrees.
    EXPECT_NEAR(endAngle(diagonal), -135.0000003, 1e-7);
    EXPECT_NEAR(startAngle(curveFromOrigin()), 90.0000025, 1e-7); // towards control point 1
    // Backwards the curve also starts towards its (now first) control point.
    EXPECT_NEAR(endAngle(curveFromOrigin()), 90.0000025, 1e-7);
    EXPECT_EQ(startAngle(BezierPath()), 0.0);
    BezierPath single;
    single.moveTo({3, 4});
    // A lone move-to is measured from itself towards (0, 0), so (3, 4) gives atan2(-4, -3).
    EXPECT_EQ(startAngle(single), floatDegrees(-4, -3)); // towards (0, 0)
    BezierPath twoMoves;
    twoMoves.moveTo({0, 0});
    twoMoves.moveTo({0, 5});
    // Two move-tos: the angle runs from the first point to the second.
    EXPECT_EQ(startAngle(twoMoves), floatDegrees(5, 0));
}

TEST(BezierPathConstruction, SnapsToNearbyPathPoints)
{
    BezierPath path = line({0, 0}, {10, 10});
    path.curveTo({50, 50}, {20, 20}, {30, 30});
    struct Case { QPointF p, expected; };
    // Padding 3: (10, 12) lies 2 from (10, 10) and snaps, (10, 13) lies exactly 3 away and stays;
    // (1, -1) lies √2 from (0, 0) and snaps.
    const Case cases[] = {
        {{10, 12}, {10, 10}},  // inside the padding
        {{10, 13}, {10, 13}},  // on its edge: excluded
        {{21, 21}, {21, 21}},  // a control point never snaps
        {{49, 52}, {50, 50}},  // a curve's end point does
        {{1, -1}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(Geometry::equalPoints(positionOfPointAtPointPadding(path, c.p, 3), c.expected))
            << c.p.x() << "," << c.p.y();
}

TEST(BezierPathConstruction, PointAndSlopeAtALength)
{
    const BezierPath path = line({0, 0}, {10, 0});
    struct Case { double length; QPointF point; double slope; };
    // Lengths are clamped to the line: 20 gives its end (10, 0), and 0 or -3 give its start; a
    // horizontal line has slope 0.
    const Case cases[] = {{4, {4, 0}, 0.0}, {20, {10, 0}, 0.0}, {0, {0, 0}, 0.0}, {-3, {0, 0}, 0.0}};
    for (const Case &c : cases) {
        double slope = -7;
        EXPECT_TRUE(Geometry::equalPoints(pointOnPathAtLengthSlope(path, c.length, &slope), c.point))
            << c.length;
        EXPECT_EQ(slope, c.slope) << c.length;
    }
    double unwritten = -7;
    BezierPath single;
    single.moveTo({3, 3});
    // A path with no drawing element answers (0, 0) and leaves the slope unwritten, so -7
    // survives.
    EXPECT_TRUE(Geometry::equalPoints(pointOnPathAtLengthSlope(single, 1, &unwritten), {0, 0}));
    EXPECT_EQ(unwritten, -7);
    EXPECT_TRUE(Geometry::equalPoints(pointOnPathAtLengthSlope(path, 4, nullptr), {4, 0}));

    // Halfway round a circle, heading down the y axis's other way.
    double slope = 0;
    // Half the circle's length from its start lands at (-100, 0), where the tangent is vertical,
    // so the slope's size is π/2.
    const QPointF half = pointOnPathAtLengthSlope(circle(100), length(circle(100)) / 2, &slope);
    EXPECT_NEAR(half.x(), -100, 0.1);
    EXPECT_NEAR(half.y(), 0, 0.5);
    EXPECT_NEAR(std::abs(slope), std::numbers::pi / 2, 0.02);
    // A closed square read to its end: the close-path stands for the start.
    const QPointF end = pointOnPathAtLengthSlope(square(10), 100, &slope);
    EXPECT_TRUE(Geometry::equalPoints(end, {0, 0}));
    // At 100, well past the square's perimeter of 40, the point is the start again, and the slope
    // is that of the closing side from (0, 10) down to (0, 0).
    EXPECT_EQ(slope, ZQSlope({0, 10}, {0, 0}));
}

TEST(BezierPathConstruction, RoundedRectangles)
{
    const QRectF rect(0, 0, 100, 50);
    const BezierPath rounded = bezierPathWithRoundedRectangleWithRadius(rect, 10);
    QPointF p[3];
    ASSERT_GT(rounded.elementCount(), 6);
    rounded.elementAt(0, p);
    // The path begins at the middle of the bottom edge, (50, 50), and its first line runs left to
    // where the corner arc starts at (10, 50).
    EXPECT_TRUE(Geometry::equalPoints(p[0], {50, 50}));
    EXPECT_EQ(rounded.elementAt(1, p), PathElement::LineTo);
    EXPECT_NEAR(p[0].x(), 10, 1e-12);
    EXPECT_NEAR(p[0].y(), 50, 1e-12);
    EXPECT_TRUE(isPathClosed(rounded));
    const QRectF bounds = rounded.bounds();
    EXPECT_TRUE(ZQRectsSimilar(bounds, rect, 1e-9));
    // Straight sides 2 × (100 - 20) + 2 × (50 - 20) = 220, plus four quarter circles making one
    // circle of radius 10, about 62.83.
    EXPECT_NEAR(length(rounded), 2 * (80 + 30) + 2 * std::numbers::pi * 10, 0.05);
    // Every corner is a quarter circle of the radius.
    for (const QPointF centre : {QPointF(10, 10), QPointF(90, 10), QPointF(90, 40), QPointF(10, 40)}) {
        const QPointF corner(centre.x() < 50 ? 0 : 100, centre.y() < 25 ? 0 : 50);
        // (corner - centre) is (±10, ±10), so dividing by √2 gives a point exactly the radius from
        // the centre, on the arc's diagonal.
        const QPointF diagonal = centre + (corner - centre) / std::sqrt(2.0);
        EXPECT_LT(distanceToPath(rounded, diagonal), 0.03);
    }

    BezierPath left;
    appendBezierPathWithLeftRoundedRectangleWithRadius(left, rect, 10);
    BezierPath right;
    appendBezierPathWithRightRoundedRectangleWithRadius(right, rect, 10);
    struct Corner { QPointF point; bool onLeft, onRight; };
    // Only the unrounded side keeps sharp corners: the left-rounded shape passes through (100, 0)
    // and (100, 50), the right-rounded one through (0, 0) and (0, 50).
    const Corner corners[] = {{{0, 0}, false, true}, {{0, 50}, false, true},
                              {{100, 0}, true, false}, {{100, 50}, true, false}};
    for (const Corner &c : corners) {
        EXPECT_EQ(distanceToPath(left, c.point) < 1e-9, c.onLeft) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(distanceToPath(right, c.point) < 1e-9, c.onRight) << c.point.x() << "," << c.point.y();
    }
    right.elementAt(0, p);
    EXPECT_TRUE(Geometry::equalPoints(p[0], {50, 0}));
}

TEST(BezierPathConstruction, MarksAndCrosses)
{
    const QRectF rect(0, 0, 120, 60);
    // In a 120 by 60 rect the upright cross runs through x = 60 and y = 30, and the 45-degree
    // cross joins opposite corners.
    expectElements(bezierPathWithCrossInRect(rect),
                   {{PathElement::MoveTo, {{60, 0}}}, {PathElement::LineTo, {{60, 60}}},
                    {PathElement::MoveTo, {{0, 30}}}, {PathElement::LineTo, {{120, 30}}}});
    expectElements(bezierPathWith45CrossInRect(rect),
                   {{PathElement::MoveTo, {{0, 0}}}, {PathElement::LineTo, {{120, 60}}},
                    {PathElement::MoveTo, {{0, 60}}}, {PathElement::LineTo, {{120, 0}}}});
    expectElements(bezierPathWithLineFromTo({1, 2}, {3, 4}),
                   {{PathElement::MoveTo, {{1, 2}}}, {PathElement::LineTo, {{3, 4}}}});

    struct Bleed { qint32 index; QPointF origin, first, second; };
    // Indices 4 to 7 each pick one corner as origin, with two lines from it; 3 and 8 give an empty
    // path.
    const Bleed bleeds[] = {{4, {0, 0}, {0, 60}, {120, 0}},
                            {5, {120, 0}, {0, 0}, {120, 60}},
                            {6, {120, 60}, {120, 0}, {0, 60}},
                            {7, {0, 60}, {0, 0}, {120, 60}}};
    for (const Bleed &b : bleeds) {
        SCOPED_TRACE(b.index);
        expectElements(bezierPathWithBleedMarkInRectOriginPointIndex(rect, b.index),
                       {{PathElement::MoveTo, {b.origin}}, {PathElement::LineTo, {b.first}},
                        {PathElement::MoveTo, {b.origin}}, {PathElement::LineTo, {b.second}}});
    }
    EXPECT_TRUE(bezierPathWithBleedMarkInRectOriginPointIndex(rect, 3).isEmpty());
    EXPECT_TRUE(bezierPathWithBleedMarkInRectOriginPointIndex(rect, 8).isEmpty());

    const BezierPath crop = bezierPathWithCropMarkInRect(rect);
    // Two ellipses of six elements each, then six lines of a move-to and a line-to each.
    ASSERT_EQ(crop.elementCount(), 6 + 6 + 6 * 2);
    // The large ellipse fills half the rect, the small one a third.
    EXPECT_TRUE(Geometry::equalPoints(crop.element(0).p[0], {90, 30}));
    EXPECT_TRUE(Geometry::equalPoints(crop.element(6).p[0], {80, 30}));
    const QPointF lines[6][2] = {{{60, 20}, {60, 40}}, {{40, 30}, {80, 30}}, {{60, 0}, {60, 15}},
                                 {{60, 60}, {60, 45}}, {{0, 30}, {30, 30}}, {{120, 30}, {90, 30}}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(Geometry::equalPoints(crop.element(12 + 2 * i).p[0], lines[i][0])) << i;
        EXPECT_TRUE(Geometry::equalPoints(crop.element(13 + 2 * i).p[0], lines[i][1])) << i;
    }
}
