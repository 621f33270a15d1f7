// Boolean operations (intersection, union, difference, exclusive or) and
// offsetting of paths, done by the Clipper library on integer polygons.
//
// A path enters Clipper scaled by 10 and flattened to within 0.001 units
// (flatness 0.01 on the scaled copy), coordinates rounded half away from
// zero; results come back scaled by 1/10, so every result coordinate is a
// multiple of 0.1. Both operands are filled by the even-odd rule, whatever
// winding rule the paths carry. Each subpath is a polygon of its own, so
// subpaths neither join nor gain area through the edges between them, and
// an open subpath encloses only what closing it would. A coordinate that is
// not finite or too large for Clipper gives an empty result.
#pragma once

#include "tabwright/platform/BezierPath.h"

#include <polyclipping/clipper.hpp>

#include <QtGlobal>

namespace ClipperExtensions {

// Operation codes: Clipper's clip types by the same number.
enum BooleanOperation : quint64 {
    IntersectionOperation = 0,
    UnionOperation = 1,
    DifferenceOperation = 2, // receiver minus argument
    XOROperation = 3,
};

tabwright::BezierPath bezierPathByIntersectingPath(const tabwright::BezierPath &self, const tabwright::BezierPath &path);
tabwright::BezierPath bezierPathByUnionWithPath(const tabwright::BezierPath &self, const tabwright::BezierPath &path);
tabwright::BezierPath bezierPathByDifferenceWithPath(const tabwright::BezierPath &self, const tabwright::BezierPath &path);
tabwright::BezierPath bezierPathByXORWithPath(const tabwright::BezierPath &self, const tabwright::BezierPath &path);
// A code above 3 gives a new empty path.
tabwright::BezierPath bezierPathByApplyingBooleanOperationWithPath(const tabwright::BezierPath &self, quint64 operation,
                                                        const tabwright::BezierPath &path);

// The outline grown by `offset` (shrunk when negative) with joins of the
// line join style (0 miter, 1 round, 2 and above square). The miter limit is
// a ratio and passes unscaled. An offset of exactly 0 answers the receiver.
tabwright::BezierPath bezierPathWithOffsetJoinStyleMiterLimit(const tabwright::BezierPath &self, double offset, quint64 joinStyle,
                                                   double miterLimit);
// The same with the receiver's own join style and miter limit.
tabwright::BezierPath bezierPathWithOffset(const tabwright::BezierPath &self, double offset);

// Whether the path holds a close-path element anywhere.
bool isClosed(const tabwright::BezierPath &self);

} // namespace ClipperExtensions

// All subpaths of `path` (scaled, flattened and closed as above) in one
// polygon, one after another; a close-path adds its subpath's start point.
// Empty when a coordinate cannot be converted.
ClipperLib::Path PolygonFromBezierPath(const tabwright::BezierPath &path, double scale);
// One polygon per subpath, each implicitly closed: what the operations use.
ClipperLib::Paths PolygonsFromBezierPath(const tabwright::BezierPath &path, double scale);
// Each polygon as a closed subpath (a single point as a lone move-to), the
// whole scaled by 1 / scale.
tabwright::BezierPath BezierPathFromPolygons(const ClipperLib::Paths &polygons, double scale);
