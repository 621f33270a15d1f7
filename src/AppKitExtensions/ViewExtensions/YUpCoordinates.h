// Drawing a view whose geometry is stated y-up (origin at the bottom-left
// corner) on Qt's y-down widgets. Shapes are mirrored as a whole through
// yUpTransform(); text and images are placed through the rectangle and point
// conversions instead, so that they stay upright.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QTransform>

namespace YUp {

// Maps y-up coordinates of a view `height` high onto its y-down ones.
inline QTransform yUpTransform(qreal height)
{
    return QTransform(1, 0, 0, -1, 0, height);
}

// The same rectangle in y-down coordinates.
inline QRectF rectFromYUp(const QRectF &rect, qreal height)
{
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

// The top-left corner, y-down, of something `size` high whose lower-left
// corner lies at the y-up `point`.
inline QPointF topLeftFromYUp(const QPointF &point, qreal itemHeight, qreal height)
{
    return QPointF(point.x(), height - point.y() - itemHeight);
}

} // namespace YUp
