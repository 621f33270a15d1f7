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
bool isValidPartcode(const BezierPath &self, Partcode partcode);
PathElement elementTypeForPartcode(const BezierPath &self, Partcode partcode);
bool isOnPathPartcode(const BezierPath &self, Partcode partcode);
// Partcode 4 or the last point, when the path has no close-path.
bool isOpenEndPoint(const BezierPath &self, Partcode partcode);
// The first or last element of an open subpath.
bool isHeadOrTailPoint(const BezierPath &self, qint64 element);
// The on-path partcode of the last element; 0 for an empty path.
Partcode partcodeForLastPoint(const BezierPath &self);
QPointF controlPointForPartcode(const BezierPath &self, Partcode partcode);
void setControlPointForPartcode(BezierPath &self, QPointF point, Partcode partcode);

// The first and last elements of the subpath holding `element`; -1 when
// there is none.
qint64 subpathStartingElementForElement(const BezierPath &self, qint64 element);
qint64 subpathStartingElementForElementSearchFlags(const BezierPath &self, qint64 element,
                                                   quint64 flags);
qint64 subpathEndingElementForElement(const BezierPath &self, qint64 element);
qint64 subpathEndingElementForElementSearchFlags(const BezierPath &self, qint64 element,
                                                 quint64 flags);

// Hit tests. The partcode of the point within the tolerance square of p, by
// the editor's order of candidates; 0 for none.
Partcode partcodeHitByPointTolerance(const BezierPath &self, QPointF p, double tolerance);
Partcode partcodeHitByPointTolerancePrioritiseOnPathPoints(const BezierPath &self, QPointF p,
                                                          double tolerance, bool prioritise);
Partcode partcodeHitByPointToleranceStartingFromElement(const BezierPath &self, QPointF p,
                                                        double tolerance, qint64 first);
Partcode partcodeHitByPointToleranceStartingFromElementPrioritiseOnPathPoints(
    const BezierPath &self, QPointF p, double tolerance, qint64 first, bool prioritise);
// The first element after element 0 whose box holds p (first exactly, then
// grown by the tolerance); -1 for none. Only that element is looked at by
// the element hit, even where a later box also holds p.
qint64 elementBoundsContainsPointTolerance(const BezierPath &self, QPointF p, double tolerance);
// The element whose segment passes within the tolerance of p, with the
// parameter and the nearest point on it; 0 for a move-to, -1 for none.
qint64 elementHitByPointToleranceTValue(const BezierPath &self, QPointF p, double tolerance,
                                        double *tValue);
qint64 elementHitByPointToleranceTValueNearestPoint(const BezierPath &self, QPointF p,
                                                    double tolerance, double *tValue,
                                                    QPointF *nearestPoint);
QPointF nearestPointToPointTolerance(const BezierPath &self, QPointF p, double tolerance);

// Boxes: an element's hull with the on-path point before it (a move-to's is
// the zero rect), the boxes that change when a point moves, and all of them
// without duplicates.
QRectF boundingBoxForElement(const BezierPath &self, qint64 element);
QList<QRectF> boundingBoxesForPartcode(const BezierPath &self, Partcode partcode);
QList<QRectF> allBoundingBoxes(const BezierPath &self);
// Debugging aid: every element's box in red, the thinnest line. Sets the
// default line width of paths to 0.
void drawElementsBoundingBoxes(const BezierPath &self, QPainter &painter);

// Directions pointing out of the subpath at its start and at its end.
double tangentAtStartOfSubpath(const BezierPath &self, qint64 element);
double tangentAtEndOfSubpath(const BezierPath &self, qint64 element);

void getPathMoveToCountLineToCountCurveToCountClosePathCount(const BezierPath &self,
                                                             qint64 *moveTos, qint64 *lineTos,
                                                             qint64 *curveTos,
                                                             qint64 *closePaths);
// Order-independent XOR fold of the element count, kinds and rounded
// points (a close-path contributes its subpath start). Equal for paths whose
// points round alike; 0x95dd8b3 for an empty path.
quint64 checksum(const BezierPath &self);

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
QPointF referencePointForConstrainedPartcode(const BezierPath &self, Partcode partcode);
void moveControlPointPartcodeToPointOptions(BezierPath &self, Partcode partcode, QPointF point,
                                            quint64 options);

// Inserting and deleting. Insert types: 0 curve pieces or line pieces,
// 1 a line then the second curve piece, or line pieces, 2 curve pieces or
// straight curve pieces, 3 a line then the second curve piece, or straight
// curve pieces. Empty when no element after element 0 is hit.
std::optional<BezierPath> insertControlPointAtPointToleranceType(const BezierPath &self, QPointF p,
                                                                 double tolerance, qint64 type);
BezierPath deleteControlPointForPartcode(const BezierPath &self, Partcode partcode);
// Each removed element becomes a move-to to where it ended (a close-path's
// to where the path stood), and from the first removal on every kept
// close-path becomes a line-to its subpath's start. The receiver itself when
// an index lies outside the path.
BezierPath bezierPathByRemovingElementAtIndex(const BezierPath &self, qint64 index);
BezierPath bezierPathByRemovingElementsAtIndexes(const BezierPath &self, const IndexSet &indexes);
// The first count - k elements, with the receiver's attributes; a negative
// k keeps them all.
BezierPath bezierPathByRemovingTrailingElements(const BezierPath &self, qint64 k);
// Without line-tos and curve-tos that draw nothing and a trailing move-to.
BezierPath bezierPathByStrippingRedundantElements(const BezierPath &self);

} // namespace Editing_BRTAppKitExtensions
