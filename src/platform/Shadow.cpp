/*
 * Draws drop shadows: a shape becomes an 8-bit alpha picture, padded by blurMargin() on every
 * side, blurred by three box passes and tinted with the shadow colour. Blurs go through one
 * mutex-guarded process-wide cache keyed by shape, blur radius and colour. The offset is applied
 * only when drawBlurred() places the picture.
 */
#include "tabwright/platform/Shadow.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tabwright {

namespace {

// Three box blurs in a row come within a few percent of a Gaussian; the
// widths follow from the deviation so that their variances add up to it.
std::array<int, 3> boxRadiiForSigma(qreal sigma)
{
    constexpr int passes = 3;
    // For sigma 2, ideal is the root of 17, about 4.12, so lower is 3 and upper 5; the count is 24
    // / 16, rounded to 2, giving radii 1, 1 and 2.
    const qreal ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal lowerCount = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes)
                             / (-4 * lower - 4);
    // The first m passes use the narrower box. For sigma 0.25 all three radii come out 0, and the
    // blur changes nothing.
    const int m = int(std::lround(lowerCount));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i)
        radii[i] = ((i < m ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass along lines of `count` samples `stride` apart; outside is 0.
void boxBlurLine(const uchar *in, uchar *out, int count, qsizetype stride, int radius)
{
    const int width = 2 * radius + 1;
    int sum = 0;
    // The sum covers the window of 2·radius+1 around i, with samples past either end counting as
    // 0, so edges fade.
    for (int i = 0; i < std::min(radius, count); ++i)
        sum += in[i * stride];
    for (int i = 0; i < count; ++i) {
        if (i + radius < count)
            sum += in[(i + radius) * stride];
        // Rounded to nearest: radius 1 over 0, 255, 0 gives (255 + 1) / 3 = 85 for the first
        // output.
        out[i * stride] = uchar((sum + width / 2) / width);
        if (i - radius >= 0)
            sum -= in[(i - radius) * stride];
    }
}

void blurAlphaInPlace(QImage &alpha, qreal sigma)
{
    if (sigma <= 0)
        return;
    const int w = alpha.width();
    const int h = alpha.height();
    const qsizetype line = alpha.bytesPerLine();
    std::vector<uchar> scratch(size_t(line) * h);
    uchar *image = alpha.bits();
    // Rows go from the image into scratch, then columns go from scratch back into the image, so
    // each radius leaves its result in `alpha`.
    for (int radius : boxRadiiForSigma(sigma)) {
        if (radius <= 0)
            continue;
        for (int y = 0; y < h; ++y)
            boxBlurLine(image + y * line, scratch.data() + y * line, w, 1, radius);
        for (int x = 0; x < w; ++x)
            boxBlurLine(scratch.data() + x, image + x, h, line, radius);
    }
}

// Blurred shadows by what was blurred, how and in which colour.
QCache<QString, QImage> &shadowCache()
{
    // Costs are in KiB, so about 64 MiB of shadows fit.
    static QCache<QString, QImage> cache(64 * 1024); // in KiB
    return cache;
}

QMutex &shadowCacheMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

Shadow::Shadow()
    : m_color(0, 0, 0, 85)
{
}

Shadow::Shadow(const QColor &color, const QPointF &offset, qreal blurRadius)
    : m_color(color)
    , m_offset(offset)
    , m_blurRadius(blurRadius)
{
}

int Shadow::blurMargin() const
{
    // Three deviations plus a pixel: radius 4 gives deviation 2 and margin 7.
    return m_blurRadius > 0 ? int(std::ceil(1.5 * m_blurRadius)) + 1 : 0;
}

QImage Shadow::blurred(const QImage &alpha) const
{
    const int margin = blurMargin();
    QImage padded(alpha.width() + 2 * margin, alpha.height() + 2 * margin, QImage::Format_Alpha8);
    padded.fill(0);
    {
        QPainter painter(&padded);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(margin, margin, alpha);
    }
    blurAlphaInPlace(padded, m_blurRadius / 2);
    // Colour it: the colour everywhere, its alpha scaled by the blur.
    QImage shadow(padded.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter painter(&shadow);
    painter.fillRect(shadow.rect(), m_color);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, padded);
    return shadow;
}

QImage Shadow::cachedBlur(const QString &what, const std::function<QImage()> &alpha) const
{
    const QString key = QStringLiteral("%1:%2:%3").arg(what).arg(m_blurRadius).arg(m_color.rgba64().toArgb32(), 0, 16);
    QMutexLocker lock(&shadowCacheMutex());
    if (const QImage *cached = shadowCache().object(key))
        return *cached;
    // The blur runs unlocked; if two threads miss on one key, both blur, and the later insert
    // replaces the earlier.
    lock.unlock();
    QImage shadow = blurred(alpha());
    lock.relock();
    // The cache owns the copy, costed in KiB and at least 1; the returned image stays valid even
    // if the cache drops it.
    shadowCache().insert(key, new QImage(shadow), int(shadow.sizeInBytes() / 1024) + 1);
    return shadow;
}

QImage Shadow::shadowImage(const QImage &shape) const
{
    // cacheKey() changes when the image is modified, so an edited shape is blurred anew.
    return cachedBlur(QStringLiteral("image:%1").arg(shape.cacheKey()),
                      [&shape] { return shape.convertToFormat(QImage::Format_Alpha8); });
}

QImage Shadow::rectangleShadowImage(const QSize &size) const
{
    // Keyed by size alone, so equal-sized rectangles share one blur.
    return cachedBlur(QStringLiteral("rect:%1x%2").arg(size.width()).arg(size.height()), [size] {
        QImage rectangle(size, QImage::Format_Alpha8);
        rectangle.fill(255);
        return rectangle;
    });
}

void Shadow::drawBlurred(QPainter &painter, const QImage &blurred, const QPointF &shapeTopLeft) const
{
    const qreal margin = blurMargin();
    // The picture starts margin up and left of the shape, then moves by the offset with y flipped.
    painter.drawImage(shapeTopLeft + screenOffset() - QPointF(margin, margin), blurred);
}

void Shadow::drawShadowOfImage(QPainter &painter, const QImage &shape, const QPointF &topLeft) const
{
    drawBlurred(painter, shadowImage(shape), topLeft);
}

void Shadow::drawShadowOfRect(QPainter &painter, const QRectF &rect) const
{
    const QRect whole = rect.toAlignedRect();
    if (whole.isEmpty())
        return;
    drawBlurred(painter, rectangleShadowImage(whole.size()), whole.topLeft());
}

void Shadow::drawWithShadow(QPainter &painter, const QRectF &bounds,
                            const std::function<void(QPainter &)> &draw) const
{
    const QRect area = bounds.toAlignedRect();
    if (area.isEmpty())
        return;
    QImage content(area.size(), QImage::Format_ARGB32_Premultiplied);
    content.fill(Qt::transparent);
    {
        QPainter contentPainter(&content);
        contentPainter.setRenderHints(painter.renderHints());
        // Maps area's top-left to the picture's origin so that draw() paints in the caller's
        // coordinates.
        contentPainter.translate(-area.topLeft());
        draw(contentPainter);
    }
    // A picture drawn once is blurred once: skip the cache for it.
    drawBlurred(painter, blurred(content.convertToFormat(QImage::Format_Alpha8)), area.topLeft());
    painter.drawImage(area.topLeft(), content);
}

} // namespace tabwright
