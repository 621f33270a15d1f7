// A drop shadow as drawing code states it: a colour (its alpha is the
// shadow's opacity), an offset with y pointing up, and a blur radius. The
// blur is a Gaussian of standard deviation radius / 2. Blurred pictures are
// cached process-wide, so a shadow drawn every frame is blurred once.
// A value type; drawing goes into a QPainter in its logical coordinates.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;

namespace tabwright {


class Shadow
{
public:
    // Black at a third of full opacity, no offset, no blur.
    Shadow();
    Shadow(const QColor &color, const QPointF &offset, qreal blurRadius);

    QColor shadowColor() const { return m_color; }
    void setShadowColor(const QColor &color) { m_color = color; }
    // x to the right, y upwards.
    QPointF shadowOffset() const { return m_offset; }
    void setShadowOffset(const QPointF &offset) { m_offset = offset; }
    qreal shadowBlurRadius() const { return m_blurRadius; }
    void setShadowBlurRadius(qreal radius) { m_blurRadius = radius; }

    // The offset on a y-down screen.
    QPointF screenOffset() const { return QPointF(m_offset.x(), -m_offset.y()); }
    // How far the blur spreads past a shape's edge, in pixels.
    int blurMargin() const;

    // The shadow `shape`'s alpha casts: the colour, blurred, on a picture
    // blurMargin() larger than `shape` on every side.
    QImage shadowImage(const QImage &shape) const;
    // The shadow of an opaque rectangle of `size`, laid out as shadowImage().
    QImage rectangleShadowImage(const QSize &size) const;

    // Paints the shadow of `shape` drawn with its top-left corner at `topLeft`
    // (the shape itself is not painted).
    void drawShadowOfImage(QPainter &painter, const QImage &shape, const QPointF &topLeft) const;
    // Paints the shadow of a rectangle filled opaquely.
    void drawShadowOfRect(QPainter &painter, const QRectF &rect) const;
    // Paints what `draw` paints within `bounds` with this shadow under it.
    void drawWithShadow(QPainter &painter, const QRectF &bounds,
                        const std::function<void(QPainter &)> &draw) const;

    bool operator==(const Shadow &) const = default;

private:
    QImage blurred(const QImage &alpha) const;
    // The blur of `alpha()`, made once per `what` and these settings.
    QImage cachedBlur(const QString &what, const std::function<QImage()> &alpha) const;
    void drawBlurred(QPainter &painter, const QImage &blurred, const QPointF &shapeTopLeft) const;

    QColor m_color;
    QPointF m_offset;
    qreal m_blurRadius = 0;
};

} // namespace tabwright
