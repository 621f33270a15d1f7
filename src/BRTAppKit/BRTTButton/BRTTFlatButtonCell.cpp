/*
 * Paints a button cell in one of two ways. When its theme key resolves to a theme, it draws a flat
 * look from a pressed background, the image, the title and optional gradient lines along chosen
 * sides. Without a theme, it draws the widget style's own push-button bevel and label. Every
 * drawing method looks the theme up again through theme(), so a changed key takes effect at the
 * next paint. Settings round-trip through a CBOR map, and decoding ends with finishDecoding(),
 * which applies the unbordered highlight rule unless the archive marks the mask as set on purpose.
 */
#include "tabwright/BRTAppKit/BRTTButton/BRTTFlatButtonCell.h"

#include "tabwright/BRTAppKit/BRTTheme/BRTThemeManager.h"
#include "tabwright/BRTAppKit/BRTTheme/ThemedDrawing.h"
#include "tabwright/platform/KeyedArchive.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QWidget>

using namespace tabwright;

namespace {

// These keys are shared by decodePlatformSettings() and encodePlatformSettings(); changing one
// stops existing maps from reading back under it.
const QString TitleKey = QStringLiteral("title");
const QString ImagePositionKey = QStringLiteral("imagePosition");
const QString BorderedKey = QStringLiteral("bordered");
const QString HighlightsByKey = QStringLiteral("highlightsBy");
const QString ShowsStateByKey = QStringLiteral("showsStateBy");
const QString BackgroundStyleKey = QStringLiteral("backgroundStyle");
const QString EnabledKey = QStringLiteral("enabled");
const QString ImageKey = QStringLiteral("image");
const QString FontKey = QStringLiteral("font");
// Written when an unbordered cell's highlight mask lacks the background bit,
// which the decoding's set-up rule would add.
const QString HighlightsBySetAfterSetUpKey = QStringLiteral("highlightsBySetAfterSetUp");

// What a plain button does to its image while pressed.
QImage darkenedImage(const QImage &image)
{
    // The copy is converted to premultiplied ARGB so painting onto it works whatever the source
    // format. SourceAtop then darkens only where the image already has pixels, so transparent
    // areas stay clear and the tint follows each pixel's alpha.
    QImage dark = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&dark);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(dark.rect(), QColor(0, 0, 0, 96));
    return dark;
}

} // namespace

BRTTFlatButtonCell::BRTTFlatButtonCell() = default;

BRTTheme *BRTTFlatButtonCell::theme() const
{
    return themeForKey(m_themeKey);
}

ThemeStateMask BRTTFlatButtonCell::stateMask() const
{
    // Disabled and Pressed are independent bits: a disabled cell that is held down gets both, and
    // an enabled idle cell gets 0.
    return (m_enabled ? 0 : ThemeState::Disabled) | (m_highlighted ? ThemeState::Pressed : 0);
}

void BRTTFlatButtonCell::addBackgroundHighlightWhenUnbordered()
{
    // This only adds the bit. A bordered cell's mask is left as it is, and an unbordered cell
    // keeps its other bits.
    if (!m_bordered)
        m_highlightsBy |= CellMaskBit::ChangeBackground;
}

void BRTTFlatButtonCell::finishDecoding(const QCborMap &coder)
{
    // The mask is kept as decoded, the rule adds the background bit, and the decoded mask is
    // restored when the encoder flagged it. Example: an unbordered cell saved with ChangeGray
    // alone is written with the flag, so it reads back with ChangeGray alone instead of gaining
    // ChangeBackground.
    const CellMask decoded = m_highlightsBy;
    addBackgroundHighlightWhenUnbordered();
    if (KeyedArchive::decodeBoolForKey(coder, HighlightsBySetAfterSetUpKey))
        m_highlightsBy = decoded;
}

QRectF BRTTFlatButtonCell::imageRectForBounds(const QRectF &bounds) const
{
    // The image's own size is ignored here. Example: unbordered image-only bounds of 70x35 are
    // inset by a seventh, 10 by 5, giving 50x25. In glow mode with the background bit the inset is
    // by 3.5ths, 20 by 10, giving 30x15.
    if (isImageOnly() && !m_bordered) {
        const bool glow = (m_highlightsBy & CellMaskBit::ChangeBackground)
                          && m_highlightBackgroundMode == ThemeHighlightBackground::Glow;
        const qreal divisor = glow ? 3.5 : 7;
        const qreal dx = bounds.width() / divisor, dy = bounds.height() / divisor;
        return bounds.adjusted(dx, dy, -dx, -dy);
    }
    // Without an image there is no rect, so the unthemed label path sets no icon size.
    if (m_image.isNull())
        return {};
    QSizeF size = m_image.size();
    // This only shrinks: a 64x32 image in 40x40 bounds becomes 40x20, while a smaller image keeps
    // its own size.
    if (size.height() > bounds.height() || size.width() > bounds.width())
        size.scale(bounds.size(), Qt::KeepAspectRatio);
    const qreal y = bounds.center().y() - size.height() / 2;
    // The image is centred horizontally when no title sits beside it or the title overlaps.
    // Otherwise it sits 4 from the left edge, still centred vertically.
    if (isImageOnly() || m_title.isEmpty() || m_imagePosition == ImagePosition::ImageOverlaps)
        return QRectF(QPointF(bounds.center().x() - size.width() / 2, y), size);
    return QRectF(QPointF(bounds.x() + 4, y), size);
}

void BRTTFlatButtonCell::drawWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const
{
    // As a plain button: only a bordered one has a bezel.
    if (m_bordered || !theme())
        drawBezelWithFrame(painter, frame, view);
    // The interior always follows the bezel, so the image and title land on top of it. An
    // unbordered themed cell gets its pressed background from the interior instead.
    drawInteriorWithFrame(painter, frame, view);
}

void BRTTFlatButtonCell::drawStyledBezel(QPainter &painter, const QRectF &frame, const QWidget *view) const
{
    // Maps the cell's state onto the style's push-button bevel. The view's style and palette are
    // read, so `view` must be set. Raised is the inverse of Sunken, and unbordered cells ask for
    // the flat variant.
    QStyleOptionButton option;
    option.initFrom(view);
    option.rect = frame.toAlignedRect();
    option.state.setFlag(QStyle::State_Enabled, m_enabled);
    option.state.setFlag(QStyle::State_Sunken, m_highlighted);
    option.state.setFlag(QStyle::State_Raised, !m_highlighted);
    if (!m_bordered)
        option.features |= QStyleOptionButton::Flat;
    view->style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, view);
}

void BRTTFlatButtonCell::drawBezelWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const
{
    if (!theme()) {
        drawStyledBezel(painter, frame, view);
        return;
    }
    // The themed bezel draws only the pressed background, and only when the mask asks for a
    // background change.
    if (m_highlighted && (m_highlightsBy & CellMaskBit::ChangeBackground))
        drawHighlightedBackgroundForStateMask(painter, stateMask(), frame, view);
}

void BRTTFlatButtonCell::drawInteriorWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const
{
    const BRTTheme *current = theme();
    if (!current) {
        // Without a theme the style draws the label: the text unless the cell is image-only, and
        // the state's image as an icon sized by imageRectForBounds().
        QStyleOptionButton option;
        option.initFrom(view);
        option.rect = frame.toAlignedRect();
        option.state.setFlag(QStyle::State_Enabled, m_enabled);
        option.state.setFlag(QStyle::State_Sunken, m_highlighted);
        if (!isImageOnly())
            option.text = m_title;
        const QImage picture = imageForStateMask(stateMask());
        if (!picture.isNull()) {
            option.icon = QIcon(QPixmap::fromImage(picture));
            option.iconSize = imageRectForBounds(frame).size().toSize();
        }
        view->style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, view);
        return;
    }
    const ThemeStateMask mask = stateMask();
    const QRectF drawingRect = drawingRectForBounds(frame);
    // Unbordered cells skip the bezel, so they get their pressed background here. Bordered cells
    // got it in drawBezelWithFrame(), so it is drawn once either way.
    if ((mask & ThemeState::Pressed) && !m_bordered && (m_highlightsBy & CellMaskBit::ChangeBackground))
        drawHighlightedBackgroundForStateMask(painter, mask, frame, view);
    // The order is background, image, title, then border lines, each painted over the one before.
    drawImageWithFrame(painter, imageForStateMask(mask), frame, view);
    if (!isImageOnly())
        drawTitleWithFrame(painter, frame, view);
    drawBorderSides(painter, *current, mask, drawingRect);
}

void BRTTFlatButtonCell::drawBorderSides(QPainter &painter, const BRTTheme &theme, ThemeStateMask mask,
                                         const QRectF &rect) const
{
    // Nothing is drawn when no side is chosen or the theme has no side gradient for this state.
    if (m_borderSideMask == 0)
        return;
    const GradientRef gradient = theme.borderSideGradientForStateMask(mask);
    if (!gradient)
        return;
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // Each line is one unit thick and inset 2 from both corners. For a 100x30 rect at the origin,
    // the left line is (0,2,1,26) and the top line is (2,0,96,1).
    const struct { ThemeBorderSideMask side; QRectF line; } sides[] = {
        {ThemeBorderSide::Left, QRectF(x, y + 2, 1, h - 4)},
        {ThemeBorderSide::Right, QRectF(x + w - 1, y + 2, 1, h - 4)},
        {ThemeBorderSide::Top, QRectF(x + 2, y, w - 4, 1)},
        {ThemeBorderSide::Bottom, QRectF(x + 2, y + h - 1, w - 4, 1)},
    };
    for (const auto &side : sides) {
        if (m_borderSideMask & side.side)
            ThemedDrawing::drawGradient(painter, *gradient, side.line, 90);
    }
}

void BRTTFlatButtonCell::drawImageWithFrame(QPainter &painter, const QImage &image, const QRectF &frame,
                                            const QWidget *) const
{
    drawImageInImageRect(painter, image, imageRectForBounds(frame));
}

void BRTTFlatButtonCell::drawImageInImageRect(QPainter &painter, const QImage &image, const QRectF &rect) const
{
    // The image is darkened only while highlighted with ChangeGray in the mask; a null image is
    // passed on unchanged.
    if ((m_highlightsBy & CellMaskBit::ChangeGray) && m_highlighted && !image.isNull())
        ThemedDrawing::drawImageInRect(painter, darkenedImage(image), rect, 1.0, QPainter::CompositionMode_SourceOver);
    else
        ThemedDrawing::drawImageInRect(painter, image, rect, 1.0, QPainter::CompositionMode_SourceOver);
}

void BRTTFlatButtonCell::drawHighlightedBackgroundForStateMask(QPainter &painter, ThemeStateMask mask,
                                                               const QRectF &frame, const QWidget *) const
{
    const BRTTheme *current = theme();
    if (!current)
        return;
    // Saved and restored so the clip and composition mode stay local to this highlight.
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    switch (m_highlightBackgroundMode) {
    case ThemeHighlightBackground::Fill:
        if (const QColor fill = current->fillColorForStateMask(mask); fill.isValid()) {
            // Tints only what is already painted under the control.
            painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            painter.fillRect(frame, fill);
        }
        break;
    case ThemeHighlightBackground::Glow: {
        const QImage picture = imageForStateMask(mask);
        const QRectF rect = imageRectForBounds(frame);
        QColor glow = current->fillColorForStateMask(mask);
        // On a dark background the glow colour moves 90% toward white and opaque: a channel of 0.5
        // becomes 0.95, and an alpha of 0.2 becomes 0.92.
        if (glow.isValid() && m_backgroundStyle == BackgroundStyle::Dark) {
            const QColor blended = QColor::fromRgbF(glow.redF() * 0.1f + 0.9f, glow.greenF() * 0.1f + 0.9f,
                                                    glow.blueF() * 0.1f + 0.9f, glow.alphaF() * 0.1f + 0.9f);
            glow = blended;
        }
        // The blur radius is half the image rect's shorter side, e.g. 7.5 for a 30x15 rect.
        const qreal blur = std::min(rect.width(), rect.height()) * 0.5;
        // With ChangeGray, the shadow of the scaled image serves as the glow and the image goes on
        // top, darkened while highlighted. Otherwise the themed glow helper draws both.
        if (m_highlightsBy & CellMaskBit::ChangeGray) {
            if (glow.isValid())
                Shadow(glow, QPointF(0, 0), blur)
                    .drawShadowOfImage(painter, ThemedDrawing::scaledImage(picture, rect.toAlignedRect().size()),
                                       rect.topLeft());
            drawImageInImageRect(painter, picture, rect);
        } else {
            ThemedDrawing::drawImageWithGlow(painter, picture, rect, glow, blur);
        }
        break;
    }
    case ThemeHighlightBackground::Gradient:
        // Gradient mode uses the theme's angle for this state. A theme without a gradient leaves
        // the background untouched, as do modes not listed.
        if (const GradientRef gradient = current->gradientForStateMask(mask))
            ThemedDrawing::drawGradient(painter, *gradient, frame, current->gradientAngleForStateMask(mask));
        break;
    default:
        break;
    }
    painter.restore();
}

// Returns the same image for every state. The interior and glow paths ask through this virtual, so
// a subclass can vary the image by state.
QImage BRTTFlatButtonCell::imageForStateMask(ThemeStateMask) const
{
    return m_image;
}

void BRTTFlatButtonCell::drawPlainTitle(QPainter &painter, const QString &title, const QRectF &rect,
                                        const QColor &color, const QWidget *view) const
{
    painter.save();
    painter.setFont(m_font);
    // An invalid colour falls back to the view's button text colour, from the Disabled group when
    // the cell is disabled and the Active group otherwise. The view is read in that case.
    painter.setPen(color.isValid() ? color : view->palette().color(m_enabled ? QPalette::Active : QPalette::Disabled,
                                                                    QPalette::ButtonText));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, title);
    painter.restore();
}

void BRTTFlatButtonCell::decodePlatformSettings(const QCborMap &coder)
{
    // Missing keys decode to defaults: an empty title, enabled true, and a highlight mask that
    // keeps its current value instead of clearing.
    m_title = coder.value(TitleKey).toString();
    m_imagePosition = ImagePosition(KeyedArchive::decodeUInt64ForKey(coder, ImagePositionKey));
    m_bordered = KeyedArchive::decodeBoolForKey(coder, BorderedKey);
    m_highlightsBy = KeyedArchive::decodeUInt64ForKey(coder, HighlightsByKey, m_highlightsBy);
    m_showsStateBy = KeyedArchive::decodeUInt64ForKey(coder, ShowsStateByKey);
    m_backgroundStyle = BackgroundStyle(KeyedArchive::decodeInt64ForKey(coder, BackgroundStyleKey));
    m_enabled = KeyedArchive::decodeBoolForKey(coder, EnabledKey, true);
    m_image = KeyedArchive::decodeImageForKey(coder, ImageKey);
    m_font = KeyedArchive::decodeFontForKey(coder, FontKey);
}

void BRTTFlatButtonCell::encodePlatformSettings(QCborMap &coder) const
{
    // An empty title is left out; decoding reads a missing title as empty, so the round trip
    // holds.
    if (!m_title.isEmpty())
        coder.insert(TitleKey, m_title);
    KeyedArchive::encodeUInt64ForKey(coder, ImagePositionKey, quint64(m_imagePosition));
    KeyedArchive::encodeBoolForKey(coder, BorderedKey, m_bordered);
    KeyedArchive::encodeUInt64ForKey(coder, HighlightsByKey, m_highlightsBy);
    KeyedArchive::encodeUInt64ForKey(coder, ShowsStateByKey, m_showsStateBy);
    KeyedArchive::encodeInt64ForKey(coder, BackgroundStyleKey, qint64(m_backgroundStyle));
    KeyedArchive::encodeBoolForKey(coder, EnabledKey, m_enabled);
    KeyedArchive::encodeImageForKey(coder, ImageKey, m_image);
    KeyedArchive::encodeFontForKey(coder, FontKey, m_font);
    // Flags an unbordered cell whose mask lacks the background bit, so finishDecoding() restores
    // the mask instead of adding the bit.
    if (!m_bordered && !(m_highlightsBy & CellMaskBit::ChangeBackground))
        KeyedArchive::encodeBoolForKey(coder, HighlightsBySetAfterSetUpKey, true);
}
