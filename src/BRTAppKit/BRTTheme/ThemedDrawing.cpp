/*
 * Helpers that themed controls draw with: a gradient at a theme angle, an image at an opacity and
 * composition mode, and an image with a coloured glow whose shadow is cast from a scaled copy kept
 * in a small cache.
 */
#include "tabwright/BRTAppKit/BRTTheme/ThemedDrawing.h"

#include <QCache>
#include <QPainter>

using namespace tabwright;

namespace ThemedDrawing {

void drawGradient(QPainter &painter, const Gradient &gradient, const QRectF &rect, qreal angle)
{
    // The sign of the angle is flipped, so 90 reaches drawInRect as -90.
    gradient.drawInRect(painter, rect, -angle);
}

QImage scaledImage(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    if (image.size() == size)
        return image;
    static QCache<QString, QImage> cache(64);
    // QImage::cacheKey changes when an image is modified, so a key such as "7:16x16" never returns
    // stale pixels; the cache deletes copies it evicts.
    const QString key = QStringLiteral("%1:%2x%3").arg(image.cacheKey()).arg(size.width()).arg(size.height());
    if (const QImage *cached = cache.object(key))
        return *cached;
    const QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    cache.insert(key, new QImage(scaled));
    return scaled;
}

void drawImageInRect(QPainter &painter, const QImage &image, const QRectF &rect, qreal opacity, int compositionMode)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0 || rect.isEmpty())
        return;
    painter.save();
    // The opacity multiplies rather than replaces: a painter opacity of 0.5 with an opacity of 0.4
    // draws at 0.2.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setCompositionMode(QPainter::CompositionMode(compositionMode));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image);
    painter.restore();
}

void drawImageWithGlow(QPainter &painter, const QImage &image, const QRectF &rect, const QColor &color,
                       qreal blurRadius)
{
    // The aligned size rounds outward: a rect at x 0.5 with width 10 gives width 11.
    const QImage picture = scaledImage(image, rect.toAlignedRect().size());
    if (picture.isNull())
        return;
    if (color.isValid())
        Shadow(color, QPointF(0, 0), blurRadius).drawShadowOfImage(painter, picture, rect.topLeft());
    // The original image is drawn and scaled by drawImage; the scaled copy only feeds the shadow.
    drawImageInRect(painter, image, rect, 1.0, QPainter::CompositionMode_SourceOver);
}

} // namespace ThemedDrawing
