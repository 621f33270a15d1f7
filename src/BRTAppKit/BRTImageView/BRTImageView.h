// A small view of one picture: scaled to fit 8 points inside its bounds,
// centred, with a soft drop shadow and a thin grey frame; without a picture,
// a dashed rounded placeholder with a grey hint. A click opens the picture
// taker over the window, which is dimmed meanwhile; on OK the view takes the
// chosen picture and sends its action to its target with itself as sender.
// A picture of no width or height counts as none. The scaled picture (and so
// its blurred shadow) is kept per picture and size, so repaints are cheap.
#pragma once

#include "tabwright/platform/Shadow.h"
#include "tabwright/platform/TargetAction.h"

#include <QImage>
#include <QWidget>

#include <optional>

class BRTPictureTaker;

class BRTImageView : public QWidget
{
    Q_OBJECT
public:
    explicit BRTImageView(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    // A null text: the localized "NoImageAvailable"; an empty one: no hint.
    void setInfoText(const QString &text);

    // Made on the first drawing of a picture unless set before.
    std::optional<tabwright::Shadow> shadow() const { return m_shadow; }
    void setShadow(const tabwright::Shadow &shadow);

    QObject *target() const { return m_targetAction.target(); }
    void setTarget(QObject *target) { m_targetAction.setTarget(target); }
    QByteArray action() const { return m_targetAction.action(); }
    void setAction(const QByteArray &action) { m_targetAction.setAction(action); }

    // Where a picture of `imageSize` is drawn in `bounds`: the largest size
    // with its aspect that fits `bounds` inset by 8, centred; empty for an
    // empty picture or bounds too small.
    static QRectF imageRectForBounds(const QRectF &bounds, const QSizeF &imageSize);
    static QString defaultInfoText();

    // The sheet's end: undims the window and, on OK, takes the picture.
    void pictureTakerDidEnd(BRTPictureTaker *taker, int returnCode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool hasImage() const { return !m_image.isNull() && m_image.width() > 0 && m_image.height() > 0; }
    void drawImage(QPainter &painter, const QRectF &bounds);
    void drawPlaceholder(QPainter &painter, const QRectF &bounds);
    const QImage &scaledImage(const QSize &size);

    QImage m_image;
    QString m_infoText;
    std::optional<tabwright::Shadow> m_shadow;
    tabwright::TargetAction m_targetAction;
    // The picture scaled for the last size drawn.
    QImage m_scaled;
};
