// Paints one frame of a window flip: two pictures turning about their
// vertical centre lines in perspective, the source from facing the viewer
// to edge-on in the first half, the target from edge-on to facing the
// viewer in the second. A face is drawn only while it faces the viewer.
// Knows nothing of windows or timing; the flip window owns one.
#pragma once

#include "tabwright/platform/Shadow.h"

#include <QImage>
#include <QRectF>
#include <QTransform>

#include <optional>

class QPainter;

class FlipFrameRenderer
{
public:
    // The eye's distance from the picture plane, in pixels.
    static constexpr qreal EyeDistance = 850;

    // The picture plane turned by `angle` radians about the vertical line
    // through `centre`, seen in perspective: relative to the centre,
    // x' = x cos a / w, y' = y / w with w = 1 + x sin a / EyeDistance: for
    // a between 0 and pi the right edge turns away and the left one comes
    // toward the eye.
    static QTransform perspectiveTransform(qreal angle, const QPointF &centre);
    // The turn of the source (0 to pi) and of the target (pi to 2 pi) at
    // `progress` of the eased run.
    static qreal sourceAngle(qreal progress);
    static qreal targetAngle(qreal progress);

    // Each picture drawn where its window stands, in the painter's
    // coordinates.
    void setSource(const QImage &picture, const QRectF &place);
    void setTarget(const QImage &picture, const QRectF &place);
    // Without one, the pictures cast none.
    void setShadow(const std::optional<Shadow> &shadow);

    void drawFrame(QPainter &painter, qreal progress) const;

private:
    // A picture with its shadow laid under it once, so that a frame turns
    // one image per face.
    struct Face
    {
        QImage picture;
        QRectF place;
        QImage composed;
        QPointF composedOrigin;
    };
    void compose(Face &face) const;
    void drawFace(QPainter &painter, const Face &face, qreal angle) const;

    Face m_source;
    Face m_target;
    std::optional<Shadow> m_shadow;
};
