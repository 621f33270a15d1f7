/*
 * Tests BezierPath: how elements store and report their points, copies that share storage until
 * one changes, class-wide defaults, bounds, ovals and rounded corners, flattening, reversal,
 * transforms, containment and the bridge to QPainterPath and QPen. The two helpers sample every
 * cubic of a path and measure how far the samples stray from a circle, so curves meant to lie on a
 * circle can be checked without knowing their exact control points.
 */
#include "tabwright/platform/BezierPath.h"

#include "PathExpectations.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QPainterPath>
#include <QPen>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace tabwright;

using PathTests::expectElements;

namespace {

// The point of a cubic at t.
QPointF cubicPoint(QPointF p0, QPointF c1, QPointF c2, QPointF p3, double t)
{
    // Bernstein form of the cubic: t = 0 gives p0 and t = 1 gives p3.
    const double u = 1 - t;
    return p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p3 * (t * t * t);
}

// Largest distance from `centre` minus `radius` over samples of every curve.
double largestRadiusError(const BezierPath &path, QPointF centre, double radius)
{
    double worst = 0;
    // Starts at (0, 0) and follows the end of each element, so each cubic is sampled from the
    // point where it really begins.
    QPointF current;
    for (qsizetype i = 0; i < path.elementCount(); ++i) {
        QPointF p[3];
        const PathElement kind = path.elementAt(i, p);
        if (kind == PathElement::CurveTo) {
            // Nine samples, t = 0, 0.125, …, 1; 0.125 is exact in binary, so the loop reaches t =
            // 1 exactly.
            for (double t = 0; t <= 1.0; t += 0.125) {
                const QPointF q = cubicPoint(current, p[0], p[1], p[2], t) - centre;
                worst = std::max(worst, std::abs(std::hypot(q.x(), q.y()) - radius));
            }
            // A curve reports its two control points first and its end point last, in p[2].
            current = p[2];
        } else if (kind != PathElement::ClosePath) {
            // Move-to and line-to report their one point in p[0]; a close-path leaves `current`
            // unchanged.
            current = p[0];
        }
    }
    return worst;
}

} // namespace

TEST(BezierPath, ElementsKeepTheirPointsAndCloseReportsTheSubpathStart)
{
    BezierPath path;
    path.lineTo({5, 0}); // no move-to yet: starts from (0, 0)
    path.closePath();
    path.moveTo({10, 10});
    path.curveTo({20, 10}, {12, 15}, {18, 15});
    path.closePath();
    // curveTo takes the end point first, but the element reports the controls first and the end
    // last; each close-path reports the start of its own subpath, (0, 0) and then (10, 10).
    expectElements(path, {{PathElement::LineTo, {{5, 0}}},
                          {PathElement::ClosePath, {{0, 0}}},
                          {PathElement::MoveTo, {{10, 10}}},
                          {PathElement::CurveTo, {{12, 15}, {18, 15}, {20, 10}}},
                          {PathElement::ClosePath, {{10, 10}}}});
    EXPECT_EQ(path.currentPoint(), QPointF(10, 10));

    // Moving the subpath's move-to moves what its close-path reports.
    const QPointF moved[1] = {{1, 2}};
    // Element 2 is the move-to of the second subpath, whose close-path is element 4.
    path.setElementPoints(2, moved);
    QPointF reported[3];
    path.elementAt(4, reported);
    EXPECT_EQ(reported[0], QPointF(1, 2));

    // Valid indices run from 0 to 4 here; any other index throws.
    EXPECT_THROW(path.elementAt(5), ProgrammerError);
    EXPECT_THROW(path.elementAt(-1), ProgrammerError);
    EXPECT_EQ(BezierPath().currentPoint(), QPointF(0, 0));
}

TEST(BezierPath, CopiesShareUntilChangedAndCarryAttributes)
{
    BezierPath a;
    a.moveTo({0, 0});
    a.lineTo({1, 1});
    a.setLineWidth(3);
    a.setWindingRule(WindingRule::EvenOdd);
    a.setLineDash({4, 2}, 1);
    BezierPath b = a;
    // b shares a's storage until it changes, and every attribute, dash included, travels with the
    // copy, as it does through reversed() and flattened().
    EXPECT_TRUE(b.isSharedWith(a));
    EXPECT_EQ(b, a);
    b.lineTo({2, 0});
    EXPECT_FALSE(b.isSharedWith(a));
    EXPECT_EQ(a.elementCount(), 2);
    EXPECT_EQ(b.lineWidth(), 3);
    EXPECT_EQ(b.windingRule(), WindingRule::EvenOdd);
    EXPECT_EQ(b.lineDash(), QList<double>({4, 2}));
    EXPECT_EQ(a.reversed().lineWidth(), 3);
    EXPECT_EQ(a.flattened(0.5).windingRule(), WindingRule::EvenOdd);

    // Appending a path to itself doubles it.
    BezierPath self = a;
    self.appendPath(self);
    EXPECT_EQ(self.elementCount(), 4);
}

TEST(BezierPath, DefaultsApplyToPathsMadeAfterwards)
{
    EXPECT_EQ(BezierPath::defaultFlatness(), 0.6);
    EXPECT_EQ(BezierPath().lineWidth(), 1.0);
    EXPECT_EQ(BezierPath().miterLimit(), 10.0);
    BezierPath before;
    // The defaults are class-wide and only reach paths made after they are set, so `before` keeps
    // 1.0; they are set back at once so that later tests see 1.0 and 0.6 again.
    BezierPath::setDefaultLineWidth(2.5);
    BezierPath::setDefaultFlatness(0.2);
    BezierPath after;
    BezierPath::setDefaultLineWidth(1.0);
    BezierPath::setDefaultFlatness(0.6);
    EXPECT_EQ(before.lineWidth(), 1.0);
    EXPECT_EQ(after.lineWidth(), 2.5);
    EXPECT_EQ(after.flatness(), 0.2);
}

TEST(BezierPath, BoundsHoldEveryControlPoint)
{
    BezierPath path;
    path.moveTo({0, 0});
    path.curveTo({10, 0}, {-5, 20}, {15, -30});
    // Bounds take in the control points: x from -5 to 15 and y from -30 to 20 give the rectangle
    // (-5, -30, 20, 50).
    EXPECT_EQ(path.bounds(), QRectF(-5, -30, 20, 50));
    EXPECT_EQ(path.controlPointBounds(), path.bounds());
    EXPECT_EQ(BezierPath().bounds(), QRectF(0, 0, 0, 0));
}

TEST(BezierPath, OvalIsFourCubicsOnTheCircle)
{
    const BezierPath oval = BezierPath::pathWithOvalInRect({-100, -100, 200, 200});
    ASSERT_EQ(oval.elementCount(), 6);
    // The radius 100 times 4(√2 − 1)/3, the usual length of a quarter circle's control arms.
    const double k = 55.22847498307936;
    expectElements(oval, {{PathElement::MoveTo, {{100, 0}}},
                          {PathElement::CurveTo, {{100, k}, {k, 100}, {0, 100}}},
                          {PathElement::CurveTo, {{-k, 100}, {-100, k}, {-100, 0}}},
                          {PathElement::CurveTo, {{-100, -k}, {-k, -100}, {0, -100}}},
                          {PathElement::CurveTo, {{k, -100}, {100, -k}, {100, 0}}},
                          {PathElement::ClosePath, {{100, 0}}}},
                   1e-9);
    // Four cubics only approach the circle, staying here within 0.03 of radius 100.
    EXPECT_LT(largestRadiusError(oval, {0, 0}, 100), 0.03);
}

TEST(BezierPath, ArcFromPointToPointRoundsACorner)
{
    BezierPath path;
    path.moveTo({50, 50});
    // The corner at (0, 50) joins a run from (50, 50) to one toward (0, 0); radius 10 puts the
    // tangent points at (10, 50) and (0, 40) and the centre at (10, 40), which the checks below
    // trace.
    path.appendArcFromPointToPoint({0, 50}, {0, 0}, 10);
    ASSERT_GE(path.elementCount(), 3);
    QPointF p[3];
    EXPECT_EQ(path.elementAt(1, p), PathElement::LineTo);
    EXPECT_NEAR(p[0].x(), 10, 1e-12);
    EXPECT_NEAR(p[0].y(), 50, 1e-12);
    EXPECT_NEAR(path.currentPoint().x(), 0, 1e-12);
    EXPECT_NEAR(path.currentPoint().y(), 40, 1e-12);
    EXPECT_LT(largestRadiusError(path, {10, 40}, 10), 0.01);

    // A reflex turn needs more than a quarter circle: still on the circle.
    BezierPath sharp;
    sharp.moveTo({0, 0});
    sharp.appendArcFromPointToPoint({100, 0}, {0, 10}, 5);
    // The first leg runs along the x axis, so the centre lies 5 above its tangent point, the
    // line-to's end.
    EXPECT_LT(largestRadiusError(sharp, sharp.element(1).p[0] + QPointF(0, 5), 5), 0.01);

    // No radius, or a straight run: a line-to the corner.
    for (double radius : {0.0, -3.0, std::nan("")}) {
        BezierPath corner;
        corner.moveTo({50, 50});
        corner.appendArcFromPointToPoint({0, 50}, {0, 0}, radius);
        expectElements(corner, {{PathElement::MoveTo, {{50, 50}}}, {PathElement::LineTo, {{0, 50}}}});
    }
    BezierPath straight;
    straight.moveTo({0, 0});
    // Three points on one line make no corner to round.
    straight.appendArcFromPointToPoint({10, 0}, {20, 0}, 5);
    expectElements(straight, {{PathElement::MoveTo, {{0, 0}}}, {PathElement::LineTo, {{10, 0}}}});
}

TEST(BezierPath, FlatteningStaysWithinTheFlatnessAndAlwaysEnds)
{
    const BezierPath circle = BezierPath::pathWithOvalInRect({-100, -100, 200, 200});
    const BezierPath flat = circle.flattened(0.5);
    ASSERT_GT(flat.elementCount(), 10);
    EXPECT_EQ(flat.element(0).kind, PathElement::MoveTo);
    EXPECT_EQ(flat.element(flat.elementCount() - 1).kind, PathElement::ClosePath);
    for (qsizetype i = 1; i + 1 < flat.elementCount(); ++i) {
        ASSERT_EQ(flat.element(i).kind, PathElement::LineTo);
        // Each chord's middle lies within the flatness of the circle.
        const QPointF a = flat.element(i - 1).p[0], b = flat.element(i).p[0];
        const QPointF m = (a + b) * 0.5;
        // A chord's middle lies inside the circle; the margin allows the flatness 0.5 plus up to
        // 0.03 for the cubics' own distance from the circle.
        EXPECT_LT(100 - std::hypot(m.x(), m.y()), 0.5 + 0.03);
    }
    // Flatness 0 and NaN stop at the depth limit or at once.
    BezierPath quarter;
    quarter.moveTo({100, 0});
    quarter.curveTo({0, 100}, {100, 55}, {55, 100});
    // Flatness 0 is never met, so subdivision stops at a depth limit: at most 65536 line-tos
    // follow the move-to.
    EXPECT_LE(quarter.flattened(0).elementCount(), 1 + 65536);
    // NaN flatness keeps the count at 6, one element for each of the circle's.
    EXPECT_EQ(circle.flattened(std::nan("")).elementCount(), 6);
    BezierPath broken;
    broken.moveTo({0, 0});
    broken.curveTo({1, 1}, {std::nan(""), 0}, {INFINITY, 0});
    // A curve with NaN or infinite points becomes one element after the move-to.
    EXPECT_EQ(broken.flattened(0.1).elementCount(), 2);
}

TEST(BezierPath, ReversedRunsBackwardsLastSubpathFirst)
{
    BezierPath path;
    path.moveTo({0, 0});
    path.lineTo({10, 0});
    path.curveTo({20, 10}, {12, 2}, {18, 8});
    path.moveTo({100, 100});
    path.lineTo({110, 100});
    path.lineTo({110, 110});
    path.closePath();
    // The closed subpath comes first and stays closed, now reporting its new start (110, 110); the
    // curve's controls swap order and its end becomes the old start of the run.
    expectElements(path.reversed(), {{PathElement::MoveTo, {{110, 110}}},
                                     {PathElement::LineTo, {{110, 100}}},
                                     {PathElement::LineTo, {{100, 100}}},
                                     {PathElement::ClosePath, {{110, 110}}},
                                     {PathElement::MoveTo, {{20, 10}}},
                                     {PathElement::CurveTo, {{18, 8}, {12, 2}, {10, 0}}},
                                     {PathElement::LineTo, {{0, 0}}}});
    EXPECT_EQ(path.reversed().reversed().reversed(), path.reversed());
    EXPECT_TRUE(BezierPath().reversed().isEmpty());
}

TEST(BezierPath, TransformMovesEveryPoint)
{
    BezierPath path;
    path.moveTo({1, 1});
    path.curveTo({4, 4}, {2, 2}, {3, 3});
    path.closePath();
    // The translation adds (5, -5) to every point: the move-to (1, 1) becomes (6, -4) and the
    // curve's end (4, 4) becomes (9, -1).
    const BezierPath moved = path.transformed(QTransform::fromTranslate(5, -5));
    expectElements(moved, {{PathElement::MoveTo, {{6, -4}}},
                           {PathElement::CurveTo, {{7, -3}, {8, -2}, {9, -1}}},
                           {PathElement::ClosePath, {{6, -4}}}});
    EXPECT_EQ(path.element(0).p[0], QPointF(1, 1)); // the original is untouched
}

TEST(BezierPath, ContainsFollowsTheWindingRule)
{
    BezierPath rings;
    rings.appendRect({0, 0, 100, 100});
    // (50, 50) lies inside both rectangles, winding number 2: in under non-zero and out under
    // even-odd; (10, 10) has winding number 1 and is in under both.
    rings.appendRect({25, 25, 50, 50}); // same direction: winding number 2 inside
    EXPECT_TRUE(rings.contains({50, 50}));
    EXPECT_TRUE(rings.contains({10, 10}));
    rings.setWindingRule(WindingRule::EvenOdd);
    EXPECT_FALSE(rings.contains({50, 50}));
    EXPECT_TRUE(rings.contains({10, 10}));
    EXPECT_FALSE(rings.contains({150, 50}));
}

TEST(BezierPath, PainterPathBridge)
{
    BezierPath square = BezierPath::pathWithRect({0, 0, 10, 10});
    const QPainterPath painterPath = square.toPainterPath();
    EXPECT_EQ(painterPath.elementCount(), 5); // close adds the line back
    // Converted back, the last element is a close-path again and the bounds are unchanged.
    const BezierPath back = BezierPath::fromPainterPath(painterPath);
    EXPECT_EQ(back.element(back.elementCount() - 1).kind, PathElement::ClosePath);
    EXPECT_EQ(back.bounds(), square.bounds());

    square.setLineWidth(2);
    square.setLineDash({6, 2, 4}, 2);
    const QPen pen = square.pen(Qt::red);
    EXPECT_EQ(pen.widthF(), 2);
    // An odd dash list is repeated to give an even count, and QPen counts dashes in pen widths, so
    // {6, 2, 4} at width 2 becomes {3, 1, 2, 3, 1, 2} and the phase 2 becomes the offset 1.
    EXPECT_EQ(pen.dashPattern(), QList<qreal>({3, 1, 2, 3, 1, 2}));
    EXPECT_EQ(pen.dashOffset(), 1);
}
