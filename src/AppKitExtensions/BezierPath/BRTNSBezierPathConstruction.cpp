// Ready-made shapes and questions about a path's points and directions.
#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"

#include "tabwright/platform/Geometry.h"
#include "tabwright/FoundationExtensions/Geometry/ZQGeometry.h"

#include <cmath>
#include <numbers>
#include <optional>

using namespace tabwright;

using namespace Geometry;

namespace BRTNSBezierPathExtension {

namespace {

// The on-path point of an element: the end point of a curve, the point of a
// move-to or line-to, the subpath start for a close-path.
QPointF endPoint(const BezierPath &path, qsizetype index)
{
    QPointF points[3];
    // A curve keeps its on-path end point in slot 2; every other kind keeps its point in slot 0.
    return path.elementAt(index, points) == PathElement::CurveTo ? points[2] : points[0];
}

// Point 0 of an element: a curve's first control point.
QPointF firstPointOfElement(const BezierPath &path, qsizetype index)
{
    QPointF points[3];
    path.elementAt(index, points);
    return points[0];
}

// A point of an element as firstPoint() and lastPoint() see it: nothing for
// a close-path.
QPointF pointOfElement(const BezierPath &path, qsizetype index)
{
    if (path.element(index).kind == PathElement::ClosePath)
        return QPointF(0, 0);
    return endPoint(path, index);
}

} // namespace

BezierPath bezierPathWithLineFromTo(QPointF a, QPointF b)
{
    BezierPath path;
    path.moveTo(a);
    path.lineTo(b);
    return path;
}

BezierPath bezierPathWithRoundedRectangleWithRadius(const QRectF &rect, double radius)
{
    BezierPath path;
    appendBezierPathWithRoundedRectangleWithRadius(path, rect, radius);
    return path;
}

void appendBezierPathWithRoundedRectangleWithRadius(BezierPath &self, const QRectF &rect,
                                                    double radius)
{
    // The outline runs from the middle of the max-y edge through the corners in turn: min-x max-y,
    // min-x min-y, max-x min-y, max-x max-y. Each arc call takes a corner and the corner after it,
    // and the last arc ends back on the max-y edge before closing.
    self.moveTo({midX(rect), maxY(rect)});
    self.appendArcFromPointToPoint({minX(rect), maxY(rect)}, {minX(rect), minY(rect)}, radius);
    self.appendArcFromPointToPoint({minX(rect), minY(rect)}, {maxX(rect), minY(rect)}, radius);
    self.appendArcFromPointToPoint({maxX(rect), minY(rect)}, {maxX(rect), maxY(rect)}, radius);
    self.appendArcFromPointToPoint({maxX(rect), maxY(rect)}, {minX(rect), maxY(rect)}, radius);
    self.closePath();
}

void appendBezierPathWithLeftRoundedRectangleWithRadius(BezierPath &self, const QRectF &rect,
                                                        double radius)
{
    // Only the two min-x corners are arced; the two straight line-tos leave the max-x corners
    // sharp.
    self.moveTo({midX(rect), maxY(rect)});
    self.appendArcFromPointToPoint({minX(rect), maxY(rect)}, {minX(rect), minY(rect)}, radius);
    self.appendArcFromPointToPoint({minX(rect), minY(rect)}, {maxX(rect), minY(rect)}, radius);
    self.lineTo({maxX(rect), minY(rect)});
    self.lineTo({maxX(rect), maxY(rect)});
    self.closePath();
}

void appendBezierPathWithRightRoundedRectangleWithRadius(BezierPath &self, const QRectF &rect,
                                                         double radius)
{
    // This one mirrors the left-rounded shape: it starts on the min-y edge and arcs the two max-x
    // corners.
    self.moveTo({midX(rect), minY(rect)});
    self.appendArcFromPointToPoint({maxX(rect), minY(rect)}, {maxX(rect), maxY(rect)}, radius);
    self.appendArcFromPointToPoint({maxX(rect), maxY(rect)}, {minX(rect), maxY(rect)}, radius);
    self.lineTo({minX(rect), maxY(rect)});
    self.lineTo({minX(rect), minY(rect)});
    self.closePath();
}

BezierPath bezierPathWithBleedMarkInRectOriginPointIndex(const QRectF &rect, qint32 index)
{
    // Corners 0 to 3 go min/min, max/min, max/max, min/max; the table below picks from these.
    const QPointF corners[4] = {{minX(rect), minY(rect)}, {maxX(rect), minY(rect)},
                                {maxX(rect), maxY(rect)}, {minX(rect), maxY(rect)}};
    // Per corner 4 to 7: the corner, then the far ends of its two lines.
    static constexpr int lines[4][3] = {{0, 3, 1}, {1, 0, 2}, {2, 1, 3}, {3, 0, 2}};
    BezierPath path;
    // Checking the range first keeps lines[index - 4] inside the table.
    if (index < 4 || index > 7)
        return path;
    // For index 5 the entry is {1, 0, 2}, which gives lines from (maxX, minY) to (minX, minY) and
    // to (maxX, maxY).
    const int *line = lines[index - 4];
    path.moveTo(corners[line[0]]);
    path.lineTo(corners[line[1]]);
    // A fresh move-to back at the corner makes the second line its own open subpath.
    path.moveTo(corners[line[0]]);
    path.lineTo(corners[line[2]]);
    return path;
}

BezierPath bezierPathWithCropMarkInRect(const QRectF &rect)
{
    // Insets of a quarter and a third of the size: for a 120-wide rect that is 30 and 40 units on
    // each side.
    const QRectF large = insetRect(rect, rect.width() / 4, rect.height() / 4);
    const QRectF small = insetRect(rect, rect.width() / 3, rect.height() / 3);
    const double cx = midX(rect), cy = midY(rect);
    BezierPath path;
    path.appendOval(large);
    path.appendOval(small);
    auto line = [&path](QPointF a, QPointF b) {
        path.moveTo(a);
        path.lineTo(b);
    };
    // The cross spans only the small ellipse; the four ticks join the rect's edge middles to the
    // large ellipse.
    line({cx, minY(small)}, {cx, maxY(small)});
    line({minX(small), cy}, {maxX(small), cy});
    line({cx, minY(rect)}, {cx, minY(large)});
    line({cx, maxY(rect)}, {cx, maxY(large)});
    line({minX(rect), cy}, {minX(large), cy});
    line({maxX(rect), cy}, {maxX(large), cy});
    return path;
}

BezierPath bezierPathWithCrossInRect(const QRectF &rect)
{
    BezierPath path = bezierPathWithLineFromTo({midX(rect), minY(rect)}, {midX(rect), maxY(rect)});
    path.moveTo({minX(rect), midY(rect)});
    path.lineTo({maxX(rect), midY(rect)});
    return path;
}

BezierPath bezierPathWith45CrossInRect(const QRectF &rect)
{
    BezierPath path = bezierPathWithLineFromTo({minX(rect), minY(rect)}, {maxX(rect), maxY(rect)});
    path.moveTo({minX(rect), maxY(rect)});
    path.lineTo({maxX(rect), minY(rect)});
    return path;
}

QPointF firstPoint(const BezierPath &self)
{
    // An empty path answers (0, 0) and is never indexed.
    return self.isEmpty() ? QPointF(0, 0) : pointOfElement(self, 0);
}

QPointF lastPoint(const BezierPath &self)
{
    return self.isEmpty() ? QPointF(0, 0) : pointOfElement(self, self.elementCount() - 1);
}

double startAngle(const BezierPath &self)
{
    std::optional<QPointF> first, end;
    // The scan stops once `end` is set. The first move-to or line-to point is the start, and the
    // next one, or a curve, gives the direction.
    for (qsizetype i = 0; i < self.elementCount() && !end; ++i) {
        const BezierPath::Element &e = self.element(i);
        switch (e.kind) {
        case PathElement::MoveTo:
        case PathElement::LineTo:
            if (!first)
                first = e.p[0];
            else
                end = e.p[0];
            break;
        case PathElement::CurveTo:
            // Towards the curve's first control point when it is element 1.
            end = self.elementCount() > 1 ? firstPointOfElement(self, 1) : QPointF(0, 0);
            break;
        case PathElement::ClosePath:
            break;
        }
    }
    const QPointF from = first.value_or(QPointF(0, 0)), to = end.value_or(QPointF(0, 0));
    // Worked in float, then turned into degrees: moveTo(0, 0) then lineTo(1, 1) gives atan2(1, 1),
    // which is 45.
    const float angle = std::atan2(float(to.y() - from.y()), float(to.x() - from.x()));
    return double(angle) * 180.0 / std::numbers::pi;
}

double endAngle(const BezierPath &self)
{
    // On the reversed path the start angle points from the last point back towards the point
    // before it.
    return startAngle(self.reversed());
}

QPointF positionOfPointAtPointPadding(const BezierPath &self, QPointF p, double padding)
{
    BRTBezierPathIterator iterator = pathIterator(self);
    QPointF points[3];
    for (qint64 kind; (kind = iterator.nextWithPointBuffer(points)) != NotFound;) {
        if (kind == qint64(PathElement::ClosePath))
            continue;
        // Only on-path points are tested; control points are never returned.
        const QPointF q = kind == qint64(PathElement::CurveTo) ? points[2] : points[0];
        // All four comparisons are strict, so padding 0 never matches. With q = (10, 10) and
        // padding 2, p = (11.5, 9) matches, but p = (12, 10) does not.
        if (p.x() > q.x() - padding && q.x() + padding > p.x() && p.y() > q.y() - padding
            && q.y() + padding > p.y())
            return q;
    }
    return p;
}

QPointF pointOnPathAtLengthSlope(const BezierPath &self, double length, double *slope)
{
    // With fewer than two elements there is no direction, and `slope` is left untouched.
    if (self.elementCount() < 2)
        return QPointF(0, 0);
    // The negated test also sends NaN here, and such lengths answer the start point.
    if (!(length > 0)) {
        const QPointF start = firstPointOfElement(self, 0);
        if (slope)
            *slope = ZQSlope(start, firstPointOfElement(self, 1));
        return start;
    }
    // Once trimmed to `length`, the path's last on-path point is the point sought.
    const BezierPath trimmed = bezierPathByTrimmingToLength(self, length);
    if (trimmed.elementCount() < 2) {
        if (slope)
            *slope = 1.0;
        return QPointF(0, 0);
    }
    const qsizetype last = trimmed.elementCount() - 1;
    QPointF points[3];
    QPointF result, from;
    // A close-path reads as its subpath's start (what elementAt() reports).
    if (trimmed.elementAt(last, points) == PathElement::CurveTo) {
        result = points[2];
        from = points[1];
    } else {
        result = points[0];
        from = endPoint(trimmed, last - 1);
    }
    if (slope)
        *slope = ZQSlope(from, result);
    return result;
}

} // namespace BRTNSBezierPathExtension
