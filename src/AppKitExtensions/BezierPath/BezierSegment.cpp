/*
 * Measures cubic segments, and cuts them at a parameter or at a length. lengthWithin compares the
 * control polygon with the chord and halves the curve through SplitBezierAtT until the two agree.
 * SplitBezierAtLength bisects on t, measuring each trial first piece with BezierLengthWithinError,
 * so both cutting paths share the same splitting code.
 */
#include "tabwright/AppKitExtensions/BezierPath/BezierSegment.h"

#include "tabwright/FoundationExtensions/Geometry/ZQGeometry.h"

#include <cmath>

namespace {

constexpr double SmallestError = 1e-6;
constexpr int MaximumDepth = 24;
// Distances are single precision: an excess below this share of the polygon
// is rounding noise, and chasing it on a huge curve would split 2^24 times.
constexpr double FloatNoise = 1.0 / (1 << 20);

double lengthWithin(const QPointF v[4], double maximumError, int depth)
{
    const double chord = ZQDistance(v[0], v[3]);
    const double polygon = ZQDistance(v[0], v[1]) + ZQDistance(v[1], v[2]) + ZQDistance(v[2], v[3]);
    const double excess = polygon - chord;
    // Splitting stops at whichever comes first: the error is met, the excess falls to float noise,
    // or the depth reaches 24.
    if (excess > maximumError && excess > polygon * FloatNoise && depth < MaximumDepth) {
        QPointF left[4], right[4];
        SplitBezierAtT(v, left, right, 0.5);
        return lengthWithin(left, maximumError, depth + 1)
            + lengthWithin(right, maximumError, depth + 1);
    }
    // The arc lies between chord and polygon, so their mean is taken. Example: a polygon of 12 and
    // a chord of 10 give 11.
    return (polygon + chord) * 0.5;
}

} // namespace

double BezierLengthWithinError(const QPointF bezier[4], double maximumError)
{
    return lengthWithin(bezier, maximumError > 0 ? maximumError : SmallestError, 0);
}

void SplitBezierAtT(const QPointF bezier[4], QPointF first[4], QPointF second[4], double t)
{
    const double u = 1 - t;
    const QPointF p0 = bezier[0], p1 = bezier[1], p2 = bezier[2], p3 = bezier[3];
    const QPointF a = p0 * u + p1 * t;
    const QPointF q = p1 * u + p2 * t;
    const QPointF b = p2 * u + p3 * t;
    const QPointF aq = a * u + q * t;
    const QPointF qb = q * u + b * t;
    const QPointF s = aq * u + qb * t;
    first[0] = p0;
    first[1] = a;
    first[2] = aq;
    first[3] = s;
    second[0] = s;
    second[1] = qb;
    second[2] = b;
    second[3] = p3;
}

void SplitBezierAtLength(const QPointF bezier[4], QPointF first[4], QPointF second[4],
                         double length, double maximumError)
{
    double lo = 0, hi = 1, t = 0.5;
    // Each trial piece is measured to half the error, so the measuring does not use up the whole
    // tolerance of the cut.
    const double half = maximumError * 0.5;
    for (;;) {
        SplitBezierAtT(bezier, first, second, t);
        const double measured = BezierLengthWithinError(first, half);
        if (std::abs(length - measured) < maximumError)
            return;
        double next = t;
        // A measured piece that is too short moves t halfway towards hi, and one too long moves it
        // halfway towards lo. The bracket [lo, hi] narrows on each step.
        if (length > measured) {
            next = (hi + t) * 0.5;
            lo = t;
        } else if (length < measured) {
            next = (lo + t) * 0.5;
            hi = t;
        }
        // Once halving no longer changes t in double precision, the current split is kept, so the
        // loop always ends.
        if (next == t)
            return;
        t = next;
    }
}
