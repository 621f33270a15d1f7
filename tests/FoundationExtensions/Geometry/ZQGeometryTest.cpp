/*
 * Tests the ZQGeometry helpers against tables of worked cases: segment and line intersections,
 * nearest points, handle codes on a rect, angle snapping, rect building, fitting and alignment,
 * and hit tests. Points and rects are compared with Geometry::equalPoints and equalRects, and
 * numbers with exact equality. Further tests split a cubic Bézier and take its slope, check the
 * nearest point on a curve against 10001 samples on seeded random curves, and check that
 * ZQFindRoots stays within a six-root buffer.
 */
#include "tabwright/FoundationExtensions/Geometry/ZQGeometry.h"

#include "tabwright/platform/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tabwright;

namespace {

// rect is a copy that ZQResizeRectWithHandle changes in place. The resized rect is returned, and
// the handle code that results comes out through result.
QRectF resized(QRectF rect, ZQHandleCode code, QPointF p, ZQHandleCode *result)
{
    *result = ZQResizeRectWithHandle(rect, code, p);
    return rect;
}

} // namespace

// The worked examples, one line each.
TEST(ZQGeometry, WorkedExamples)
{
    struct PointCase { const char *name; QPointF actual, expected; };
    const PointCase points[] = {
        {"parallel segments", ZQSegmentIntersection({0, 0}, {10, 0}, {0, 1}, {10, 1}), ZQNotFoundPoint},
        {"crossing just past the end",
         ZQSegmentIntersection({0, 0}, {1, 0}, {1.0000001, -1}, {1.0000001, 1}), ZQNotFoundPoint},
        {"crossing at t = 0", ZQSegmentIntersection({0, 0}, {10, 0}, {0, -1}, {0, 1}), {0, 0}},
        {"crossing at t = 1", ZQSegmentIntersection({0, 0}, {10, 0}, {10, -1}, {10, 5}), {10, 0}},
        {"second pair is a whole line", ZQSegmentIntersection({5, -5}, {5, 5}, {0, 0}, {1, 0}), {5, 0}},
        {"nearest on a point segment", ZQNearestPointOnSegment({3, 4}, {1, 1}, {1, 1}), {1, 1}},
        {"nearest beyond b", ZQNearestPointOnSegment({20, 3}, {0, 0}, {10, 0}), {10, 0}},
        {"nearest before a", ZQNearestPointOnSegment({-2, 3}, {0, 0}, {10, 0}), {0, 0}},
        {"nearest inside", ZQNearestPointOnSegment({4, 3}, {0, 0}, {10, 0}), {4, 0}},
        {"handle 9 is the origin", ZQHandlePoint(9, {1, 2, 10, 20}), {1, 2}},
        {"handle -1 is the origin", ZQHandlePoint(-1, {1, 2, 10, 20}), {1, 2}},
        {"handle 2", ZQHandlePoint(2, {1, 2, 10, 20}), {6, 22}},
        {"handle 3", ZQHandlePoint(3, {1, 2, 10, 20}), {11, 12}},
        {"opposite of 6", ZQOppositeHandlePoint(6, {1, 2, 10, 20}), {1, 2}},
        {"opposite of 1", ZQOppositeHandlePoint(1, {1, 2, 10, 20}), {11, 12}},
        {"circle centre", ZQCircleCentre({0, 10}, {10, 0}, {-10, 0}), {0, 0}},
        {"line intersection", ZQLineIntersection({0, 0}, {2, 2}, {0, 4}, {4, 0}), {2, 2}},
        {"interpolate unclamped", ZQInterpolate({0, 0}, {10, 20}, 1.5), {15, 30}},
    };
    for (const PointCase &c : points)
        EXPECT_TRUE(Geometry::equalPoints(c.actual, c.expected))
            << c.name << ": " << c.actual.x() << ", " << c.actual.y();

    struct NumberCase { const char *name; double actual, expected; };
    // By these values, 22.5 snaps down to 0 and 22.6 up to 45; 350 wraps to 0; and both negative
    // angles give 0.
    const NumberCase numbers[] = {
        {"snap -10", ZQSnapAngleTo45(-10), 0}, {"snap -30", ZQSnapAngleTo45(-30), 0},
        {"snap 350", ZQSnapAngleTo45(350), 0}, {"snap 22.5", ZQSnapAngleTo45(22.5), 0},
        {"snap 22.6", ZQSnapAngleTo45(22.6), 45}, {"snap 67.5", ZQSnapAngleTo45(67.5), 45},
        {"snap 300", ZQSnapAngleTo45(300), 315}, {"snap 337.5", ZQSnapAngleTo45(337.5), 315},
        {"fraction with a = b", ZQFractionAlongLine({5, 5}, {1, 1}, {1, 1}), 0},
        {"fraction", ZQFractionAlongLine({3, 0}, {0, 0}, {4, 0}), 0.75},
        // Single precision: the float result, widened.
        {"slope of a diagonal", ZQSlope({0, 0}, {10, 10}), double(std::atan2(10.0f, 10.0f))},
        {"distance", ZQDistance({0, 0}, {0.1, 0.2}), double(std::hypot(0.1f, 0.2f))},
        {"angle between", ZQAngleBetween({0, 0}, {1, 0}, {1, 1}), -double(std::atan2(1.0f, 0.0f))},
        {"edge 2", ZQRectEdge(2, {1, 2, 10, 20}), 11},
        {"edge 3", ZQRectEdge(3, {1, 2, 10, 20}), 22},
        {"edge 4", ZQRectEdge(4, {1, 2, 10, 20}), 0.0},
        {"opposite handle 9", double(ZQOppositeHandle(9)), -1},
        {"opposite handle 8", double(ZQOppositeHandle(8)), 8},
        {"opposite handle 5", double(ZQOppositeHandle(5)), 7},
        {"handle at a corner", double(ZQHandleAtPoint({11, 22}, {1, 2, 10, 20})), 6},
        {"handle at the centre", double(ZQHandleAtPoint({6, 12}, {1, 2, 10, 20})), 8},
        {"handle nowhere", double(ZQHandleAtPoint({6, 12.000001}, {1, 2, 10, 20})), -1},
    };
    for (const NumberCase &c : numbers)
        EXPECT_EQ(c.actual, c.expected) << c.name;

    // Each code starts at 0 and is filled in by resized() while the table below is built.
    ZQHandleCode code3 = 0, code2 = 0, code6 = 0, code8 = 0, code5 = 0, code12 = 0;
    struct RectCase { const char *name; QRectF actual, expected; };
    const RectCase rects[] = {
        {"resize 3 past the left", resized({0, 0, 10, 10}, 3, {-5, 3}, &code3), {-5, 0, 5, 10}},
        {"resize 2 past the bottom", resized({0, 0, 10, 10}, 2, {4, -4}, &code2), {0, -4, 10, 4}},
        {"resize 6 past both", resized({0, 0, 10, 10}, 6, {-2, -3}, &code6), {-2, -3, 2, 3}},
        {"resize 8 moves", resized({0, 0, 10, 10}, 8, {0, 0}, &code8), {-5, -5, 10, 10}},
        {"resize 5 inside", resized({0, 0, 10, 10}, 5, {4, 6}, &code5), {0, 6, 4, 4}},
        {"resize 12 ignored", resized({0, 0, 10, 10}, 12, {4, 6}, &code12), {0, 0, 10, 10}},
        {"union with an empty rect", ZQUnionOfRects({0, 0, 0, 0}, {10, 10, 5, 5}), {0, 0, 15, 15}},
        {"from two points", ZQRectFromTwoPoints({5, 1}, {2, 7}), {2, 1, 3, 6}},
        {"normalised", ZQNormalizedRect({10, 10, -4, -6}), {6, 4, 4, 6}},
        {"extended left and up", ZQRectExtendedToPoint({0, 0, 10, 10}, {-2, 15}), {-2, 0, 12, 15}},
        {"extended not at all", ZQRectExtendedToPoint({0, 0, 10, 10}, {5, 5}), {0, 0, 10, 10}},
        {"centred on a point", ZQCentreRectOnPoint({0, 0, 4, 6}, {10, 10}), {8, 7, 4, 6}},
        {"centred on the origin", ZQRectCentredOnOrigin({4, 6}), {-2, -3, 4, 6}},
        {"at a point", ZQRectAtPoint({3, 4}), {3, 4, 0, 0}},
        {"scaled", ZQScaledRect({1, 2, 3, 4}, 2, 3), {2, 6, 6, 12}},
        {"aligned 0 centres", ZQAlignedRect(0, {0, 0, 10, 10}, {0, 0, 100, 50}), {45, 20, 10, 10}},
        {"aligned 9 centres", ZQAlignedRect(9, {0, 0, 10, 10}, {0, 0, 100, 50}), {45, 20, 10, 10}},
        {"aligned 1", ZQAlignedRect(1, {0, 0, 10, 10}, {0, 0, 100, 50}), {45, 40, 10, 10}},
        {"aligned 3", ZQAlignedRect(3, {0, 0, 10, 10}, {0, 0, 100, 50}), {90, 40, 10, 10}},
        {"aligned 6", ZQAlignedRect(6, {0, 0, 10, 10}, {0, 0, 100, 50}), {0, 0, 10, 10}},
        {"aligned 8", ZQAlignedRect(8, {0, 0, 10, 10}, {0, 0, 100, 50}), {90, 20, 10, 10}},
        {"fitted 0 keeps a small rect", ZQFittedRect(0, 0, {0, 0, 10, 5}, {0, 0, 100, 50}), {45, 22.5, 10, 5}},
        {"fitted 0 shrinks a big one", ZQFittedRect(0, 6, {0, 0, 200, 50}, {0, 0, 100, 50}), {0, 0, 100, 25}},
        {"fitted 1 grows", ZQFittedRect(1, 6, {0, 0, 10, 5}, {0, 0, 100, 100}), {0, 0, 100, 50}},
        {"fitted 2 takes the size", ZQFittedRect(2, 6, {0, 0, 10, 5}, {0, 0, 30, 40}), {0, 0, 30, 40}},
        {"fitted equal rect", ZQFittedRect(1, 0, {3, 3, 10, 5}, {3, 3, 10, 5}), {3, 3, 10, 5}},
        {"fitted zero size stays", ZQFittedRect(1, 6, {0, 0, 0, 0}, {0, 0, 30, 40}), {0, 0, 0, 0}},
        {"fitted 1 zero width grows by the heights", ZQFittedRect(1, 6, {0, 0, 0, 10}, {0, 0, 30, 40}), {0, 0, 0, 40}},
        {"fitted 0 zero height shrinks by the widths", ZQFittedRect(0, 6, {0, 0, 60, 0}, {0, 0, 30, 40}), {0, 0, 30, 0}},
    };
    for (const RectCase &c : rects)
        EXPECT_TRUE(Geometry::equalRects(c.actual, c.expected))
            << c.name << ": " << c.actual.x() << ", " << c.actual.y() << ", "
            << c.actual.width() << ", " << c.actual.height();
    EXPECT_EQ(code3, 1);
    EXPECT_EQ(code2, 0);
    EXPECT_EQ(code6, 4);
    EXPECT_EQ(code8, 8);
    EXPECT_EQ(code5, 5);
    EXPECT_EQ(code12, 12);

    struct TruthCase { const char *name; bool actual, expected; };
    const TruthCase truths[] = {
        {"corner 4", ZQIsCornerHandle(4), true}, {"corner 7", ZQIsCornerHandle(7), true},
        {"corner 3", ZQIsCornerHandle(3), false}, {"corner 8", ZQIsCornerHandle(8), false},
        {"corner -1", ZQIsCornerHandle(-1), false},
        {"near", ZQPointsNear({0, 0}, {1, -1}, 1), true},
        {"not near", ZQPointsClose({0, 0}, {1, 1.5}, 1), false},
        {"no rects", ZQPointInAnyRect({}, {1, 1}), false},
        {"far edge excluded", ZQPointInAnyRect({{0, 0, 1, 1}}, {1, 0.5}), false},
        {"second rect", ZQPointInAnyRect({{0, 0, 1, 1}, {5, 5, 2, 2}}, {6, 6}), true},
        {"hits mode 0", ZQRectHitsRect(0, {0, 0, 10, 10}, {9, 9, 5, 5}), true},
        {"hits mode 1 wants the centre", ZQRectHitsRect(1, {0, 0, 10, 10}, {9, 9, 5, 5}), false},
        {"similar", ZQRectsSimilar({0, 0, 10, 10}, {0.5, 0, 10, 9.5}, 0.5), true},
        {"not similar", ZQRectsSimilar({0, 0, 10, 10}, {0, 0, 10, 9.4}, 0.5), false},
    };
    for (const TruthCase &c : truths)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(ZQGeometry, BezierPointSplitsAndSlope)
{
    const QPointF v[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    QPointF left[4], right[4];
    // Degree 3 at t = 0.5 gives (0,0)/8 + 3(0,10)/8 + 3(10,10)/8 + (10,0)/8 = (5,7.5). left and
    // right receive the control points of the two halves.
    const QPointF middle = ZQBezierPoint(v, 3, 0.5, left, right);
    EXPECT_TRUE(Geometry::equalPoints(middle, {5, 7.5}));
    EXPECT_TRUE(Geometry::equalPoints(left[0], v[0]) && Geometry::equalPoints(left[3], middle));
    EXPECT_TRUE(Geometry::equalPoints(right[0], middle) && Geometry::equalPoints(right[3], v[3]));
    // The first inner point of the left half is the midpoint of v0 and v1, which is (0,5).
    EXPECT_TRUE(Geometry::equalPoints(left[1], {0, 5}));
    // The tangent at t = 0 runs along v1 - v0 = (0,10), which gives π/2.
    EXPECT_DOUBLE_EQ(ZQBezierSlope(v, 0), M_PI / 2);
    EXPECT_DOUBLE_EQ(ZQBezierSlope(v, 0.5), 0);
    EXPECT_DOUBLE_EQ(ZQBezierSlope(v, 7), -M_PI / 2); // clamped to 1
}

TEST(ZQGeometry, NearestPointOnCurveEnds)
{
    const QPointF v[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    double t = -1;
    EXPECT_TRUE(Geometry::equalPoints(ZQNearestPointOnCurve(v, &t, {0, 0}), {0, 0}));
    EXPECT_EQ(t, 0);
    // (12,-5) is nearest the end (10,0), and t is set to exactly 1.
    EXPECT_TRUE(Geometry::equalPoints(ZQNearestPointOnCurve(v, &t, {12, -5}), {10, 0}));
    EXPECT_EQ(t, 1);
    const QPointF top = ZQNearestPointOnCurve(v, &t, {5, 20});
    EXPECT_NEAR(t, 0.5, 1e-9);
    EXPECT_NEAR(top.y(), 7.5, 1e-9);
    // t may be null when only the point is wanted; the result matches the call that reports t.
    EXPECT_TRUE(Geometry::equalPoints(ZQNearestPointOnCurve(v, nullptr, {5, 20}), top));
}

TEST(ZQGeometry, NearestPointOnRandomCurvesBeatsDenseSampling)
{
    // A fixed seed makes the 100 random curves the same on every run.
    std::mt19937 random(22);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    for (int round = 0; round < 100; ++round) {
        QPointF v[4];
        for (QPointF &p : v)
            p = {coordinate(random), coordinate(random)};
        const QPointF p(coordinate(random), coordinate(random));
        double bestSample = INFINITY;
        for (int i = 0; i <= 10000; ++i)
            bestSample = std::min(bestSample, ZQSquaredDistance(p, ZQBezierPoint(v, 3, i / 10000.0)));
        const QPointF found = ZQNearestPointOnCurve(v, nullptr, p);
        // The found point may not lie farther than the best of the 10001 samples, apart from a
        // 1e-9 slack.
        EXPECT_LE(std::sqrt(ZQSquaredDistance(p, found)), std::sqrt(bestSample) + 1e-9)
            << "round " << round;
    }
}

TEST(ZQGeometry, FindRootsStaysInItsBuffer)
{
    // A polynomial that changes sign at every control point.
    const QPointF w[6] = {{0, 1}, {0.2, -1}, {0.4, 1}, {0.6, -1}, {0.8, 1}, {1, -1}};
    // Slot 6 holds the marker value 42. If it is still 42 after the call, nothing was written past
    // the sixth root.
    double roots[7];
    roots[6] = 42;
    // The six points have x evenly spaced from 0 to 1 and y alternating in sign, so every root
    // must fall in [0,1].
    const int count = ZQFindRoots(w, roots, 0);
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 6);
    EXPECT_EQ(roots[6], 42);
    for (int i = 0; i < count; ++i) {
        EXPECT_GE(roots[i], 0);
        EXPECT_LE(roots[i], 1);
    }
    // Non-finite input ends without roots.
    const QPointF broken[6] = {{0, NAN}, {0.2, NAN}, {0.4, 1}, {0.6, -1}, {0.8, INFINITY}, {1, -1}};
    // Non-finite control values may give no roots, but the count must still stay at six or below.
    EXPECT_LE(ZQFindRoots(broken, roots, 0), 6);
    const QPointF curve[4] = {{0, 0}, {NAN, 1}, {2, INFINITY}, {3, 0}};
    // A curve with NaN and infinity only has to return; its result is not checked.
    ZQNearestPointOnCurve(curve, nullptr, {1, 1});
}
