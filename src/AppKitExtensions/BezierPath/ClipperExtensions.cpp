/*
 * Converts paths to Clipper's integer polygons and back, and runs boolean operations and offsets
 * on them. preparedForPolygons scales, flattens and closes a path. walkPolygons then turns its
 * elements into points, either in one polygon or in one polygon per subpath. polygonPoint rounds
 * each coordinate and checks its range, throwing clipperException when it fails. Each public entry
 * catches that exception and returns an empty result. BezierPathFromPolygons rebuilds closed line
 * subpaths and undoes the scale.
 */
#include "tabwright/AppKitExtensions/BezierPath/ClipperExtensions.h"

#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"

#include <cmath>

namespace {

constexpr double ConversionScale = 10;
// Given in single precision: 0.009999999776482582.
constexpr double ConversionFlatness = double(0.01f);
// Clipper refuses coordinates beyond this.
constexpr double LargestCoordinate = double(0x3FFFFFFFFFFFFFFFLL);

// One point, each coordinate rounded half away from zero; what Clipper
// cannot take raises its own exception.
ClipperLib::IntPoint polygonPoint(const QPointF &point)
{
    auto coordinate = [](double value) {
        if (!std::isfinite(value) || std::abs(value) >= LargestCoordinate)
            throw ClipperLib::clipperException("Coordinate outside allowed range");
        // llround rounds half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        return ClipperLib::cInt(std::llround(value));
    };
    return ClipperLib::IntPoint(coordinate(point.x()), coordinate(point.y()));
}

// The path as Clipper sees it: scaled, curves flattened, closed.
BezierPath preparedForPolygons(const BezierPath &path, double scale)
{
    // Flattening follows the scaling, so the flatness is measured in scaled units.
    BezierPath flat = path.transformed(QTransform::fromScale(scale, scale)).flattened(ConversionFlatness);
    if (!BRTNSBezierPathExtension::isPathClosed(flat))
        flat.closePath();
    return flat;
}

// Walks the prepared path: `point` for each polygon point, `endPolygon` where
// a subpath ends.
template<typename PointFn, typename EndFn>
void walkPolygons(const BezierPath &flat, bool closeAddsStart, PointFn point, EndFn endPolygon)
{
    // True while points have been emitted for a subpath that has not been ended yet.
    bool subpathOpen = false;
    for (qsizetype i = 0; i < flat.elementCount(); ++i) {
        QPointF p[3];
        const PathElement kind = flat.elementAt(i, p);
        if (kind == PathElement::ClosePath) {
            if (closeAddsStart)
                point(polygonPoint(p[0]));
            endPolygon();
            subpathOpen = false;
            continue;
        }
        // A move-to while a subpath is open ends that polygon before its own point starts the next
        // one.
        if (kind == PathElement::MoveTo && subpathOpen)
            endPolygon();
        else if (kind != PathElement::MoveTo && !subpathOpen && !closeAddsStart)
            // A line after a close-path starts a polygon again from the
            // subpath start (in one polygon, the close-path just added it).
            point(polygonPoint(flat.subpathStartPoint(i)));
        point(polygonPoint(p[0]));
        subpathOpen = true;
    }
    if (subpathOpen)
        endPolygon();
}

// Polygons of a path that may hold coordinates Clipper cannot take.
ClipperLib::Paths checkedPolygons(const BezierPath &path, double scale)
{
    ClipperLib::Paths polygons;
    ClipperLib::Path current;
    walkPolygons(
        preparedForPolygons(path, scale), false, [&](const ClipperLib::IntPoint &p) { current.push_back(p); },
        [&] {
            // Each subpath becomes its own polygon. current is cleared after being moved from, so
            // it can be reused.
            polygons.push_back(std::move(current));
            current.clear();
        });
    return polygons;
}

BezierPath emptyResult()
{
    return BezierPath();
}

ClipperLib::JoinType clipperJoinType(quint64 joinStyle)
{
    // Clipper numbers its joins square 0, round 1, miter 2: map by name.
    switch (joinStyle) {
    case quint64(LineJoinStyle::Miter):
        return ClipperLib::jtMiter;
    case quint64(LineJoinStyle::Round):
        return ClipperLib::jtRound;
    default:
        return ClipperLib::jtSquare;
    }
}

} // namespace

ClipperLib::Path PolygonFromBezierPath(const BezierPath &path, double scale)
{
    ClipperLib::Path polygon;
    try {
        walkPolygons(
            preparedForPolygons(path, scale), true, [&](const ClipperLib::IntPoint &p) { polygon.push_back(p); },
            [] {});
    } catch (const ClipperLib::clipperException &) {
        // One coordinate out of range empties the whole polygon, not just that point.
        return {};
    }
    return polygon;
}

ClipperLib::Paths PolygonsFromBezierPath(const BezierPath &path, double scale)
{
    try {
        return checkedPolygons(path, scale);
    } catch (const ClipperLib::clipperException &) {
        return {};
    }
}

BezierPath BezierPathFromPolygons(const ClipperLib::Paths &polygons, double scale)
{
    BezierPath path;
    for (const ClipperLib::Path &polygon : polygons) {
        if (polygon.empty())
            continue;
        // Clipper polygons are implicitly closed. Each becomes a move-to, its line-tos and a
        // close-path, except a single point, which stays a lone move-to.
        path.moveTo(QPointF(double(polygon.front().X), double(polygon.front().Y)));
        for (size_t i = 1; i < polygon.size(); ++i)
            path.lineTo(QPointF(double(polygon[i].X), double(polygon[i].Y)));
        if (polygon.size() > 1)
            path.closePath();
    }
    // Undoes the conversion scale. With scale 10, the point (37, -12) becomes (3.7, -1.2).
    path.transform(QTransform::fromScale(1 / scale, 1 / scale));
    return path;
}

namespace ClipperExtensions {

BezierPath bezierPathByIntersectingPath(const BezierPath &self, const BezierPath &path)
{
    return bezierPathByApplyingBooleanOperationWithPath(self, IntersectionOperation, path);
}

BezierPath bezierPathByUnionWithPath(const BezierPath &self, const BezierPath &path)
{
    return bezierPathByApplyingBooleanOperationWithPath(self, UnionOperation, path);
}

BezierPath bezierPathByDifferenceWithPath(const BezierPath &self, const BezierPath &path)
{
    return bezierPathByApplyingBooleanOperationWithPath(self, DifferenceOperation, path);
}

BezierPath bezierPathByXORWithPath(const BezierPath &self, const BezierPath &path)
{
    return bezierPathByApplyingBooleanOperationWithPath(self, XOROperation, path);
}

BezierPath bezierPathByApplyingBooleanOperationWithPath(const BezierPath &self, quint64 operation,
                                                        const BezierPath &path)
{
    // Codes 0 to 3 are cast straight to ClipperLib::ClipType.
    if (operation > XOROperation)
        return emptyResult();
    try {
        ClipperLib::Clipper clipper;
        // A polygon of fewer than three distinct points is refused: it
        // encloses nothing, which is the answer wanted.
        clipper.AddPaths(checkedPolygons(self, ConversionScale), ClipperLib::ptSubject, true);
        clipper.AddPaths(checkedPolygons(path, ConversionScale), ClipperLib::ptClip, true);
        ClipperLib::Paths solution;
        // Clipper answering false yields an empty path rather than a partial one.
        if (!clipper.Execute(ClipperLib::ClipType(operation), solution, ClipperLib::pftEvenOdd,
                             ClipperLib::pftEvenOdd))
            return emptyResult();
        return BezierPathFromPolygons(solution, ConversionScale);
    } catch (const ClipperLib::clipperException &) {
        return emptyResult();
    }
}

BezierPath bezierPathWithOffsetJoinStyleMiterLimit(const BezierPath &self, double offset, quint64 joinStyle,
                                                   double miterLimit)
{
    if (offset == 0.0)
        return self;
    // An infinite or NaN offset gives an empty path before any conversion.
    if (!std::isfinite(offset))
        return emptyResult();
    try {
        // Holes must be oriented as holes before they can shrink as holes.
        ClipperLib::Paths polygons = checkedPolygons(self, ConversionScale);
        ClipperLib::SimplifyPolygons(polygons, ClipperLib::pftEvenOdd);
        ClipperLib::ClipperOffset offsetter(miterLimit);
        offsetter.AddPaths(polygons, clipperJoinType(joinStyle), ClipperLib::etClosedPolygon);
        ClipperLib::Paths solution;
        // The offset is scaled like the coordinates: 1.5 units becomes 15 Clipper units.
        offsetter.Execute(solution, offset * ConversionScale);
        return BezierPathFromPolygons(solution, ConversionScale);
    } catch (const ClipperLib::clipperException &) {
        return emptyResult();
    }
}

BezierPath bezierPathWithOffset(const BezierPath &self, double offset)
{
    return bezierPathWithOffsetJoinStyleMiterLimit(self, offset, quint64(self.lineJoinStyle()), self.miterLimit());
}

bool isClosed(const BezierPath &self)
{
    return BRTNSBezierPathExtension::subpathContainingElementIsClosed(self, 0);
}

} // namespace ClipperExtensions
