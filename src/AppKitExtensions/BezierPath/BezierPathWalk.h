// Walking a path segment by segment with the current point and the subpath
// start, as every measuring and cutting operation does: both are (0, 0)
// before the first move-to, a close-path draws back to the subpath start.
#pragma once

#include "tabwright/platform/BezierPath.h"
#include "tabwright/AppKitExtensions/BezierPath/BezierSegment.h"
#include "tabwright/FoundationExtensions/Geometry/ZQGeometry.h"

struct WalkedSegment
{
    const tabwright::BezierPath::Element &element;
    QPointF from;         // the current point before the element
    QPointF subpathStart; // where a close-path draws back to
    double length;        // 0 for a move-to
};

// Calls `visit(const WalkedSegment &)` for each element in order until it
// answers false. Curves are measured to `maximumError`.
template <class Visit>
void walkPath(const tabwright::BezierPath &path, double maximumError, Visit &&visit)
{
    QPointF current(0, 0), start(0, 0);
    for (qsizetype i = 0; i < path.elementCount(); ++i) {
        const tabwright::BezierPath::Element &e = path.element(i);
        const QPointF from = current;
        double length = 0;
        switch (e.kind) {
        case tabwright::PathElement::MoveTo:
            start = current = e.p[0];
            break;
        case tabwright::PathElement::LineTo:
            length = ZQDistance(from, e.p[0]);
            current = e.p[0];
            break;
        case tabwright::PathElement::CurveTo: {
            const QPointF bezier[4] = {from, e.p[0], e.p[1], e.p[2]};
            length = BezierLengthWithinError(bezier, maximumError);
            current = e.p[2];
            break;
        }
        case tabwright::PathElement::ClosePath:
            length = ZQDistance(from, start);
            current = start;
            break;
        }
        if (!visit(WalkedSegment{e, from, start, length}))
            return;
    }
}
