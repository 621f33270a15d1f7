/*
 * Paints the anchored bar buttons and pop-ups with QPainter into y-down frames.
 * drawWithFrameInView draws in a fixed order: the bezel first, then the image, the title or both,
 * then the pressed overlay. BRTUnanchoredButtonCell changes only the bezel and the overlay rect,
 * through the virtual hooks. The pop-up cell reuses the static helpers (drawAnchoredBezel,
 * drawTitleInRect, tintedImage) and adds arrows at the right end. Statics that live for the whole
 * process hold the loaded arrow and action images, the label shadow colour and a cache of tinted
 * images; the cells themselves keep nothing between calls.
 */
#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTAnchoredButtonCell.h"

#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTAnchoredButtonBar.h"
#include "tabwright/BRTAppKit/BRTAnchoredButtonBar/BRTBarButtonEdges.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSColorExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSImageExtension.h"
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTNSObject_Extension.h"
#include "tabwright/BRTAppKit/BRTTheme/ThemedDrawing.h"

#include <QApplication>
#include <QCache>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

using namespace tabwright;

namespace {

// The action image is tagged under this key with QImage::setText, and isActionTemplate reads the
// same key, so these two constants must stay paired.
const QString ImageNameKey = QStringLiteral("name");
const QString ActionTemplateName = QStringLiteral("NSActionTemplate");

// Hairlines of a y-down view: `fromFar` counts from the max-y (bottom) or
// max-x (right) edge.
void line(QPainter &painter, const QColor &color, int position, int inset, const QRectF &rect, const QWidget *view,
          bool horizontal, bool fromFar)
{
    // Every hairline in this file goes through here, with position, inset and both flags passed on
    // unchanged.
    BRTExtension::bwDrawPixelThickLineAtPositionWithInsetInRectInViewHorizontalFlip(color, painter, position, inset,
                                                                                    rect, view, horizontal, fromFar);
}

const QColor &labelShadowColor()
{
    // Built once on first use: white at 75% alpha, drawn one pixel below titles and arrows as
    // their shadow.
    static const QColor color = BRTAnchoredButtonCell::calibratedWhite(1.0f, 0.75f);
    return color;
}

// The image's frame for its drawn size, centred in `rect`.
QRectF centredImageRect(const QImage &image, const QRectF &rect)
{
    // Example: a 30 x 24 rect and the 10 x 10 action icon give a frame at (x + 10, y + 7). An
    // image larger than the rect gets a negative offset and spills out evenly on both sides.
    const QSizeF size = BRTAnchoredButtonCell::drawnSizeOfImage(image);
    return QRectF(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2,
                  size.width(), size.height());
}

bool hasPixels(const QImage &image)
{
    // Null or zero-sized images count as no image, so callers skip drawing and fall back to the
    // title-only layout.
    return !image.isNull() && image.width() > 0 && image.height() > 0;
}

} // namespace

QColor BRTAnchoredButtonCell::calibratedWhite(float level, float alpha)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

QColor BRTAnchoredButtonCell::textColor(bool enabled)
{
    // Disabled text keeps its grey but drops to 60% alpha. drawWithFrameInView resets the painter
    // opacity before titles, so this is the only dimming a title gets.
    return calibratedWhite(10 / 255.0f, enabled ? 1.0f : 0.6f);
}

QColor BRTAnchoredButtonCell::imageColor(bool enabled)
{
    return calibratedWhite(72 / 255.0f, enabled ? 1.0f : 0.6f);
}

QFont BRTAnchoredButtonCell::titleFont()
{
    QFont font = QApplication::font();
    // A pixel size, not a point size, so the label stays 11 pixels whatever size the application
    // font has.
    font.setPixelSize(11);
    return font;
}

void BRTAnchoredButtonCell::drawTitleInRect(QPainter &painter, const QString &title, const QRectF &rect, bool enabled,
                                            Qt::Alignment alignment)
{
    // An empty title draws neither text nor shadow.
    if (title.isEmpty())
        return;
    const QFont font = titleFont();
    // Elided to the rect's width, so a long title ends in an ellipsis instead of overflowing;
    // shadow and text both use the same elided string.
    const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, rect.width());
    painter.save();
    painter.setFont(font);
    // The shadow goes first and one pixel lower, so the text drawn next covers all of it except
    // its lower edge.
    painter.setPen(labelShadowColor());
    painter.drawText(rect.translated(0, 1), alignment | Qt::TextSingleLine, shown);
    painter.setPen(textColor(enabled));
    painter.drawText(rect, alignment | Qt::TextSingleLine, shown);
    painter.restore();
}

QImage BRTAnchoredButtonCell::actionTemplateImage()
{
    // The static's initialiser loads and converts the image once per process; every later call
    // returns that same image.
    static const QImage image = [] {
        QImage loaded(BRTNSObject_Extension::bundleImagePath(QStringLiteral("ActionTemplate.png")));
        loaded = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // This tag is what isActionTemplate and drawnSizeOfImage look for. It is set after the
        // conversion, so the converted image is the one that carries it.
        loaded.setText(ImageNameKey, ActionTemplateName);
        return loaded;
    }();
    return image;
}

bool BRTAnchoredButtonCell::isActionTemplate(const QImage &image)
{
    return image.text(ImageNameKey) == ActionTemplateName;
}

QSizeF BRTAnchoredButtonCell::drawnSizeOfImage(const QImage &image)
{
    // The action icon is drawn at 10 x 10 whatever its pixel size; every other image uses its
    // point size.
    return isActionTemplate(image) ? QSizeF(10, 10) : BRTNSImage_Extension::pointSize(image);
}

QImage BRTAnchoredButtonCell::tintedImage(const QImage &image, const QColor &color)
{
    // Shared by all cells. Each entry has the default cost of one, so the cache keeps at most 32
    // tinted images and owns the copies it holds.
    static QCache<QString, QImage> cache(32);
    // Keyed by the image's cacheKey plus the colour as 32-bit ARGB hex, so colours that differ
    // only below 8-bit precision share an entry.
    const QString key = QStringLiteral("%1:%2").arg(image.cacheKey()).arg(color.rgba64().toArgb32(), 0, 16);
    if (const QImage *cached = cache.object(key))
        return *cached;
    const QImage tinted = BRTNSImage_Extension::bwTintedImageWithColor(image, color);
    // The cache takes ownership of the heap copy, and the caller gets its own value.
    cache.insert(key, new QImage(tinted));
    return tinted;
}

bool BRTAnchoredButtonCell::isInBottomBar(const QWidget *controlView)
{
    // Only a direct parent that is a BRTAnchoredButtonBar counts. A null view or any other parent
    // yields false, which means the top-bar look.
    const auto *bar = controlView ? qobject_cast<const BRTAnchoredButtonBar *>(controlView->parentWidget()) : nullptr;
    return bar && bar->isAtBottom();
}

void BRTAnchoredButtonCell::drawAnchoredBezel(QPainter &painter, const QRectF &frame, const QWidget *controlView)
{
    const bool bottomBar = isInBottomBar(controlView);
    // The face gradient fills the whole frame first, and the hairlines are drawn over its edges
    // afterwards.
    ThemedDrawing::drawGradient(painter, BRTAnchoredButtonBar::barFaceGradient(), frame, 90);
    line(painter, calibratedWhite(170 / 255.0f), 0, 0, frame, controlView, true, true);
    const QColor highlight = calibratedWhite(1.0f, 0.5f);
    // Translucent white vertical hairlines on both sides, drawn before either branch adds its
    // darker side lines.
    line(painter, highlight, 1, 1, frame, controlView, false, false);
    line(painter, highlight, 1, 1, frame, controlView, false, true);
    // Bottom bars return inside this branch, so the end caps at the bar's left and right ends are
    // drawn only in top bars.
    if (bottomBar) {
        line(painter, calibratedWhite(202 / 255.0f), 0, 0, frame, controlView, true, false);
        const QColor side = calibratedWhite(0.0f, 0.2f);
        line(painter, side, 0, 1, frame, controlView, false, false);
        line(painter, side, 0, 1, frame, controlView, false, true);
        return;
    }
    line(painter, calibratedWhite(190 / 255.0f), 0, 0, frame, controlView, true, false);
    const QColor side = calibratedWhite(0.0f, 0.25f);
    line(painter, side, 0, 1, frame, controlView, false, false);
    line(painter, side, 0, 1, frame, controlView, false, true);
    // A cross-cast from QWidget to the edges mix-in. It succeeds for the bar buttons, which
    // inherit both classes. A null view or any other widget yields null and gets no end caps.
    const auto *edges = dynamic_cast<const BRTBarButtonEdges *>(controlView);
    if (!edges)
        return;
    if (edges->isAtLeftEdgeOfBar())
        line(painter, calibratedWhite(170 / 255.0f), 0, 1, frame, controlView, false, false);
    if (edges->isAtRightEdgeOfBar())
        line(painter, calibratedWhite(170 / 255.0f), 0, 1, frame, controlView, false, true);
}

void BRTAnchoredButtonCell::drawBezelWithFrameInView(QPainter &painter, const QRectF &frame,
                                                     const QWidget *controlView) const
{
    // Anchored cells draw the shared bezel; the unanchored subclass overrides this hook.
    drawAnchoredBezel(painter, frame, controlView);
}

QRectF BRTAnchoredButtonCell::titleRectForBounds(const QRectF &frame) const
{
    // Moves the title rect one pixel down, so centred titles sit one pixel below the frame's
    // centre.
    return frame.translated(0, 1);
}

void BRTAnchoredButtonCell::drawImageWithFrameInView(QPainter &painter, const QImage &image, const QRectF &frame) const
{
    if (!hasPixels(image))
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The frame is shifted one pixel down before centring, to match the title. Only the action
    // icon is tinted, and always in the enabled colour; a disabled button is dimmed by the
    // painter's opacity instead.
    painter.drawImage(centredImageRect(image, frame.translated(0, 1)), isActionTemplate(image)
                                                                            ? tintedImage(image, imageColor(true))
                                                                            : image);
    painter.restore();
}

void BRTAnchoredButtonCell::drawWithFrameInView(QPainter &painter, const QRectF &frame, const QWidget *controlView,
                                                const BRTBarButtonContent &content) const
{
    drawBezelWithFrameInView(painter, frame, controlView);
    painter.save();
    // This dims only the image. Titles reset to full opacity because their colour already carries
    // the disabled alpha.
    if (!content.enabled)
        painter.setOpacity(0.6);
    const bool image = hasPixels(content.image);
    if (image && content.title.isEmpty()) {
        drawImageWithFrameInView(painter, content.image, frame);
    } else if (image) {
        // Image and title side by side, centred together.
        const QSizeF size = drawnSizeOfImage(content.image);
        const qreal titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(content.title);
        // Example: a frame 60 wide, a 10-wide image, a 3-point gap and a 30-wide title give left =
        // x + 8.5. If the pair is wider than the frame, the offset clamps to 0 and the title is
        // elided.
        const qreal left = frame.x() + qMax(0.0, (frame.width() - size.width() - 3 - titleWidth) / 2);
        drawImageWithFrameInView(painter, content.image, QRectF(left, frame.y(), size.width(), frame.height()));
        painter.setOpacity(1.0);
        // The title takes everything to the right of the image and the 3-point gap, up to the
        // frame's right edge.
        const QRectF rest(left + size.width() + 3, frame.y(), frame.right() - left - size.width() - 3, frame.height());
        drawTitleInRect(painter, content.title, titleRectForBounds(rest), content.enabled);
    } else {
        painter.setOpacity(1.0);
        drawTitleInRect(painter, content.title, titleRectForBounds(frame), content.enabled);
    }
    painter.restore();
    // Drawn after restore, so the 35% black overlay is at full opacity and covers all the content.
    if (content.highlighted)
        painter.fillRect(highlightRectForBounds(frame), calibratedWhite(0.0f, 0.35f));
}

void BRTUnanchoredButtonCell::drawBezelWithFrameInView(QPainter &painter, const QRectF &frame,
                                                       const QWidget *controlView) const
{
    // The gradient is inset two points at top and bottom, leaving room for the pairs of horizontal
    // hairlines drawn around it.
    ThemedDrawing::drawGradient(painter, BRTAnchoredButtonBar::barFaceGradient(), frame.adjusted(0, 2, 0, -2), 270);
    // Two hairlines along each horizontal edge, at positions 0 and 1 counted from the top and from
    // the bottom.
    line(painter, calibratedWhite(0.0f, 0.08f), 0, 0, frame, controlView, true, false);
    line(painter, calibratedWhite(126 / 255.0f), 1, 0, frame, controlView, true, false);
    line(painter, calibratedWhite(151 / 255.0f), 1, 0, frame, controlView, true, true);
    line(painter, calibratedWhite(1.0f, 0.54f), 0, 0, frame, controlView, true, true);
    const QColor side = calibratedWhite(151 / 255.0f);
    // Side lines on both vertical edges, inset two points.
    line(painter, side, 0, 2, frame, controlView, false, true);
    line(painter, side, 0, 2, frame, controlView, false, false);
}

// --- Pop-up cell ---

QImage BRTAnchoredPopUpButtonCell::pullDownArrow()
{
    // Loaded once per process and shared by every pop-up cell.
    static const QImage image =
        QImage(BRTNSObject_Extension::bundleImagePath(QStringLiteral("ButtonBarPullDownArrow.png")))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Net effect is x + 7, width − 26 and one pixel up. For example, a frame 80 wide leaves a title
// rect 54 wide.
QRectF BRTAnchoredPopUpButtonCell::titleRectForBounds(const QRectF &frame) const
{
    // Left of the arrows, up one point, three points in from either side.
    return frame.adjusted(4, 0, -16, 0).translated(0, -1).adjusted(3, 0, -3, 0);
}

QRectF BRTAnchoredPopUpButtonCell::imageRectForBounds(const QRectF &frame, const QImage &image) const
{
    const QSizeF size = BRTAnchoredButtonCell::drawnSizeOfImage(image);
    // The image starts 4 points in and is centred vertically. Its width is clipped so that 20
    // points stay free for the arrows.
    const QRectF platform(frame.x() + 4, frame.y() + (frame.height() - size.height()) / 2,
                          qMin(size.width(), frame.width() - 20), size.height());
    QRectF rect = platform.translated(1, 0);
    // When clipping happened, one more point of width is added. Example: a frame 25 wide with a
    // 10-wide image gives a platform 5 wide, so the result is 6 wide at x + 5.
    if (size.width() > platform.width())
        rect.setWidth(rect.width() + 1);
    return rect;
}

void BRTAnchoredPopUpButtonCell::drawImageWithFrameInView(QPainter &painter, const QImage &image,
                                                          const QRectF &frame) const
{
    if (!hasPixels(image))
        return;
    // Upright, mirrored about the frame's middle.
    const QRectF rect = imageRectForBounds(frame, image);
    // Reflects the rect about the frame's horizontal midline. A frame at y 0, 24 high, and a rect
    // at y 5, 10 high, give y = 24 − 15 = 9.
    const QRectF mirrored(rect.x(), frame.y() + frame.bottom() - rect.bottom(), rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(mirrored, BRTAnchoredButtonCell::isActionTemplate(image)
                                    ? BRTAnchoredButtonCell::tintedImage(image, BRTAnchoredButtonCell::imageColor(true))
                                    : image);
    painter.restore();
}

QList<QRectF> BRTAnchoredPopUpButtonCell::arrowRectsInFrame(const QRectF &frame, bool pullsDown)
{
    const QSizeF size = BRTNSImage_Extension::pointSize(pullDownArrow());
    // Every arrow stands 11 points to the left of the frame's right edge.
    const qreal x = frame.x() + frame.width() - 11;
    // Example with height 24: middle is 12. A pull-down arrow's top is at y + 14 − h. A pop-up's
    // upper arrow is at y + 16 − h and its lower one at y + 7, where h is the arrow's height.
    const qreal middle = std::roundf(float(0.5 * frame.height()));
    const qreal h = frame.height();
    // Drawn y-up with their lower edge at the given height, mirrored back.
    if (pullsDown)
        return {QRectF(x, frame.y() + h - (middle - 2) - size.height(), size.width(), size.height())};
    return {QRectF(x, frame.y() + h - (middle - 4) - size.height(), size.width(), size.height()),
            QRectF(x, frame.y() + middle - 5, size.width(), size.height())};
}

void BRTAnchoredPopUpButtonCell::drawArrowInFrame(QPainter &painter, const QRectF &frame, bool enabled,
                                                  bool pullsDown) const
{
    // Tinting paints over the arrow's opaque parts, so a translucent tint
    // would darken the black artwork; the tint's alpha becomes opacity.
    QColor tint = BRTAnchoredButtonCell::imageColor(enabled);
    // Example: enabled gives alpha 1, so the arrow is drawn at opacity 1 and the shadow at 0.75.
    // Disabled gives 0.6 and 0.45.
    const qreal alpha = tint.alphaF();
    tint.setAlphaF(1.0f);
    QColor shadowTint = labelShadowColor();
    const qreal shadowAlpha = shadowTint.alphaF();
    shadowTint.setAlphaF(1.0f);
    // Both tints go through the shared cache, so repaints reuse the tinted copies.
    const QImage arrow = BRTAnchoredButtonCell::tintedImage(pullDownArrow(), tint);
    const QImage shadow = BRTAnchoredButtonCell::tintedImage(pullDownArrow(), shadowTint);
    const QList<QRectF> rects = arrowRectsInFrame(frame, pullsDown);
    painter.save();
    for (qsizetype i = 0; i < rects.size(); ++i) {
        // The second arrow of a pop-up points up.
        const QImage a = i == 0 ? arrow : arrow.mirrored(false, true);
        const QImage s = i == 0 ? shadow : shadow.mirrored(false, true);
        // Each arrow's shadow is drawn one pixel below it, at the combined opacity.
        painter.setOpacity(shadowAlpha * alpha);
        painter.drawImage(rects.at(i).translated(0, 1), s);
        painter.setOpacity(alpha);
        painter.drawImage(rects.at(i), a);
    }
    painter.restore();
}

void BRTAnchoredPopUpButtonCell::drawBorderAndBackgroundWithFrameInView(QPainter &painter, const QRectF &frame,
                                                                        const QWidget *controlView, bool enabled,
                                                                        bool pullsDown) const
{
    // The same bezel as the anchored push cell, with the arrows painted on top.
    BRTAnchoredButtonCell::drawAnchoredBezel(painter, frame, controlView);
    drawArrowInFrame(painter, frame, enabled, pullsDown);
}

void BRTAnchoredPopUpButtonCell::drawWithFrameInView(QPainter &painter, const QRectF &frame,
                                                     const QWidget *controlView, const BRTBarButtonContent &content,
                                                     bool pullsDown) const
{
    drawBorderAndBackgroundWithFrameInView(painter, frame, controlView, content.enabled, pullsDown);
    painter.save();
    // This dims only the image. The arrows were drawn before this save with their own alpha, and
    // the title resets opacity below because its colour already carries the disabled alpha.
    if (!content.enabled)
        painter.setOpacity(0.6);
    QRectF title = titleRectForBounds(frame);
    if (hasPixels(content.image)) {
        drawImageWithFrameInView(painter, content.image, frame);
        // The title starts 3 points past the image's right edge, replacing the left edge that
        // titleRectForBounds gave.
        title.setLeft(imageRectForBounds(frame, content.image).right() + 3);
    }
    painter.setOpacity(1.0);
    BRTAnchoredButtonCell::drawTitleInRect(painter, content.title, title, content.enabled,
                                           Qt::AlignLeft | Qt::AlignVCenter);
    painter.restore();
    if (content.highlighted)
        painter.fillRect(frame, BRTAnchoredButtonCell::calibratedWhite(0.0f, 0.35f));
}
