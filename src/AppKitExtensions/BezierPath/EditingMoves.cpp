// Moving points under constraints, inserting and deleting points, removing
// and stripping elements.
#include "tabwright/AppKitExtensions/BezierPath/Editing_BRTAppKitExtensions.h"

#include "tabwright/AppKitExtensions/BezierPath/BezierSegment.h"
#include "tabwright/AppKitExtensions/BezierPath/EditingSupport.h"
#include "tabwright/FoundationExtensions/Geometry/ZQGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Editing_BRTAppKitExtensions::Support;

namespace Editing_BRTAppKitExtensions {

namespace {

// The step for constrained moves. It is shared by every path, and pi / 12 is 15 degrees.
double theConstraintAngle = std::numbers::pi / 12;
// Moves call themselves for points joined to the one moved; some steps run
// only in the move asked for from outside (depth 1).
qint64 moveDepth = 0;

// Raises moveDepth for the lifetime of one move call. outermost is true only in the call made from
// outside. The count is one global for all paths.
class MoveDepthGuard
{
public:
    MoveDepthGuard() { ++moveDepth; }
    ~MoveDepthGuard() { --moveDepth; }
    MoveDepthGuard(const MoveDepthGuard &) = delete;
    MoveDepthGuard &operator=(const MoveDepthGuard &) = delete;
    bool outermost() const { return moveDepth == 1; }
};

void shiftPoint(BezierPath &path, Partcode partcode, QPointF delta)
{
    // Moves a point by delta with none of the move rules, so no joined point follows.
    setControlPointForPartcode(path, controlPointForPartcode(path, partcode) + delta, partcode);
}

// Moves `partcode` to `point` (the operation calling itself) when it still
// sits where the dragged point was.
void moveIfAt(BezierPath &path, Partcode partcode, QPointF was, QPointF point, quint64 options)
{
    // Only a point equal to the old position by Geometry::equalPoints follows the drag.
    if (Geometry::equalPoints(controlPointForPartcode(path, partcode), was))
        moveControlPointPartcodeToPointOptions(path, partcode, point, options);
}

// Whether the subpath holding `element` ends in a close-path. Only its own
// close-path joins its last point to its first: a closed subpath after an
// open one leaves the open one's ends apart.
bool ownSubpathIsClosed(const BezierPath &path, qint64 element)
{
    // Scans forward from the element. A close-path before the next move-to means the subpath is
    // closed, and a later move-to or the path's end means it is open. The element itself may be
    // the move-to, since a move-to stops the scan only when e > element.
    for (qint64 e = std::max<qint64>(element, 0); e < path.elementCount(); ++e) {
        const PathElement kind = path.element(e).kind;
        if (kind == PathElement::ClosePath)
            return true;
        if (kind == PathElement::MoveTo && e > element)
            return false;
    }
    return false;
}

QPointF constrainedAngle(QPointF p, QPointF reference)
{
    const double theta = theConstraintAngle;
    double a = std::atan2(p.y() - reference.y(), p.x() - reference.x());
    const double d = std::hypot(p.x() - reference.x(), p.y() - reference.y());
    const double m = std::fmod(a, theta); // keeps a's sign: negative angles turn towards 0
    // Rounds the angle to the nearest step, keeping the distance to the reference. Example with
    // 15-degree steps: 40 degrees has m 10, which is above 7.5, so it becomes 45. 35 degrees has m
    // 5 and becomes 30.
    a = m > theta * 0.5 ? a + (theta - m) : a - m;
    return reference + QPointF(std::cos(a), std::sin(a)) * d;
}

// The other control point at a joint follows the one dragged to `point`.
void moveOpposite(BezierPath &path, Partcode opposite, QPointF centre, QPointF point,
                  quint64 options)
{
    QPointF placed;
    // Coradial mirrors the dragged point through the centre, so both handles get the same length.
    // Otherwise the opposite handle keeps its own length and only turns to stay in line.
    if (options & BRTControlPointMoveCoradial) {
        placed = colinearPointForPointCentrePoint(point, centre);
    } else {
        const QPointF now = controlPointForPartcode(path, opposite);
        placed = colinearPointForPointCentrePointRadius(
            point, centre, std::hypot(now.x() - centre.x(), now.y() - centre.y()));
    }
    setControlPointForPartcode(path, placed, opposite);
}

} // namespace

double constraintAngle()
{
    return theConstraintAngle;
}

void setConstraintAngle(double radians)
{
    theConstraintAngle = radians;
}

QPointF colinearPointForPointCentrePoint(QPointF p, QPointF c)
{
    // Reflection through c. Example: p (1, 2) about c (3, 3) gives (5, 4).
    return c * 2 - p;
}

QPointF colinearPointForPointCentrePointRadius(QPointF p, QPointF c, double radius)
{
    // The direction from c to p, turned half a turn, at `radius` from c.
    const double a = ZQSlope(c, p) + std::numbers::pi;
    return c + QPointF(std::cos(a), std::sin(a)) * radius;
}

void colineariseVertexCpACpB(const QPointF vertex[3], QPointF *a, QPointF *b)
{
    // Puts both handles of a vertex on one line through it, each keeping its own distance to the
    // vertex. The line's direction is the mean of the incoming and outgoing directions. Either
    // output pointer may be null.
    const QPointF cpA = vertex[0], v = vertex[1], cpB = vertex[2];
    const double rA = std::hypot(cpA.x() - v.x(), cpA.y() - v.y());
    const double rB = std::hypot(cpB.x() - v.x(), cpB.y() - v.y());
    const double ahead = ZQSlope(v, cpB), behind = ZQSlope(cpA, v);
    double direction = (ahead + behind) * 0.5;
    // Heading towards -x the two slopes sit near +pi and -pi and their plain
    // mean points backwards: turn it round.
    if (std::abs(ahead - behind) > std::numbers::pi)
        direction += std::numbers::pi;
    const QPointF back(std::cos(direction + std::numbers::pi), std::sin(direction + std::numbers::pi));
    if (a)
        *a = v + back * rA;
    if (b)
        *b = v - back * rB;
}

QPointF referencePointForConstrainedPartcode(const BezierPath &self, Partcode partcode)
{
    // The partcode is decoded here as element index + 1 in the bits above the lowest two, so
    // partcode 4 is element 0.
    const qint64 element = (partcode >> 2) - 1;
    // Element 0 is constrained about the next on-path point, or about itself when the path has one
    // element.
    if (partcode == 4)
        return self.elementCount() > 1 ? onPathPoint(self, 1) : pointAt(self, 0);
    // An odd partcode, such as a curve's second control point, is constrained about its own
    // element's on-path point. Every other partcode uses the previous element's on-path point.
    if (partcode & 1)
        return onPathPoint(self, element);
    return onPathPoint(self, element - 1);
}

void moveControlPointPartcodeToPointOptions(BezierPath &self, Partcode partcode, QPointF point,
                                            quint64 options)
{
    if (!isValidPartcode(self, partcode))
        return;
    Partcode c = partcode;
    qint64 i = (c >> 2) - 1;
    PathElement kind = kindAt(self, i);
    const qint64 n = self.elementCount();
    // closed refers to this element's own subpath only.
    const bool closed = ownSubpathIsClosed(self, i);
    QPointF old = controlPointForPartcode(self, c);
    // The guard comes after the validity check, so the depth counts only calls that go on to move
    // something.
    const MoveDepthGuard depth;
    // Past either end of the path, the neighbour counts as a move-to, meaning no segment is joined
    // there.
    auto kindAfter = [&](qint64 e) { return e < n - 1 ? kindAt(self, e + 1) : PathElement::MoveTo; };
    auto kindBefore = [&](qint64 e) { return e > 0 ? kindAt(self, e - 1) : PathElement::MoveTo; };
    PathElement next = kindAfter(i), previous = kindBefore(i);

    // Dragging the last point of a closed subpath that sits on its start
    // drags the start (the move-to) instead.
    if (depth.outermost() && closed && next == PathElement::ClosePath && c == onPathPartcode(self, i)) {
        const qint64 s = subpathStartingElementForElement(self, i);
        // The redirect applies only when the last point equals the start. old and both neighbours
        // are then taken from the move-to.
        if (s >= 0 && Geometry::equalPoints(pointAt(self, s), old)) {
            c = PartcodeForElement(s);
            i = s;
            kind = PathElement::MoveTo;
            old = pointAt(self, s);
            next = kindAfter(s);
            previous = kindBefore(s);
        }
    }
    if (options & BRTControlPointMoveConstrainAngle)
        point = constrainedAngle(point, referencePointForConstrainedPartcode(self, c));
    // A close-path has no point of its own, so nothing moves.
    if (kind == PathElement::ClosePath)
        return;
    const QPointF delta = point - old;
    // The point's place within a curve: 0 is control point 1, 1 is control point 2, and 2 is the
    // end.
    const qint64 k = c & 3;

    if (kind == PathElement::MoveTo || kind == PathElement::LineTo) {
        setControlPointForPartcode(self, point, c);
        // The next curve's first handle moves with the on-path point, keeping its offset from it.
        if (next == PathElement::CurveTo)
            shiftPoint(self, PartcodeForElementPoint(i + 1, 0), delta);
        // Only in the outermost move, with Colinear: dragging a closed subpath's start also drags
        // the points at the subpath's end that sat on it.
        if (depth.outermost() && kind == PathElement::MoveTo && closed
            && (options & BRTControlPointMoveColinear)) {
            const qint64 e = subpathEndingElementForElement(self, i);
            if (kindAt(self, e) == PathElement::ClosePath && e > 0) {
                // moveIfAt leaves each of these points alone unless it sat exactly where the start
                // was.
                moveIfAt(self, onPathPartcode(self, e - 1), old, point, options);
                if (e + 1 < n)
                    moveIfAt(self, onPathPartcode(self, e + 1), old, point, options);
            } else if (inRange(self, e)) {
                moveIfAt(self, onPathPartcode(self, e), old, point, options);
            }
        }
        return;
    }

    // A curve-to.
    if (k == 2) {
        // The nested call drops CurveHandles, so this handle move does not start another handle
        // move.
        if (options & BRTControlPointMoveCurveHandles) {
            const Partcode handle = PartcodeForElementPoint(i, 0);
            moveControlPointPartcodeToPointOptions(self, handle,
                                                   controlPointForPartcode(self, handle) + delta,
                                                   options & ~BRTControlPointMoveCurveHandles);
        }
        // The end carries both handles touching it, the next curve's first and this curve's
        // second, each shifted by delta.
        if (i < n - 1 && next == PathElement::CurveTo)
            shiftPoint(self, PartcodeForElementPoint(i + 1, 0), delta);
        shiftPoint(self, PartcodeForElementPoint(i, 1), delta);
        setControlPointForPartcode(self, point, c);
        return;
    }
    // Without Colinear, a handle moves alone.
    if (!(options & BRTControlPointMoveColinear)) {
        setControlPointForPartcode(self, point, c);
        return;
    }
    std::optional<Partcode> opposite;
    QPointF centre;
    if (k == 1) {
        // Control point 2: the joint is this curve's end point.
        centre = pointAt(self, i, 2);
        // The opposite handle is the next curve's first. At the last drawing curve of a closed
        // subpath, it wraps round to the first drawing curve's first handle.
        if (i < n - 1 && next == PathElement::CurveTo) {
            opposite = PartcodeForElementPoint(i + 1, 0);
        } else if (closed
                   && subpathEndingElementForElementSearchFlags(self, i, BRTSubpathSearchStopBeforeClose) == i) {
            const qint64 f =
                subpathStartingElementForElementSearchFlags(self, i, BRTSubpathSearchDrawingElements);
            if (kindAt(self, f) == PathElement::CurveTo && inRange(self, f))
                opposite = PartcodeForElementPoint(f, 0);
        }
    } else {
        // Control point 1: the joint is the point before this curve.
        if (previous == PathElement::CurveTo) {
            centre = pointAt(self, i - 1, 2);
            opposite = PartcodeForElementPoint(i - 1, 1);
        } else if (closed && previous == PathElement::MoveTo) {
            const qint64 e =
                subpathEndingElementForElementSearchFlags(self, i, BRTSubpathSearchDrawingElements);
            if (inRange(self, e) && kindAt(self, e) == PathElement::CurveTo) {
                centre = onPathPoint(self, i - 1);
                opposite = PartcodeForElementPoint(e, 1);
            }
        }
    }
    // With no curve on the other side of the joint, only the dragged handle moves.
    if (opposite)
        moveOpposite(self, *opposite, centre, point, options);
    setControlPointForPartcode(self, point, c);
}

std::optional<BezierPath> insertControlPointAtPointToleranceType(const BezierPath &self, QPointF p,
                                                                 double tolerance, qint64 type)
{
    double t = 0;
    const qint64 hit = elementHitByPointToleranceTValue(self, p, tolerance, &t);
    // A hit at or below 0 gives nullopt, so nothing is inserted.
    if (hit <= 0)
        return std::nullopt;
    BezierPath out;
    out.reserve(self.elementCount() + 2);
    for (qint64 i = 0; i < self.elementCount(); ++i) {
        const BezierPath::Element &e = self.element(i);
        if (i != hit) {
            out.appendElement(e);
            continue;
        }
        const QPointF start = onPathPoint(self, i - 1);
        if (e.kind == PathElement::CurveTo) {
            const QPointF curve[4] = {start, e.p[0], e.p[1], e.p[2]};
            QPointF first[4], second[4];
            SplitBezierAtT(curve, first, second, t);
            // Types 1 and 3 make the piece before the new point a line and keep the curve after
            // it. Any other type keeps both curve pieces.
            if (type == 1 || type == 3)
                out.lineTo(first[3]);
            else
                out.curveTo(first[3], first[1], first[2]);
            out.curveTo(second[3], second[1], second[2]);
            continue;
        }
        const QPointF end = pointAt(self, i); // a close-path reports its subpath start
        const QPointF split = ZQInterpolate(start, end, t);
        if (type == 2 || type == 3) {
            // Controls at one quarter and three quarters keep each new curve straight. Example:
            // start (0, 0) and split (4, 0) give controls (1, 0) and (3, 0).
            out.curveTo(split, ZQInterpolate(start, split, 0.25), ZQInterpolate(start, split, 0.75));
            out.curveTo(end, ZQInterpolate(split, end, 0.25), ZQInterpolate(split, end, 0.75));
        } else {
            out.lineTo(split);
            out.lineTo(end);
        }
        // A split close-path becomes two lines back to the subpath start, still closed after them.
        if (e.kind == PathElement::ClosePath)
            out.closePath();
    }
    return out;
}

BezierPath deleteControlPointForPartcode(const BezierPath &self, Partcode partcode)
{
    // Only on-path points can go; a curve's control points cannot.
    if (!isValidPartcode(self, partcode) || !isOnPathPartcode(self, partcode))
        return self;
    // Element d is dropped. When the next element is a curve, it keeps its end and second handle
    // but takes the first point reported for d, so the two segments merge into one curve. Deleting
    // element 0 turns element 1's point into the new move-to.
    const qint64 d = (partcode >> 2) - 1;
    BezierPath out;
    out.reserve(self.elementCount());
    for (qint64 i = 0; i < self.elementCount(); ++i) {
        const BezierPath::Element &e = self.element(i);
        if (i == d)
            continue;
        if (d == 0 && i == 1)
            out.moveTo(onPathPoint(self, 1)); // the next point starts the path
        else if (i == d + 1 && e.kind == PathElement::CurveTo)
            out.curveTo(e.p[2], pointAt(self, d, 0), e.p[1]); // the two segments join
        else
            out.appendElement(e);
    }
    return out;
}

BezierPath bezierPathByRemovingElementAtIndex(const BezierPath &self, qint64 index)
{
    // An index out of range returns the receiver unchanged.
    if (!inRange(self, index))
        return self;
    return bezierPathByRemovingElementsAtIndexes(self, IndexSet(index));
}

BezierPath bezierPathByRemovingElementsAtIndexes(const BezierPath &self, const IndexSet &indexes)
{
    // When the largest index lies past the end, nothing is removed.
    if (!indexes.isEmpty() && indexes.lastIndex() >= self.elementCount())
        return self;
    BezierPath out;
    out.reserve(self.elementCount());
    QPointF last(0, 0), start(0, 0);
    // Once an element is gone, no close-path after it closes over a gap: each
    // becomes a line back to its subpath's start, in later subpaths too.
    bool broken = false;
    for (qint64 i = 0; i < self.elementCount(); ++i) {
        const BezierPath::Element &e = self.element(i);
        if (indexes.containsIndex(i)) {
            // A removed element becomes a move-to its end point, so the next kept element starts
            // from where the removed one ended.
            if (e.kind == PathElement::CurveTo)
                last = e.p[2];
            else if (e.kind != PathElement::ClosePath)
                last = e.p[0];
            out.moveTo(last);
            broken = true;
            continue;
        }
        switch (e.kind) {
        case PathElement::MoveTo:
            last = start = e.p[0];
            out.appendElement(e);
            break;
        case PathElement::ClosePath:
            if (broken)
                out.lineTo(start);
            else
                out.closePath();
            break;
        default:
            out.appendElement(e);
        }
    }
    return out;
}

BezierPath bezierPathByRemovingTrailingElements(const BezierPath &self, qint64 k)
{
    BezierPath out = self.detachedCopy();
    out.removeAllPoints();
    // Keeps the first count - k elements, counting a negative k as 0. The copy is detached before
    // it is emptied, so the receiver keeps its elements.
    const qint64 keep = self.elementCount() - std::max<qint64>(k, 0);
    out.reserve(keep);
    for (qint64 i = 0; i < keep; ++i)
        out.appendElement(self.element(i));
    return out;
}

BezierPath bezierPathByStrippingRedundantElements(const BezierPath &self)
{
    BezierPath out = self.detachedCopy();
    out.removeAllPoints();
    using Geometry::equalPoints;
    QPointF last(-1, -1);
    for (qint64 i = 0; i < self.elementCount(); ++i) {
        const BezierPath::Element &e = self.element(i);
        switch (e.kind) {
        case PathElement::LineTo:
            // A line to where the current point already is draws nothing and is dropped.
            if (!equalPoints(e.p[0], last))
                out.appendElement(e);
            last = e.p[0];
            break;
        case PathElement::CurveTo: {
            const QPointF c1 = e.p[0], c2 = e.p[1], end = e.p[2];
            if (equalPoints(c1, last) && equalPoints(c2, last) && equalPoints(end, last)) {
                // draws nothing
            } else if ((equalPoints(c1, end) && equalPoints(c2, end))
                       || (equalPoints(c1, last) && equalPoints(c2, end))) {
                out.lineTo(end);
            } else {
                out.appendElement(e);
            }
            last = end;
            break;
        }
        case PathElement::ClosePath:
            out.appendElement(e);
            break;
        case PathElement::MoveTo:
            // A move-to as the last element starts nothing and is dropped. Move-tos anywhere else
            // are kept.
            if (i < self.elementCount() - 1)
                out.appendElement(e);
            last = e.p[0];
            break;
        }
    }
    return out;
}

} // namespace Editing_BRTAppKitExtensions
