// Exact rectangle and point arithmetic for the drawing code.
//
// Qt's QPointF and QRectF comparisons are fuzzy, QRectF::contains() includes
// the far edges and QRectF::intersects() normalises negative sizes. The path
// and handle code compares coordinates exactly and treats a rectangle as the
// half-open area minX <= x < maxX, minY <= y < maxY, so every comparison of
// points and rectangles in that code goes through these functions. A
// rectangle may have a negative width or height; nothing here normalises.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>

namespace tabwright {

namespace Geometry {

inline double minX(const QRectF &r) { return r.x(); }
inline double minY(const QRectF &r) { return r.y(); }
inline double maxX(const QRectF &r) { return r.x() + r.width(); }
inline double maxY(const QRectF &r) { return r.y() + r.height(); }
inline double midX(const QRectF &r) { return r.x() + r.width() * 0.5; }
inline double midY(const QRectF &r) { return r.y() + r.height() * 0.5; }

inline bool equalPoints(QPointF a, QPointF b) { return a.x() == b.x() && a.y() == b.y(); }
inline bool equalSizes(QSizeF a, QSizeF b)
{
    return a.width() == b.width() && a.height() == b.height();
}
inline bool equalRects(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width()
        && a.height() == b.height();
}

// True when the rectangle covers no area (zero or negative extent).
inline bool isEmptyRect(const QRectF &r) { return !(r.width() > 0) || !(r.height() > 0); }

// Half-open: a point on the max-x or max-y edge lies outside.
inline bool pointInRect(QPointF p, const QRectF &r)
{
    return p.x() >= minX(r) && p.x() < maxX(r) && p.y() >= minY(r) && p.y() < maxY(r);
}

// False when either rectangle is empty; otherwise whether the interiors
// overlap (touching edges do not count).
inline bool intersectsRect(const QRectF &a, const QRectF &b)
{
    if (isEmptyRect(a) || isEmptyRect(b))
        return false;
    return minX(a) < maxX(b) && minX(b) < maxX(a) && minY(a) < maxY(b) && minY(b) < maxY(a);
}

// The common area, or the zero rectangle when the two do not overlap.
inline QRectF intersectionRect(const QRectF &a, const QRectF &b)
{
    if (!intersectsRect(a, b))
        return QRectF(0, 0, 0, 0);
    const double x0 = std::max(minX(a), minX(b));
    const double y0 = std::max(minY(a), minY(b));
    const double x1 = std::min(maxX(a), maxX(b));
    const double y1 = std::min(maxY(a), maxY(b));
    return QRectF(x0, y0, x1 - x0, y1 - y0);
}

// Moves every edge inwards by dx and dy (outwards when negative).
inline QRectF insetRect(const QRectF &r, double dx, double dy)
{
    return QRectF(r.x() + dx, r.y() + dy, r.width() - 2 * dx, r.height() - 2 * dy);
}

inline QRectF offsetRect(const QRectF &r, double dx, double dy)
{
    return QRectF(r.x() + dx, r.y() + dy, r.width(), r.height());
}

} // namespace Geometry

} // namespace tabwright
