// What cutting a path at a distance from its start leaves, for many
// distances in increasing order: the first point of the rest, its starting
// slope and its length, as bezierPathByTrimmingFromLength() followed by
// firstPoint / slopeStartingPath / length would answer them, without
// measuring the path from its start for every distance.
//
// Element lengths are measured once; each query walks on from the element
// of the previous one (a smaller distance starts over), and the element the
// distance falls in is cut with the same SplitBezierAtLength() as the trim.
// Points and slopes equal the trim's; the remaining length may differ from
// the trimmed path's by the rounding of a sum taken in another order.
#pragma once

#include "tabwright/platform/BezierPath.h"

#include <QPointF>

#include <vector>

class PathTrimCursor
{
public:
    struct Rest
    {
        QPointF point;         // first point of the rest
        double slope = 0;      // its starting direction, radians
        double length = 0;     // its length
        bool empty = true;     // nothing is left (the distance is past the end)
    };

    explicit PathTrimCursor(const tabwright::BezierPath &path, double maximumError = 0.1);

    double totalLength() const { return m_total; }
    Rest restFromLength(double distance);

private:
    struct Segment
    {
        QPointF from;         // current point before the element
        QPointF subpathStart; // where a close-path leads back to
        double along = 0;     // path length before the element
        double length = 0;
        double after = 0;     // path length after the element
    };

    const tabwright::BezierPath &m_path;
    double m_maximumError;
    std::vector<Segment> m_segments;
    double m_total = 0;
    size_t m_index = 0;
    double m_lastDistance = 0;
};
