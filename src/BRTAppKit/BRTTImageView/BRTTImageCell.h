// The themed image cell: with a theme, the image scaled into the whole frame
// and faded by the theme's alpha for the enabled state and background style;
// without one, the image fitted and centred as a plain image view shows it,
// greyed when disabled.
#pragma once

#include "tabwright/BRTAppKit/BRTTheme/BRTTheme.h"

#include <QCborMap>
#include <QImage>
#include <QRectF>

class QPainter;
class QWidget;

class BRTTImageCell : public BRTThemedObject
{
public:
    explicit BRTTImageCell(const QImage &image = QImage());
    // From an archive written by encodeWithCoder(): the image (as PNG), the
    // enabled state, the background style and the theme key.
    explicit BRTTImageCell(const QCborMap &coder);
    void encodeWithCoder(QCborMap &coder) const;
    BRTTImageCell copy() const { return *this; }

    QString themeKey() const override { return m_themeKey; }
    void setThemeKey(const QString &key) override { m_themeKey = key; }

    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(BackgroundStyle style) { m_backgroundStyle = style; }

    // The opacity the image is drawn at under `theme`.
    qreal alphaUnderTheme(const BRTTheme &theme) const;
    // Draws the image upright in `frame`.
    void drawInteriorWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const;

private:
    QString m_themeKey;
    QImage m_image;
    bool m_enabled = true;
    BackgroundStyle m_backgroundStyle = BackgroundStyle::Light;
};
