/*
 * Raster helpers that size their results in points: pointSize() divides pixels by the device pixel
 * ratio, and the copying and darkening helpers truncate that to whole points. Drawing saves and
 * restores the painter, so its mode and opacity do not leak into later painting.
 */
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSImageExtension.h"

#include <QPainter>

#include <algorithm>

namespace BRTNSImage_Extension {

namespace {

QSize wholePointSize(const QImage &image)
{
    const QSizeF points = pointSize(image);
    // Truncates towards zero: a 101-pixel image at ratio 2 is 50.5 points and gives 50.
    return QSize(int(points.width()), int(points.height()));
}

// How much a component of the darkening colour takes off each channel.
int darkeningAmount(float component)
{
    // A full component (1.0) gives 1 and takes almost nothing off; 0.0 gives 256, which clears any
    // 8-bit channel; 0.5 gives 128.
    return int(256.0 - double(component) * 255.0);
}

} // namespace

QSizeF pointSize(const QImage &self)
{
    return QSizeF(self.size()) / self.devicePixelRatio();
}

QImage bwTintedImageWithColor(const QImage &self, const QColor &color)
{
    QImage tinted = self.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    painter.setCompositionMode(compositionMode(BRTCompositingOperation::SourceAtop));
    painter.fillRect(QRectF(QPointF(0, 0), pointSize(self)), color);
    return tinted;
}

QImage &normalizeSize(QImage &self)
{
    self.setDevicePixelRatio(1.0);
    return self;
}

QImage darkenedImageWithColor(const QImage &self, const QColor &color)
{
    if (self.isNull())
        return {};
    const QColor rgb = color.toRgb();
    const int kr = darkeningAmount(rgb.redF());
    const int kg = darkeningAmount(rgb.greenF());
    const int kb = darkeningAmount(rgb.blueF());

    const QSize size = wholePointSize(self);
    // With a ratio below 1 the result is larger than the source: 100 pixels at ratio 0.5 make 200
    // points, so only 100 columns are copied and the rest need alpha to stay transparent.
    const bool sourceCoversTarget = self.width() >= size.width() && self.height() >= size.height();
    const bool alpha = self.hasAlphaChannel() || !sourceCoversTarget;
    // RGBA8888 keeps red, green, blue and alpha at byte offsets 0 to 3 on any platform, so the
    // loop reads channels by index.
    const QImage source = self.convertToFormat(QImage::Format_RGBA8888);
    QImage result(size, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    result.fill(Qt::transparent);
    const int samples = alpha ? 4 : 3;

    // Stops at 0 instead of wrapping: 100 less 128 gives 0, 200 less 128 gives 72.
    const auto darken = [](uchar value, int amount) { return uchar(value > amount ? value - amount : 0); };
    const int columns = std::min(size.width(), source.width());
    const int rows = std::min(size.height(), source.height());
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const uchar *from = source.constScanLine(y) + x * 4;
            uchar *to = result.scanLine(y) + x * samples;
            to[0] = darken(from[0], kr);
            to[1] = darken(from[1], kg);
            to[2] = darken(from[2], kb);
            if (alpha)
                to[3] = from[3];
        }
    }
    return result;
}

QImage imageRefCopy(const QImage &self)
{
    QImage copy(wholePointSize(self), QImage::Format_ARGB32_Premultiplied);
    copy.fill(Qt::transparent);
    QPainter painter(&copy);
    painter.setCompositionMode(compositionMode(BRTCompositingOperation::Copy));
    // Drawing into a rect of the copy's pixel size scales the whole image to whole points.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(copy.size())), self);
    return copy;
}

void drawAtPointOperation(const QImage &self, QPainter &painter, const QPointF &point,
                          BRTCompositingOperation operation)
{
    drawAtPointOperationFraction(self, painter, point, operation, 1.0);
}

void drawAtPointOperationFraction(const QImage &self, QPainter &painter, const QPointF &point,
                                  BRTCompositingOperation operation, double fraction)
{
    painter.save();
    painter.setCompositionMode(compositionMode(operation));
    // The fraction multiplies the painter's opacity rather than replacing it, so a painter that is
    // already faded stays faded.
    painter.setOpacity(painter.opacity() * fraction);
    painter.drawImage(point, self);
    painter.restore();
}

} // namespace BRTNSImage_Extension
