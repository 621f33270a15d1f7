#include "tabwright/AppKitExtensions/BezierPath/Editing_BRTAppKitExtensions.h"

#include "BezierPathTestSupport.h"
#include "tabwright/platform/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Editing_BRTAppKitExtensions;
using namespace PathTests;

namespace {

// M(0,0) L(10,0) C((12,5),(18,5),(20,0)).
BezierPath lineAndCurve()
{
    BezierPath path = line({0, 0}, {10, 0});
    path.curveTo({20, 0}, {12, 5}, {18, 5});
    return path;
}

// M L L Z M L.
BezierPath closedThenOpen()
{
    BezierPath path = line({0, 0}, {10, 0});
    path.lineTo({10, 10});
    path.closePath();
    path.moveTo({50, 50});
    path.lineTo({60, 50});
    return path;
}

} // namespace

TEST(EditingPartcodes, EncodingAndReading)
{
    EXPECT_EQ(PartcodeForElement(0), 4);
    EXPECT_EQ(PartcodeForElementPoint(2, 2), 14);
    EXPECT_EQ((Partcode(14) >> 2) - 1, 2);
    EXPECT_EQ(14 & 3, 2);

    const BezierPath path = lineAndCurve();
    EXPECT_EQ(partcodeForLastPoint(path), 14);
    EXPECT_EQ(partcodeForLastPoint(BezierPath()), 0);
    struct Case { Partcode partcode; bool valid, onPath; PathElement kind; QPointF point; };
    const Case cases[] = {
        {3, false, false, PathElement::MoveTo, {0, 0}},
        {4, true, true, PathElement::MoveTo, {0, 0}},
        {5, false, true, PathElement::MoveTo, {0, 0}},   // a move-to has no point 1
        {8, true, true, PathElement::LineTo, {10, 0}},
        {12, true, false, PathElement::CurveTo, {12, 5}},
        {13, true, false, PathElement::CurveTo, {18, 5}},
        {14, true, true, PathElement::CurveTo, {20, 0}},
        {15, false, false, PathElement::CurveTo, {0, 0}}, // point index 3
        {16, false, true, PathElement::MoveTo, {0, 0}},   // past the end
        {-4, false, false, PathElement::MoveTo, {0, 0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isValidPartcode(path, c.partcode), c.valid) << c.partcode;
        EXPECT_EQ(isOnPathPartcode(path, c.partcode), c.onPath) << c.partcode;
        EXPECT_EQ(elementTypeForPartcode(path, c.partcode), c.kind) << c.partcode;
        EXPECT_TRUE(Geometry::equalPoints(controlPointForPartcode(path, c.partcode), c.point))
            << c.partcode;
    }

    BezierPath edited = path;
    setControlPointForPartcode(edited, {13, 6}, 12);
    EXPECT_TRUE(Geometry::equalPoints(controlPointForPartcode(edited, 12), {13, 6}));
    for (Partcode bad : {Partcode(0), Partcode(7), Partcode(15), Partcode(400)})
        setControlPointForPartcode(edited, {99, 99}, bad);
    edited.curveTo({0, 0}, {1, 1}, {2, 2});
    edited.closePath();
    setControlPointForPartcode(edited, {99, 99}, PartcodeForElement(4)); // a close-path's
    EXPECT_TRUE(Geometry::equalPoints(controlPointForPartcode(edited, 20), {0, 0}));

    EXPECT_TRUE(isOpenEndPoint(path, 4));
    EXPECT_TRUE(isOpenEndPoint(path, 14));
    EXPECT_FALSE(isOpenEndPoint(path, 8));
    EXPECT_FALSE(isOpenEndPoint(square(10), 4));
    const BezierPath mixed = closedThenOpen();
    EXPECT_FALSE(isHeadOrTailPoint(mixed, 0)); // in the closed subpath
    EXPECT_TRUE(isHeadOrTailPoint(mixed, 4));
    EXPECT_TRUE(isHeadOrTailPoint(mixed, 5));
    EXPECT_FALSE(isHeadOrTailPoint(mixed, 9));
    // A close-path after the point, in a later subpath too, makes it
    // neither head nor tail: the open line before a square has none.
    BezierPath openThenClosed = line({20, 20}, {30, 30});
    openThenClosed.appendPath(square(10));
    EXPECT_FALSE(isHeadOrTailPoint(openThenClosed, 0));
    EXPECT_FALSE(isHeadOrTailPoint(openThenClosed, 1));
}

TEST(EditingPartcodes, PointArraySearch)
{
    const QPointF points[] = {{0, 0}, {10, 10}, {10.5, 10.5}};
    struct Case { QPointF p; bool reverse; qint64 expected; };
    const Case cases[] = {
        {{10, 10}, false, 1}, {{10, 10}, true, 2}, {{1, 1}, false, 0},
        {{2, 0}, false, NotFound},  // on the max edge of the square of side 4
        {{-2, -2}, false, 0},       // on its min edges
        {{50, 50}, false, NotFound},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointInNSPointArrayCountToleranceReverse(c.p, points, 3, 4, c.reverse), c.expected);
    EXPECT_EQ(pointInNSPointArrayCountTolerance({0, 0}, points, 0, 4), NotFound);
    EXPECT_EQ(pointInNSPointArrayCountTolerance({0, 0}, points, -3, 4), NotFound);
}

TEST(EditingPartcodes, SubpathSearches)
{
    const BezierPath path = closedThenOpen(); // M L L Z M L
    struct Case { qint64 element; quint64 flags; qint64 start, end; };
    const Case cases[] = {
        {1, 0, 0, 3},
        {1, BRTSubpathSearchStopBeforeClose, 0, 2},
        {1, BRTSubpathSearchDrawingElements, 1, 2},
        {0, 0, 0, 3},
        {5, 0, 4, 5},
        {5, BRTSubpathSearchDrawingElements, 5, 5},
        {4, 0, 4, 5},
        {-1, 0, -1, -1},
        {6, 0, -1, 5},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(subpathStartingElementForElementSearchFlags(path, c.element, c.flags), c.start)
            << c.element << "/" << c.flags;
        EXPECT_EQ(subpathEndingElementForElementSearchFlags(path, c.element, c.flags), c.end)
            << c.element << "/" << c.flags;
    }
    // A path that ends with its close-path.
    EXPECT_EQ(subpathEndingElementForElementSearchFlags(square(10), 1, BRTSubpathSearchDrawingElements), 3);
    BezierPath triangle = line({0, 0}, {10, 0});
    triangle.lineTo({5, 5});
    triangle.closePath();
    EXPECT_EQ(subpathEndingElementForElementSearchFlags(triangle, 1, BRTSubpathSearchDrawingElements), 2);
    // A close-path with more drawing after it.
    BezierPath carriesOn = triangle;
    carriesOn.lineTo({3, 3});
    EXPECT_EQ(subpathEndingElementForElementSearchFlags(carriesOn, 1, BRTSubpathSearchDrawingElements), 4);
    // No move-to before the element.
    BezierPath noMove;
    noMove.lineTo({1, 1});
    EXPECT_EQ(subpathStartingElementForElement(noMove, 0), -1);
}

TEST(EditingPartcodes, PartcodeHits)
{
    const BezierPath path = lineAndCurve();
    struct Case { QPointF p; bool prioritise; Partcode expected; };
    const Case cases[] = {
        {{12, 5}, false, 12},
        {{18, 5}, false, 13},
        {{10, 0}, false, 8},
        {{0.5, 0.5}, false, 4},
        {{20, 0}, true, 14},
        {{20, 0}, false, 14},   // the last point is offered too
        {{13, 5}, false, 0},    // the max edge of (12, 5)'s square
        {{11, 4}, false, 12},   // its min edge
        {{15, 2}, false, 0},
        {{100, 0}, false, 0},   // outside the grown bounds
    };
    for (const Case &c : cases)
        EXPECT_EQ(partcodeHitByPointTolerancePrioritiseOnPathPoints(path, c.p, 2, c.prioritise), c.expected)
            << c.p.x() << "," << c.p.y();
    // Starting later skips earlier points; a negative start counts as 0.
    EXPECT_EQ(partcodeHitByPointToleranceStartingFromElement(path, {0, 0}, 2, 1), 0);
    EXPECT_EQ(partcodeHitByPointToleranceStartingFromElement(path, {0, 0}, 2, -7), 4);
    BezierPath single;
    single.moveTo({0, 0});
    EXPECT_EQ(partcodeHitByPointTolerance(single, {0, 0}, 2), 0);
}

TEST(EditingPartcodes, ElementHits)
{
    const BezierPath straight = line({0, 0}, {10, 0});
    double t = -1;
    QPointF nearest;
    EXPECT_EQ(elementHitByPointToleranceTValueNearestPoint(straight, {5, 0.5}, 1, &t, &nearest), 1);
    EXPECT_NEAR(t, 0.5, 1e-7);
    EXPECT_TRUE(Geometry::equalPoints(nearest, {5, 0}));
    EXPECT_EQ(elementHitByPointToleranceTValue(straight, {5, 2}, 1, &t), -1);
    EXPECT_EQ(elementHitByPointToleranceTValue(straight, {50, 0}, 1, &t), -1);

    // Over the move-to's (zero) box grown by the tolerance: a move-to hit.
    BezierPath apart;
    apart.moveTo({0, 0});
    apart.moveTo({5, 5});
    apart.lineTo({10, 5});
    EXPECT_EQ(elementBoundsContainsPointTolerance(apart, {0.5, 0.5}, 1), 1);
    t = -1;
    EXPECT_EQ(elementHitByPointToleranceTValue(apart, {0.5, 0.5}, 1, &t), 0);
    EXPECT_EQ(t, -1);

    // The curve: its nearest point and the closing segment of a triangle.
    const BezierPath curve = lineAndCurve();
    EXPECT_EQ(elementHitByPointToleranceTValueNearestPoint(curve, {15, 4}, 1, &t, &nearest), 2);
    EXPECT_NEAR(t, 0.5, 1e-9);
    EXPECT_NEAR(nearest.y(), 3.75, 1e-9);
    BezierPath triangle = line({0, 0}, {10, 0});
    triangle.lineTo({10, 10});
    triangle.closePath();
    EXPECT_EQ(elementHitByPointToleranceTValue(triangle, {4, 5}, 1, &t), 3);
    const QPointF onDiagonal = nearestPointToPointTolerance(triangle, {4, 5}, 1);
    EXPECT_NEAR(onDiagonal.x(), 4.5, 1e-6);
    EXPECT_NEAR(onDiagonal.y(), 4.5, 1e-6);
    EXPECT_TRUE(Geometry::equalPoints(nearestPointToPointTolerance(triangle, {40, 5}, 1), {40, 5}));

    // Only the first box holding the point is tested: inside the curve's box
    // a point right on the later line is missed.
    BezierPath overlapping = line({0, 0}, {0, 0});
    overlapping.curveTo({20, 0}, {0, 20}, {20, 20});
    overlapping.lineTo({10, 15});
    EXPECT_EQ(elementBoundsContainsPointTolerance(overlapping, {15, 7.5}, 1), 2);
    EXPECT_EQ(elementHitByPointToleranceTValue(overlapping, {15, 7.5}, 1, &t), -1);
}

TEST(EditingPartcodes, Boxes)
{
    const BezierPath path = lineAndCurve();
    EXPECT_TRUE(Geometry::equalRects(boundingBoxForElement(path, 0), {0, 0, 0, 0}));
    EXPECT_TRUE(Geometry::equalRects(boundingBoxForElement(path, 1), {0, 0, 10, 0}));
    EXPECT_TRUE(Geometry::equalRects(boundingBoxForElement(path, 2), {10, 0, 10, 5}));
    EXPECT_TRUE(Geometry::equalRects(boundingBoxForElement(path, 7), {0, 0, 0, 0}));
    BezierPath triangle = line({0, 0}, {10, 0});
    triangle.lineTo({10, 10});
    triangle.closePath();
    EXPECT_TRUE(Geometry::equalRects(boundingBoxForElement(triangle, 3), {0, 0, 10, 10}));

    // Moving the line's point changes its own box and the curve's.
    EXPECT_EQ(boundingBoxesForPartcode(path, 8), QList<QRectF>({{0, 0, 10, 0}, {10, 0, 10, 5}}));
    // Control point 1 of the curve: its box and the one before.
    EXPECT_EQ(boundingBoxesForPartcode(path, 12).size(), 2);
    EXPECT_TRUE(boundingBoxesForPartcode(path, 400).isEmpty());
    // Closed: the first point also changes the closing segment's box.
    const QList<QRectF> closing = boundingBoxesForPartcode(triangle, 4);
    EXPECT_EQ(closing.size(), 3);
    EXPECT_EQ(allBoundingBoxes(triangle).size(), 4);
    EXPECT_EQ(allBoundingBoxes(line({0, 0}, {0, 0})).size(), 1); // equal boxes collapse
}

TEST(EditingPartcodes, TangentsCountsAndChecksum)
{
    const BezierPath path = lineAndCurve();
    EXPECT_EQ(tangentAtStartOfSubpath(path, 2), double(std::atan2(0.0f, 10.0f)) + std::numbers::pi);
    EXPECT_EQ(tangentAtEndOfSubpath(path, 0), double(std::atan2(-5.0f, 2.0f)));
    EXPECT_EQ(tangentAtEndOfSubpath(line({0, 0}, {0, 5}), 0), double(std::atan2(5.0f, 0.0f)));
    EXPECT_EQ(tangentAtStartOfSubpath(BezierPath(), 0), 0.0);

    qint64 moves = -1, lines = -1, curves = -1, closes = -1;
    BezierPath counted = closedThenOpen();
    counted.curveTo({1, 1}, {2, 2}, {3, 3});
    getPathMoveToCountLineToCountCurveToCountClosePathCount(counted, &moves, &lines, &curves, &closes);
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(curves, 1);
    EXPECT_EQ(closes, 1);
    getPathMoveToCountLineToCountCurveToCountClosePathCount(counted, nullptr, &lines, nullptr, nullptr);

    EXPECT_EQ(checksum(BezierPath()), quint64(0x95dd8b3));
    // One move-to at (3, -2): count 1, kind 0, x 3, y -2.
    BezierPath point;
    point.moveTo({3.4, -2.5});
    EXPECT_EQ(checksum(point), (quint64(1) << 5) ^ quint64(0x95dd8b3) ^ quint64(3) ^ quint64(qint64(-3)));
    BezierPath moved;
    moved.moveTo({2.6, -2.6});
    EXPECT_EQ(checksum(moved), checksum(point));
    EXPECT_NE(checksum(lineAndCurve()), checksum(line({0, 0}, {10, 0})));
    // A close-path contributes its subpath start, which cancels the move-to's.
    BezierPath closed;
    closed.moveTo({1, 2});
    closed.closePath();
    EXPECT_EQ(checksum(closed), ((quint64(2) << 5) ^ quint64(0x95dd8b3)) ^ (quint64(3) << 10));
}
