// A marker on a ruler widget: an 8 x 8 dark triangle that marks the left,
// right, top or bottom edge of something. The client moves it by setting its
// location; the image origin is the point of the image placed at it. A
// BRTRulerView draws the markers it is given and lets the user drag the
// movable ones.
#pragma once

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class BRTRulerMarker
{
public:
    BRTRulerMarker(QWidget *rulerView, double markerLocation, const QImage &image, QPointF imageOrigin);

    static BRTRulerMarker leftEdgeRulerMarkerForRulerView(QWidget *rulerView);
    static BRTRulerMarker rightEdgeRulerMarkerForRulerView(QWidget *rulerView);
    static BRTRulerMarker topEdgeRulerMarkerForRulerView(QWidget *rulerView);
    static BRTRulerMarker bottomEdgeRulerMarkerForRulerView(QWidget *rulerView);

    QWidget *rulerView() const { return m_rulerView; }
    double markerLocation() const { return m_markerLocation; }
    void setMarkerLocation(double location) { m_markerLocation = location; }
    QImage image() const { return m_image; }
    // In image coordinates with y upwards, as the images are drawn.
    QPointF imageOrigin() const { return m_imageOrigin; }
    // Whether the user may drag the marker along its ruler (BRTRulerView).
    bool isMovable() const { return m_movable; }
    void setMovable(bool movable) { m_movable = movable; }

private:
    QPointer<QWidget> m_rulerView;
    double m_markerLocation;
    QImage m_image;
    QPointF m_imageOrigin;
    bool m_movable = true;
};
