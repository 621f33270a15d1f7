// A linear colour gradient: an ordered list of colour stops, each a colour at
// a location from 0 (start) to 1 (end), interpolated between neighbours.
// Stops keep the order they are given in, even at one location, so two stops
// at one location draw a hard step from the earlier colour to the later one.
// A value type; drawing goes into a QPainter at an angle in degrees counted
// anticlockwise on screen, so 0 runs left to right and 90 bottom to top.
#pragma once

#include <QColor>
#include <QGradientStops>
#include <QLinearGradient>
#include <QList>
#include <QPainterPath>
#include <QRectF>

#include <initializer_list>

class QPainter;

namespace tabwright {

class BezierPath;

class Gradient
{
public:
    struct ColorStop
    {
        QColor color;
        qreal location = 0;
        bool operator==(const ColorStop &) const = default;
    };

    // From `start` at 0 to `end` at 1.
    Gradient(const QColor &start, const QColor &end);
    // Stops out of location order are sorted, ties keeping their order;
    // locations are clamped to 0...1.
    explicit Gradient(const QList<ColorStop> &stops);
    Gradient(std::initializer_list<ColorStop> stops);

    qsizetype numberOfColorStops() const { return m_stops.size(); }
    ColorStop colorStopAtIndex(qsizetype index) const { return m_stops.at(index); }
    const QList<ColorStop> &colorStops() const { return m_stops; }

    // The colour this gradient shows at `location`; past an end, that end's.
    QColor interpolatedColorAtLocation(qreal location) const;

    // Fills `rect` so that the start colour meets the rect's first corner
    // along the angle and the end colour the opposite one.
    void drawInRect(QPainter &painter, const QRectF &rect, qreal angle) const;
    // Fills `path` with the gradient laid across its bounds at `angle`.
    void drawInBezierPath(QPainter &painter, const QPainterPath &path, qreal angle) const;
    void drawInBezierPath(QPainter &painter, const BezierPath &path, qreal angle) const;
    // Fills the painter's clip (or the whole device) along the line from
    // `start` to `end`, the colour held beyond both ends.
    void drawFromPointToPoint(QPainter &painter, const QPointF &start, const QPointF &end) const;

    // The Qt brush for the gradient across `rect` at `angle`, for callers
    // that paint through their own brush.
    QLinearGradient linearGradientInRect(const QRectF &rect, qreal angle) const;
    QLinearGradient linearGradientFromPointToPoint(const QPointF &start, const QPointF &end) const;

    bool operator==(const Gradient &) const = default;

private:
    QGradientStops qtStops() const;

    QList<ColorStop> m_stops;
};

} // namespace tabwright
