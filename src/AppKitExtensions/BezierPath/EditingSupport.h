// Small reads shared by the editing functions, all safe for any index.
#pragma once

#include "tabwright/platform/BezierPath.h"
#include "tabwright/AppKitExtensions/BezierPath/Editing_BRTAppKitExtensions.h"
#include "tabwright/platform/Geometry.h"

namespace Editing_BRTAppKitExtensions::Support {

inline bool inRange(const tabwright::BezierPath &path, qint64 element)
{
    return element >= 0 && element < path.elementCount();
}

// The kind of an element; a move-to (draws nothing) outside the path.
inline tabwright::PathElement kindAt(const tabwright::BezierPath &path, qint64 element)
{
    return inRange(path, element) ? path.element(element).kind : tabwright::PathElement::MoveTo;
}

// Point k as the path reports it (a close-path: its subpath start).
inline QPointF pointAt(const tabwright::BezierPath &path, qint64 element, int k = 0)
{
    if (!inRange(path, element))
        return QPointF(0, 0);
    QPointF points[3];
    path.elementAt(element, points);
    return points[k];
}

// The point an element ends on; (0, 0) before element 0.
inline QPointF onPathPoint(const tabwright::BezierPath &path, qint64 element)
{
    return pointAt(path, element, kindAt(path, element) == tabwright::PathElement::CurveTo ? 2 : 0);
}

inline Partcode onPathPartcode(const tabwright::BezierPath &path, qint64 element)
{
    return PartcodeForElementPoint(element, kindAt(path, element) == tabwright::PathElement::CurveTo ? 2 : 0);
}

// p lies in the half-open square of side `tolerance` centred on q.
inline bool pointHits(QPointF p, QPointF q, double tolerance)
{
    return tabwright::Geometry::pointInRect(
        p, QRectF(q.x() - tolerance * 0.5, q.y() - tolerance * 0.5, tolerance, tolerance));
}

} // namespace Editing_BRTAppKitExtensions::Support
