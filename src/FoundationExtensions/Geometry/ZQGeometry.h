// Free functions on points, rectangles, line segments and cubic Bézier
// segments: the numeric kernels of the path code (slopes, lengths, nearest
// points, intersections) and the handle arithmetic of resizable rectangles.
// Nothing keeps state; every function may be called from any thread.
//
// Several functions work in single precision on purpose: coordinate
// differences are narrowed to float and atan2f or hypotf is used, so the
// distances and slopes the path code measures are float results widened to
// double. Rectangles may have negative extents; each function says whether
// it normalises. Comparisons are exact (see Geometry.h).
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// One of the nine points of a rectangle: 0 to 3 edge middles (min-y, min-x,
// max-y, max-x), 4 to 7 corners ((minX, minY), (maxX, minY), (maxX, maxY),
// (minX, maxY)), 8 the centre; -1 none.
using ZQHandleCode = qint64;

// The answer of a segment intersection that does not exist. Callers compare
// against it exactly, so the two values must stay these.
inline constexpr QPointF ZQNotFoundPoint(-10000000.2, -999999.6);

// Points, vectors and lines.
double ZQSnapAngleTo45(double degrees);
double ZQSlope(QPointF a, QPointF b);
double ZQFractionAlongLine(QPointF p, QPointF a, QPointF b);
double ZQDistance(QPointF a, QPointF b);
QPointF ZQMidpoint(QPointF a, QPointF b);
QPointF ZQInterpolate(QPointF a, QPointF b, double t);
double ZQSquaredLength(QPointF vector);
QPointF ZQDiffPoint(QPointF a, QPointF b);
double ZQSquaredDistance(QPointF a, QPointF b);
QPointF ZQSumPoint(QPointF a, QPointF b);
// The crossing of the two infinite lines, non-finite when they are parallel
// or either is vertical.
QPointF ZQLineIntersection(QPointF a1, QPointF a2, QPointF b1, QPointF b2);
// Where the segment a1-a2 (ends included) crosses the infinite line through
// b1 and b2; ZQNotFoundPoint when it does not.
QPointF ZQSegmentIntersection(QPointF a1, QPointF a2, QPointF b1, QPointF b2);
double ZQAngleBetween(QPointF a, QPointF b, QPointF c);
double ZQDotProduct(QPointF u, QPointF v);
QPointF ZQNearestPointOnSegment(QPointF p, QPointF a, QPointF b);
// The point of the cubic `v` nearest to p; its parameter goes to `t` when
// given.
QPointF ZQNearestPointOnCurve(const QPointF v[4], double *t, QPointF p);
// The roots in [0, 1] of the fifth-degree Bernstein polynomial whose control
// points are `w` (x at k/5). Writes at most six entries of `roots`.
int ZQFindRoots(const QPointF w[6], double roots[6], int depth);
// De Casteljau evaluation of a curve of degree <= 5 at t; `left` and `right`,
// when given, receive the degree + 1 control points of the two halves.
QPointF ZQBezierPoint(const QPointF *v, int degree, double t, QPointF *left = nullptr,
                      QPointF *right = nullptr);
bool ZQPointsNear(QPointF a, QPointF b, double tolerance);
bool ZQPointsClose(QPointF a, QPointF b, double tolerance);
// Non-finite for collinear points.
QPointF ZQCircleCentre(QPointF a, QPointF b, QPointF c);
// The tangent angle of the cubic at t (clamped to [0, 1]), in double.
double ZQBezierSlope(const QPointF v[4], double t);

// Rectangles and handles.
QRectF ZQRectAtPoint(QPointF p);
QRectF ZQRectCentredOnOrigin(QSizeF size);
QPointF ZQHandlePoint(ZQHandleCode code, const QRectF &rect);
bool ZQIsCornerHandle(ZQHandleCode code);
// Drags the handle's edges to p and answers the handle the dragged point has
// become (it changes when an edge passes its opposite edge, and then the
// rect is normalised).
ZQHandleCode ZQResizeRectWithHandle(QRectF &rect, ZQHandleCode code, QPointF p);
QRectF ZQCentreRectOnPoint(const QRectF &rect, QPointF p);
QRectF ZQRectCentredAtPoint(const QRectF &rect, QPointF p);
ZQHandleCode ZQOppositeHandle(ZQHandleCode code);
QPointF ZQOppositeHandlePoint(ZQHandleCode code, const QRectF &rect);
// The first code 0 to 8 whose handle point equals p exactly; -1 for none.
ZQHandleCode ZQHandleAtPoint(QPointF p, const QRectF &rect);
QRectF ZQRectExtendedToPoint(const QRectF &rect, QPointF p);
bool ZQPointInAnyRect(const QList<QRectF> &rects, QPointF p);
// Mode 0: the interiors overlap; any other mode: r1's centre lies in r2.
bool ZQRectHitsRect(int mode, const QRectF &r1, const QRectF &r2);
// Unlike QRectF::united, a rectangle of zero size still counts.
QRectF ZQUnionOfRects(const QRectF &r1, const QRectF &r2);
QRectF ZQRectFromTwoPoints(QPointF a, QPointF b);
// Places `rect` (size kept) against `reference` by an image alignment code:
// 0 centred, 1 top, 2 top-left, 3 top-right, 4 left, 5 bottom, 6 bottom-left,
// 7 bottom-right, 8 right (top is the max-y edge); other codes centre.
QRectF ZQAlignedRect(int alignment, const QRectF &rect, const QRectF &reference);
// Mode 1 scales proportionally to fit, mode 0 only shrinks, other modes take
// the reference's size; then aligns. A rect of zero width is scaled by the
// heights alone (and the other way round); one of no size is not scaled.
QRectF ZQFittedRect(int mode, int alignment, const QRectF &rect, const QRectF &reference);
QRectF ZQNormalizedRect(const QRectF &rect);
bool ZQRectsSimilar(const QRectF &r1, const QRectF &r2, double tolerance);
// 0 minX, 1 minY, 2 maxX, 3 maxY; 0.0 for other codes.
double ZQRectEdge(int edge, const QRectF &rect);
QRectF ZQScaledRect(const QRectF &rect, double sx, double sy);
