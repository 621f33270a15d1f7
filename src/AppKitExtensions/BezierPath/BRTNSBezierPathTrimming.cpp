// Cutting paths at lengths. Every trim measures from the path's start.
#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"

#include "tabwright/AppKitExtensions/BezierPath/BezierPathWalk.h"

#include <algorithm>

using namespace tabwright;

namespace BRTNSBezierPathExtension {

namespace {

// The point `length` units along the segment from `from` to `to`, `along`
// units of the path lying before `from`.
QPointF pointAt(QPointF from, QPointF to, double length, double along, double segmentLength)
{
    // The fraction of the segment still wanted. Example: a segment 10 long with 4 units before it,
    // cut at length 7, gives 0.3 of the way from `from` to `to`.
    return ZQInterpolate(from, to, (length - along) / segmentLength);
}

} // namespace

BezierPath bezierPathByTrimmingToLength(const BezierPath &self, double length)
{
    return bezierPathByTrimmingToLengthWithMaximumError(self, length, DefaultMaximumError);
}

BezierPath bezierPathByTrimmingToLengthWithMaximumError(const BezierPath &self, double length,
                                                        double maximumError)
{
    // A negative length would extrapolate backwards from the start.
    length = std::max(length, 0.0);
    // A length at or past the whole path returns the receiver itself rather than a rebuilt path.
    if (length >= BRTNSBezierPathExtension::length(self))
        return self;
    BezierPath out;
    out.reserve(self.elementCount());
    double along = 0;
    walkPath(self, maximumError, [&](const WalkedSegment &s) {
        const BezierPath::Element &e = s.element;
        // True on the segment inside which the length runs out. That segment adds only its first
        // part, and returning false ends the walk.
        const bool cut = length < along + s.length;
        switch (e.kind) {
        case PathElement::MoveTo:
            // A move-to has length 0 and along never exceeds length before the cut, so a move-to
            // is always copied and never cut.
            out.moveTo(e.p[0]);
            return true;
        case PathElement::LineTo:
            if (cut) {
                out.lineTo(pointAt(s.from, e.p[0], length, along, s.length));
                return false;
            }
            out.lineTo(e.p[0]);
            break;
        case PathElement::CurveTo:
            if (cut) {
                const QPointF bezier[4] = {s.from, e.p[0], e.p[1], e.p[2]};
                QPointF first[4], second[4];
                SplitBezierAtLength(bezier, first, second, length - along, maximumError);
                // Only the first piece is kept. curveTo takes the end point before the two control
                // points.
                out.curveTo(first[3], first[1], first[2]);
                return false;
            }
            out.curveTo(e.p[2], e.p[0], e.p[1]);
            break;
        case PathElement::ClosePath:
            if (cut) {
                // A close-path cut part way becomes an open line towards the subpath start, since
                // closing it would draw the part cut away.
                out.lineTo(pointAt(s.from, s.subpathStart, length, along, s.length));
                return false;
            }
            if (!out.isEmpty())
                out.closePath();
            break;
        }
        along += s.length;
        return true;
    });
    return out;
}

BezierPath bezierPathByTrimmingFromLength(const BezierPath &self, double length)
{
    return bezierPathByTrimmingFromLengthWithMaximumError(self, length, DefaultMaximumError);
}

BezierPath bezierPathByTrimmingFromLengthWithMaximumError(const BezierPath &self, double length,
                                                          double maximumError)
{
    // The negated test also catches NaN, so a zero, negative or NaN length keeps the whole path.
    if (!(length > 0))
        return self;
    BezierPath out;
    out.reserve(self.elementCount());
    double along = 0;
    // Inside the subpath that was cut, a close-path would draw back over the
    // part cut away: there it only leads back to the subpath's start.
    bool inCutSubpath = false;
    walkPath(self, maximumError, [&](const WalkedSegment &s) {
        const BezierPath::Element &e = s.element;
        // after means the segment starts beyond the cut and is copied whole. cut means the cut
        // falls inside it. A segment starting exactly at the cut counts as cut, so it opens with a
        // move-to at its own start.
        const bool after = along > length;
        const bool cut = !after && along + s.length > length;
        switch (e.kind) {
        case PathElement::MoveTo:
            // Move-tos before the cut are dropped, because the first drawn piece gets its move-to
            // from the cut point instead.
            if (after)
                out.moveTo(e.p[0]);
            inCutSubpath = false;
            break;
        case PathElement::LineTo:
            if (cut) {
                out.moveTo(pointAt(s.from, e.p[0], length, along, s.length));
                inCutSubpath = true;
            }
            // After the move-to at the cut point, the rest of the cut line follows.
            if (after || cut)
                out.lineTo(e.p[0]);
            break;
        case PathElement::CurveTo:
            if (after) {
                out.curveTo(e.p[2], e.p[0], e.p[1]);
            } else if (cut) {
                const QPointF bezier[4] = {s.from, e.p[0], e.p[1], e.p[2]};
                QPointF first[4], second[4];
                SplitBezierAtLength(bezier, first, second, length - along, maximumError);
                // The second piece starts at the cut point, followed by its end and then its two
                // control points.
                out.moveTo(second[0]);
                out.curveTo(second[3], second[1], second[2]);
                inCutSubpath = true;
            }
            break;
        case PathElement::ClosePath:
            if (after) {
                // A close-path after the cut becomes an explicit line to the subpath start.
                out.lineTo(s.subpathStart);
                if (!inCutSubpath)
                    out.closePath();
            } else if (cut) {
                // A cut inside the closing line keeps only the open part from the cut point to the
                // subpath start.
                out.moveTo(pointAt(s.from, s.subpathStart, length, along, s.length));
                out.lineTo(s.subpathStart);
            }
            inCutSubpath = false;
            break;
        }
        along += s.length;
        return true;
    });
    return out;
}

BezierPath bezierPathByTrimmingFromLengthToLength(const BezierPath &self, double start,
                                                  double pieceLength)
{
    return bezierPathByTrimmingFromLengthToLengthWithMaximumError(self, start, pieceLength,
                                                                  DefaultMaximumError);
}

BezierPath bezierPathByTrimmingFromLengthToLengthWithMaximumError(const BezierPath &self,
                                                                  double start, double pieceLength,
                                                                  double maximumError)
{
    // The first trim runs from the start, then pieceLength is measured from the new start. The
    // piece therefore spans start to start + pieceLength of the receiver.
    const BezierPath rest = bezierPathByTrimmingFromLengthWithMaximumError(self, start, maximumError);
    return bezierPathByTrimmingToLengthWithMaximumError(rest, pieceLength, maximumError);
}

BezierPath bezierPathByTrimmingFromBothEnds(const BezierPath &self, double length)
{
    return bezierPathByTrimmingFromBothEndsWithMaximumError(self, length, DefaultMaximumError);
}

BezierPath bezierPathByTrimmingFromBothEndsWithMaximumError(const BezierPath &self, double length,
                                                            double maximumError)
{
    // Keeps the middle part, from length to total - length. Example: a path 10 long trimmed by 3
    // keeps 3 to 7. When 2 * length is at least the total, the piece length is at most 0, and the
    // second trim clamps it to 0.
    return bezierPathByTrimmingFromLengthToLengthWithMaximumError(
        self, length, BRTNSBezierPathExtension::length(self) - 2 * length, maximumError);
}

BezierPath bezierPathByTrimmingFromCentre(const BezierPath &self, double length)
{
    return bezierPathByTrimmingFromCentreWithMaximumError(self, length, DefaultMaximumError);
}

BezierPath bezierPathByTrimmingFromCentreWithMaximumError(const BezierPath &self, double length,
                                                          double maximumError)
{
    // Keeps the parts before half - length/2 and after half + length/2, appended as separate
    // subpaths. Example: a path 10 long with a cut of 4 keeps 0 to 3 and 7 to 10.
    const double half = BRTNSBezierPathExtension::length(self) * 0.5;
    const double halfCut = length * 0.5;
    BezierPath first =
        bezierPathByTrimmingToLengthWithMaximumError(self, half - halfCut, maximumError);
    const BezierPath second =
        bezierPathByTrimmingFromLengthWithMaximumError(self, half + halfCut, maximumError);
    // A trim that kept everything returns the receiver itself. Detaching first keeps appendPath
    // from writing into data the receiver shares.
    if (first.isSharedWith(self))
        first = self.detachedCopy();
    first.appendPath(second);
    return first;
}

} // namespace BRTNSBezierPathExtension
