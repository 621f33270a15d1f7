#include "tabwright/AppKitExtensions/BezierPath/Text_BRTAppKitExtensions.h"

#include "BezierPathTestSupport.h"
#include "tabwright/platform/ProgrammerError.h"

#include <gtest/gtest.h>

using namespace tabwright;

using namespace Text_BRTAppKitExtensions;
using namespace PathTests;

namespace {

BezierPath polyline(std::initializer_list<QPointF> points, bool closed)
{
    BezierPath path;
    bool first = true;
    for (QPointF p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    if (closed)
        path.closePath();
    return path;
}

const BezierPath rectangle = BezierPath::pathWithRect({0, 0, 100, 50});

} // namespace

TEST(TextCrossings, HorizontalLine)
{
    EXPECT_EQ(intersectingPointsWithHorizontalLineAtY(rectangle, 25),
              (QList<QPointF>{{0, 25}, {100, 25}}));
    // Outside the bounds, an empty path, a non-finite y: nothing.
    EXPECT_TRUE(intersectingPointsWithHorizontalLineAtY(rectangle, 51).isEmpty());
    EXPECT_TRUE(intersectingPointsWithHorizontalLineAtY(BezierPath(), 1).isEmpty());
    EXPECT_TRUE(intersectingPointsWithHorizontalLineAtY(rectangle, qQNaN()).isEmpty());
    // A vertex where two edges meet counts once for each edge.
    const BezierPath diamond = polyline({{50, 0}, {100, 50}, {50, 100}, {0, 50}}, true);
    EXPECT_EQ(intersectingPointsWithHorizontalLineAtY(diamond, 50),
              (QList<QPointF>{{0, 50}, {0, 50}, {100, 50}, {100, 50}}));
    // An edge lying on the line adds nothing; its neighbours' ends do.
    EXPECT_EQ(intersectingPointsWithHorizontalLineAtY(rectangle, 0),
              (QList<QPointF>{{0, 0}, {100, 0}}));
    // An odd count loses its rightmost point.
    const BezierPath zigzag = polyline({{0, 0}, {10, 10}, {20, 0}, {30, 10}}, false);
    EXPECT_EQ(intersectingPointsWithHorizontalLineAtY(zigzag, 5),
              (QList<QPointF>{{5, 5}, {15, 5}}));
    // Negative heights are as good as any: a circle round the origin
    // (the coarse flattening cuts a little inside it).
    const QList<QPointF> below = intersectingPointsWithHorizontalLineAtY(circle(50), -30);
    ASSERT_EQ(below.size(), 2);
    EXPECT_NEAR(below[0].x(), -40, 1.5);
    EXPECT_NEAR(below[1].x(), 40, 1.5);
    EXPECT_EQ(ComparePointValuesByX({1, 5}, {2, 0}), -1);
    EXPECT_EQ(ComparePointValuesByX({2, 5}, {2, 0}), 0);
    EXPECT_EQ(ComparePointValuesByX({3, 5}, {2, 0}), 1);
}

TEST(TextCrossings, LineFragmentOfProposedLine)
{
    QRectF remaining(1, 2, 3, 4);
    EXPECT_EQ(lineFragmentRectForProposedRectRemainingRect(rectangle, {20, 10, 500, 20}, &remaining),
              QRectF());
    EXPECT_EQ(remaining, QRectF());
    EXPECT_EQ(lineFragmentRectForProposedRectRemainingRect(rectangle, {-10, 10, 500, 20}, &remaining),
              QRectF(0, 10, 100, 20));
    EXPECT_EQ(remaining, QRectF(100, 10, 500, 20));
    EXPECT_EQ(lineFragmentRectForProposedRectRemainingRect(rectangle, {-10, 10, 500, 20}, nullptr),
              QRectF(0, 10, 100, 20));

    // Two spans at the bottom of a U; the datum offset picks the height.
    const BezierPath u = polyline({{0, 0}, {100, 0}, {100, 100}, {60, 100}, {60, 50}, {40, 50},
                                   {40, 100}, {0, 100}},
                                  true);
    EXPECT_EQ(lineFragmentRectForProposedRectRemainingRectDatumOffset(u, {-5, 40, 200, 20},
                                                                      &remaining, 0.5),
              QRectF(0, 40, 40, 20));
    EXPECT_EQ(remaining, QRectF(40, 40, 200, 20));
    EXPECT_EQ(lineFragmentRectForProposedRectRemainingRectDatumOffset(u, {-5, 40, 200, 20},
                                                                      &remaining, -7),
              QRectF(0, 40, 100, 20));
    EXPECT_EQ(lineFragmentRectForProposedRectRemainingRectDatumOffset(u, {45, 40, 200, 20},
                                                                      &remaining, 9),
              QRectF(60, 40, 40, 20));
}

TEST(TextCrossings, FixedLineHeight)
{
    EXPECT_EQ(lineFragmentRectsForFixedLineheight(rectangle, 10),
              (QList<QRectF>{{0, 0, 100, 10}, {0, 10, 100, 10}, {0, 20, 100, 10},
                             {0, 30, 100, 10}, {0, 40, 100, 10}}));

    // Inside a circle round the origin every band lies inside, corners too.
    const BezierPath round = circle(50);
    const QList<QRectF> bands = lineFragmentRectsForFixedLineheight(round, 10);
    EXPECT_GE(bands.size(), 6);
    for (const QRectF &band : bands) {
        const QRectF inset = band.adjusted(1, 1, -1, -1);
        for (QPointF corner : {inset.topLeft(), inset.topRight(), inset.bottomLeft(),
                               inset.bottomRight()})
            EXPECT_TRUE(round.contains(corner)) << band.x() << "," << band.y();
    }

    // A triangle's sloping sides stick out of every band's inset rectangle
    // that is wider than the narrower of its two lines.
    const BezierPath triangle = polyline({{0, 0}, {100, 0}, {50, 100}}, true);
    for (const QRectF &band : lineFragmentRectsForFixedLineheight(triangle, 20))
        EXPECT_TRUE(triangle.contains(band.adjusted(1, 1, -1, -1).bottomRight()));

    try {
        lineFragmentRectsForFixedLineheight(rectangle, 0);
        ADD_FAILURE() << "no programmer error";
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.name(), InternalInconsistencyException);
        EXPECT_EQ(error.reason(), "lineheight must be positive and greater than 0");
    }
}
