/*
 * Implements a Bézier path as a list of move, line, cubic and close elements, together with stroke
 * attributes copied from process-wide defaults when each path is built. Every element records the
 * index of the MoveTo that opened its subpath; ClosePath points, currentPoint and flattening use
 * that index to find where a closed subpath returns. The builder methods only append elements.
 * flattened, reversed and transformed make new paths from those elements, and toPainterPath and
 * pen translate the path and its attributes into Qt for contains, stroke and fill. Element indexes
 * out of range raise a ProgrammerError.
 */
#include "tabwright/platform/BezierPath.h"

#include "tabwright/platform/ProgrammerError.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace tabwright;

namespace tabwright {

namespace {

// These are process-wide defaults. A path reads them only in its constructor, so changing a
// default later leaves existing paths as they are.
struct Defaults
{
    double flatness = 0.6;
    double lineWidth = 1.0;
    double miterLimit = 10.0;
    LineCapStyle lineCap = LineCapStyle::Butt;
    LineJoinStyle lineJoin = LineJoinStyle::Miter;
    WindingRule windingRule = WindingRule::NonZero;
};

Defaults &defaults()
{
    static Defaults values;
    return values;
}

// Four cubics through the quarter points approximate a circle best with
// their control points this far along the tangents (in radii).
constexpr double Kappa = 0.5522847498307936;

// Caps the recursion in flattenCurve: a single cubic yields at most 2^16 line segments, however
// small the flatness.
constexpr int MaximumFlatteningDepth = 16;

// Returns the perpendicular distance from p to the infinite line through a and b, computed as the
// cross product divided by the length of ab. When a and b coincide it returns the plain distance
// to a. Example: p (1,1), a (0,0), b (2,0) gives |2·1 − 0·1| / 2 = 1.
double distanceToLine(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double length = std::hypot(ab.x(), ab.y());
    if (!(length > 0))
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    return std::abs(ab.x() * (p.y() - a.y()) - ab.y() * (p.x() - a.x())) / length;
}

// Appends lines that approximate the cubic from p0 to p3; the start point itself is not appended.
// The error measure is the larger of the two control points' distances from the chord. While that
// error exceeds flatness, the curve is split at t = 0.5 and both halves are flattened in turn.
void flattenCurve(BezierPath &out, QPointF p0, QPointF c1, QPointF c2, QPointF p3,
                  double flatness, int depth)
{
    const double deviation = std::max(distanceToLine(c1, p0, p3), distanceToLine(c2, p0, p3));
    // The negated test also stops on NaN points or a NaN flatness.
    if (depth >= MaximumFlatteningDepth || !(deviation > flatness)) {
        out.lineTo(p3);
        return;
    }
    // These are de Casteljau midpoints. a, q and b lie between neighbouring points, l2 and r1 lie
    // between those, and middle is the curve point at t = 0.5. The two halves are (p0, a, l2,
    // middle) and (middle, r1, b, p3).
    const QPointF a = (p0 + c1) * 0.5, q = (c1 + c2) * 0.5, b = (c2 + p3) * 0.5;
    const QPointF l2 = (a + q) * 0.5, r1 = (q + b) * 0.5;
    const QPointF middle = (l2 + r1) * 0.5;
    flattenCurve(out, p0, a, l2, middle, flatness, depth + 1);
    flattenCurve(out, middle, r1, b, p3, flatness, depth + 1);
}

// One drawn segment of a subpath, for reversing.
struct Segment
{
    PathElement kind;
    QPointF control1, control2, end;
};

// A subpath collected by reversed: its start point, its drawn segments in order, and whether a
// ClosePath ended it.
struct Subpath
{
    QPointF start;
    std::vector<Segment> segments;
    bool closed = false;
};

} // namespace

// Copies the current defaults into the new path's attributes; the dash starts empty with phase 0.
BezierPath::BezierPath()
    : d(new Data)
{
    const Defaults &values = defaults();
    d->attributes = {values.lineWidth, values.lineCap, values.lineJoin, values.miterLimit,
                     values.windingRule, values.flatness, {}, 0};
}

BezierPath::BezierPath(const BezierPath &other) = default;
BezierPath::BezierPath(BezierPath &&other) noexcept = default;
BezierPath &BezierPath::operator=(const BezierPath &other) = default;
BezierPath &BezierPath::operator=(BezierPath &&other) noexcept = default;
BezierPath::~BezierPath() = default;

// Gives a path with the same attributes and no elements. flattened and reversed build on it, so
// their results keep the stroke settings.
BezierPath BezierPath::emptyCopy() const
{
    BezierPath out;
    out.d->attributes = d->attributes;
    return out;
}

// detach gives the copy its own data, so changing the copy leaves this path unchanged.
BezierPath BezierPath::detachedCopy() const
{
    BezierPath out = *this;
    out.d.detach();
    return out;
}

BezierPath BezierPath::pathWithRect(const QRectF &rect)
{
    BezierPath path;
    path.appendRect(rect);
    return path;
}

BezierPath BezierPath::pathWithOvalInRect(const QRectF &rect)
{
    BezierPath path;
    path.appendOval(rect);
    return path;
}

// QPainterPath has no close element. So a subpath whose last point exactly equals its MoveTo point
// is given a ClosePath; this is checked before each new MoveTo and once at the end.
BezierPath BezierPath::fromPainterPath(const QPainterPath &source)
{
    BezierPath path;
    path.setWindingRule(source.fillRule() == Qt::OddEvenFill ? WindingRule::EvenOdd
                                                              : WindingRule::NonZero);
    QPointF start;
    auto closeIfBackAtStart = [&] {
        // There is nothing to close in an empty path, or in one that ends on a bare MoveTo.
        if (path.isEmpty() || path.d->elements.back().kind == PathElement::MoveTo)
            return;
        const QPointF last = path.currentPoint();
        if (last.x() == start.x() && last.y() == start.y())
            path.closePath();
    };
    for (int i = 0; i < source.elementCount(); ++i) {
        const QPainterPath::Element e = source.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            closeIfBackAtStart();
            start = e;
            path.moveTo(e);
            break;
        case QPainterPath::LineToElement:
            path.lineTo(e);
            break;
        case QPainterPath::CurveToElement:
            // A cubic arrives as one CurveTo element followed by two data elements, the second
            // control and the end, and the index skips past them. A cubic cut short at the end of
            // the path is dropped.
            if (i + 2 < source.elementCount()) {
                path.cubicTo(e, source.elementAt(i + 1), source.elementAt(i + 2));
                i += 2;
            }
            break;
        // Data elements not consumed by a preceding CurveTo are ignored.
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    closeIfBackAtStart();
    return path;
}

// Each element stores the index of its subpath's MoveTo. Elements added before any MoveTo store
// whatever lastMoveTo holds, which removeAllPoints resets to -1.
void BezierPath::append(PathElement kind, QPointF p0, QPointF p1, QPointF p2)
{
    Data &data = *d;
    if (kind == PathElement::MoveTo)
        data.lastMoveTo = qsizetype(data.elements.size());
    Element element;
    element.kind = kind;
    element.p[0] = p0;
    element.p[1] = p1;
    element.p[2] = p2;
    element.subpathStart = data.lastMoveTo;
    data.elements.push_back(element);
}

void BezierPath::moveTo(QPointF point)
{
    append(PathElement::MoveTo, point);
}

void BezierPath::lineTo(QPointF point)
{
    append(PathElement::LineTo, point);
}

// Points are stored in drawing order: both controls first, then the end, so p[2] is the end of
// every curve.
void BezierPath::curveTo(QPointF end, QPointF control1, QPointF control2)
{
    append(PathElement::CurveTo, control1, control2, end);
}

void BezierPath::closePath()
{
    append(PathElement::ClosePath);
}

void BezierPath::appendPath(const BezierPath &other)
{
    // Copy first: `other` may share this path's data.
    const std::vector<Element> elements = other.d->elements;
    for (const Element &e : elements)
        appendElement(e);
}

// Appends the corners (x0,y0), (x1,y0), (x1,y1) and (x0,y1), then a ClosePath back to the first. A
// negative width or height reverses the winding direction.
void BezierPath::appendRect(const QRectF &rect)
{
    const double x0 = rect.x(), y0 = rect.y();
    const double x1 = x0 + rect.width(), y1 = y0 + rect.height();
    moveTo({x0, y0});
    lineTo({x1, y0});
    lineTo({x1, y1});
    lineTo({x0, y1});
    closePath();
}

// Starts at the rightmost point and draws four quarter cubics through the bottom, left and top
// midpoints (y pointing down) back to the start. Example: a 100×100 rect at the origin has its
// first curve running from (100,50) to (50,100), with controls at (100,77.6) and (77.6,100).
void BezierPath::appendOval(const QRectF &rect)
{
    const double rx = rect.width() * 0.5, ry = rect.height() * 0.5;
    const double cx = rect.x() + rx, cy = rect.y() + ry;
    const double kx = rx * Kappa, ky = ry * Kappa;
    const double x0 = rect.x(), x1 = rect.x() + rect.width();
    const double y0 = rect.y(), y1 = rect.y() + rect.height();
    moveTo({x1, cy});
    curveTo({cx, y1}, {x1, cy + ky}, {cx + kx, y1});
    curveTo({x0, cy}, {cx - kx, y1}, {x0, cy + ky});
    curveTo({cx, y0}, {x0, cy - ky}, {cx - kx, y0});
    curveTo({x1, cy}, {cx + kx, y0}, {x1, cy - ky});
    closePath();
}

// Adds one LineTo for each point, the first point included; no MoveTo is added.
void BezierPath::appendPoints(std::span<const QPointF> points)
{
    for (QPointF p : points)
        lineTo(p);
}

// Draws a line from the current point to where a circle of the given radius touches the leg toward
// point1. It then draws the arc tangent to both legs, ending where the circle touches the leg from
// point1 toward point2. A radius that is not positive or not finite, a zero-length leg, or legs on
// one line all fall back to a straight line to point1.
void BezierPath::appendArcFromPointToPoint(QPointF point1, QPointF point2, double radius)
{
    const QPointF p0 = currentPoint();
    const QPointF u = p0 - point1, v = point2 - point1;
    const double lengthU = std::hypot(u.x(), u.y()), lengthV = std::hypot(v.x(), v.y());
    const double cross = u.x() * v.y() - u.y() * v.x();
    if (!(radius > 0) || !(lengthU > 0) || !(lengthV > 0) || cross == 0
        || !std::isfinite(cross) || !std::isfinite(radius)) {
        lineTo(point1);
        return;
    }
    const QPointF unitU = u / lengthU, unitV = v / lengthV;
    const double cosine = std::clamp(unitU.x() * unitV.x() + unitU.y() * unitV.y(), -1.0, 1.0);
    const double angle = std::acos(cosine); // between the two legs at point1
    // Example: current point (0,0), point1 (10,0), point2 (10,10), radius 5. The legs meet at 90°,
    // so both tangent points lie 5 / tan 45° = 5 from point1, at (5,0) and (10,5). The centre lies
    // 5 / sin 45° ≈ 7.07 along the bisector, at (5,5).
    const double tangentDistance = radius / std::tan(angle * 0.5);
    const QPointF tangent1 = point1 + unitU * tangentDistance;
    const QPointF tangent2 = point1 + unitV * tangentDistance;
    QPointF bisector = unitU + unitV;
    bisector /= std::hypot(bisector.x(), bisector.y());
    const QPointF centre = point1 + bisector * (radius / std::sin(angle * 0.5));
    // A non-finite centre or tangent distance also falls back to a line to point1, before anything
    // has been appended.
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()) || !std::isfinite(tangentDistance)) {
        lineTo(point1);
        return;
    }
    lineTo(tangent1);

    const double startAngle = std::atan2(tangent1.y() - centre.y(), tangent1.x() - centre.x());
    const double endAngle = std::atan2(tangent2.y() - centre.y(), tangent2.x() - centre.x());
    double sweep = endAngle - startAngle;
    // The arc is always the short way round: less than half a turn.
    if (sweep > std::numbers::pi)
        sweep -= 2 * std::numbers::pi;
    else if (sweep < -std::numbers::pi)
        sweep += 2 * std::numbers::pi;
    // A sweep of more than a quarter turn is split into two cubics. Each handle is radius · 4/3 ·
    // tan(step/4). In the 90° example the sweep runs from −90° to 0°, so one piece is used, with
    // handle 5 · 4/3 · tan 22.5° ≈ 2.76.
    const int pieces = std::abs(sweep) > std::numbers::pi / 2 ? 2 : 1;
    const double step = sweep / pieces;
    const double handle = radius * 4.0 / 3.0 * std::tan(step / 4);
    double a = startAngle;
    for (int i = 0; i < pieces; ++i) {
        const double b = a + step;
        // The first and last pieces use the tangent points computed above instead of recomputing
        // them from angles, so the arc meets the line exactly at tangent1 and ends exactly on
        // tangent2.
        const QPointF from = i == 0 ? tangent1
                                    : centre + QPointF(std::cos(a), std::sin(a)) * radius;
        const QPointF to = i == pieces - 1 ? tangent2
                                           : centre + QPointF(std::cos(b), std::sin(b)) * radius;
        // The controls lie along the circle's tangent at each end, (−sin, cos) for an increasing
        // angle. A negative sweep makes the handle negative, which turns both controls the other
        // way.
        const QPointF c1 = from + QPointF(-std::sin(a), std::cos(a)) * handle;
        const QPointF c2 = to - QPointF(-std::sin(b), std::cos(b)) * handle;
        curveTo(to, c1, c2);
        a = b;
    }
}

// Also resets lastMoveTo, so elements added later, before any new MoveTo, have no subpath start.
void BezierPath::removeAllPoints()
{
    d->elements.clear();
    d->lastMoveTo = -1;
}

// Fills points with as many points as PathElementPointCount gives for the element's kind: for
// CurveTo, the two controls and then the end. For ClosePath, which stores no point, it gives the
// subpath's start point, so the array must hold at least one point.
PathElement BezierPath::elementAt(qsizetype index, QPointF *points) const
{
    if (index < 0 || index >= elementCount())
        ProgrammerError::raise(QStringLiteral("NSRangeException"),
                               QStringLiteral("index (%1) beyond bounds (%2)")
                                   .arg(index).arg(elementCount()));
    const Element &e = d->elements[size_t(index)];
    if (points) {
        if (e.kind == PathElement::ClosePath)
            points[0] = subpathStartPoint(index);
        else
            std::copy_n(e.p, PathElementPointCount[int(e.kind)], points);
    }
    return e.kind;
}

// Overwrites only as many points as the element's kind uses; the kind itself cannot be changed
// here.
void BezierPath::setElementPoints(qsizetype index, const QPointF *points)
{
    if (index < 0 || index >= elementCount())
        ProgrammerError::raise(QStringLiteral("NSRangeException"),
                               QStringLiteral("index (%1) beyond bounds (%2)")
                                   .arg(index).arg(elementCount()));
    Element &e = d->elements[size_t(index)];
    std::copy_n(points, PathElementPointCount[int(e.kind)], e.p);
}

// Returns the MoveTo point of the subpath that holds index, or the origin when the element comes
// before any MoveTo.
QPointF BezierPath::subpathStartPoint(qsizetype index) const
{
    const qsizetype start = d->elements[size_t(index)].subpathStart;
    return start < 0 ? QPointF(0, 0) : d->elements[size_t(start)].p[0];
}

// Returns the end point of the last element. After a ClosePath that is the subpath's start, and
// for an empty path it is the origin.
QPointF BezierPath::currentPoint() const
{
    if (isEmpty())
        return QPointF(0, 0);
    const Element &e = d->elements.back();
    switch (e.kind) {
    case PathElement::MoveTo:
    case PathElement::LineTo:
        return e.p[0];
    case PathElement::CurveTo:
        return e.p[2];
    case PathElement::ClosePath:
        break;
    }
    return subpathStartPoint(elementCount() - 1);
}

// Takes the box around every stored point, control points included, so a curve's box can be larger
// than what is drawn. An empty path gives a zero-sized rect at the origin.
QRectF BezierPath::bounds() const
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Element &e : d->elements) {
        for (int k = 0; k < PathElementPointCount[int(e.kind)]; ++k) {
            const QPointF p = e.p[k];
            if (!any) {
                x0 = x1 = p.x();
                y0 = y1 = p.y();
                any = true;
            } else {
                x0 = std::min(x0, p.x());
                x1 = std::max(x1, p.x());
                y0 = std::min(y0, p.y());
                y1 = std::max(y1, p.y());
            }
        }
    }
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

// Copies MoveTo, LineTo and ClosePath as they are, and replaces each CurveTo with the lines
// flattenCurve makes from the current point. current follows that point and returns to the subpath
// start after a ClosePath.
BezierPath BezierPath::flattened(double flatness) const
{
    BezierPath out = emptyCopy();
    QPointF current(0, 0);
    for (qsizetype i = 0; i < elementCount(); ++i) {
        const Element &e = d->elements[size_t(i)];
        switch (e.kind) {
        case PathElement::MoveTo:
            out.moveTo(e.p[0]);
            current = e.p[0];
            break;
        case PathElement::LineTo:
            out.lineTo(e.p[0]);
            current = e.p[0];
            break;
        case PathElement::CurveTo:
            flattenCurve(out, current, e.p[0], e.p[1], e.p[2], flatness, 0);
            current = e.p[2];
            break;
        case PathElement::ClosePath:
            out.closePath();
            current = subpathStartPoint(i);
            break;
        }
    }
    return out;
}

// First splits the path into subpaths, then writes them from last to first. Each subpath is
// written from its end back to its start, with each curve's controls swapped. Example: M(0,0)
// L(10,0) L(10,10) Z becomes M(10,10) L(10,0) L(0,0) Z.
BezierPath BezierPath::reversed() const
{
    std::vector<Subpath> subpaths;
    QPointF current(0, 0);
    for (qsizetype i = 0; i < elementCount(); ++i) {
        const Element &e = d->elements[size_t(i)];
        if (e.kind == PathElement::MoveTo) {
            subpaths.push_back({e.p[0], {}, false});
            current = e.p[0];
            continue;
        }
        // Drawing that comes before any MoveTo, or that follows a ClosePath without a new MoveTo,
        // opens a subpath at the current point.
        if (subpaths.empty() || subpaths.back().closed)
            subpaths.push_back({current, {}, false});
        Subpath &subpath = subpaths.back();
        switch (e.kind) {
        case PathElement::LineTo:
            subpath.segments.push_back({e.kind, {}, {}, e.p[0]});
            current = e.p[0];
            break;
        case PathElement::CurveTo:
            subpath.segments.push_back({e.kind, e.p[0], e.p[1], e.p[2]});
            current = e.p[2];
            break;
        case PathElement::ClosePath:
            subpath.closed = true;
            current = subpath.start;
            break;
        case PathElement::MoveTo:
            break;
        }
    }

    BezierPath out = emptyCopy();
    out.reserve(elementCount());
    for (auto s = subpaths.rbegin(); s != subpaths.rend(); ++s) {
        const std::vector<Segment> &segments = s->segments;
        out.moveTo(segments.empty() ? s->start : segments.back().end);
        for (size_t k = segments.size(); k-- > 0;) {
            // Segment k runs from the end of segment k−1, or from the subpath start when k is 0,
            // so the reversed segment ends there.
            const QPointF to = k == 0 ? s->start : segments[k - 1].end;
            if (segments[k].kind == PathElement::CurveTo)
                out.curveTo(to, segments[k].control2, segments[k].control1);
            else
                out.lineTo(to);
        }
        if (s->closed)
            out.closePath();
    }
    return out;
}

// Maps each stored point, control points included. ClosePath stores no point, and it follows the
// mapped MoveTo.
void BezierPath::transform(const QTransform &matrix)
{
    for (Element &e : d->elements)
        for (int k = 0; k < PathElementPointCount[int(e.kind)]; ++k)
            e.p[k] = matrix.map(e.p[k]);
}

BezierPath BezierPath::transformed(const QTransform &matrix) const
{
    BezierPath out = *this;
    out.transform(matrix);
    return out;
}

// The winding rule decides the result through the fill rule that toPainterPath sets.
bool BezierPath::contains(QPointF point) const
{
    return toPainterPath().contains(point);
}

void BezierPath::setLineWidth(double width)
{
    d->attributes.lineWidth = width;
}

void BezierPath::setLineCapStyle(LineCapStyle cap)
{
    d->attributes.lineCap = cap;
}

void BezierPath::setLineJoinStyle(LineJoinStyle join)
{
    d->attributes.lineJoin = join;
}

void BezierPath::setMiterLimit(double limit)
{
    d->attributes.miterLimit = limit;
}

void BezierPath::setWindingRule(WindingRule rule)
{
    d->attributes.windingRule = rule;
}

void BezierPath::setFlatness(double flatness)
{
    d->attributes.flatness = flatness;
}

void BezierPath::setLineDash(const QList<double> &pattern, double phase)
{
    d->attributes.dash = pattern;
    d->attributes.dashPhase = phase;
}

double BezierPath::defaultFlatness() { return defaults().flatness; }
void BezierPath::setDefaultFlatness(double flatness) { defaults().flatness = flatness; }
double BezierPath::defaultLineWidth() { return defaults().lineWidth; }
void BezierPath::setDefaultLineWidth(double width) { defaults().lineWidth = width; }
double BezierPath::defaultMiterLimit() { return defaults().miterLimit; }
void BezierPath::setDefaultMiterLimit(double limit) { defaults().miterLimit = limit; }
LineCapStyle BezierPath::defaultLineCapStyle() { return defaults().lineCap; }
void BezierPath::setDefaultLineCapStyle(LineCapStyle cap) { defaults().lineCap = cap; }
LineJoinStyle BezierPath::defaultLineJoinStyle() { return defaults().lineJoin; }
void BezierPath::setDefaultLineJoinStyle(LineJoinStyle join) { defaults().lineJoin = join; }
WindingRule BezierPath::defaultWindingRule() { return defaults().windingRule; }
void BezierPath::setDefaultWindingRule(WindingRule rule) { defaults().windingRule = rule; }

// Only the geometry and the fill rule are carried over; pen translates the stroke attributes.
QPainterPath BezierPath::toPainterPath() const
{
    QPainterPath path;
    path.setFillRule(d->attributes.windingRule == WindingRule::EvenOdd ? Qt::OddEvenFill
                                                                    : Qt::WindingFill);
    for (const Element &e : d->elements) {
        switch (e.kind) {
        case PathElement::MoveTo:
            path.moveTo(e.p[0]);
            break;
        case PathElement::LineTo:
            path.lineTo(e.p[0]);
            break;
        case PathElement::CurveTo:
            path.cubicTo(e.p[0], e.p[1], e.p[2]);
            break;
        case PathElement::ClosePath:
            path.closeSubpath();
            break;
        }
    }
    return path;
}

// Cap styles other than Round and Square become a flat cap, and join styles other than Round and
// Bevel become a miter join.
QPen BezierPath::pen(const QColor &color) const
{
    const Attributes &a = d->attributes;
    QPen pen(color);
    pen.setWidthF(a.lineWidth);
    pen.setCapStyle(a.lineCap == LineCapStyle::Round    ? Qt::RoundCap
                    : a.lineCap == LineCapStyle::Square ? Qt::SquareCap
                                                         : Qt::FlatCap);
    pen.setJoinStyle(a.lineJoin == LineJoinStyle::Round   ? Qt::RoundJoin
                     : a.lineJoin == LineJoinStyle::Bevel ? Qt::BevelJoin
                                                           : Qt::MiterJoin);
    // Qt measures the miter from the join point, half of the PostScript
    // length from the inner to the outer corner.
    pen.setMiterLimit(a.miterLimit * 0.5);
    if (!a.dash.isEmpty()) {
        // Qt counts dashes in line widths and needs an even count; PostScript
        // repeats an odd pattern to make one.
        const double unit = std::max(a.lineWidth, 1.0);
        // Lines thinner than 1 are counted as width 1 here. Example: width 2, dash {6, 2, 4} and
        // phase 4 give the pattern 3, 1, 2, 3, 1, 2 and an offset of 2.
        QList<qreal> pattern;
        for (double length : a.dash)
            pattern.append(length / unit);
        if (pattern.size() % 2)
            pattern.append(pattern);
        pen.setDashPattern(pattern);
        pen.setDashOffset(a.dashPhase / unit);
    }
    return pen;
}

void BezierPath::stroke(QPainter &painter) const
{
    // Only the painter's pen colour is used; width, caps, joins and dashes come from this path.
    painter.strokePath(toPainterPath(), pen(painter.pen().color()));
}

void BezierPath::fill(QPainter &painter) const
{
    painter.fillPath(toPainterPath(), painter.brush());
}

bool BezierPath::operator==(const BezierPath &other) const
{
    // Paths that share one data object are equal without any further comparison.
    if (d == other.d)
        return true;
    const Data &a = *d, &b = *other.d;
    if (!(a.attributes == b.attributes) || a.elements.size() != b.elements.size())
        return false;
    for (size_t i = 0; i < a.elements.size(); ++i) {
        const Element &x = a.elements[i], &y = b.elements[i];
        if (x.kind != y.kind)
            return false;
        // Only the points each kind uses are compared, with exact floating-point equality. Paths
        // holding NaN points are therefore unequal unless they share data.
        for (int k = 0; k < PathElementPointCount[int(x.kind)]; ++k)
            if (x.p[k].x() != y.p[k].x() || x.p[k].y() != y.p[k].y())
                return false;
    }
    return true;
}

} // namespace tabwright
