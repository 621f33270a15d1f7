/*
 * Answers, for many cut distances, the first point, starting slope and remaining length of the
 * path beyond each distance. The constructor walks the path once and stores, for each element, its
 * start point, its subpath's start, the length before it and, in a backward pass, the length after
 * it. restFromLength remembers the element of the previous query, so increasing distances only
 * move forward. Only the element the distance falls in is split, to get the cut point and its
 * direction.
 */
#include "tabwright/AppKitExtensions/BezierPath/PathTrimCursor.h"

#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"
#include "tabwright/AppKitExtensions/BezierPath/BezierPathWalk.h"

using namespace tabwright;

PathTrimCursor::PathTrimCursor(const BezierPath &path, double maximumError)
    : m_path(path)
    , m_maximumError(maximumError)
{
    // restFromLength reads m_segments with the same index as the path's elements, so the walk must
    // yield one segment per element, move-tos included.
    m_segments.reserve(size_t(path.elementCount()));
    walkPath(path, maximumError, [&](const WalkedSegment &s) {
        // `along` is the total before this element; `after` is filled in by the backward pass
        // below.
        m_segments.push_back({s.from, s.subpathStart, m_total, s.length, 0});
        m_total += s.length;
        return true;
    });
    double after = 0;
    // Walks backward so each element gets the sum of the lengths after it: lengths 3, 4, 5 give
    // after values 9, 5, 0.
    for (size_t i = m_segments.size(); i-- > 0;) {
        m_segments[i].after = after;
        after += m_segments[i].length;
    }
}

PathTrimCursor::Rest PathTrimCursor::restFromLength(double distance)
{
    Rest rest;
    // The negated test also sends NaN here.
    if (!(distance > 0)) {
        // The trim gives back the whole path.
        rest.empty = m_path.isEmpty();
        rest.point = BRTNSBezierPathExtension::firstPoint(m_path);
        rest.slope = BRTNSBezierPathExtension::slopeStartingPath(m_path);
        rest.length = m_total;
        return rest;
    }
    if (distance < m_lastDistance)
        m_index = 0;
    m_lastDistance = distance;
    // The element cut is the first whose end lies beyond the distance (a
    // move-to, of length 0, never is).
    while (m_index < m_segments.size() && !(m_segments[m_index].along + m_segments[m_index].length > distance))
        ++m_index;
    // A distance at or past the end leaves `rest` as default-built: empty, with length 0.
    if (m_index == m_segments.size())
        return rest;
    const Segment &s = m_segments[m_index];
    const BezierPath::Element &e = m_path.element(qsizetype(m_index));
    QPointF next;
    double pieceLength = 0;
    switch (e.kind) {
    case PathElement::MoveTo:
        return rest;
    case PathElement::LineTo:
    case PathElement::ClosePath: {
        next = e.kind == PathElement::LineTo ? e.p[0] : s.subpathStart;
        // The loop leaves along <= distance < along + length, so length is positive and the
        // fraction lies in [0, 1): along 10, length 4, distance 11 gives 0.25.
        rest.point = ZQInterpolate(s.from, next, (distance - s.along) / s.length);
        pieceLength = ZQDistance(rest.point, next);
        break;
    }
    case PathElement::CurveTo: {
        const QPointF bezier[4] = {s.from, e.p[0], e.p[1], e.p[2]};
        QPointF first[4], second[4];
        SplitBezierAtLength(bezier, first, second, distance - s.along, m_maximumError);
        rest.point = second[0];
        next = second[1];
        pieceLength = BezierLengthWithinError(second, m_maximumError);
        break;
    }
    }
    rest.empty = false;
    rest.slope = ZQSlope(rest.point, next);
    // The part of the cut element left over, plus every element after it.
    rest.length = pieceLength + s.after;
    return rest;
}
