/*
 * Holds colour stops kept in ascending location order within 0 to 1, and turns them into colours
 * at a location or into Qt linear gradients. The constructors clamp and sort once, and
 * interpolation and qtStops depend on that order. The drawing methods build a QLinearGradient,
 * either across a rectangle at an angle or between two points, and fill with it.
 */
#include "tabwright/platform/Gradient.h"

#include "tabwright/platform/BezierPath.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace tabwright {

Gradient::Gradient(const QColor &start, const QColor &end)
    : Gradient({ColorStop{start, 0.0}, ColorStop{end, 1.0}})
{
}

Gradient::Gradient(std::initializer_list<ColorStop> stops)
    : Gradient(QList<ColorStop>(stops))
{
}

Gradient::Gradient(const QList<ColorStop> &stops)
    : m_stops(stops)
{
    // NaN locations become 0 and all others are clamped into 0 to 1. The stable sort keeps stops
    // at an equal location in their given order, and that order decides which one wins a tie.
    for (ColorStop &stop : m_stops)
        stop.location = std::isnan(stop.location) ? 0.0 : std::clamp(stop.location, 0.0, 1.0);
    std::stable_sort(m_stops.begin(), m_stops.end(),
                     [](const ColorStop &a, const ColorStop &b) { return a.location < b.location; });
}

QColor Gradient::interpolatedColorAtLocation(qreal location) const
{
    if (m_stops.isEmpty())
        return QColor(Qt::transparent);
    // With a single stop, every location gives its colour: here, or through the end check below.
    if (location <= m_stops.first().location)
        return m_stops.first().color;
    // The last stop at a location wins there, as the step drawing shows.
    const auto after = std::upper_bound(m_stops.cbegin(), m_stops.cend(), location,
                                        [](qreal l, const ColorStop &stop) { return l < stop.location; });
    if (after == m_stops.cend())
        return m_stops.last().color;
    const ColorStop &before = *(after - 1);
    if (before.location == location)
        return before.color;
    // For stops at 0.2 and 0.6, location 0.5 gives t = 0.3 / 0.4 = 0.75. The divisor is never
    // zero, because the after stop lies strictly beyond the location and the before stop strictly
    // below it.
    const qreal t = (location - before.location) / (after->location - before.location);
    const QColor a = before.color.toRgb();
    const QColor b = after->color.toRgb();
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QGradientStops Gradient::qtStops() const
{
    // Qt keeps one stop per location, so a later stop at a taken location
    // moves to the next representable one: the step stays, invisibly narrow.
    QGradientStops stops;
    stops.reserve(m_stops.size());
    for (const ColorStop &stop : m_stops) {
        qreal location = stop.location;
        if (!stops.isEmpty() && location <= stops.last().first)
            location = std::nextafter(stops.last().first, 2.0);
        stops.append({location, stop.color});
    }
    // Ties at 1 pushed past the end move back below it instead.
    if (!stops.isEmpty() && stops.last().first > 1.0) {
        stops.last().first = 1.0;
        // This walks back from the end, setting each stop just below its successor until the order
        // holds again. For example, stops at 1 and 1 end up at just below 1 and at 1.
        for (qsizetype i = stops.size() - 2; i >= 0 && stops[i].first >= stops[i + 1].first; --i)
            stops[i].first = std::nextafter(stops[i + 1].first, -1.0);
    }
    return stops;
}

QLinearGradient Gradient::linearGradientFromPointToPoint(const QPointF &start, const QPointF &end) const
{
    QLinearGradient gradient(start, end);
    gradient.setStops(qtStops());
    gradient.setSpread(QGradient::PadSpread);
    return gradient;
}

QLinearGradient Gradient::linearGradientInRect(const QRectF &rect, qreal angle) const
{
    // Screen y grows downwards, so an anticlockwise angle turns -y.
    const qreal radians = qDegreesToRadians(angle);
    // An angle of 90 gives the direction (0, -1), so the gradient runs from bottom to top.
    const QPointF direction(std::cos(radians), -std::sin(radians));
    const QPointF centre = rect.center();
    // The corners' farthest reach along the direction on either side.
    const qreal halfExtent = std::abs(direction.x()) * rect.width() / 2 + std::abs(direction.y()) * rect.height() / 2;
    return linearGradientFromPointToPoint(centre - direction * halfExtent, centre + direction * halfExtent);
}

void Gradient::drawInRect(QPainter &painter, const QRectF &rect, qreal angle) const
{
    // An empty rectangle, including one with a negative size, draws nothing.
    if (rect.isEmpty())
        return;
    painter.fillRect(rect, linearGradientInRect(rect, angle));
}

void Gradient::drawInBezierPath(QPainter &painter, const QPainterPath &path, qreal angle) const
{
    // The path's bounding rectangle sets the gradient's extent, so the stops stretch across the
    // whole path.
    painter.fillPath(path, linearGradientInRect(path.boundingRect(), angle));
}

void Gradient::drawInBezierPath(QPainter &painter, const BezierPath &path, qreal angle) const
{
    const QPainterPath outline = path.toPainterPath();
    painter.fillPath(outline, linearGradientInRect(outline.boundingRect(), angle));
}

void Gradient::drawFromPointToPoint(QPainter &painter, const QPointF &start, const QPointF &end) const
{
    // The fill covers the clip's bounds or, without clipping, the viewport mapped back into the
    // painter's coordinates. PadSpread extends the end colours beyond the two points.
    const QRectF area = painter.hasClipping() ? painter.clipBoundingRect()
                                              : painter.transform().inverted().mapRect(QRectF(painter.viewport()));
    painter.fillRect(area, linearGradientFromPointToPoint(start, end));
}

} // namespace tabwright
