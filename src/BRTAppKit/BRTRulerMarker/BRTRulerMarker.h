// A marker on a ruler widget: an 8 x 8 dark triangle that marks the left,
// right, top or bottom edge of something. A marker is one shared object: the
// client keeps it and moves it by setting its location, and a ruler that
// shows it (BRTRulerView) redraws whenever its location, image or image
// origin changes. The image origin is the point of the image placed at the
// location. The ruler lets the user drag the movable ones.
#pragma once

#include <QCborMap>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <memory>

class BRTRulerMarker : public QObject
{
    Q_OBJECT

public:
    BRTRulerMarker(QWidget *rulerView, double markerLocation, const QImage &image, QPointF imageOrigin);
    // From the keyed archive encodeWithCoder() wrote: location, image, image
    // origin and whether it is movable. The ruler is not archived.
    explicit BRTRulerMarker(const QCborMap &coder);
    virtual void encodeWithCoder(QCborMap &coder) const;

    static std::shared_ptr<BRTRulerMarker> leftEdgeRulerMarkerForRulerView(QWidget *rulerView);
    static std::shared_ptr<BRTRulerMarker> rightEdgeRulerMarkerForRulerView(QWidget *rulerView);
    static std::shared_ptr<BRTRulerMarker> topEdgeRulerMarkerForRulerView(QWidget *rulerView);
    static std::shared_ptr<BRTRulerMarker> bottomEdgeRulerMarkerForRulerView(QWidget *rulerView);

    // The ruler the marker was made for.
    QWidget *rulerView() const { return m_rulerView; }
    double markerLocation() const { return m_markerLocation; }
    void setMarkerLocation(double location);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    // In image coordinates with y upwards, as the images are drawn.
    QPointF imageOrigin() const { return m_imageOrigin; }
    void setImageOrigin(QPointF origin);
    // Whether the user may drag the marker along its ruler (BRTRulerView).
    bool isMovable() const { return m_movable; }
    void setMovable(bool movable) { m_movable = movable; }

signals:
    // The location, the image or the image origin changed.
    void changed();

private:
    QPointer<QWidget> m_rulerView;
    double m_markerLocation;
    QImage m_image;
    QPointF m_imageOrigin;
    bool m_movable = true;
};
