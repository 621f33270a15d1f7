/*
 * Implements the point, line, Bézier and rectangle helpers declared in ZQGeometry.h. The
 * nearest-point search on a cubic works as a chain: ZQNearestPointOnCurve builds a fifth-degree
 * polynomial in Bernstein form, ZQFindRoots subdivides it with ZQBezierPoint until each piece has
 * one flat crossing, and the roots are compared with both ends. The handle functions share one
 * numbering through handlePoint and the two mirroring tables, which ZQResizeRectWithHandle uses to
 * report the handle a dragged point has become.
 */
#include "tabwright/FoundationExtensions/Geometry/ZQGeometry.h"

#include "tabwright/platform/Geometry.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

using namespace tabwright;

using namespace Geometry;

namespace {

// Code 4 falls to the default branch together with every unknown code, so each of them answers the
// (minX, minY) corner.
QPointF handlePoint(ZQHandleCode code, const QRectF &r)
{
    switch (code) {
    case 0: return {midX(r), minY(r)};
    case 1: return {minX(r), midY(r)};
    case 2: return {midX(r), maxY(r)};
    case 3: return {maxX(r), midY(r)};
    case 5: return {maxX(r), minY(r)};
    case 6: return {maxX(r), maxY(r)};
    case 7: return {minX(r), maxY(r)};
    case 8: return {midX(r), midY(r)};
    default: return {minX(r), minY(r)};
    }
}

// The handle on the other side when the x edge (horizontal) or the y edge
// (vertical) of the handle has passed its opposite edge.
ZQHandleCode mirroredHorizontally(ZQHandleCode code)
{
    // Swaps min-x and max-x handles: left and right edge middles, and the corners pairwise along
    // each horizontal edge.
    switch (code) {
    case 1: return 3;
    case 3: return 1;
    case 4: return 5;
    case 5: return 4;
    case 6: return 7;
    case 7: return 6;
    default: return code;
    }
}

ZQHandleCode mirroredVertically(ZQHandleCode code)
{
    // Swaps min-y and max-y handles, keeping the x side of each corner.
    switch (code) {
    case 0: return 2;
    case 2: return 0;
    case 4: return 7;
    case 7: return 4;
    case 5: return 6;
    case 6: return 5;
    default: return code;
    }
}

// Counts how often the control points' y values change sign; a Bernstein polynomial has no more
// roots in its interval than this count, and none when it is 0.
int signChanges(const QPointF w[6])
{
    int changes = 0;
    bool negative = w[0].y() < 0;
    for (int i = 1; i < 6; ++i) {
        const bool next = w[i].y() < 0;
        if (next != negative)
            ++changes;
        negative = next;
    }
    return changes;
}

// Whether the control polygon hugs its chord closely enough that the chord's
// crossing of the x axis is the root.
bool controlPolygonFlatEnough(const QPointF w[6])
{
    // The chord from w[0] to w[5] as the line a·x + b·y + c = 0.
    const double a = w[0].y() - w[5].y();
    const double b = w[5].x() - w[0].x();
    const double c = w[0].x() * w[5].y() - w[5].x() * w[0].y();
    const double abSquared = a * a + b * b;
    double above = 0, below = 0;
    for (int i = 1; i < 5; ++i) {
        // The signed value of the line equation at an inner control point, widened into a signed
        // distance term so that the extremes on each side can be kept.
        const double v = a * w[i].x() + b * w[i].y() + c;
        const double distance = v * v / abSquared * (v < 0 ? -1 : 1);
        above = std::max(above, distance);
        below = std::min(below, distance);
    }
    // The two extremes give lines parallel to the chord; where they cross the x axis bounds the
    // root, and half their spread must fall below 2^-65.
    const double intercept1 = (c + above) / -a;
    const double intercept2 = (c + below) / -a;
    const double error = 0.5 * std::abs(intercept1 - intercept2);
    return error < std::ldexp(1.0, -65);
}

} // namespace

double ZQSnapAngleTo45(double degrees)
{
    // Each 45° band is centred on its multiple: 50 gives 45, 100 gives 90 (100 ≤ 112.5); anything
    // above 337.5, and every negative angle, gives 0.
    if (degrees <= 22.5)
        return 0;
    for (int band = 1; band < 8; ++band)
        if (degrees <= 22.5 + 45.0 * band)
            return 45.0 * band;
    return 0;
}

double ZQSlope(QPointF a, QPointF b)
{
    // The result is in radians, from atan2 of the y and x differences.
    return double(std::atan2(float(b.y() - a.y()), float(b.x() - a.x())));
}

double ZQDistance(QPointF a, QPointF b)
{
    return double(std::hypot(float(b.x() - a.x()), float(b.y() - a.y())));
}

double ZQFractionAlongLine(QPointF p, QPointF a, QPointF b)
{
    // A ratio of distances, not a projection: p = (5, 5) on a = (0, 0), b = (10, 0) gives 7.07 /
    // 10 = 0.707, and points past b give values above 1.
    const double length = ZQDistance(a, b);
    if (length == 0)
        return 0;
    return ZQDistance(a, p) / length;
}

QPointF ZQMidpoint(QPointF a, QPointF b)
{
    return {(a.x() + b.x()) * 0.5, (a.y() + b.y()) * 0.5};
}

QPointF ZQInterpolate(QPointF a, QPointF b, double t)
{
    return {a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t};
}

double ZQSquaredLength(QPointF v)
{
    return v.x() * v.x() + v.y() * v.y();
}

QPointF ZQDiffPoint(QPointF a, QPointF b)
{
    return {a.x() - b.x(), a.y() - b.y()};
}

double ZQSquaredDistance(QPointF a, QPointF b)
{
    return ZQSquaredLength(ZQDiffPoint(a, b));
}

QPointF ZQSumPoint(QPointF a, QPointF b)
{
    return {a.x() + b.x(), a.y() + b.y()};
}

QPointF ZQLineIntersection(QPointF a1, QPointF a2, QPointF b1, QPointF b2)
{
    const double ma = (a2.y() - a1.y()) / (a2.x() - a1.x());
    const double mb = (b2.y() - b1.y()) / (b2.x() - b1.x());
    const double ca = a1.y() - ma * a1.x();
    const double cb = b1.y() - mb * b1.x();
    const double x = (cb - ca) / (ma - mb);
    return {x, ma * x + ca};
}

QPointF ZQSegmentIntersection(QPointF a1, QPointF a2, QPointF b1, QPointF b2)
{
    // The cross product of the two directions; zero means the lines are parallel or coincident.
    const double d = (a2.x() - a1.x()) * (b2.y() - b1.y()) - (a2.y() - a1.y()) * (b2.x() - b1.x());
    if (d == 0)
        return ZQNotFoundPoint;
    // t is the parameter along a1-a2; a1 = (0, 0), a2 = (2, 0), b1 = (1, -1), b2 = (1, 1) give d =
    // 4, t = 0.5 and the point (1, 0).
    const double t =
        ((a1.y() - b1.y()) * (b2.x() - b1.x()) - (a1.x() - b1.x()) * (b2.y() - b1.y())) / d;
    if (t >= 0 && t <= 1)
        return ZQInterpolate(a1, a2, t);
    return ZQNotFoundPoint;
}

double ZQAngleBetween(QPointF a, QPointF b, QPointF c)
{
    // A plain difference of the two slopes, not wrapped, so it can lie anywhere in (-2π, 2π).
    return ZQSlope(a, b) - ZQSlope(b, c);
}

double ZQDotProduct(QPointF u, QPointF v)
{
    return u.x() * v.x() + u.y() * v.y();
}

QPointF ZQNearestPointOnSegment(QPointF p, QPointF a, QPointF b)
{
    const double length = ZQDistance(a, b);
    // The negated test also sends a NaN length to a.
    if (!(length > 0))
        return a;
    // The projection of p on the line as a fraction of the segment, clamped to the ends below.
    const double t =
        ((p.y() - a.y()) * (b.y() - a.y()) + (p.x() - a.x()) * (b.x() - a.x())) / (length * length);
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    return ZQInterpolate(a, b, t);
}

QPointF ZQBezierPoint(const QPointF *v, int degree, double t, QPointF *left, QPointF *right)
{
    // The degree is clamped to 0 to 5 to fit the 6×6 triangle; v must hold the clamped degree + 1
    // points.
    const int n = std::clamp(degree, 0, 5);
    QPointF triangle[6][6];
    for (int i = 0; i <= n; ++i)
        triangle[0][i] = v[i];
    for (int r = 1; r <= n; ++r)
        for (int i = 0; i <= n - r; ++i)
            triangle[r][i] = triangle[r - 1][i] * (1 - t) + triangle[r - 1][i + 1] * t;
    // The left half's control points are the first entry of each row, the right half's the last
    // entry of each row read from the bottom.
    if (left)
        for (int j = 0; j <= n; ++j)
            left[j] = triangle[j][0];
    if (right)
        for (int j = 0; j <= n; ++j)
            right[j] = triangle[n - j][j];
    return triangle[n][0];
}

int ZQFindRoots(const QPointF w[6], double roots[6], int depth)
{
    const int changes = signChanges(w);
    // No sign change means no root in this piece, so the branch ends here.
    if (changes == 0)
        return 0;
    // Deep enough for any double; also ends the search near a double root,
    // where rounding can keep two sign changes alive at every level.
    if (depth >= 64) {
        roots[0] = (w[0].x() + w[5].x()) * 0.5;
        return 1;
    }
    if (changes == 1) {
        // A single crossing on a flat enough polygon is taken where the chord meets the x axis.
        if (controlPolygonFlatEnough(w)) {
            roots[0] = w[0].x() - w[0].y() * (w[5].x() - w[0].x()) / (w[5].y() - w[0].y());
            return 1;
        }
    }
    QPointF left[6], right[6];
    // Splits at t = 0.5; the halves keep x increasing, so the left roots come before the right
    // ones and the result stays in ascending order.
    ZQBezierPoint(w, 5, 0.5, left, right);
    double leftRoots[6], rightRoots[6];
    const int leftCount = ZQFindRoots(left, leftRoots, depth + 1);
    const int rightCount = ZQFindRoots(right, rightRoots, depth + 1);
    Q_ASSERT_X(leftCount < 6, "ZQFindRoots", "left_count < 6");
    Q_ASSERT_X(rightCount < 6, "ZQFindRoots", "right_count < 6");
    // Rounding could in theory add sign changes; the caller's buffer holds six.
    int count = 0;
    for (int i = 0; i < leftCount && count < 6; ++i)
        roots[count++] = leftRoots[i];
    for (int i = 0; i < rightCount && count < 6; ++i)
        roots[count++] = rightRoots[i];
    return count;
}

QPointF ZQNearestPointOnCurve(const QPointF v[4], double *t, QPointF p)
{
    // Products of binomials over a binomial, C(3, i)·C(2, j) / C(5, i + j), for multiplying a
    // cubic by a quadratic in Bernstein form; for example j = 1, i = 2 gives 3·2 / 10 = 0.6.
    static constexpr double z[3][4] = {
        {1.0, 0.6, 0.3, 0.1}, {0.4, 0.6, 0.6, 0.4}, {0.1, 0.3, 0.6, 1.0}};
    QPointF c[4], d[3];
    for (int i = 0; i < 4; ++i)
        c[i] = v[i] - p;
    for (int j = 0; j < 3; ++j)
        d[j] = (v[j + 1] - v[j]) * 3.0;
    double cd[3][4];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i)
            cd[j][i] = ZQDotProduct(d[j], c[i]);
    QPointF w[6];
    // The x of each control point is k/5, so a root's x is directly its parameter t.
    for (int k = 0; k < 6; ++k)
        w[k] = QPointF(k / 5.0, 0);
    for (int k = 0; k < 6; ++k)
        for (int i = std::max(0, k - 2); i <= std::min(k, 3); ++i) {
            const int j = k - i;
            // Coefficient k of (B(t) − p)·B′(t), whose roots are the parameters where the distance
            // to p stops changing.
            w[k].ry() += cd[j][i] * z[j][i];
        }

    double candidates[6];
    const int count = ZQFindRoots(w, candidates, 0);
    // Starts from t = 0 and replaces the best only on a strictly smaller distance, so ties keep
    // the earlier candidate; t = 1 is tried last.
    double best = ZQSquaredDistance(p, v[0]);
    double bestT = 0;
    for (int i = 0; i < count; ++i) {
        const double distance = ZQSquaredDistance(p, ZQBezierPoint(v, 3, candidates[i]));
        if (distance < best) {
            best = distance;
            bestT = candidates[i];
        }
    }
    if (ZQSquaredDistance(p, v[3]) < best)
        bestT = 1;
    if (t)
        *t = bestT;
    return ZQBezierPoint(v, 3, bestT);
}

bool ZQPointsNear(QPointF a, QPointF b, double tolerance)
{
    // A per-axis test with the bounds included, so the points may differ by up to the tolerance on
    // each axis at once.
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

bool ZQPointsClose(QPointF a, QPointF b, double tolerance)
{
    return ZQPointsNear(a, b, tolerance);
}

QPointF ZQCircleCentre(QPointF a, QPointF b, QPointF c)
{
    // Equal distance from the centre to a, b and c gives two linear equations 2(b − a)·x = |b|² −
    // |a|² and the same with c; Cramer's rule solves them, with d as the determinant.
    const double sb = ZQSquaredLength(b) - ZQSquaredLength(a);
    const double sc = ZQSquaredLength(c) - ZQSquaredLength(a);
    const double d =
        2 * ((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y()));
    return {(sb * (c.y() - a.y()) - (b.y() - a.y()) * sc) / d,
            (sc * (b.x() - a.x()) - (c.x() - a.x()) * sb) / d};
}

double ZQBezierSlope(const QPointF v[4], double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Power-basis coefficients of the cubic, so the derivative is c + 2bt + 3at², whose angle is
    // returned.
    const QPointF c = (v[1] - v[0]) * 3.0;
    const QPointF b = (v[2] - v[1]) * 3.0 - c;
    const QPointF a = v[3] - v[0] - c - b;
    return std::atan2(c.y() + 2 * b.y() * t + 3 * a.y() * t * t,
                      c.x() + 2 * b.x() * t + 3 * a.x() * t * t);
}

QRectF ZQRectAtPoint(QPointF p)
{
    return QRectF(p.x(), p.y(), 0, 0);
}

QRectF ZQRectCentredOnOrigin(QSizeF size)
{
    return QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height());
}

QPointF ZQHandlePoint(ZQHandleCode code, const QRectF &rect)
{
    return handlePoint(code, rect);
}

bool ZQIsCornerHandle(ZQHandleCode code)
{
    // Clearing the two low bits maps exactly 4 to 7 onto 4: 6 gives 4, 8 gives 8, -1 gives -4.
    return (code & ~ZQHandleCode(3)) == 4;
}

ZQHandleCode ZQResizeRectWithHandle(QRectF &rect, ZQHandleCode code, QPointF p)
{
    // Codes outside 0 to 8 leave the rect untouched and come back as they are.
    if (code < 0 || code > 8)
        return code;
    if (code == 8) {
        rect = ZQCentreRectOnPoint(rect, p);
        return 8;
    }
    double x = minX(rect), y = minY(rect), width = rect.width(), height = rect.height();
    bool passedX = false, passedY = false;
    // Min-x handles move x to p and keep the max-x edge; max-x handles keep x and move only the
    // width.
    if (code == 1 || code == 4 || code == 7) {
        width = maxX(rect) - p.x();
        x = p.x();
        passedX = width < 0;
    } else if (code == 3 || code == 5 || code == 6) {
        width = p.x() - minX(rect);
        passedX = width < 0;
    }
    if (code == 0 || code == 4 || code == 5) {
        height = maxY(rect) - p.y();
        y = p.y();
        passedY = height < 0;
    } else if (code == 2 || code == 6 || code == 7) {
        height = p.y() - minY(rect);
        passedY = height < 0;
    }
    rect = QRectF(x, y, width, height);
    ZQHandleCode result = code;
    // Both mirrors can apply: corner 4 dragged past both opposite edges becomes 5, then 6. Rect
    // (0, 0, 10, 10) dragged by handle 3 to x = -4 gets width -4, turns into handle 1 and is
    // normalised to (-4, 0, 4, 10).
    if (passedX)
        result = mirroredHorizontally(result);
    if (passedY)
        result = mirroredVertically(result);
    if (result != code)
        rect = ZQNormalizedRect(rect);
    return result;
}

QRectF ZQCentreRectOnPoint(const QRectF &rect, QPointF p)
{
    return QRectF(p.x() - rect.width() * 0.5, p.y() - rect.height() * 0.5, rect.width(),
                  rect.height());
}

QRectF ZQRectCentredAtPoint(const QRectF &rect, QPointF p)
{
    return ZQCentreRectOnPoint(rect, p);
}

ZQHandleCode ZQOppositeHandle(ZQHandleCode code)
{
    // Codes that have no opposite answer -1.
    switch (code) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 0;
    case 3: return 1;
    case 4: return 6;
    case 5: return 7;
    case 6: return 4;
    case 7: return 5;
    case 8: return 8;
    default: return -1;
    }
}

QPointF ZQOppositeHandlePoint(ZQHandleCode code, const QRectF &rect)
{
    return handlePoint(ZQOppositeHandle(code), rect);
}

ZQHandleCode ZQHandleAtPoint(QPointF p, const QRectF &rect)
{
    // On a rect of no size all nine points coincide, so code 0 wins.
    for (ZQHandleCode code = 0; code <= 8; ++code)
        if (equalPoints(handlePoint(code, rect), p))
            return code;
    return -1;
}

QRectF ZQRectExtendedToPoint(const QRectF &rect, QPointF p)
{
    double x = rect.x(), y = rect.y(), width = rect.width(), height = rect.height();
    // Grows only the side p lies beyond: (0, 0, 10, 10) with p = (-2, 15) becomes (-2, 0, 12, 15).
    if (x > p.x()) {
        width += x - p.x();
        x = p.x();
    } else if (p.x() > x + width) {
        width = p.x() - x;
    }
    if (y > p.y()) {
        height += y - p.y();
        y = p.y();
    } else if (p.y() > y + height) {
        height = p.y() - y;
    }
    return QRectF(x, y, width, height);
}

bool ZQPointInAnyRect(const QList<QRectF> &rects, QPointF p)
{
    return std::any_of(rects.begin(), rects.end(),
                       [p](const QRectF &r) { return pointInRect(p, r); });
}

bool ZQRectHitsRect(int mode, const QRectF &r1, const QRectF &r2)
{
    if (mode == 0)
        return intersectsRect(r1, r2);
    return pointInRect({midX(r1), midY(r1)}, r2);
}

QRectF ZQUnionOfRects(const QRectF &r1, const QRectF &r2)
{
    const double loX = std::min(minX(r1), minX(r2)), loY = std::min(minY(r1), minY(r2));
    const double hiX = std::max(maxX(r1), maxX(r2)), hiY = std::max(maxY(r1), maxY(r2));
    return QRectF(std::min(loX, hiX), std::min(loY, hiY), std::abs(hiX - loX),
                  std::abs(hiY - loY));
}

QRectF ZQRectFromTwoPoints(QPointF a, QPointF b)
{
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()),
                  std::abs(b.y() - a.y()));
}

QRectF ZQAlignedRect(int alignment, const QRectF &rect, const QRectF &reference)
{
    enum Place { Low, Centre, High };
    // Indexed by alignment code; top is the max-y edge, so code 2 (top-left) places x Low and y
    // High.
    static constexpr Place placeX[9] = {Centre, Centre, Low, High, Low, Centre, Low, High, High};
    static constexpr Place placeY[9] = {Centre, High, High, High, Centre, Low, Low, Low, Centre};
    const int code = alignment >= 1 && alignment <= 8 ? alignment : 0;
    // Reference (0, 0, 100, 50) and a 20×10 rect: code 2 gives (0, 40, 20, 10), code 0 gives (40,
    // 20, 20, 10).
    auto place = [](Place how, double refMin, double refSize, double size) {
        switch (how) {
        case Low: return refMin;
        case High: return refMin + refSize - size;
        case Centre: break;
        }
        return refMin + refSize / 2 - size / 2;
    };
    return QRectF(place(placeX[code], reference.x(), reference.width(), rect.width()),
                  place(placeY[code], reference.y(), reference.height(), rect.height()),
                  rect.width(), rect.height());
}

QRectF ZQFittedRect(int mode, int alignment, const QRectF &rect, const QRectF &reference)
{
    // Equal rects come back as they are, with no alignment step.
    if (equalRects(rect, reference))
        return rect;
    QSizeF size = rect.size();
    const double rx = reference.width() / rect.width();
    const double ry = reference.height() / rect.height();
    // The smaller ratio keeps the whole rect inside: 200×100 in 100×100 gives 0.5 and 100×50;
    // 50×20 gives 2 and 100×40 in mode 1, while mode 0 keeps 50×20.
    const double scale = rx < ry ? rx : ry;
    // A zero extent gives an infinite ratio, which the other ratio bounds;
    // a rect of no size at all would become not-a-number and stays as it is.
    const bool scalable = std::isfinite(scale);
    if (mode == 1) {
        if (scalable)
            size *= scale;
    } else if (mode == 0) {
        if (scalable && (rect.width() > reference.width() || rect.height() > reference.height()))
            size *= scale;
    } else {
        size = reference.size();
    }
    return ZQAlignedRect(alignment, QRectF(rect.topLeft(), size), reference);
}

QRectF ZQNormalizedRect(const QRectF &rect)
{
    double x = rect.x(), y = rect.y(), width = rect.width(), height = rect.height();
    if (width < 0) {
        // A negative extent moves the origin by that extent: (10, 0, -4, 5) becomes (6, 0, 4, 5).
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    return QRectF(x, y, width, height);
}

bool ZQRectsSimilar(const QRectF &r1, const QRectF &r2, double tolerance)
{
    // Each of the four components may differ by up to the tolerance, bounds included.
    return std::abs(r1.x() - r2.x()) <= tolerance && std::abs(r1.y() - r2.y()) <= tolerance
        && std::abs(r1.width() - r2.width()) <= tolerance
        && std::abs(r1.height() - r2.height()) <= tolerance;
}

double ZQRectEdge(int edge, const QRectF &rect)
{
    switch (edge) {
    case 0: return minX(rect);
    case 1: return minY(rect);
    case 2: return maxX(rect);
    case 3: return maxY(rect);
    default: return 0.0;
    }
}

QRectF ZQScaledRect(const QRectF &rect, double sx, double sy)
{
    // Scales about the coordinate origin, not the rect's centre: (10, 10, 5, 5) by 2 becomes (20,
    // 20, 10, 10).
    return QRectF(rect.x() * sx, rect.y() * sy, rect.width() * sx, rect.height() * sy);
}
