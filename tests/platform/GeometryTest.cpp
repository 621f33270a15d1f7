/*
 * Checks the Geometry helpers against Qt's own types: equality compares coordinates exactly rather
 * than with Qt's fuzzy tolerance, point containment is half-open, intersection needs overlapping
 * interiors, and the inset, offset and edge helpers do plain arithmetic without normalising
 * negative sizes.
 */
#include "tabwright/platform/Geometry.h"

#include <gtest/gtest.h>

using namespace tabwright;

using namespace Geometry;

TEST(Geometry, EqualityIsExact)
{
    EXPECT_TRUE(equalPoints({1, 2}, {1, 2}));
    // Qt's own == calls these two equal.
    EXPECT_EQ(QPointF(1, 2), QPointF(1 + 1e-13, 2));
    // A gap of 1e-13, well inside Qt's fuzzy compare, still makes equalPoints false.
    EXPECT_FALSE(equalPoints({1, 2}, {1 + 1e-13, 2}));
    EXPECT_TRUE(equalRects({0, 0, 10, -5}, {0, 0, 10, -5}));
    EXPECT_FALSE(equalRects({0, 0, 10, 5}, {0, 0, 10, 5 + 1e-12}));
    EXPECT_FALSE(equalSizes({1, 1}, {1, 1.0000000001}));
}

TEST(Geometry, PointInRectIsHalfOpen)
{
    const QRectF r(0, 0, 10, 10);
    struct Case { QPointF p; bool inside; };
    // Right and bottom edges are excluded: on a rect from 0 with width 10, x = 10 is outside while
    // 9.999 is inside.
    const Case cases[] = {
        {{0, 0}, true}, {{9.999, 9.999}, true}, {{10, 5}, false}, {{5, 10}, false},
        {{-0.001, 5}, false}, {{5, 5}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointInRect(c.p, r), c.inside) << c.p.x() << "," << c.p.y();
    EXPECT_FALSE(pointInRect({0, 0}, QRectF(0, 0, 0, 0)));
    EXPECT_FALSE(pointInRect({-1, 1}, QRectF(0, 0, -5, 5))); // negative width covers nothing
}

TEST(Geometry, IntersectionNeedsOverlappingInteriors)
{
    struct Case { QRectF a, b; bool intersects; QRectF common; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false, {0, 0, 0, 0}},  // touching edge
        {{0, 0, 10, 10}, {2, 2, 0, 5}, false, {0, 0, 0, 0}},   // zero width
        {{0, 0, 10, 10}, {12, 2, -5, 5}, false, {0, 0, 0, 0}}, // negative width
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(intersectsRect(c.a, c.b), c.intersects);
        // Pairs that do not intersect must yield exactly the all-zero rect.
        EXPECT_TRUE(equalRects(intersectionRect(c.a, c.b), c.common));
    }
}

TEST(Geometry, InsetOffsetAndEdges)
{
    const QRectF r(10, 20, 30, 40);
    // Insetting by 5 and 10 moves the origin to (15, 30) and shrinks each side twice over: 30 - 10
    // = 20 and 40 - 20 = 20. Negative insets grow it: 32 and 44.
    EXPECT_TRUE(equalRects(insetRect(r, 5, 10), {15, 30, 20, 20}));
    EXPECT_TRUE(equalRects(insetRect(r, -1, -2), {9, 18, 32, 44}));
    EXPECT_TRUE(equalRects(offsetRect(r, -10, 5), {0, 25, 30, 40}));
    // maxX is x + width = 10 + 30 = 40, and midY is y + height / 2 = 20 + 20 = 40.
    EXPECT_EQ(maxX(r), 40);
    EXPECT_EQ(midY(r), 40);
    EXPECT_EQ(maxX(QRectF(10, 0, -4, 1)), 6); // never normalised
}
