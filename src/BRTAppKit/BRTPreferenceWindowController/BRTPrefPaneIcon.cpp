/*
 * Holds one overview icon's data. setImage redraws any given image into a transparent 32 x 32
 * picture, sendAction calls the target's named method with the icon, and the two compare methods
 * order icons by title alone.
 */
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneIcon.h"

#include <QPainter>

BRTPrefPaneIcon::BRTPrefPaneIcon(QObject *parent)
    : BRTPrefPaneIcon(QString(), QImage(), QString(), parent)
{
}

BRTPrefPaneIcon::BRTPrefPaneIcon(const QString &identifier, const QImage &image, const QString &title,
                                 QObject *parent)
    : QObject(parent)
    , m_category(QLatin1String(""))
{
    setItemIdentifier(identifier);
    setImage(image);
    setTitle(title);
}

void BRTPrefPaneIcon::setImage(const QImage &image)
{
    QImage picture(ImageSide, ImageSide, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    if (!image.isNull()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Source mode writes the scaled pixels, alpha included, straight into the canvas instead
        // of blending them.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The whole source is stretched to 32 x 32 without keeping its aspect ratio, so a 64 x 32
        // image is squashed.
        painter.drawImage(QRectF(0, 0, ImageSide, ImageSide), image, QRectF(image.rect()));
    }
    m_image = picture;
}

void BRTPrefPaneIcon::sendAction()
{
    // Nothing is sent once the target is destroyed (the QPointer goes null) or when no selector is
    // set; the method is looked up by name at call time.
    if (m_target && !m_selector.isEmpty())
        QMetaObject::invokeMethod(m_target, m_selector.constData(), Q_ARG(QObject *, this));
}

int BRTPrefPaneIcon::compare(const BRTPrefPaneIcon &other) const
{
    return m_title.compare(other.m_title);
}

int BRTPrefPaneIcon::caseInsensitiveCompare(const BRTPrefPaneIcon &other) const
{
    return m_title.compare(other.m_title, Qt::CaseInsensitive);
}
