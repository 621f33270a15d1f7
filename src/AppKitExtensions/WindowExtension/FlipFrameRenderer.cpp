#include "tabwright/AppKitExtensions/WindowExtension/FlipFrameRenderer.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

QTransform FlipFrameRenderer::perspectiveTransform(qreal angle, const QPointF &centre)
{
    // QTransform maps (x, y) to ((m11 x + m21 y + m31) / w, (m12 x + m22 y + m32) / w)
    // with w = m13 x + m23 y + m33. The turn acts first and the perspective
    // (m34 = -1 / EyeDistance) after it, so a point that the turn carries
    // away from the eye (x sin a > 0) comes out smaller.
    const QTransform turned(std::cos(angle), 0, std::sin(angle) / EyeDistance, 0, 1, 0, 0, 0, 1);
    return QTransform::fromTranslate(-centre.x(), -centre.y()) * turned
           * QTransform::fromTranslate(centre.x(), centre.y());
}

qreal FlipFrameRenderer::sourceAngle(qreal progress)
{
    return M_PI * progress;
}

qreal FlipFrameRenderer::targetAngle(qreal progress)
{
    return M_PI + M_PI * progress;
}

void FlipFrameRenderer::setSource(const QImage &picture, const QRectF &place)
{
    m_source = {picture, place, {}, {}};
    compose(m_source);
}

void FlipFrameRenderer::setTarget(const QImage &picture, const QRectF &place)
{
    m_target = {picture, place, {}, {}};
    compose(m_target);
}

void FlipFrameRenderer::setShadow(const std::optional<Shadow> &shadow)
{
    m_shadow = shadow;
    compose(m_source);
    compose(m_target);
}

void FlipFrameRenderer::compose(Face &face) const
{
    if (face.picture.isNull() || face.place.isEmpty()) {
        face.composed = QImage();
        return;
    }
    const QImage picture = face.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!m_shadow) {
        face.composed = picture;
        face.composedOrigin = face.place.topLeft();
        return;
    }
    const QSize size = face.place.size().toSize();
    const QImage shadow = m_shadow->rectangleShadowImage(size);
    const QPointF shadowAt = m_shadow->screenOffset() - QPointF(m_shadow->blurMargin(), m_shadow->blurMargin());
    const QRectF area = QRectF(QPointF(0, 0), QSizeF(size)).united(QRectF(shadowAt, QSizeF(shadow.size())));
    QImage composed(area.size().toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    composed.fill(Qt::transparent);
    QPainter painter(&composed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-area.topLeft());
    painter.drawImage(shadowAt, shadow);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), picture);
    painter.end();
    face.composed = composed;
    face.composedOrigin = face.place.topLeft() + area.topLeft();
}

void FlipFrameRenderer::drawFrame(QPainter &painter, qreal progress) const
{
    // Each picture shows one face only: the source while it turns its
    // first quarter, the target while it turns its last.
    const qreal source = sourceAngle(progress);
    const qreal target = targetAngle(progress);
    if (std::cos(source) > 1e-9)
        drawFace(painter, m_source, source);
    if (std::cos(target) > 1e-9)
        drawFace(painter, m_target, target);
}

void FlipFrameRenderer::drawFace(QPainter &painter, const Face &face, qreal angle) const
{
    if (face.composed.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(perspectiveTransform(angle, face.place.center()), true);
    painter.drawImage(face.composedOrigin, face.composed);
    painter.restore();
}
