/*
 * Tests the point-editing functions on bezier paths: moving points by partcode with the colinear,
 * coradial, curve-handle and constrained-angle options, inserting and deleting points, removing
 * elements and stripping redundant ones. Most cases start from twoCurves, read points back through
 * controlPointForPartcode and compare whole element lists with expectElements. The constraint
 * angle is process-wide state, so the test that changes it sets it back to pi / 12 before it ends.
 * The last test feeds NaN and infinite coordinates through the same calls; it checks only that
 * they return and that a point that is nowhere hits nothing.
 */
#include "tabwright/AppKitExtensions/BezierPath/Editing_BRTAppKitExtensions.h"

#include "BezierPathTestSupport.h"
#include "tabwright/platform/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Editing_BRTAppKitExtensions;
using namespace PathTests;

namespace {

// M(0,0), C to (10,0) over (2,5) and (8,5), C to (20,0) over (12,-5) and (18,-5).
BezierPath twoCurves()
{
    BezierPath path;
    path.moveTo({0, 0});
    path.curveTo({10, 0}, {2, 5}, {8, 5});
    path.curveTo({20, 0}, {12, -5}, {18, -5});
    return path;
}

QPointF pointOf(const BezierPath &path, Partcode partcode)
{
    // Reads a point back by partcode, the same numbering that the move and delete calls take.
    return controlPointForPartcode(path, partcode);
}

double degreesOf(QPointF p)
{
    // atan2 gives the direction of p from the origin in degrees, from -180 to 180.
    return std::atan2(p.y(), p.x()) * 180 / std::numbers::pi;
}

} // namespace

TEST(EditingMoves, ColinearPoints)
{
    // The point is mirrored through the centre: 2 * (1, 1) - (3, 4) = (-1, -2).
    EXPECT_TRUE(Geometry::equalPoints(colinearPointForPointCentrePoint({3, 4}, {1, 1}), {-1, -2}));
    // The radius version keeps the opposite direction but sets the distance: (1, 0) about the
    // origin at radius 10 gives (-10, 0).
    const QPointF far = colinearPointForPointCentrePointRadius({1, 0}, {0, 0}, 10);
    EXPECT_NEAR(far.x(), -10, 1e-5);
    EXPECT_NEAR(far.y(), 0, 1e-5);

    struct Case { QPointF a, v, b, expectedA, expectedB; };
    // Each case gives the two control points and the vertex between them, with where the
    // colinearised points must land. Each keeps its distance from the vertex: the square root of
    // 101 in the first three cases and 5 at the right angle.
    const Case cases[] = {
        // Heading right: the plain mean.
        {{-10, 1}, {0, 0}, {10, 1}, {-std::hypot(10, 1), 0}, {std::hypot(10, 1), 0}},
        // Heading left: the slopes sit near +pi and -pi; A stays behind, B ahead.
        {{10, 1}, {0, 0}, {-10, 1}, {std::hypot(10, 1), 0}, {-std::hypot(10, 1), 0}},
        {{10, -1}, {0, 0}, {-10, -1}, {std::hypot(10, 1), 0}, {-std::hypot(10, 1), 0}},
        // A right angle turns to the diagonal.
        {{0, -5}, {0, 0}, {5, 0}, {-5 / std::sqrt(2.0), -5 / std::sqrt(2.0)}, {5 / std::sqrt(2.0), 5 / std::sqrt(2.0)}},
    };
    for (const Case &c : cases) {
        const QPointF vertex[3] = {c.a, c.v, c.b};
        QPointF a, b;
        colineariseVertexCpACpB(vertex, &a, &b);
        EXPECT_NEAR(a.x(), c.expectedA.x(), 1e-5) << c.b.x();
        EXPECT_NEAR(a.y(), c.expectedA.y(), 1e-5) << c.b.x();
        EXPECT_NEAR(b.x(), c.expectedB.x(), 1e-5) << c.b.x();
        EXPECT_NEAR(b.y(), c.expectedB.y(), 1e-5) << c.b.x();
    }
    const QPointF vertex[3] = {{-10, 1}, {0, 0}, {10, 1}};
    // Null outputs must be accepted; the call only has to return.
    colineariseVertexCpACpB(vertex, nullptr, nullptr);
}

TEST(EditingMoves, ConstrainedAngles)
{
    // The default step is pi / 12, which is 15 degrees.
    EXPECT_DOUBLE_EQ(constraintAngle(), std::numbers::pi / 12);
    struct Case { double dragged, landed; };
    // Each drag angle is paired with the multiple of 15 degrees it must land on; for example, 25
    // degrees is 1.67 steps and lands on 30. The distance of 10 from the reference point is kept.
    const Case cases[] = {{20, 15}, {25, 30}, {-10, 0}, {-25, -15}, {45, 45}, {170, 165}};
    for (const Case &c : cases) {
        BezierPath path = line({0, 0}, {10, 0});
        const double a = c.dragged * std::numbers::pi / 180;
        // Partcode 8 moves the line's end. The start at the origin is the reference point, so the
        // angle can be read straight from the moved point.
        moveControlPointPartcodeToPointOptions(path, 8, {10 * std::cos(a), 10 * std::sin(a)},
                                               BRTControlPointMoveConstrainAngle);
        EXPECT_NEAR(degreesOf(pointOf(path, 8)), c.landed, 1e-9) << c.dragged;
        EXPECT_NEAR(std::hypot(pointOf(path, 8).x(), pointOf(path, 8).y()), 10, 1e-9);
    }
    // Reference points: the point before, a curve's own end for control
    // point 2, and element 1's point for the first point.
    const BezierPath curves = twoCurves();
    EXPECT_TRUE(Geometry::equalPoints(referencePointForConstrainedPartcode(curves, 4), {10, 0}));
    EXPECT_TRUE(Geometry::equalPoints(referencePointForConstrainedPartcode(curves, 9), {10, 0}));
    EXPECT_TRUE(Geometry::equalPoints(referencePointForConstrainedPartcode(curves, 8), {0, 0}));
    EXPECT_TRUE(Geometry::equalPoints(referencePointForConstrainedPartcode(curves, 14), {10, 0}));

    // The step is shared state. With pi / 4, the drag to (10, 8), at about 38.7 degrees, lands on
    // 45.
    setConstraintAngle(std::numbers::pi / 4);
    BezierPath path = line({0, 0}, {10, 0});
    moveControlPointPartcodeToPointOptions(path, 8, {10, 8}, BRTControlPointMoveConstrainAngle);
    EXPECT_NEAR(degreesOf(pointOf(path, 8)), 45, 1e-9);
    // Restores the default so that later tests see 15 degree steps.
    setConstraintAngle(std::numbers::pi / 12);
}

TEST(EditingMoves, AttachedPointsFollow)
{
    struct Case { const char *name; Partcode partcode; QPointF to; quint64 options; std::vector<Expected> expected; };
    // Moving an end point carries both neighbouring handles by the same offset, here (5, 5): (8,
    // 5) goes to (13, 10) and (12, -5) to (17, 0). Curve handles also carry the far handle, (2, 5)
    // to (7, 10). Moving the move-to carries the first handle, (2, 5) to (3, 6). Colinear and
    // coradial mirror the other handle through (10, 0), so (15, 5) pairs with (5, -5) and (13, -3)
    // with (7, 3).
    const Case cases[] = {
        {"end point between two curves", 10, {15, 5}, 0,
         {{PathElement::MoveTo, {{0, 0}}},
          {PathElement::CurveTo, {{2, 5}, {13, 10}, {15, 5}}},
          {PathElement::CurveTo, {{17, 0}, {18, -5}, {20, 0}}}}},
        {"end point with its handle", 10, {15, 5}, BRTControlPointMoveCurveHandles,
         {{PathElement::MoveTo, {{0, 0}}},
          {PathElement::CurveTo, {{7, 10}, {13, 10}, {15, 5}}},
          {PathElement::CurveTo, {{17, 0}, {18, -5}, {20, 0}}}}},
        {"move-to drags control point 1", 4, {1, 1}, 0,
         {{PathElement::MoveTo, {{1, 1}}},
          {PathElement::CurveTo, {{3, 6}, {8, 5}, {10, 0}}},
          {PathElement::CurveTo, {{12, -5}, {18, -5}, {20, 0}}}}},
        {"control point 2, colinear and coradial", 9, {15, 5},
         BRTControlPointMoveColinear | BRTControlPointMoveCoradial,
         {{PathElement::MoveTo, {{0, 0}}},
          {PathElement::CurveTo, {{2, 5}, {15, 5}, {10, 0}}},
          {PathElement::CurveTo, {{5, -5}, {18, -5}, {20, 0}}}}},
        {"control point 1, colinear and coradial", 12, {13, -3},
         BRTControlPointMoveColinear | BRTControlPointMoveCoradial,
         {{PathElement::MoveTo, {{0, 0}}},
          {PathElement::CurveTo, {{2, 5}, {7, 3}, {10, 0}}},
          {PathElement::CurveTo, {{13, -3}, {18, -5}, {20, 0}}}}},
        {"control point 2 alone", 9, {15, 5}, 0,
         {{PathElement::MoveTo, {{0, 0}}},
          {PathElement::CurveTo, {{2, 5}, {15, 5}, {10, 0}}},
          {PathElement::CurveTo, {{12, -5}, {18, -5}, {20, 0}}}}},
        {"a bad partcode", 15, {99, 99}, BRTControlPointMoveColinear,
         {{PathElement::MoveTo, {{0, 0}}},
          {PathElement::CurveTo, {{2, 5}, {8, 5}, {10, 0}}},
          {PathElement::CurveTo, {{12, -5}, {18, -5}, {20, 0}}}}},
    };
    // Each case starts from a fresh twoCurves and compares every element within 1e-12; a bad
    // partcode must leave the path unchanged.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BezierPath path = twoCurves();
        moveControlPointPartcodeToPointOptions(path, c.partcode, c.to, c.options);
        expectElements(path, c.expected, 1e-12);
    }

    // Colinear without coradial: the other control point keeps its distance.
    BezierPath path = twoCurves();
    // With colinear alone, the opposite handle turns onto the line through (15, 5) and (10, 0). It
    // keeps its old distance, the square root of 29 from (12, -5), on the far side of the vertex.
    moveControlPointPartcodeToPointOptions(path, 9, {15, 5}, BRTControlPointMoveColinear);
    const QPointF opposite = pointOf(path, 12);
    EXPECT_NEAR(std::hypot(opposite.x() - 10, opposite.y()), std::sqrt(29.0), 1e-9);
    EXPECT_NEAR(opposite.x() - 10, opposite.y(), 1e-5); // on the line through (15, 5) and (10, 0)
    EXPECT_LT(opposite.x(), 10);
}

TEST(EditingMoves, ClosedSubpaths)
{
    // The last on-path point sits on the start.
    auto closedBack = [] {
        BezierPath path = line({0, 0}, {10, 0});
        path.lineTo({10, 10});
        path.lineTo({0, 0});
        path.closePath();
        return path;
    };
    BezierPath together = closedBack();
    // With colinear, moving the last point, partcode 16, carries the start with it, because the
    // two coincide.
    moveControlPointPartcodeToPointOptions(together, 16, {1, 1}, BRTControlPointMoveColinear);
    EXPECT_TRUE(Geometry::equalPoints(pointOf(together, 4), {1, 1}));
    EXPECT_TRUE(Geometry::equalPoints(pointOf(together, 16), {1, 1}));

    BezierPath alone = closedBack();
    // Without options the start still moves to (1, 1), while partcode 16 reads back (0, 0).
    moveControlPointPartcodeToPointOptions(alone, 16, {1, 1}, 0);
    EXPECT_TRUE(Geometry::equalPoints(pointOf(alone, 4), {1, 1}));
    EXPECT_TRUE(Geometry::equalPoints(pointOf(alone, 16), {0, 0}));

    // A close-path's partcode moves nothing, and the next move from outside
    // still does its outermost steps.
    BezierPath unchanged = closedBack();
    moveControlPointPartcodeToPointOptions(unchanged, 20, {5, 5}, BRTControlPointMoveColinear);
    EXPECT_EQ(unchanged, closedBack());
    moveControlPointPartcodeToPointOptions(unchanged, 4, {2, 2}, BRTControlPointMoveColinear);
    EXPECT_TRUE(Geometry::equalPoints(pointOf(unchanged, 16), {2, 2}));

    // A closed subpath of curves: control point 1 of the first curve is
    // straightened against control point 2 of the last.
    BezierPath round = BezierPath::pathWithOvalInRect({-10, -10, 20, 20});
    // Colinear and coradial on the oval's first handle mirror the last curve's second handle
    // through the start (10, 0): (10, 3) pairs with (10, -3).
    moveControlPointPartcodeToPointOptions(round, PartcodeForElementPoint(1, 0), {10, 3},
                                           BRTControlPointMoveColinear | BRTControlPointMoveCoradial);
    EXPECT_TRUE(Geometry::equalPoints(pointOf(round, PartcodeForElementPoint(4, 1)), {10, -3}));

    // An open subpath keeps its ends apart, also before a closed subpath:
    // moving its first handle leaves its last handle where it is, and moving
    // its last handle leaves its first, as when it stands alone.
    for (const bool closedAfter : {false, true}) {
        // Each run checks the open twoCurves subpath once on its own and once followed by a closed
        // square moved to (50, 50).
        BezierPath first = twoCurves(), last = twoCurves();
        if (closedAfter) {
            first.appendPath(square(5).transformed(QTransform::fromTranslate(50, 50)));
            last.appendPath(square(5).transformed(QTransform::fromTranslate(50, 50)));
        }
        // Partcode 8 is the first curve's first handle and 13 the second curve's second handle;
        // the handle at the other end must match a fresh twoCurves.
        moveControlPointPartcodeToPointOptions(first, 8, {1, 5},
                                               BRTControlPointMoveColinear | BRTControlPointMoveCoradial);
        EXPECT_TRUE(Geometry::equalPoints(pointOf(first, 13), pointOf(twoCurves(), 13))) << closedAfter;
        moveControlPointPartcodeToPointOptions(last, 13, {19, -4},
                                               BRTControlPointMoveColinear | BRTControlPointMoveCoradial);
        EXPECT_TRUE(Geometry::equalPoints(pointOf(last, 8), pointOf(twoCurves(), 8))) << closedAfter;
    }
}

TEST(EditingMoves, Inserting)
{
    const BezierPath straight = line({0, 0}, {10, 0});
    struct Case { qint64 type; std::vector<Expected> expected; };
    // Types 0 and 1 split the line with a line-to at (5, 0). Types 2 and 3 split it into two
    // curves whose handles lie a quarter and three quarters of the way along each half: 1.25 and
    // 3.75 in the first half.
    const Case cases[] = {
        {0, {{PathElement::MoveTo, {{0, 0}}}, {PathElement::LineTo, {{5, 0}}}, {PathElement::LineTo, {{10, 0}}}}},
        {1, {{PathElement::MoveTo, {{0, 0}}}, {PathElement::LineTo, {{5, 0}}}, {PathElement::LineTo, {{10, 0}}}}},
        {2, {{PathElement::MoveTo, {{0, 0}}},
             {PathElement::CurveTo, {{1.25, 0}, {3.75, 0}, {5, 0}}},
             {PathElement::CurveTo, {{6.25, 0}, {8.75, 0}, {10, 0}}}}},
        {3, {{PathElement::MoveTo, {{0, 0}}},
             {PathElement::CurveTo, {{1.25, 0}, {3.75, 0}, {5, 0}}},
             {PathElement::CurveTo, {{6.25, 0}, {8.75, 0}, {10, 0}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const std::optional<BezierPath> inserted =
            insertControlPointAtPointToleranceType(straight, {5, 0}, 1, c.type);
        ASSERT_TRUE(inserted);
        expectElements(*inserted, c.expected, 1e-6);
    }
    // (5, 3) is 3 from the line, beyond the tolerance of 1, and an empty path has nothing to hit,
    // so neither call gives a result.
    EXPECT_FALSE(insertControlPointAtPointToleranceType(straight, {5, 3}, 1, 0));
    EXPECT_FALSE(insertControlPointAtPointToleranceType(BezierPath(), {0, 0}, 1, 0));

    // The closing segment of a triangle keeps its close-path.
    BezierPath triangle = line({0, 0}, {10, 0});
    triangle.lineTo({10, 10});
    triangle.closePath();
    // (5, 5) lies on the closing segment from (10, 10) back to (0, 0). The split adds a line-to
    // (5, 5) and a line-to (0, 0) before the close-path.
    const std::optional<BezierPath> closed = insertControlPointAtPointToleranceType(triangle, {5, 5}, 1, 0);
    ASSERT_TRUE(closed);
    expectElements(*closed, {{PathElement::MoveTo, {{0, 0}}}, {PathElement::LineTo, {{10, 0}}},
                             {PathElement::LineTo, {{10, 10}}}, {PathElement::LineTo, {{5, 5}}},
                             {PathElement::LineTo, {{0, 0}}}, {PathElement::ClosePath, {{0, 0}}}},
                   1e-5);
    // The input triangle keeps its four elements.
    EXPECT_EQ(triangle.elementCount(), 4);
}

TEST(EditingMoves, InsertingIntoACurveKeepsItsShape)
{
    const BezierPath curve = twoCurves();
    const QPointF bezier[4] = {{10, 0}, {12, -5}, {18, -5}, {20, 0}};
    // The point at t 0.3 on the second curve is the spot to insert at.
    const QPointF at = ZQBezierPoint(bezier, 3, 0.3);
    for (qint64 type : {0, 2}) {
        SCOPED_TRACE(type);
        const std::optional<BezierPath> inserted = insertControlPointAtPointToleranceType(curve, at, 0.5, type);
        ASSERT_TRUE(inserted);
        // Splitting the second curve gives the move-to, the first curve and two pieces, the first
        // of which ends at the inserted point.
        ASSERT_EQ(inserted->elementCount(), 4);
        EXPECT_NEAR(inserted->element(2).p[2].x(), at.x(), 1e-6);
        // Both paths are flattened at 0.01. Every point of each must lie within 0.02 of the other
        // path, checked both ways, so that neither has a part the other lacks.
        const BezierPath before = curve.flattened(0.01), after = inserted->flattened(0.01);
        for (qint64 i = 0; i < after.elementCount(); ++i)
            EXPECT_LT(distanceToPath(before, after.element(i).p[0]), 0.02);
        for (qint64 i = 0; i < before.elementCount(); ++i)
            EXPECT_LT(distanceToPath(after, before.element(i).p[0]), 0.02);
    }
    // Type 1 replaces the first piece by a line.
    const std::optional<BezierPath> lined = insertControlPointAtPointToleranceType(curve, at, 0.5, 1);
    ASSERT_TRUE(lined);
    // Element 2 becomes a line to the inserted point, and element 3 stays a curve.
    EXPECT_EQ(lined->element(2).kind, PathElement::LineTo);
    EXPECT_EQ(lined->element(3).kind, PathElement::CurveTo);
}

TEST(EditingMoves, Deleting)
{
    BezierPath three = line({0, 0}, {5, 5});
    three.lineTo({10, 0});
    // Partcode 8 is the middle point (5, 5); removing it joins the neighbours with one line.
    expectElements(deleteControlPointForPartcode(three, 8),
                   {{PathElement::MoveTo, {{0, 0}}}, {PathElement::LineTo, {{10, 0}}}});
    // Partcode 4 removes the start, and the next point (5, 5) becomes the move-to.
    expectElements(deleteControlPointForPartcode(three, 4),
                   {{PathElement::MoveTo, {{5, 5}}}, {PathElement::LineTo, {{10, 0}}}});
    // The shared point of two curves: one curve with the outer handles.
    expectElements(deleteControlPointForPartcode(twoCurves(), 10),
                   {{PathElement::MoveTo, {{0, 0}}}, {PathElement::CurveTo, {{2, 5}, {18, -5}, {20, 0}}}});
    // The first point when a curve follows: the curve's end starts the path.
    expectElements(deleteControlPointForPartcode(twoCurves(), 4),
                   {{PathElement::MoveTo, {{10, 0}}}, {PathElement::CurveTo, {{12, -5}, {18, -5}, {20, 0}}}});
    // Control points and bad partcodes give the receiver itself.
    const BezierPath curves = twoCurves();
    for (Partcode partcode : {Partcode(0), Partcode(3), Partcode(9), Partcode(12), Partcode(5), Partcode(40)})
        EXPECT_TRUE(deleteControlPointForPartcode(curves, partcode).isSharedWith(curves)) << partcode;
}

TEST(EditingMoves, RemovingAndStripping)
{
    BezierPath abc = line({0, 0}, {10, 0}); // A, B
    abc.lineTo({10, 10});                    // C
    abc.closePath();
    // Index 4 is one past the last of the four elements, and -1 is before the first; both give
    // back the receiver.
    EXPECT_TRUE(bezierPathByRemovingElementAtIndex(abc, 4).isSharedWith(abc));
    EXPECT_TRUE(bezierPathByRemovingElementAtIndex(abc, -1).isSharedWith(abc));
    // A range that runs past the end removes nothing either.
    EXPECT_TRUE(bezierPathByRemovingElementsAtIndexes(abc, IndexSet(IndexRange{2, 5})).isSharedWith(abc));

    // Two closed triangles, the second from (20, 0). A removed element leaves
    // a move-to where it ended (a close-path: where the last move-to or
    // removal left the path); from then on every close-path, in later
    // subpaths as well, becomes a line back to its subpath's start.
    BezierPath triangles = abc;
    triangles.moveTo({20, 0});
    triangles.lineTo({30, 0});
    triangles.lineTo({30, 10});
    triangles.closePath();
    BezierPath curved;
    curved.moveTo({0, 0});
    curved.curveTo({10, 0}, {3, 5}, {7, 5});
    curved.closePath();
    using E = PathElement;
    struct Case { const char *name; BezierPath path; IndexSet removed; std::vector<Expected> expected; };
    const Case cases[] = {
        {"B of A, B, C", abc, IndexSet(1), {{E::MoveTo, {{0, 0}}}, {E::MoveTo, {{10, 0}}}, {E::LineTo, {{10, 10}}},
                                            {E::LineTo, {{0, 0}}}}},
        {"first triangle's B", triangles, IndexSet(1),
         {{E::MoveTo, {{0, 0}}}, {E::MoveTo, {{10, 0}}}, {E::LineTo, {{10, 10}}}, {E::LineTo, {{0, 0}}},
          {E::MoveTo, {{20, 0}}}, {E::LineTo, {{30, 0}}}, {E::LineTo, {{30, 10}}}, {E::LineTo, {{20, 0}}}}},
        {"second triangle's B", triangles, IndexSet(5),
         {{E::MoveTo, {{0, 0}}}, {E::LineTo, {{10, 0}}}, {E::LineTo, {{10, 10}}}, {E::ClosePath, {{0, 0}}},
          {E::MoveTo, {{20, 0}}}, {E::MoveTo, {{30, 0}}}, {E::LineTo, {{30, 10}}}, {E::LineTo, {{20, 0}}}}},
        {"first close-path", triangles, IndexSet(3),
         {{E::MoveTo, {{0, 0}}}, {E::LineTo, {{10, 0}}}, {E::LineTo, {{10, 10}}}, {E::MoveTo, {{0, 0}}},
          {E::MoveTo, {{20, 0}}}, {E::LineTo, {{30, 0}}}, {E::LineTo, {{30, 10}}}, {E::LineTo, {{20, 0}}}}},
        {"a curve", curved, IndexSet(1), {{E::MoveTo, {{0, 0}}}, {E::MoveTo, {{10, 0}}}, {E::LineTo, {{0, 0}}}}},
        {"nothing", triangles, IndexSet(), {{E::MoveTo, {{0, 0}}}, {E::LineTo, {{10, 0}}}, {E::LineTo, {{10, 10}}},
                                            {E::ClosePath, {{0, 0}}}, {E::MoveTo, {{20, 0}}},
                                            {E::LineTo, {{30, 0}}}, {E::LineTo, {{30, 10}}},
                                            {E::ClosePath, {{20, 0}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectElements(bezierPathByRemovingElementsAtIndexes(c.path, c.removed), c.expected);
    }
    // Removing a single index gives the same result as a set holding only that index.
    expectElements(bezierPathByRemovingElementAtIndex(triangles, 1), cases[1].expected);

    BezierPath wide = square(10);
    wide.setLineWidth(3);
    // square(10) has five elements. Removing the last two leaves three and keeps the line width.
    const BezierPath trimmed = bezierPathByRemovingTrailingElements(wide, 2);
    EXPECT_EQ(trimmed.elementCount(), 3);
    EXPECT_EQ(trimmed.lineWidth(), 3);
    // Removing all five, or more, leaves nothing; a negative count gives a path equal to the
    // input.
    EXPECT_TRUE(bezierPathByRemovingTrailingElements(wide, 5).isEmpty());
    EXPECT_TRUE(bezierPathByRemovingTrailingElements(wide, 50).isEmpty());
    EXPECT_EQ(bezierPathByRemovingTrailingElements(wide, -3), wide);

    BezierPath redundant;
    redundant.moveTo({0, 0});
    redundant.lineTo({0, 0});
    redundant.lineTo({5, 0});
    redundant.curveTo({5, 0}, {5, 0}, {5, 0});    // draws nothing
    redundant.curveTo({9, 0}, {9, 0}, {9, 0});    // handles on its end: a line
    redundant.curveTo({12, 0}, {9, 0}, {12, 0});  // handles on its ends: a line
    redundant.curveTo({20, 0}, {12, 0}, {12, 0}); // both handles at the start: kept
    redundant.closePath();
    redundant.moveTo({30, 30});
    // Besides the curves noted above, the zero-length line-to (0, 0) after the move-to and the
    // lone trailing move-to (30, 30) are dropped.
    const BezierPath stripped = bezierPathByStrippingRedundantElements(redundant);
    expectElements(stripped, {{PathElement::MoveTo, {{0, 0}}}, {PathElement::LineTo, {{5, 0}}},
                              {PathElement::LineTo, {{9, 0}}}, {PathElement::LineTo, {{12, 0}}},
                              {PathElement::CurveTo, {{12, 0}, {12, 0}, {20, 0}}},
                              {PathElement::ClosePath, {{0, 0}}}});
    EXPECT_TRUE(bezierPathByStrippingRedundantElements(BezierPath()).isEmpty());
}

TEST(EditingMoves, NonFiniteInputEnds)
{
    BezierPath broken = twoCurves();
    // A third curve with NaN and infinite coordinates, then a close-path.
    broken.curveTo({NAN, 1}, {INFINITY, 0}, {1, -INFINITY});
    broken.closePath();
    // Every call runs on the broken path and on a finite one, with non-finite points and with (10,
    // 0), which lies on the path. Apart from the checks below, the calls only have to return.
    for (const BezierPath &path : {broken, twoCurves()}) {
        for (QPointF p : {QPointF(NAN, 0), QPointF(INFINITY, INFINITY), QPointF(10, 0)}) {
            double t = 0;
            const Partcode hit = partcodeHitByPointTolerance(path, p, 4);
            const qint64 element = elementHitByPointToleranceTValue(path, p, 4, &t);
            nearestPointToPointTolerance(path, p, NAN);
            const bool inserted = insertControlPointAtPointToleranceType(path, p, 4, 2).has_value();
            if (!std::isfinite(p.x())) {
                // A point that is nowhere hits nothing.
                EXPECT_EQ(hit, 0);
                EXPECT_EQ(element, -1);
                EXPECT_FALSE(inserted);
            }
            BezierPath moved = path;
            // Each of partcodes 4 to 23 is moved to the same point, with colinear and constrained
            // angle on.
            for (Partcode partcode = 4; partcode < 24; ++partcode)
                moveControlPointPartcodeToPointOptions(moved, partcode, p,
                                                       BRTControlPointMoveColinear | BRTControlPointMoveConstrainAngle);
        }
        // The results are ignored: these calls only have to finish on non-finite coordinates.
        checksum(path);
        boundingBoxesForPartcode(path, 12);
        bezierPathByStrippingRedundantElements(path);
    }
}
