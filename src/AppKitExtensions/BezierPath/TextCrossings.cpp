/*
 * Finds where a horizontal line crosses a path and fits text line rectangles inside the path from
 * those crossings. intersectingPointsWithHorizontalLineAtY flattens the path, intersects each edge
 * with a horizontal segment wider than the bounds, sorts the hits by x and drops an unpaired last
 * one, so the result reads as entry and exit pairs. The proposed-rect functions test one line
 * inside the rect and return the first pair at or right of its left edge.
 * lineFragmentRectsForFixedLineheight compares the crossings at the tops of successive line bands
 * and keeps the bands whose inset corners all lie inside the path.
 */
#include "tabwright/AppKitExtensions/BezierPath/Text_BRTAppKitExtensions.h"

#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/FoundationExtensions/Geometry/ZQGeometry.h"

#include <algorithm>
#include <cmath>

using namespace tabwright;

namespace Text_BRTAppKitExtensions {

namespace {

// Minimum edges inside, maximum edges outside.
bool pointInRect(QPointF p, const QRectF &r)
{
    // Half-open test, so a point on the right or bottom edge counts as outside.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace

// Sign of the x difference; y is ignored, and NaN compares equal to everything.
int ComparePointValuesByX(QPointF a, QPointF b)
{
    if (a.x() > b.x())
        return 1;
    if (b.x() > a.x())
        return -1;
    return 0;
}

QList<QPointF> intersectingPointsWithHorizontalLineAtY(const BezierPath &self, double y)
{
    if (self.isEmpty() || !std::isfinite(y))
        return {};
    const QRectF bounds = self.bounds();
    // A line above or below the bounds cannot cross the path.
    if (y < bounds.top() || y > bounds.bottom())
        return {};
    // The test segment runs one unit past the grown bounds on each side, so it reaches beyond
    // every edge of the path.
    const QRectF grown = bounds.adjusted(-1, -1, 1, 1);
    const QPointF testStart(grown.left() - 1, y);
    const QPointF testEnd(grown.right() + 1, y);

    // The copy is flattened coarsely on purpose: the answer feeds text
    // layout, where a few tenths of a unit do not matter.
    const BezierPath flat = self.flattened(5.0);
    QList<QPointF> crossings;
    // A path starts with a move-to, which sets `current` before any edge uses it.
    QPointF current(0, 0);
    QPointF subpathStart(0, 0);
    for (qsizetype i = 0; i < flat.elementCount(); ++i) {
        const BezierPath::Element &element = flat.element(i);
        QPointF q;
        switch (element.kind) {
        case PathElement::MoveTo:
            subpathStart = current = element.p[0];
            continue;
        case PathElement::LineTo:
        case PathElement::CurveTo: // not left after flattening
            q = element.kind == PathElement::LineTo ? element.p[0] : element.p[2];
            break;
        case PathElement::ClosePath:
            q = subpathStart;
            break;
        }
        // Each edge runs from the previous point to `q`; a close-path adds the edge back to the
        // subpath's start.
        const QPointF x = ZQSegmentIntersection(q, current, testStart, testEnd);
        current = q;
        if (x != ZQNotFoundPoint && pointInRect(x, grown))
            crossings.append(x);
    }
    // A stable sort keeps crossings with equal x in path order.
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](QPointF a, QPointF b) { return ComparePointValuesByX(a, b) < 0; });
    // An odd count cannot be paired, so the rightmost crossing is dropped.
    if (crossings.size() % 2 != 0)
        crossings.removeLast();
    return crossings;
}

QRectF lineFragmentRectForProposedRectRemainingRect(const BezierPath &self, const QRectF &proposed,
                                                    QRectF *remaining)
{
    return lineFragmentRectForProposedRectRemainingRectDatumOffset(self, proposed, remaining, 0.0);
}

QRectF lineFragmentRectForProposedRectRemainingRectDatumOffset(const BezierPath &self,
                                                               const QRectF &proposed,
                                                               QRectF *remaining,
                                                               double datumOffset)
{
    // Maps datumOffset from [-0.5, 0.5] onto [0, 1] and clamps it outside that range: 0 tests the
    // rect's middle, -0.5 its top and 0.5 its bottom.
    const double f = datumOffset < -0.5 ? 0.0 : datumOffset > 0.5 ? 1.0 : datumOffset + 0.5;
    const QList<QPointF> crossings =
        intersectingPointsWithHorizontalLineAtY(self, proposed.y() + f * proposed.height());
    for (qsizetype i = 0; i + 1 < crossings.size(); i += 2) {
        const double left = crossings[i].x();
        const double right = crossings[i + 1].x();
        // A pair that starts left of the proposed rect is skipped whole, even when its right end
        // reaches into the rect.
        if (left < proposed.x())
            continue;
        if (remaining)
            *remaining = QRectF(right, proposed.y(), proposed.width(), proposed.height());
        return QRectF(left, proposed.y(), right - left, proposed.height());
    }
    // With no pair to the right, both answers are null rects.
    if (remaining)
        *remaining = QRectF();
    return QRectF();
}

QList<QRectF> lineFragmentRectsForFixedLineheight(const BezierPath &self, double lineHeight)
{
    if (!(lineHeight > 0))
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("lineheight must be positive and greater than 0"));
    const QRectF bounds = self.bounds();
    // One more than the whole lines that fit: height 100 and lineHeight 30 give 4, and the loop
    // makes bands at i = 1, 2, 3.
    const double lines = std::floor(std::floor(bounds.height() / lineHeight) + 1.0);
    QList<QRectF> answer;
    // Also stops on a NaN height.
    if (!(lines > 0))
        return answer;
    // Tests one unit below the top, where the line actually enters the shape.
    QList<QPointF> previous = intersectingPointsWithHorizontalLineAtY(self, bounds.top() + 1.0);
    QRectF band(0, bounds.top(), 0, lineHeight);
    for (double i = 1; i < lines; ++i) {
        const double y = i * lineHeight + bounds.top();
        const QList<QPointF> current = intersectingPointsWithHorizontalLineAtY(self, y);
        if (!current.isEmpty()) {
            // Without crossings above, the spans cannot be paired: no band.
            if (!previous.isEmpty()) {
                const qsizetype kp = previous.size();
                const qsizetype kc = current.size();
                // When the counts differ, the shorter list is reused cyclically: with kp 2 and kc
                // 4, previous[0] and previous[1] are paired twice.
                const qsizetype n = std::max(kp, kc);
                for (qsizetype j = 0; j < n; ++j) {
                    const double a = previous[j % kp].x();
                    const double c = current[j % kc].x();
                    // Even j gives the band's left edge: the larger of the two entries, so the
                    // span holds at both heights.
                    if (j % 2 == 0) {
                        band.setX(std::max(a, c));
                        continue;
                    }
                    // Odd j gives the right edge as the smaller of the two exits, which narrows
                    // the band to the part open at both its top and its bottom.
                    band.setWidth(std::min(a, c) - band.x());
                    // Exits left of the entry give a negative width; normalizing flips such a band
                    // so that it can still be tested.
                    band = ZQNormalizedRect(band);
                    // Corners moved one unit inward, so that a band whose edges lie on the path's
                    // outline is not judged by points on that outline.
                    const QRectF inset = band.adjusted(1, 1, -1, -1);
                    if (self.contains(inset.topLeft()) && self.contains(inset.topRight())
                        && self.contains(inset.bottomLeft()) && self.contains(inset.bottomRight()))
                        answer.append(band);
                }
            }
            // A height without crossings keeps the older crossings as the top for the next band.
            previous = current;
        }
        // The band moves down one line on every pass, whether or not it was kept.
        band.moveTop(y);
    }
    return answer;
}

} // namespace Text_BRTAppKitExtensions
