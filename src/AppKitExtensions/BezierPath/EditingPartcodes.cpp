// Partcodes, subpath searches, hit tests, boxes, tangents and the checksum.
#include "tabwright/AppKitExtensions/BezierPath/Editing_BRTAppKitExtensions.h"

#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"
#include "tabwright/AppKitExtensions/BezierPath/EditingSupport.h"
#include "tabwright/FoundationExtensions/Geometry/ZQGeometry.h"

#include <QPainter>
#include <QPen>

#include <cmath>
#include <limits>
#include <numbers>

using namespace tabwright;

using namespace Editing_BRTAppKitExtensions::Support;

namespace Editing_BRTAppKitExtensions {

namespace {

QRectF grown(const QRectF &rect, double by)
{
    return Geometry::insetRect(rect, -by, -by);
}

// Keeps the first occurrence and the insertion order. Each append scans the whole list, so
// building a list of n boxes costs up to n² comparisons by Geometry::equalRects.
void addOnce(QList<QRectF> &rects, const QRectF &rect)
{
    for (const QRectF &r : rects)
        if (Geometry::equalRects(r, rect))
            return;
    rects.append(rect);
}

// The point of the move-to that starts the subpath of `element`.
QPointF subpathStartOf(const BezierPath &path, qint64 element)
{
    return pointAt(path, subpathStartingElementForElement(path, element));
}

} // namespace

qint64 pointInNSPointArrayCountTolerance(QPointF p, const QPointF *points, qint64 count,
                                         double tolerance)
{
    return pointInNSPointArrayCountToleranceReverse(p, points, count, tolerance, false);
}

qint64 pointInNSPointArrayCountToleranceReverse(QPointF p, const QPointF *points, qint64 count,
                                                double tolerance, bool reverse)
{
    for (qint64 n = 0; n < count; ++n) {
        // Maps the step n to an index. With count 3 and reverse, n = 0, 1, 2 visits 2, 1, 0, so
        // where tolerance squares overlap the later point wins. A count of zero or less skips the
        // loop.
        const qint64 i = reverse ? count - 1 - n : n;
        if (pointHits(p, points[i], tolerance))
            return i;
    }
    return NotFound;
}

bool isValidPartcode(const BezierPath &self, Partcode partcode)
{
    // Partcodes 0 to 3 would address element -1, and negative codes fall here too.
    if (partcode < 4)
        return false;
    // Example: partcode 9 splits into element 1 and point 1. It is valid only when element 1 is a
    // curve-to, and point 3 is never valid.
    const qint64 element = (partcode >> 2) - 1;
    const qint64 point = partcode & 3;
    if (!inRange(self, element))
        return false;
    return self.element(element).kind == PathElement::CurveTo ? point < 3 : point == 0;
}

PathElement elementTypeForPartcode(const BezierPath &self, Partcode partcode)
{
    // There is no validity check: codes 0 to 3, or codes past the end, give element indexes
    // outside the path, which kindAt reports as a move-to.
    return kindAt(self, (partcode >> 2) - 1);
}

bool isOnPathPartcode(const BezierPath &self, Partcode partcode)
{
    if (partcode < 4)
        return false;
    // Only a curve's end point lies on the path; for other kinds the low two bits are not
    // examined.
    if (elementTypeForPartcode(self, partcode) == PathElement::CurveTo)
        return (partcode & 3) == 2;
    return true;
}

bool isOpenEndPoint(const BezierPath &self, Partcode partcode)
{
    if (self.isEmpty() || BRTNSBezierPathExtension::isPathClosed(self))
        return false;
    // Partcode 4 is point 0 of element 0.
    return partcode == 4 || partcode == partcodeForLastPoint(self);
}

bool isHeadOrTailPoint(const BezierPath &self, qint64 element)
{
    if (!inRange(self, element)
        || BRTNSBezierPathExtension::subpathContainingElementIsClosed(self, element))
        return false;
    // The head is the subpath's move-to, and the tail is its last element as found without search
    // flags.
    return element == subpathStartingElementForElement(self, element)
        || element == subpathEndingElementForElement(self, element);
}

Partcode partcodeForLastPoint(const BezierPath &self)
{
    if (self.isEmpty())
        return 0;
    // Example: three elements ending in a curve-to give (2 + 1) * 4 | 2 = 14.
    return onPathPartcode(self, self.elementCount() - 1);
}

QPointF controlPointForPartcode(const BezierPath &self, Partcode partcode)
{
    if (!isValidPartcode(self, partcode))
        return QPointF(0, 0);
    return pointAt(self, (partcode >> 2) - 1, int(partcode & 3));
}

void setControlPointForPartcode(BezierPath &self, QPointF point, Partcode partcode)
{
    if (!isValidPartcode(self, partcode))
        return;
    const qint64 element = (partcode >> 2) - 1;
    if (self.element(element).kind == PathElement::ClosePath)
        return; // its point belongs to the move-to
    // All three slots are read first, so the write replaces only the addressed point and the
    // others are passed back as read.
    QPointF points[3];
    self.elementAt(element, points);
    points[partcode & 3] = point;
    self.setElementPoints(element, points);
}

qint64 subpathStartingElementForElement(const BezierPath &self, qint64 element)
{
    return subpathStartingElementForElementSearchFlags(self, element, 0);
}

qint64 subpathStartingElementForElementSearchFlags(const BezierPath &self, qint64 element,
                                                   quint64 flags)
{
    if (!inRange(self, element))
        return -1;
    // Scans backwards including the element itself, so a move-to is its own start; -1 when no
    // move-to precedes.
    for (qint64 i = element; i >= 0; --i) {
        if (self.element(i).kind != PathElement::MoveTo)
            continue;
        // The drawing flag answers the element after the move-to. Its -1 test looks at the whole
        // path's element count, not the subpath's.
        if (flags & BRTSubpathSearchDrawingElements)
            return self.elementCount() > 1 ? i + 1 : -1;
        return i;
    }
    return -1;
}

qint64 subpathEndingElementForElement(const BezierPath &self, qint64 element)
{
    return subpathEndingElementForElementSearchFlags(self, element, 0);
}

qint64 subpathEndingElementForElementSearchFlags(const BezierPath &self, qint64 element,
                                                 quint64 flags)
{
    const qint64 n = self.elementCount();
    if (element < 0)
        return -1;
    if (element >= n)
        return n - 1;
    // Starting past a move-to keeps the subpath's own move-to from ending the scan at once.
    for (qint64 i = kindAt(self, element) == PathElement::MoveTo ? element + 1 : element; i < n; ++i) {
        const PathElement kind = self.element(i).kind;
        // The element before the next move-to ends the subpath. Without flags a close-path is
        // passed over, so [M, L, L, Z, M, L] searched from element 1 answers 3.
        if (kind == PathElement::MoveTo)
            return i - 1;
        if (kind != PathElement::ClosePath)
            continue;
        // With this flag the same path answers 2, the last element before the close-path.
        if (flags & BRTSubpathSearchStopBeforeClose)
            return i - 1;
        // The drawing flag answers the element after the close-path when that element is not a
        // move-to, else the one before it; for the example path that is 2.
        if (flags & BRTSubpathSearchDrawingElements) {
            if (i + 1 < n && kindAt(self, i + 1) != PathElement::MoveTo)
                return i + 1;
            if (i == 0 || kindAt(self, i - 1) != PathElement::MoveTo)
                return i - 1;
        }
    }
    // A subpath that runs to the end of the path ends at its last element.
    return n - 1;
}

Partcode partcodeHitByPointTolerance(const BezierPath &self, QPointF p, double tolerance)
{
    return partcodeHitByPointToleranceStartingFromElementPrioritiseOnPathPoints(self, p, tolerance,
                                                                               0, false);
}

Partcode partcodeHitByPointTolerancePrioritiseOnPathPoints(const BezierPath &self, QPointF p,
                                                          double tolerance, bool prioritise)
{
    return partcodeHitByPointToleranceStartingFromElementPrioritiseOnPathPoints(self, p, tolerance,
                                                                               0, prioritise);
}

Partcode partcodeHitByPointToleranceStartingFromElement(const BezierPath &self, QPointF p,
                                                        double tolerance, qint64 first)
{
    return partcodeHitByPointToleranceStartingFromElementPrioritiseOnPathPoints(self, p, tolerance,
                                                                               first, false);
}

Partcode partcodeHitByPointToleranceStartingFromElementPrioritiseOnPathPoints(
    const BezierPath &self, QPointF p, double tolerance, qint64 first, bool prioritise)
{
    // Cheap rejection: half the tolerance matches the half-side of the square that pointHits tests
    // around each point.
    if (!Geometry::pointInRect(p, grown(self.controlPointBounds(), tolerance * 0.5)))
        return 0;
    const qint64 n = self.elementCount();
    first = std::max<qint64>(first, 0);
    // Each pass needs a pair: the on-path point of element i and the points of element i + 1.
    if (first + 1 >= n)
        return 0;
    for (qint64 i = first; i <= n - 2; ++i) {
        const qint64 current = i + 1;
        // An element's on-path point is tested as the previous point in the next pass. Only the
        // last element has no next pass, so its end point is tested here instead.
        const bool currentIsLast = current == n - 1;
        const Partcode previousPartcode = onPathPartcode(self, i);
        const bool previousHit = pointHits(p, onPathPoint(self, i), tolerance);
        const BezierPath::Element &e = self.element(current);
        auto hits = [&](int k) { return pointHits(p, e.p[k], tolerance); };
        if (e.kind == PathElement::CurveTo) {
            // Prioritising tests the previous on-path point first, then the end point, control
            // point 2 and control point 1; otherwise the control points come first. Example: with
            // [M (0,0), C (1,0) (2,0) (3,0)], p = (0.4, 0) and tolerance 2, the squares of both
            // (0,0) and (1,0) hold p. The plain order answers 8 (control point 1) and the
            // prioritised order answers 4.
            if (prioritise) {
                if (previousHit)
                    return previousPartcode;
                for (int k = 2; k >= 0; --k)
                    if (hits(k))
                        return PartcodeForElementPoint(current, k);
            } else {
                for (int k = 0; k < 2; ++k)
                    if (hits(k))
                        return PartcodeForElementPoint(current, k);
                if (currentIsLast && hits(2))
                    return PartcodeForElementPoint(current, 2);
                if (previousHit)
                    return previousPartcode;
            }
        } else {
            if (previousHit)
                return previousPartcode;
            // For a close-path, pointAt gives the subpath start, and the answer is its point-0
            // partcode.
            if (currentIsLast && pointHits(p, pointAt(self, current), tolerance))
                return PartcodeForElement(current);
        }
    }
    return 0;
}

qint64 elementBoundsContainsPointTolerance(const BezierPath &self, QPointF p, double tolerance)
{
    const qint64 n = self.elementCount();
    if (n < 2)
        return -1;
    // Exact boxes are tried for every element before any grown box, so a box that holds p exactly
    // beats an earlier box that holds it only after growing. Element 0 is skipped, but a move-to's
    // zero rect can still match in the grown pass.
    for (qint64 i = 1; i < n; ++i)
        if (Geometry::pointInRect(p, boundingBoxForElement(self, i)))
            return i;
    for (qint64 i = 1; i < n; ++i)
        if (Geometry::pointInRect(p, grown(boundingBoxForElement(self, i), tolerance)))
            return i;
    return -1;
}

qint64 elementHitByPointToleranceTValue(const BezierPath &self, QPointF p, double tolerance,
                                        double *tValue)
{
    return elementHitByPointToleranceTValueNearestPoint(self, p, tolerance, tValue, nullptr);
}

qint64 elementHitByPointToleranceTValueNearestPoint(const BezierPath &self, QPointF p,
                                                    double tolerance, double *tValue,
                                                    QPointF *nearestPoint)
{
    // Unlike pointHits, tolerance here is a distance: the final test accepts a nearest point up to
    // the full tolerance away, not half of it.
    if (!Geometry::pointInRect(p, grown(self.bounds(), tolerance)))
        return -1;
    const qint64 e = elementBoundsContainsPointTolerance(self, p, tolerance);
    // e is never 0 here, since the box search starts at element 1.
    if (e <= 0)
        return -1;
    // The segment starts at the previous element's on-path point.
    const QPointF start = onPathPoint(self, e - 1);
    const BezierPath::Element &element = self.element(e);
    QPointF nearest;
    double t = 0;
    switch (element.kind) {
    case PathElement::MoveTo:
        // A move-to answers 0 and leaves tValue and nearestPoint unwritten.
        return 0;
    case PathElement::CurveTo: {
        const QPointF curve[4] = {start, element.p[0], element.p[1], element.p[2]};
        nearest = ZQNearestPointOnCurve(curve, &t, p);
        break;
    }
    case PathElement::LineTo:
    case PathElement::ClosePath: {
        // A close-path's segment runs back to its subpath's move-to point.
        const QPointF end = element.kind == PathElement::LineTo ? element.p[0] : subpathStartOf(self, e);
        nearest = ZQNearestPointOnSegment(p, start, end);
        t = ZQFractionAlongLine(nearest, start, end);
        break;
    }
    }
    // Written as a negation so that a NaN distance also counts as a miss.
    if (!(ZQDistance(nearest, p) <= tolerance))
        return -1;
    if (tValue)
        *tValue = t;
    if (nearestPoint)
        *nearestPoint = nearest;
    return e;
}

QPointF nearestPointToPointTolerance(const BezierPath &self, QPointF p, double tolerance)
{
    QPointF nearest;
    // Only a real segment hit (> 0) moves the point; a miss or a move-to answers p unchanged.
    if (elementHitByPointToleranceTValueNearestPoint(self, p, tolerance, nullptr, &nearest) > 0)
        return nearest;
    return p;
}

QRectF boundingBoxForElement(const BezierPath &self, qint64 element)
{
    // For element 0 this reads index -1, which gives (0, 0).
    const QPointF before = onPathPoint(self, element - 1);
    switch (kindAt(self, element)) {
    case PathElement::MoveTo:
        break;
    case PathElement::LineTo:
        return ZQRectFromTwoPoints(self.element(element).p[0], before);
    case PathElement::ClosePath:
        return ZQRectFromTwoPoints(subpathStartOf(self, element), before);
    case PathElement::CurveTo: {
        // Hull box of the four control points, which holds the whole curve. Example: start (0,0),
        // control points (2,3) and (-1,1), and end (4,0) give QRectF(-1, 0, 5, 3).
        double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
        double x1 = -x0, y1 = -x0;
        const BezierPath::Element &e = self.element(element);
        for (QPointF q : {before, e.p[0], e.p[1], e.p[2]}) {
            x0 = std::min(x0, q.x());
            y0 = std::min(y0, q.y());
            x1 = std::max(x1, q.x());
            y1 = std::max(y1, q.y());
        }
        return QRectF(x0, y0, std::abs(x1 - x0), std::abs(y1 - y0));
    }
    }
    // Move-tos and indexes outside the path give the zero rect.
    return QRectF(0, 0, 0, 0);
}

QList<QRectF> boundingBoxesForPartcode(const BezierPath &self, Partcode partcode)
{
    QList<QRectF> boxes;
    // m is the element index plus one, so m in 1...n covers every element.
    const qint64 m = partcode >> 2, k = partcode & 3, n = self.elementCount();
    if (m < 1 || m > n)
        return boxes;
    auto add = [&](qint64 element) {
        if (inRange(self, element))
            addOnce(boxes, boundingBoxForElement(self, element));
    };
    // The element's own box always changes.
    add(m - 1);
    // Otherwise the next element's box is added, because that box starts at this element's on-path
    // point.
    if (k == 0 && m - 1 > 0 && kindAt(self, m - 1) == PathElement::CurveTo)
        add(m - 2); // control point 1 moves with the previous curve's control point 2
    else if (m <= n - 1)
        add(m);
    // In a closed path, elements 0 and 1 also add the box of the subpath's last element, and the
    // last element also adds the box of the first element after the subpath's move-to.
    if (BRTNSBezierPathExtension::isPathClosed(self)) {
        if (m <= 2)
            add(subpathEndingElementForElement(self, m - 1));
        else if (m == n)
            add(subpathStartingElementForElement(self, m - 1) + 1);
    }
    return boxes;
}

QList<QRectF> allBoundingBoxes(const BezierPath &self)
{
    QList<QRectF> boxes;
    for (qint64 i = 0; i < self.elementCount(); ++i)
        addOnce(boxes, boundingBoxForElement(self, i));
    return boxes;
}

void drawElementsBoundingBoxes(const BezierPath &self, QPainter &painter)
{
    // This changes a process-wide default for every path, not just for this painter; save and
    // restore confine only the pen and brush.
    BezierPath::setDefaultLineWidth(0.0);
    painter.save();
    QPen pen(Qt::red, 0);
    // A cosmetic pen of width 0 draws one device pixel wide whatever the painter's transform.
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (qint64 i = 0; i < self.elementCount(); ++i)
        painter.drawRect(boundingBoxForElement(self, i));
    painter.restore();
}

double tangentAtStartOfSubpath(const BezierPath &self, qint64 element)
{
    const qint64 s = subpathStartingElementForElement(self, element);
    // A subpath that is only a move-to at the path's end gives no direction, so the answer is 0.
    if (s + 1 >= self.elementCount())
        return 0.0;
    // Point 0 of the next element is a curve's first control point, which gives the curve's
    // starting direction. Adding π reverses that angle so it points backwards out of the start.
    const QPointF a = pointAt(self, s), b = pointAt(self, s + 1);
    return ZQSlope(a, b) + std::numbers::pi;
}

double tangentAtEndOfSubpath(const BezierPath &self, qint64 element)
{
    const qint64 e = subpathEndingElementForElement(self, element);
    if (!inRange(self, e))
        return 0.0;
    // A curve's end direction runs from its second control point to its end point. Other elements
    // use the straight segment from the previous on-path point, and a close-path reads its subpath
    // start as its point.
    if (kindAt(self, e) == PathElement::CurveTo)
        return ZQSlope(pointAt(self, e, 1), pointAt(self, e, 2));
    return ZQSlope(onPathPoint(self, e - 1), pointAt(self, e));
}

void getPathMoveToCountLineToCountCurveToCountClosePathCount(const BezierPath &self,
                                                             qint64 *moveTos, qint64 *lineTos,
                                                             qint64 *curveTos, qint64 *closePaths)
{
    qint64 counts[4] = {0, 0, 0, 0};
    // Indexing by the kind's value relies on the order of the outputs array: move-to, line-to,
    // curve-to, close-path. Null outputs are skipped.
    for (qint64 i = 0; i < self.elementCount(); ++i)
        ++counts[int(self.element(i).kind)];
    qint64 *outputs[4] = {moveTos, lineTos, curveTos, closePaths};
    for (int kind = 0; kind < 4; ++kind)
        if (outputs[kind])
            *outputs[kind] = counts[kind];
}

quint64 checksum(const BezierPath &self)
{
    // The element count enters the seed before any element is folded in.
    quint64 h = (quint64(self.elementCount()) << 5) ^ quint64(0x95dd8b3);
    auto rounded = [](double v) { return quint64(std::llround(v)); };
    for (qint64 i = 0; i < self.elementCount(); ++i) {
        // Zeroed slots that the element does not fill add nothing to the fold.
        QPointF p[3] = {{0, 0}, {0, 0}, {0, 0}};
        const PathElement kind = self.elementAt(i, p);
        // Because this is XOR, two identical elements cancel each other. Swapping coordinates
        // between slots, or between x and y, leaves the value unchanged.
        h = (quint64(kind) << 10) ^ h ^ rounded(p[0].x()) ^ rounded(p[1].x()) ^ rounded(p[2].x())
            ^ rounded(p[0].y()) ^ rounded(p[1].y()) ^ rounded(p[2].y());
    }
    return h;
}

} // namespace Editing_BRTAppKitExtensions
