/*
 * Tests path length, trimming, shape queries and the path iterator, along with the single-curve
 * helpers BezierLengthWithinError and SplitBezierAtLength. Expected lengths come from closed
 * forms, such as a square's perimeter or a parabola's arc length. Trims are checked element by
 * element with expectElements, and isSharedWith tells whether a result shares the receiver's data.
 * Several checks feed NaN, infinite or huge values only to see the calls return. One test changes
 * BezierPath's default flatness as a side effect and sets it to 0.6 at its end.
 */
#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"

#include "BezierPathTestSupport.h"
#include "tabwright/AppKitExtensions/BezierPath/BezierSegment.h"
#include "tabwright/platform/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace BRTNSBezierPathExtension;
using namespace PathTests;

TEST(BezierPathLength, KnownShapes)
{
    // The control points are a quadratic with control point (50, 100) raised to a cubic: the
    // parabola y = x(100 - x)/50. Its slope runs from 2 to -2, so its length is 25(2√5 + asinh 2),
    // about 147.89.
    const QPointF cubic[4] = {{0, 0}, {100.0 / 3, 200.0 / 3}, {200.0 / 3, 200.0 / 3}, {100, 0}};
    BezierPath arch;
    arch.moveTo(cubic[0]);
    arch.curveTo(cubic[3], cubic[1], cubic[2]);
    struct Case { const char *name; BezierPath path; double expected; };
    const Case cases[] = {
        {"square", square(10), 40.0},
        {"square with a fourth line-to", square(10, true), 40.0},
        {"circle of radius 100", circle(100), 628.4067},
        {"parabolic arch", arch, 25 * (2 * std::sqrt(5.0) + std::asinh(2.0))},
        {"10,000-gon of radius 1000", polygon(10000, 1000), 6283.1852},
        {"one move-to", line({0, 0}, {0, 0}), 0.0},
        {"empty", BezierPath(), 0.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(length(c.path), c.expected, 0.01) << c.name;

    // A cubic whose control points lie evenly on its chord is the chord.
    const QPointF straight[4] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    EXPECT_NEAR(BezierLengthWithinError(straight, 0.1), std::hypot(3.0, 3.0), 1e-6);
    // No error at all, or a non-finite one, still ends.
    const double exact = lengthWithMaximumError(circle(100), 0);
    EXPECT_GT(exact, 628.3185);
    EXPECT_LT(exact, 628.4067);
    EXPECT_EQ(lengthWithMaximumError(circle(100), -1), exact);
    EXPECT_EQ(lengthWithMaximumError(circle(100), NAN), exact);
    BezierPath broken;
    broken.moveTo({0, 0});
    broken.curveTo({INFINITY, 0}, {NAN, 1}, {1, INFINITY});
    // A curve with infinite and NaN points must return a length that is not finite.
    EXPECT_FALSE(std::isfinite(length(broken)));
}

TEST(BezierPathLength, ElementsAndRuns)
{
    BezierPath twoSquares = square(10);
    BezierPath second;
    second.moveTo({100, 100});
    second.lineTo({130, 100});
    second.lineTo({130, 140});
    second.closePath();
    twoSquares.appendPath(second);
    struct Case { qint64 index; double expected; };
    // square(10) takes elements 0 to 4, each side and its close-path 10 long; the triangle starts
    // at 5 with a move-to (0), sides 30 and 40, and a close-path from (130, 140) back to (100,
    // 100): √(30² + 40²) = 50; an index of -1 or 9 answers -1.
    const Case cases[] = {{-1, -1.0}, {0, 0.0}, {1, 10}, {4, 10}, {5, 0}, {6, 30},
                          {7, 40}, {8, 50}, {9, -1.0}};
    for (const Case &c : cases)
        EXPECT_EQ(lengthOfElement(twoSquares, c.index), c.expected) << c.index;
    EXPECT_EQ(lengthOfElement(BezierPath(), 0), -1.0);
    EXPECT_EQ(lengthOfElement(line({0, 0}, {3, 4}), 1), 5.0);

    const BezierPath four = square(10); // five elements: sum of 0..4
    // The element range is inclusive and clamped to the path: -5 to 1000 covers all five elements
    // for 40, 2 to 3 covers two sides for 20, and a reversed range gives 0.
    EXPECT_EQ(lengthOfPathFromElementToElement(four, -5, 1000), 40.0);
    EXPECT_EQ(lengthOfPathFromElementToElement(four, 2, 3), 20.0);
    EXPECT_EQ(lengthOfPathFromElementToElement(four, 3, 2), 0.0);
}

TEST(BezierPathTrimming, StraightLine)
{
    const BezierPath path = line({0, 0}, {10, 0});
    struct Case { const char *name; BezierPath actual; std::vector<Expected> expected; };
    // Trims of a 10-long line: each result is a move-to and a line-to at the cut points; trimming
    // from 10 leaves nothing.
    const Case cases[] = {
        {"to 4", bezierPathByTrimmingToLength(path, 4),
         {{PathElement::MoveTo, {{0, 0}}}, {PathElement::LineTo, {{4, 0}}}}},
        {"to 0", bezierPathByTrimmingToLength(path, 0),
         {{PathElement::MoveTo, {{0, 0}}}, {PathElement::LineTo, {{0, 0}}}}},
        {"to -3 counts as 0", bezierPathByTrimmingToLength(path, -3),
         {{PathElement::MoveTo, {{0, 0}}}, {PathElement::LineTo, {{0, 0}}}}},
        {"from 4", bezierPathByTrimmingFromLength(path, 4),
         {{PathElement::MoveTo, {{4, 0}}}, {PathElement::LineTo, {{10, 0}}}}},
        {"from 2 for 5", bezierPathByTrimmingFromLengthToLength(path, 2, 5),
         {{PathElement::MoveTo, {{2, 0}}}, {PathElement::LineTo, {{7, 0}}}}},
        {"both ends by 3", bezierPathByTrimmingFromBothEnds(path, 3),
         {{PathElement::MoveTo, {{3, 0}}}, {PathElement::LineTo, {{7, 0}}}}},
        // Cutting more than half from each end never runs backwards.
        {"both ends by 6", bezierPathByTrimmingFromBothEnds(path, 6),
         {{PathElement::MoveTo, {{6, 0}}}, {PathElement::LineTo, {{6, 0}}}}},
        {"centre by 4", bezierPathByTrimmingFromCentre(path, 4),
         {{PathElement::MoveTo, {{0, 0}}}, {PathElement::LineTo, {{3, 0}}},
          {PathElement::MoveTo, {{7, 0}}}, {PathElement::LineTo, {{10, 0}}}}},
        {"from 10", bezierPathByTrimmingFromLength(path, 10), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectElements(c.actual, c.expected);
    }

    // A trim that removes nothing hands back the receiver's own data, not a copy.
    EXPECT_TRUE(bezierPathByTrimmingToLength(path, 10).isSharedWith(path));
    EXPECT_TRUE(bezierPathByTrimmingToLength(path, 50).isSharedWith(path));
    EXPECT_TRUE(bezierPathByTrimmingFromLength(path, 0).isSharedWith(path));
    EXPECT_TRUE(bezierPathByTrimmingFromLength(path, -1).isSharedWith(path));
    // A negative cut keeps both halves whole: a new path holding the
    // receiver twice, the receiver itself unchanged.
    const BezierPath twice = bezierPathByTrimmingFromCentre(path, -20);
    EXPECT_FALSE(twice.isSharedWith(path));
    EXPECT_EQ(path.elementCount(), 2);
    EXPECT_EQ(twice.elementCount(), 4);
}

TEST(BezierPathTrimming, CutsOnElementEndsAndClosePaths)
{
    // A length exactly at an element's end keeps the element whole and adds
    // a zero-length piece of the next one.
    BezierPath bent = line({0, 0}, {10, 0});
    bent.lineTo({10, 10});
    expectElements(bezierPathByTrimmingToLength(bent, 10),
                   {{PathElement::MoveTo, {{0, 0}}}, {PathElement::LineTo, {{10, 0}}},
                    {PathElement::LineTo, {{10, 0}}}});

    // A closed square cut inside its first side: the rest of the outline up
    // to the start, without a close-path drawing back over the cut.
    const BezierPath rest = bezierPathByTrimmingFromLength(square(10), 5);
    expectElements(rest, {{PathElement::MoveTo, {{5, 0}}}, {PathElement::LineTo, {{10, 0}}},
                          {PathElement::LineTo, {{10, 10}}}, {PathElement::LineTo, {{0, 10}}},
                          {PathElement::LineTo, {{0, 0}}}});
    // 40 around the square, less the 5 cut off.
    EXPECT_NEAR(length(rest), 35, 1e-9);

    // Cut inside the close-path itself: move-to the cut, line-to the start.
    expectElements(bezierPathByTrimmingFromLength(square(10), 35),
                   {{PathElement::MoveTo, {{0, 5}}}, {PathElement::LineTo, {{0, 0}}}});
    // Trimmed to inside the close-path: it becomes a line-to.
    const BezierPath almost = bezierPathByTrimmingToLength(square(10), 35);
    // The close-path the trim ends inside becomes a line-to stopping at the cut, 5 up the last
    // side.
    EXPECT_EQ(almost.element(almost.elementCount() - 1).kind, PathElement::LineTo);
    EXPECT_TRUE(Geometry::equalPoints(almost.currentPoint(), {0, 5}));

    // Later subpaths stay closed.
    BezierPath two = square(10);
    two.appendPath(square(10).transformed(QTransform::fromTranslate(100, 0)));
    const BezierPath cut = bezierPathByTrimmingFromLength(two, 5);
    EXPECT_EQ(cut.element(cut.elementCount() - 1).kind, PathElement::ClosePath);
    // The first square loses 5 and keeps 35; the second stays whole at 40, close-path included,
    // making 75.
    EXPECT_NEAR(length(cut), 75, 1e-9);
}

TEST(BezierPathTrimming, CurvesAreCutAtTheirLength)
{
    // A quarter circle of radius 100 from (100, 0) to (0, 100), with control points at 55.228
    // along the tangents.
    const QPointF quarter[4] = {{100, 0}, {100, 55.22847498307936}, {55.22847498307936, 100}, {0, 100}};
    QPointF first[4], second[4];
    SplitBezierAtLength(quarter, first, second, 50, 0.1);
    EXPECT_NEAR(BezierLengthWithinError(first, 0.05), 50, 0.1);
    EXPECT_TRUE(Geometry::equalPoints(first[3], second[0]));
    EXPECT_TRUE(Geometry::equalPoints(second[3], quarter[3]));
    // The cut point lies on the arc: its distance from the origin stays within 0.03 of 100.
    EXPECT_NEAR(std::hypot(first[3].x(), first[3].y()), 100, 0.03); // on the arc
    // Beyond the end the bisection comes to rest at t = 1.
    SplitBezierAtLength(quarter, first, second, 1000, 0.1);
    EXPECT_TRUE(Geometry::equalPoints(first[3], quarter[3]));
    SplitBezierAtLength(quarter, first, second, NAN, 0.1); // ends
}

TEST(BezierPathTrimming, EightPiecesOfACircleKeepItsShape)
{
    // The circle is cut into eight pieces of an eighth of its length each. Consecutive pieces must
    // meet, the last must meet the first, and every flattened point and the midpoint of every
    // flattened segment must stay within 0.02 of the whole circle.
    const BezierPath whole = circle(100);
    const double total = length(whole);
    QPointF previousEnd;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const BezierPath piece = bezierPathByTrimmingFromLengthToLength(whole, total * i / 8, total / 8);
        EXPECT_NEAR(length(piece), total / 8, 0.2);
        QPointF start[1];
        piece.elementAt(0, start);
        if (i > 0)
            EXPECT_LT(ZQDistance(start[0], previousEnd), 0.2);
        previousEnd = piece.currentPoint();
        const BezierPath flat = piece.flattened(0.005);
        for (qsizetype k = 0; k < flat.elementCount(); ++k) {
            const QPointF p = flat.element(k).p[0];
            EXPECT_LT(distanceToPath(whole, p), 0.02);
            if (k > 0) {
                const QPointF middle = (p + flat.element(k - 1).p[0]) * 0.5;
                EXPECT_LT(distanceToPath(whole, middle), 0.02);
            }
        }
    }
    QPointF start[1];
    whole.elementAt(0, start);
    EXPECT_LT(ZQDistance(start[0], previousEnd), 0.2); // the last meets the first
}

TEST(BezierPathShape, RectangularSlopeAndClosedSubpaths)
{
    BezierPath curved = square(10);
    curved.curveTo({3, 3}, {1, 1}, {2, 2});
    BezierPath triangle = line({0, 0}, {10, 0});
    triangle.lineTo({5, 10});
    triangle.closePath();
    EXPECT_TRUE(isRectangular(square(10)));
    // A single line counts as rectangular, since its two points are opposite corners of its
    // bounds; an empty path counts too.
    EXPECT_TRUE(isRectangular(line({0, 0}, {10, 20}))); // opposite corners of its bounds
    EXPECT_TRUE(isRectangular(BezierPath()));
    EXPECT_FALSE(isRectangular(curved));
    EXPECT_FALSE(isRectangular(triangle));

    // The slope is taken from float atan2 as well, so it is compared with the float result widened
    // to double.
    EXPECT_EQ(slopeStartingPath(line({0, 0}, {0, 5})), double(std::atan2(5.0f, 0.0f)));
    EXPECT_EQ(slopeStartingPath(BezierPath()), 0.0);

    // A close-path at the index or anywhere after it counts, so the open
    // subpath before a closed one answers YES too; past the end, NO.
    BezierPath mixed = line({0, 0}, {10, 0});
    mixed.appendPath(square(5));
    mixed.appendPath(line({20, 20}, {30, 30}));
    // The open line is elements 0 and 1, square(5) is 2 to 6 and ends closed, and the last line is
    // 7 and 8.
    ASSERT_EQ(mixed.elementCount(), 9);
    struct Case { qint64 index; bool closed; };
    const Case cases[] = {{-1, false}, {0, true}, {1, true}, {2, true}, {6, true},
                          {7, false}, {8, false}, {9, false}};
    for (const Case &c : cases)
        EXPECT_EQ(subpathContainingElementIsClosed(mixed, c.index), c.closed) << c.index;
    EXPECT_TRUE(isPathClosed(mixed));
    EXPECT_FALSE(isPathClosed(line({0, 0}, {1, 1})));
}

TEST(BezierPathIterator, DeliversElementsThenNotFound)
{
    BezierPath path = line({1, 2}, {3, 4});
    path.closePath();
    BRTBezierPathIterator plain = pathIterator(path);
    // The move-to, line-to and close-path give 3 elements; the kinds come back as 0, 1 and 3, and
    // after the last one every call answers NotFound.
    EXPECT_EQ(plain.elementCount(), 3);
    EXPECT_EQ(plain.nextWithPointBuffer(nullptr), 0);
    EXPECT_EQ(plain.nextWithPointBuffer(nullptr), 1);
    EXPECT_EQ(plain.nextWithPointBuffer(nullptr), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(plain.nextWithPointBuffer(nullptr), NotFound);

    BezierPath curved = path;
    curved.curveTo({9, 9}, {5, 6}, {7, 8});
    // The iterator applies the translation by (5, 5) to every point it delivers.
    BRTBezierPathIterator shifted(curved, QTransform::fromTranslate(5, 5));
    double coordinates[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(shifted.nextWithCooBuffer(coordinates), 0);
    EXPECT_EQ(coordinates[0], 6);
    EXPECT_EQ(coordinates[1], 7);
    EXPECT_EQ(shifted.nextWithCooBuffer(coordinates), 1);
    EXPECT_EQ(coordinates[0], 8);
    coordinates[0] = -1;
    EXPECT_EQ(shifted.nextWithCooBuffer(coordinates), 3);
    EXPECT_EQ(coordinates[0], -1); // untouched for a close-path
    EXPECT_EQ(shifted.nextWithCooBuffer(coordinates), 2);
    // A curve-to fills the buffer with its control points first and its end last: control points
    // (5, 6) and (7, 8) and end (9, 9), each moved by 5.
    const double expected[6] = {10, 11, 12, 13, 14, 14};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(coordinates[k], expected[k]);
    EXPECT_EQ(shifted.nextWithCooBuffer(coordinates), NotFound);
}

TEST(BezierPathIterator, FactoryFlattensReversesAndSetsTheDefaultFlatness)
{
    const BezierPath oval = circle(50);
    // The factory sets BezierPath's default flatness to the flatness it is passed: 0.5 here, 0
    // further on.
    BRTBezierPathIterator flat = pathIteratorWithTransformAndFlatnessReversePath(oval, std::nullopt, 0.5, false);
    EXPECT_EQ(BezierPath::defaultFlatness(), 0.5);
    EXPECT_GT(flat.elementCount(), 6);
    // The copy is flattened with the path's own flatness, whatever is asked:
    // a coarse path stays coarse, a fine one fine.
    for (const double own : {0.01, 5.0}) {
        BezierPath path = oval;
        path.setFlatness(own);
        for (const double asked : {0.01, 5.0}) {
            EXPECT_EQ(pathIteratorWithTransformAndFlatnessReversePath(path, std::nullopt, asked, false).elementCount(),
                      path.flattened(own).elementCount())
                << own << " " << asked;
        }
    }
    EXPECT_NE(oval.flattened(0.01).elementCount(), oval.flattened(5.0).elementCount());
    QPointF points[3];
    // The flattened copy holds no curve-to elements.
    for (qint64 kind; (kind = flat.nextWithPointBuffer(points)) != NotFound;)
        EXPECT_NE(kind, qint64(PathElement::CurveTo));

    BRTBezierPathIterator backwards =
        pathIteratorWithTransformAndFlatnessReversePath(line({0, 0}, {10, 0}), std::nullopt, 0, true);
    EXPECT_EQ(BezierPath::defaultFlatness(), 0.0);
    backwards.nextWithPointBuffer(points);
    // Reversed, the line's first point is its end, (10, 0).
    EXPECT_EQ(points[0], QPointF(10, 0));
    BezierPath::setDefaultFlatness(0.6);
}

TEST(BezierPathIterator, SnappingToPixelCentres)
{
    BezierPath path;
    path.moveTo({10.4, 10.5});
    path.curveTo({3.0, -0.4}, {-10.5, -10.6}, {0.5, 2.49});
    path.closePath();
    BRTNSBezierPathExtensionPrivat::_normalizeBezierPath(path);
    // Each coordinate is rounded to a whole number, halves away from zero, then 0.5 is added: 10.4
    // becomes 10.5, 10.5 becomes 11.5, and -10.6 becomes -10.5. The curve's control points again
    // come before its end.
    expectElements(path, {{PathElement::MoveTo, {{10.5, 11.5}}},
                          {PathElement::CurveTo, {{-10.5, -10.5}, {1.5, 2.5}, {3.5, 0.5}}},
                          {PathElement::ClosePath, {{10.5, 11.5}}}},
                   0);
}

TEST(BezierPathTrimming, NonFiniteInputEnds)
{
    BezierPath broken = line({0, 0}, {10, 0});
    broken.curveTo({INFINITY, 0}, {NAN, 1}, {1, INFINITY});
    broken.closePath();
    BezierPath huge;
    huge.moveTo({0, 0});
    huge.curveTo({3e30, 0}, {1e30, 2e30}, {2e30, -1e30});
    // No result is checked in this loop: each trim and point lookup on NaN, infinite or huge input
    // only has to return.
    for (const BezierPath &path : {broken, huge, circle(100)}) {
        for (double at : {double(NAN), double(INFINITY), -double(INFINITY), 5.0}) {
            bezierPathByTrimmingToLength(path, at);
            bezierPathByTrimmingFromLength(path, at);
            bezierPathByTrimmingFromBothEnds(path, at);
            bezierPathByTrimmingFromCentre(path, at);
            bezierPathByTrimmingFromLengthToLength(path, at, at);
            double slope = 0;
            pointOnPathAtLengthSlope(path, at, &slope);
        }
    }
    EXPECT_GT(length(huge), 3e30);
    const QPointF v[4] = {{0, 0}, {1e30, 2e30}, {2e30, -1e30}, {3e30, 0}};
    QPointF first[4], second[4];
    // Splitting the huge curve at 1e30 must still put its cut point at a finite place.
    SplitBezierAtLength(v, first, second, 1e30, 0.1);
    EXPECT_TRUE(std::isfinite(first[3].x()));
}
