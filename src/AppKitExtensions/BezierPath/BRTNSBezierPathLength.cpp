// Lengths, iterators, shape tests and pixel snapping.
#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"

#include "tabwright/AppKitExtensions/BezierPath/BezierPathWalk.h"

#include <cmath>

namespace BRTNSBezierPathExtension {

// Measures to DefaultMaximumError, the same error the trimming functions use when none is given.
double length(const BezierPath &self)
{
    return lengthWithMaximumError(self, DefaultMaximumError);
}

// Adds up the segment lengths from walkPath. A move-to adds 0, a close-path adds the distance back
// to its subpath start, and each curve is measured to maximumError. An empty path gives 0.
double lengthWithMaximumError(const BezierPath &self, double maximumError)
{
    double total = 0;
    walkPath(self, maximumError, [&](const WalkedSegment &s) {
        total += s.length;
        return true;
    });
    return total;
}

double lengthOfElement(const BezierPath &self, qint64 index)
{
    // An index out of range gives -1, so callers can tell a bad index from a zero-length element.
    if (index < 0 || index >= self.elementCount())
        return -1.0;
    // Element 0 has no point before it, so it has no length whatever its kind.
    if (index == 0)
        return 0.0;
    QPointF previous[3];
    const PathElement previousKind = self.elementAt(index - 1, previous);
    // The current point is the end of the previous element. That is the third reported point of a
    // curve, and the first point of any other kind.
    const QPointF from = previousKind == PathElement::CurveTo ? previous[2] : previous[0];
    const BezierPath::Element &e = self.element(index);
    switch (e.kind) {
    case PathElement::MoveTo:
        return 0.0;
    case PathElement::LineTo:
        return ZQDistance(from, e.p[0]);
    case PathElement::CurveTo: {
        const QPointF bezier[4] = {from, e.p[0], e.p[1], e.p[2]};
        // A curve here is always measured to DefaultMaximumError, whatever error a whole-path walk
        // used.
        return BezierLengthWithinError(bezier, DefaultMaximumError);
    }
    case PathElement::ClosePath:
        return ZQDistance(from, self.subpathStartPoint(index));
    }
    return 0.0;
}

double lengthOfPathFromElementToElement(const BezierPath &self, qint64 first, qint64 last)
{
    // Both ends are clamped to the path and both are included. A first index past the last gives
    // 0. Example: with 5 elements, 2 to 9 sums elements 2, 3 and 4.
    first = std::max<qint64>(first, 0);
    if (last >= self.elementCount())
        last = self.elementCount() - 1;
    double total = 0.0;
    for (qint64 i = first; i <= last; ++i)
        total += lengthOfElement(self, i);
    return total;
}

BRTBezierPathIterator pathIterator(const BezierPath &self)
{
    return BRTBezierPathIterator(self);
}

BRTBezierPathIterator pathIteratorWithTransformAndFlatnessReversePath(
    const BezierPath &self, std::optional<QTransform> transform, double flatness, bool reverse)
{
    // The flatness given becomes the default for paths made from now on; the
    // copy walked is flattened with the path's own flatness.
    BezierPath::setDefaultFlatness(flatness);
    BezierPath walked = flatness != 0 ? self.flattened(self.flatness()) : self;
    if (reverse)
        walked = walked.reversed();
    return BRTBezierPathIterator(walked, std::move(transform));
}

bool isRectangular(const BezierPath &self)
{
    // The path counts as rectangular when it has no curves and every point lies on an edge line of
    // its bounds in both axes. Each x must equal the left or right edge exactly, and each y the
    // top or bottom. Move-tos are checked too, and close-paths carry no point. A path with no
    // elements answers true.
    const QRectF bounds = self.bounds();
    const double x0 = bounds.x(), x1 = bounds.x() + bounds.width();
    const double y0 = bounds.y(), y1 = bounds.y() + bounds.height();
    for (qsizetype i = 0; i < self.elementCount(); ++i) {
        const BezierPath::Element &e = self.element(i);
        if (e.kind == PathElement::CurveTo)
            return false;
        if (e.kind == PathElement::ClosePath)
            continue;
        const QPointF p = e.p[0];
        if ((p.x() != x0 && p.x() != x1) || (p.y() != y0 && p.y() != y1))
            return false;
    }
    return true;
}

double slopeStartingPath(const BezierPath &self)
{
    if (self.elementCount() < 2)
        return 0.0;
    QPointF first[3], second[3];
    self.elementAt(0, first);
    self.elementAt(1, second);
    // Takes the first point elementAt reports for each of the two elements. For a curve, that is
    // its first control point, not its end.
    return ZQSlope(first[0], second[0]);
}

// Any close-path from the index on counts, in a later subpath too: the
// editing of points and the path's own closed answer rest on this reading.
bool subpathContainingElementIsClosed(const BezierPath &self, qint64 index)
{
    if (index < 0)
        return false;
    for (qint64 i = index; i < self.elementCount(); ++i) {
        if (self.element(i).kind == PathElement::ClosePath)
            return true;
    }
    return false;
}

bool isPathClosed(const BezierPath &self)
{
    return subpathContainingElementIsClosed(self, 0);
}

} // namespace BRTNSBezierPathExtension

// Moves every point to the centre of the device pixel it rounds to, so a one-unit stroke covers
// exactly one pixel. Example: 3.2 rounds to 3 and becomes 3.5, and 3.7 becomes 4.5. The rounding
// is done on the value cast to float.
void BRTNSBezierPathExtensionPrivat::_normalizeBezierPath(BezierPath &path)
{
    auto snap = [](double v) { return double(std::round(float(v))) + 0.5; };
    for (qsizetype i = 0; i < path.elementCount(); ++i) {
        const BezierPath::Element &e = path.element(i);
        if (e.kind == PathElement::ClosePath)
            continue;
        QPointF points[3];
        // PathElementPointCount gives the number of points for the kind, so a curve's two control
        // points are snapped along with its end.
        for (int k = 0; k < PathElementPointCount[int(e.kind)]; ++k)
            points[k] = QPointF(snap(e.p[k].x()), snap(e.p[k].y()));
        path.setElementPoints(i, points);
    }
}
