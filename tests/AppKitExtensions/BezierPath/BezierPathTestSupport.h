// Paths and checks shared by the path tests.
#pragma once

#include "tabwright/platform/BezierPath.h"
#include "PathExpectations.h"
#include "tabwright/FoundationExtensions/Geometry/ZQGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace PathTests {

inline tabwright::BezierPath line(QPointF a, QPointF b)
{
    tabwright::BezierPath path;
    path.moveTo(a);
    path.lineTo(b);
    return path;
}

// A closed square drawn with three line-tos and a close-path.
inline tabwright::BezierPath square(double side, bool fourthLine = false)
{
    tabwright::BezierPath path;
    path.moveTo({0, 0});
    path.lineTo({side, 0});
    path.lineTo({side, side});
    path.lineTo({0, side});
    // With fourthLine the last line-to returns to the origin, so the close-path that follows has
    // zero length.
    if (fourthLine)
        path.lineTo({0, 0});
    path.closePath();
    return path;
}

inline tabwright::BezierPath circle(double radius, QPointF centre = {0, 0})
{
    // The oval's bounding square is centred on centre and is 2 * radius on each side.
    return tabwright::BezierPath::pathWithOvalInRect(
        {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius});
}

// `count` curve-tos, each a half arc 10 wide and 10 high, alternating up
// and down.
inline tabwright::BezierPath wave(int count)
{
    tabwright::BezierPath path;
    path.moveTo({0, 0});
    for (int i = 0; i < count; ++i) {
        // Each curve ends at (x + 10, 0) with both handles at height h. A cubic reaches three
        // quarters of its handle height, so 13.333 gives a peak of about 10. Odd i uses -h, so the
        // arcs alternate.
        const double x = 10.0 * i, h = i % 2 ? -13.333 : 13.333;
        path.curveTo({x + 10, 0}, {x, h}, {x + 10, h});
    }
    return path;
}

inline tabwright::BezierPath polygon(int corners, double radius)
{
    tabwright::BezierPath path;
    // Corners are spaced evenly on a circle of the given radius, starting from (radius, 0). The
    // close-path draws the last side, so only corners - 1 line-tos are added.
    path.moveTo({radius, 0});
    for (int i = 1; i < corners; ++i) {
        const double a = 2 * std::numbers::pi * i / corners;
        path.lineTo({radius * std::cos(a), radius * std::sin(a)});
    }
    path.closePath();
    return path;
}

// The distance from p to the nearest point of any line or curve of `path`.
inline double distanceToPath(const tabwright::BezierPath &path, QPointF p)
{
    // Stays infinity when the path draws nothing, such as an empty path or one made only of
    // move-tos.
    double best = INFINITY;
    QPointF current, start;
    for (qsizetype i = 0; i < path.elementCount(); ++i) {
        const tabwright::BezierPath::Element &e = path.element(i);
        QPointF nearest;
        switch (e.kind) {
        case tabwright::PathElement::MoveTo:
            // A move-to draws nothing, so it only resets the current point and the subpath start
            // and skips the distance update.
            current = start = e.p[0];
            continue;
        case tabwright::PathElement::LineTo:
            nearest = ZQNearestPointOnSegment(p, current, e.p[0]);
            current = e.p[0];
            break;
        case tabwright::PathElement::CurveTo: {
            const QPointF v[4] = {current, e.p[0], e.p[1], e.p[2]};
            nearest = ZQNearestPointOnCurve(v, nullptr, p);
            current = e.p[2];
            break;
        }
        case tabwright::PathElement::ClosePath:
            // The close-path's implied segment back to the subpath start is measured as a line.
            nearest = ZQNearestPointOnSegment(p, current, start);
            current = start;
            break;
        }
        best = std::min(best, std::hypot(nearest.x() - p.x(), nearest.y() - p.y()));
    }
    return best;
}

} // namespace PathTests
