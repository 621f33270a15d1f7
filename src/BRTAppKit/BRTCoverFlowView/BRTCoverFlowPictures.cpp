/*
 * Paints the cover-flow images on private QImages: a drawn eye icon, a placeholder canvas with the
 * icon tinted in its middle, and an item's composite of its picture over a shaded mirror image.
 * The size limits bound how large a decoded picture stays for an item height. reflectionShade()
 * serves both the composite and the overhang, so their shades line up where they meet.
 */
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowPictures.h"

#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowGeometry.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSImageExtension.h"
#include "tabwright/platform/Gradient.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

using namespace tabwright;

namespace BRTCoverFlowPictures {

namespace {

QColor grey(qreal level, qreal alpha = 1)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

} // namespace

QImage defaultPlaceholderIcon()
{
    QImage icon(128, 128, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // An eye: a lens-shaped outline with an iris and a pupil.
    QPainterPath lens;
    // Two quadratic curves, bulging up and down between (8, 64) and (120, 64), form the lens
    // outline.
    lens.moveTo(8, 64);
    lens.quadTo(64, 6, 120, 64);
    lens.quadTo(64, 122, 8, 64);
    painter.setPen(QPen(Qt::black, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(lens);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(64, 64), 24, 24);
    // Clear mode erases instead of painting, cutting a transparent highlight into the iris up and
    // to the left of its middle.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(QPointF(56, 56), 7, 7);
    return icon;
}

QImage placeholderPicture(QSizeF itemSize, const QImage &icon)
{
    const BRTCoverFlowGeometry::PlaceholderLayout layout = BRTCoverFlowGeometry::placeholderLayout(
        itemSize, icon.isNull() ? QSizeF() : BRTNSImage_Extension::pointSize(icon));
    const double wc = layout.canvas.width();
    // The width is truncated to whole pixels; a 140 x 100 item gets an 840 x 600 canvas.
    QImage canvas(QSize(int(wc), 600), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The glow reaches the farthest corner from the middle of the top edge.
    QRadialGradient glow(QPointF(wc / 2, 0), std::hypot(wc / 2, 600.0));
    glow.setColorAt(0, grey(0.15));
    glow.setColorAt(1, grey(0.0));
    painter.fillRect(QRectF(0, 0, wc, 600), glow);
    painter.fillRect(QRectF(0, 0, wc, 5), grey(0.3));
    painter.fillRect(QRectF(0, 595, wc, 5), grey(0.1));

    if (!layout.icon.isEmpty()) {
        // The tint is at least 1 pixel square, so the QImage always has a drawable size.
        QImage tint(layout.icon.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        tint.fill(Qt::transparent);
        QPainter tintPainter(&tint);
        const QRectF tintRect(QPointF(0, 0), QSizeF(tint.size()));
        Gradient(QColor::fromRgbF(0.38, 0.4, 0.427), QColor::fromRgbF(0.224, 0.255, 0.302))
            .drawInRect(tintPainter, tintRect, -90);
        tintPainter.setRenderHint(QPainter::SmoothPixmapTransform);
        // DestinationIn keeps the gradient only where the icon is opaque, leaving the icon's shape
        // in blue-grey.
        tintPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tintPainter.drawImage(tintRect, icon);
        tintPainter.end();
        painter.drawImage(layout.icon, tint);
    }
    painter.end();
    return BRTNSImage_Extension::imageRefCopy(canvas);
}

QLinearGradient reflectionShade(QSize itemSize, qreal pixelsPerPoint)
{
    const int h = std::max(itemSize.height(), 1);
    // The ramp runs from the join at y = h to 2h + 2 pixels per point. For h = 100 at 2 pixels per
    // point it spans 100 to 204 and reaches about 98 % at the reflection's far edge.
    QLinearGradient shade(0, h, 0, 2 * h + 2 * pixelsPerPoint);
    shade.setColorAt(0, grey(0, 0.6));
    shade.setColorAt(1, grey(0, 1.0));
    return shade;
}

void drawReflectionShadeOverhang(QPainter &painter, QSize itemSize, qreal pixelsPerPoint)
{
    const qreal w = std::max(itemSize.width(), 1);
    const qreal h = std::max(itemSize.height(), 1);
    const qreal p = pixelsPerPoint;
    const QLinearGradient shade = reflectionShade(itemSize, pixelsPerPoint);
    // Strips one point wide beside the reflection and two points deep below it take the same
    // gradient, so they carry the composite's shade on past its edges.
    painter.fillRect(QRectF(-p, h, p, h + 2 * p), shade);
    painter.fillRect(QRectF(w, h, p, h + 2 * p), shade);
    painter.fillRect(QRectF(0, 2 * h, w, 2 * p), shade);
}

QImage compositeWithReflection(const QImage &picture, QSize itemSize, qreal pixelsPerPoint)
{
    const int w = std::max(itemSize.width(), 1);
    const int h = std::max(itemSize.height(), 1);
    QImage composite(w, 2 * h, QImage::Format_ARGB32_Premultiplied);
    composite.fill(Qt::transparent);
    // A null picture still yields a fully transparent composite of the full w x 2h size.
    if (picture.isNull())
        return composite;
    QPainter painter(&composite);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, w, h), picture);
    // The lower half is the picture flipped top to bottom, and only that half gets the shade.
    painter.drawImage(QRect(0, h, w, h), picture.mirrored(false, true));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(QRect(0, h, w, h), reflectionShade(itemSize, pixelsPerPoint));
    return composite;
}

QSize pictureLimit(int itemHeight)
{
    // The cap is at least 1, so a height of 0 or less still gives a 4 x 1 box; a height of 100
    // gives 800 x 200.
    const int cap = std::max(2 * itemHeight, 1);
    return QSize(4 * cap, cap);
}

QSize cappedPictureSize(QSize size, int itemHeight)
{
    const QSize limit = pictureLimit(itemHeight);
    if (size.height() <= limit.height() && size.width() <= limit.width())
        return size;
    // At height 100, 3000 x 1000 becomes 600 x 200, and a 10000 x 1 strip scales to 800 x 0,
    // raised to 800 x 1.
    return size.scaled(limit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace BRTCoverFlowPictures
