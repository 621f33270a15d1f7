// Measuring, cutting, building and drawing paths: free functions taking the
// path first, in the manner of a category on the path type.
//
// Lengths are sums of single-precision distances (see ZQDistance) and are
// measured to a maximum error in path units, 0.1 where none is given.
// Operations that build a changed path return a new one and leave the
// receiver alone; where nothing is to change they return the receiver
// itself (a path sharing its data, see BezierPath::isSharedWith()).
// Angles are radians unless a name says degrees.
#pragma once

#include "tabwright/AppKitExtensions/BezierPath/BRTBezierPathIterator.h"
#include "tabwright/platform/BezierPath.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <optional>

class QPainter;

namespace BRTNSBezierPathExtension {

inline constexpr double DefaultMaximumError = 0.1;

// Lengths.
double length(const BezierPath &self);
double lengthWithMaximumError(const BezierPath &self, double maximumError);
// The segment one element draws; -1.0 for an index out of range.
double lengthOfElement(const BezierPath &self, qint64 index);
// The elements first to last inclusive, clamped to the path; 0.0 when empty.
double lengthOfPathFromElementToElement(const BezierPath &self, qint64 first, qint64 last);

// Iterators. The second sets the process-wide default flatness to
// `flatness` (also 0, not restored, so it holds for paths made later) and,
// unless it is 0, walks a copy flattened with the path's own flatness;
// reversed when asked.
BRTBezierPathIterator pathIterator(const BezierPath &self);
BRTBezierPathIterator pathIteratorWithTransformAndFlatnessReversePath(
    const BezierPath &self, std::optional<QTransform> transform, double flatness, bool reverse);

// Trimming. "To" keeps the first `length` units (a negative length counts
// as 0), "from" drops them; "from ... to" keeps `pieceLength` units from
// `start`; "both ends" cuts `length` off each end; "centre" cuts a piece of
// `length` out of the middle and always answers a new path.
BezierPath bezierPathByTrimmingToLength(const BezierPath &self, double length);
BezierPath bezierPathByTrimmingToLengthWithMaximumError(const BezierPath &self, double length,
                                                        double maximumError);
BezierPath bezierPathByTrimmingFromLength(const BezierPath &self, double length);
BezierPath bezierPathByTrimmingFromLengthWithMaximumError(const BezierPath &self, double length,
                                                          double maximumError);
BezierPath bezierPathByTrimmingFromLengthToLength(const BezierPath &self, double start,
                                                  double pieceLength);
BezierPath bezierPathByTrimmingFromLengthToLengthWithMaximumError(const BezierPath &self,
                                                                  double start, double pieceLength,
                                                                  double maximumError);
BezierPath bezierPathByTrimmingFromBothEnds(const BezierPath &self, double length);
BezierPath bezierPathByTrimmingFromBothEndsWithMaximumError(const BezierPath &self, double length,
                                                            double maximumError);
BezierPath bezierPathByTrimmingFromCentre(const BezierPath &self, double length);
BezierPath bezierPathByTrimmingFromCentreWithMaximumError(const BezierPath &self, double length,
                                                          double maximumError);

// Shape tests.
// Every move-to and line-to point lies on a corner of the bounds (exactly),
// and there is no curve.
bool isRectangular(const BezierPath &self);
// The slope from element 0's point to element 1's first point.
double slopeStartingPath(const BezierPath &self);
// Whether a close-path element stands at the index or anywhere after it in
// the path (so an open subpath before a closed one answers YES); NO for an
// index out of range.
bool subpathContainingElementIsClosed(const BezierPath &self, qint64 index);

// Ready-made shapes (y up: "top" is the max-y edge).
BezierPath bezierPathWithLineFromTo(QPointF a, QPointF b);
BezierPath bezierPathWithRoundedRectangleWithRadius(const QRectF &rect, double radius);
// Two lines along the edges from corner 4, 5, 6 or 7 (ZQHandleCode
// numbering); empty for any other index.
BezierPath bezierPathWithBleedMarkInRectOriginPointIndex(const QRectF &rect, qint32 index);
// Two concentric ellipses, a cross over the small one and four ticks from
// the middles of the edges to the large one.
BezierPath bezierPathWithCropMarkInRect(const QRectF &rect);
BezierPath bezierPathWithCrossInRect(const QRectF &rect);
BezierPath bezierPathWith45CrossInRect(const QRectF &rect);
// Closed rectangles with rounded corners, starting at the middle of the
// max-y edge (min-y for the right-rounded one); the radius is not limited.
void appendBezierPathWithRoundedRectangleWithRadius(BezierPath &self, const QRectF &rect,
                                                    double radius);
void appendBezierPathWithLeftRoundedRectangleWithRadius(BezierPath &self, const QRectF &rect,
                                                        double radius);
void appendBezierPathWithRightRoundedRectangleWithRadius(BezierPath &self, const QRectF &rect,
                                                         double radius);

// Questions about a path.
// The end point of element 0 (or of the last element); (0, 0) for a
// close-path or an empty path.
QPointF firstPoint(const BezierPath &self);
QPointF lastPoint(const BezierPath &self);
// Directions in degrees at the start and, backwards, at the end.
double startAngle(const BezierPath &self);
double endAngle(const BezierPath &self);
// The first path point (no control point) within `padding` of p on every
// side, strictly; p itself when none is.
QPointF positionOfPointAtPointPadding(const BezierPath &self, QPointF p, double padding);
// The point at `length` along the path and, into `slope` when given, the
// direction there in radians.
QPointF pointOnPathAtLengthSlope(const BezierPath &self, double length, double *slope);
// Whether the path holds a close-path anywhere: the answer for element 0.
bool isPathClosed(const BezierPath &self);

// Help paths: drawn in whole device pixels (device pixel ratio included) on
// pixel centres, whatever the painter's scale, in the pen colour (stroke) or
// brush (fill). Width 0 is the thinnest line. Antialiasing is switched off
// while drawing unless asked for, and on again afterwards.
void strokeAsHelpPath(const BezierPath &self, QPainter &painter);
void fillAsHelpPath(const BezierPath &self, QPainter &painter);
void strokeAsHelpPathWithLineWidthAntiAliasing(const BezierPath &self, QPainter &painter,
                                               double width, bool antiAliasing);
void fillAsHelpPathWithAntiAliasing(const BezierPath &self, QPainter &painter, bool antiAliasing);

} // namespace BRTNSBezierPathExtension

namespace BRTNSBezierPathExtensionPrivat {

// Snaps every point of `path`, in place, to a pixel centre: each coordinate
// rounded in single precision (halves away from zero), plus 0.5.
void _normalizeBezierPath(BezierPath &path);

} // namespace BRTNSBezierPathExtensionPrivat
