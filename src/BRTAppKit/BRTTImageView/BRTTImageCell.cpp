/*
 * Draws and archives a single image. With a resolved theme, the image is drawn into the frame at
 * the theme's alpha for its background style and enabled state. Without a theme, it is fitted,
 * centred and greyed by the style when disabled. The theme is looked up by key on every draw.
 */
#include "tabwright/BRTAppKit/BRTTImageView/BRTTImageCell.h"

#include "tabwright/BRTAppKit/BRTTheme/BRTThemeManager.h"
#include "tabwright/BRTAppKit/BRTTheme/ThemedDrawing.h"
#include "tabwright/platform/KeyedArchive.h"

#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

using namespace tabwright;

namespace {

const QString ThemeKeyKey = QStringLiteral("themeKey");
const QString EnabledKey = QStringLiteral("enabled");
const QString BackgroundStyleKey = QStringLiteral("backgroundStyle");
const QString ImageKey = QStringLiteral("image");

} // namespace

BRTTImageCell::BRTTImageCell(const QImage &image)
    : m_image(image)
{
}

BRTTImageCell::BRTTImageCell(const QCborMap &coder)
    : m_themeKey(coder.value(ThemeKeyKey).toString())
    , m_image(KeyedArchive::decodeImageForKey(coder, ImageKey))
    , m_enabled(KeyedArchive::decodeBoolForKey(coder, EnabledKey, true))
    , m_backgroundStyle(BackgroundStyle(KeyedArchive::decodeInt64ForKey(coder, BackgroundStyleKey)))
{
}

void BRTTImageCell::encodeWithCoder(QCborMap &coder) const
{
    KeyedArchive::encodeImageForKey(coder, ImageKey, m_image);
    KeyedArchive::encodeBoolForKey(coder, EnabledKey, m_enabled);
    KeyedArchive::encodeInt64ForKey(coder, BackgroundStyleKey, qint64(m_backgroundStyle));
    // Written only when set; reading a map without it gives a null key again.
    if (!m_themeKey.isNull())
        coder.insert(ThemeKeyKey, m_themeKey);
}

qreal BRTTImageCell::alphaUnderTheme(const BRTTheme &theme) const
{
    // Only the disabled bit is passed, so the alpha varies with background style and enabled
    // state, never with pressing.
    return theme.alphaValueForBackgroundStyleStateMask(m_backgroundStyle, m_enabled ? 0 : ThemeState::Disabled);
}

void BRTTImageCell::drawInteriorWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const
{
    // An empty image draws nothing on either path.
    if (m_image.isNull() || m_image.width() == 0 || m_image.height() == 0)
        return;
    if (const BRTTheme *theme = themeForKey(m_themeKey)) {
        ThemedDrawing::drawImageInRect(painter, m_image, frame, alphaUnderTheme(*theme),
                                       QPainter::CompositionMode_SourceOver);
        return;
    }
    QSizeF size = m_image.size();
    // The image only shrinks to fit and keeps its aspect ratio: 200x100 in a 50x50 frame becomes
    // 50x25, centred 12.5 down. Smaller images keep their size.
    if (size.width() > frame.width() || size.height() > frame.height())
        size.scale(frame.size(), Qt::KeepAspectRatio);
    const QRectF target(frame.center() - QPointF(size.width() / 2, size.height() / 2), size);
    QPixmap pixmap = QPixmap::fromImage(m_image);
    // The disabled look comes from the view's style, which is read only on this branch.
    if (!m_enabled) {
        QStyleOption option;
        option.initFrom(view);
        pixmap = view->style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    painter.restore();
}
