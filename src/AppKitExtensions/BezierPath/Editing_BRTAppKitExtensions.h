// What a path editor needs of a path: addressing every point by a partcode,
// finding the point or segment under the mouse, the boxes to repaint, and
// moving, inserting and deleting points.
//
// A partcode addresses point k of element i as ((i + 1) * 4) | k: for a
// curve-to k is 0 (control point 1), 1 (control point 2) or 2 (end point);
// every other element has only point 0 (a close-path's is its subpath
// start). The on-path point of an element is its end point for a curve-to
// and its point 0 otherwise.
//
// Three not-found values, kept apart on purpose: 0 for partcodes, -1 for
// element searches and hits (an element hit answers 0 for a move-to), and
// NotFound for the point-array search. Bad partcodes and element indexes
// never reach outside the path: reads answer (0, 0) or the not-found value,
// writes and moves change nothing. The on-path point before element 0 is
// (0, 0).
//
// Moves work in place; insertions, deletions and removals answer a new path
// and leave the receiver alone (or answer the receiver itself when there is
// nothing to do). The constraint angle and the move nesting depth are
// process-wide: main thread only.
#pragma once

#include "tabwright/platform/BezierPath.h"
#include "tabwright/platform/Foundation.h"
#include "tabwright/platform/IndexSet.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

namespace Editing_BRTAppKitExtensions {

using Partcode = qint64;

// Subpath search flags.
inline constexpr quint64 BRTSubpathSearchDrawingElements = 1;
inline constexpr quint64 BRTSubpathSearchStopBeforeClose = 0x1000;

// Move options.
inline constexpr quint64 BRTControlPointMoveColinear = 1;
inline constexpr quint64 BRTControlPointMoveCoradial = 2;
inline constexpr quint64 BRTControlPointMoveConstrainAngle = 4;
inline constexpr quint64 BRTControlPointMoveCurveHandles = 0x1000;

constexpr Partcode PartcodeForElement(qint64 element) { return (element + 1) * 4; }
constexpr Partcode PartcodeForElementPoint(qint64 element, qint64 point)
{
    return ((element + 1) * 4) | (point & 3);
}

// The index of the first point (the last with `reverse`) lying within the
// half-open square of side `tolerance` around p; NotFound for none.
qint64 pointInNSPointArrayCountTolerance(QPointF p, const QPointF *points, qint64 count,
                                         double tolerance);
qint64 pointInNSPointArrayCountToleranceReverse(QPointF p, const QPointF *points, qint64 count,
                                                double tolerance, bool reverse);

// Reading and writing by partcode. An invalid partcode reads as a move-to
// at (0, 0).
bool isValidPartcode(const tabwright::BezierPath &self, Partcode partcode);
tabwright::PathElement elementTypeForPartcode(const tabwright::BezierPath &self, Partcode partcode);
bool isOnPathPartcode(const tabwright::BezierPath &self, Partcode partcode);
// Partcode 4 or the last point, when the path has no close-path.
bool isOpenEndPoint(const tabwright::BezierPath &self, Partcode partcode);
// The first or last element of an open subpath.
bool isHeadOrTailPoint(const tabwright::BezierPath &self, qint64 element);
// The on-path partcode of the last element; 0 for an empty path.
Partcode partcodeForLastPoint(const tabwright::BezierPath &self);
QPointF controlPointForPartcode(const tabwright::BezierPath &self, Partcode partcode);
void setControlPointForPartcode(tabwright::BezierPath &self, QPointF point, Partcode partcode);

// The first and last elements of the subpath holding `element`; -1 when
// there is none.
qint64 subpathStartingElementForElement(const tabwright::BezierPath &self, qint64 element);
qint64 subpathStartingElementForElementSearchFlags(const tabwright::BezierPath &self, qint64 element,
                                                   quint64 flags);
qint64 subpathEndingElementForElement(const tabwright::BezierPath &self, qint64 element);
qint64 subpathEndingElementForElementSearchFlags(const tabwright::BezierPath &self, qint64 element,
                                                 quint64 flags);

// Hit tests. The partcode of the point within the tolerance square of p, by
// the editor's order of candidates; 0 for none.
Partcode partcodeHitByPointTolerance(const tabwright::BezierPath &self, QPointF p, double tolerance);
Partcode partcodeHitByPointTolerancePrioritiseOnPathPoints(const tabwright::BezierPath &self, QPointF p,
                                                          double tolerance, bool prioritise);
Partcode partcodeHitByPointToleranceStartingFromElement(const tabwright::BezierPath &self, QPointF p,
                                                        double tolerance, qint64 first);
Partcode partcodeHitByPointToleranceStartingFromElementPrioritiseOnPathPoints(
    const tabwright::BezierPath &self, QPointF p, double tolerance, qint64 first, bool prioritise);
// The first element after element 0 whose box holds p (first exactly, then
// grown by the tolerance); -1 for none. Only that element is looked at by
// the element hit, even where a later box also holds p.
qint64 elementBoundsContainsPointTolerance(const tabwright::BezierPath &self, QPointF p, double tolerance);
// The element whose segment passes within the tolerance of p, with the
// parameter and the nearest point on it; 0 for a move-to, -1 for none.
qint64 elementHitByPointToleranceTValue(const tabwright::BezierPath &self, QPointF p, double tolerance,
                                        double *tValue);
qint64 elementHitByPointToleranceTValueNearestPoint(const tabwright::BezierPath &self, QPointF p,
                                                    double tolerance, double *tValue,
                                                    QPointF *nearestPoint);
QPointF nearestPointToPointTolerance(const tabwright::BezierPath &self, QPointF p, double tolerance);

// Boxes: an element's hull with the on-path point before it (a move-to's is
// the zero rect), the boxes that change when a point moves, and all of them
// without duplicates.
QRectF boundingBoxForElement(const tabwright::BezierPath &self, qint64 element);
QList<QRectF> boundingBoxesForPartcode(const tabwright::BezierPath &self, Partcode partcode);
QList<QRectF> allBoundingBoxes(const tabwright::BezierPath &self);
// Debugging aid: every element's box in red, the thinnest line. Sets the
// default line width of paths to 0.
void drawElementsBoundingBoxes(const tabwright::BezierPath &self, QPainter &painter);

// Directions pointing out of the subpath at its start and at its end.
double tangentAtStartOfSubpath(const tabwright::BezierPath &self, qint64 element);
double tangentAtEndOfSubpath(const tabwright::BezierPath &self, qint64 element);

void getPathMoveToCountLineToCountCurveToCountClosePathCount(const tabwright::BezierPath &self,
                                                             qint64 *moveTos, qint64 *lineTos,
                                                             qint64 *curveTos,
                                                             qint64 *closePaths);
// Order-independent XOR fold of the element count, kinds and rounded
// points (a close-path contributes its subpath start). Equal for paths whose
// points round alike; 0x95dd8b3 for an empty path.
quint64 checksum(const tabwright::BezierPath &self);

// Moving points.
double constraintAngle();
void setConstraintAngle(double radians);
// The mirror image of p through c.
QPointF colinearPointForPointCentrePoint(QPointF p, QPointF c);
// The point `radius` from c, opposite p.
QPointF colinearPointForPointCentrePointRadius(QPointF p, QPointF c, double radius);
// Puts control points A and B (vertex[0] and vertex[2]) on one line through
// the vertex (vertex[1]), A behind and B ahead, each keeping its distance.
void colineariseVertexCpACpB(const QPointF vertex[3], QPointF *a, QPointF *b);
QPointF referencePointForConstrainedPartcode(const tabwright::BezierPath &self, Partcode partcode);
void moveControlPointPartcodeToPointOptions(tabwright::BezierPath &self, Partcode partcode, QPointF point,
                                            quint64 options);

// Inserting and deleting. Insert types: 0 curve pieces or line pieces,
// 1 a line then the second curve piece, or line pieces, 2 curve pieces or
// straight curve pieces, 3 a line then the second curve piece, or straight
// curve pieces. Empty when no element after element 0 is hit.
std::optional<tabwright::BezierPath> insertControlPointAtPointToleranceType(const tabwright::BezierPath &self, QPointF p,
                                                                 double tolerance, qint64 type);
tabwright::BezierPath deleteControlPointForPartcode(const tabwright::BezierPath &self, Partcode partcode);
// Each removed element becomes a move-to to where it ended (a close-path's
// to where the path stood), and from the first removal on every kept
// close-path becomes a line-to its subpath's start. The receiver itself when
// an index lies outside the path.
tabwright::BezierPath bezierPathByRemovingElementAtIndex(const tabwright::BezierPath &self, qint64 index);
tabwright::BezierPath bezierPathByRemovingElementsAtIndexes(const tabwright::BezierPath &self, const tabwright::IndexSet &indexes);
// The first count - k elements, with the receiver's attributes; a negative
// k keeps them all.
tabwright::BezierPath bezierPathByRemovingTrailingElements(const tabwright::BezierPath &self, qint64 k);
// Without line-tos and curve-tos that draw nothing and a trailing move-to.
tabwright::BezierPath bezierPathByStrippingRedundantElements(const tabwright::BezierPath &self);

} // namespace Editing_BRTAppKitExtensions
