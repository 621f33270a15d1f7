/*
 * Holds a ruler marker's location, image, image origin and movable flag, archives them to a CBOR
 * map and back, and builds the four edge markers. Setting the location, image or origin emits
 * changed(), which a ruler connects to its repaint. The location and origin setters stay silent
 * when the value is unchanged.
 */
#include "tabwright/BRTAppKit/BRTRulerMarker/BRTRulerMarker.h"

#include "tabwright/platform/KeyedArchive.h"

#include <QCborArray>
#include <QCborValue>
#include <QPainter>
#include <QPainterPath>

using namespace tabwright;

namespace {

// Keys shared by encodeWithCoder() and the archive constructor; both must spell them alike.
const QString MarkerLocationKey = QStringLiteral("markerLocation");
const QString ImageKey = QStringLiteral("image");
const QString ImageOriginKey = QStringLiteral("imageOrigin");
const QString MovableKey = QStringLiteral("movable");

// A triangle given with y upwards in an 8 x 8 image, filled and outlined in
// dark grey. Each kind of triangle is drawn once per process.
QImage triangleImage(QPointF a, QPointF b, QPointF c)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, 8);
    painter.scale(1, -1);
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    const QColor grey = QColor::fromRgbF(0.141f, 0.141f, 0.141f);
    painter.fillPath(path, grey);
    painter.strokePath(path, QPen(grey, 1));
    return image;
}

const QImage &upperLeftTriangle()
{
    // Shared by the left and top markers, which differ only in image origin.
    static const QImage image = triangleImage({0.5, 7.5}, {7.5, 7.5}, {0.5, 0.5});
    return image;
}

} // namespace

BRTRulerMarker::BRTRulerMarker(QWidget *rulerView, double markerLocation, const QImage &image, QPointF imageOrigin)
    : m_rulerView(rulerView), m_markerLocation(markerLocation), m_image(image), m_imageOrigin(imageOrigin)
{
}

BRTRulerMarker::BRTRulerMarker(const QCborMap &coder)
    : m_rulerView(nullptr)
    , m_markerLocation(coder.value(MarkerLocationKey).toDouble())
    , m_movable(KeyedArchive::decodeBoolForKey(coder, MovableKey, true))
{
    const QCborValue origin = coder.value(ImageOriginKey);
    // Read only from a two-element array, as encodeWithCoder() writes it; anything else leaves the
    // origin at (0, 0).
    if (origin.isArray() && origin.toArray().size() == 2)
        m_imageOrigin = QPointF(origin.toArray().at(0).toDouble(), origin.toArray().at(1).toDouble());
    m_image = KeyedArchive::decodeImageForKey(coder, ImageKey);
}

void BRTRulerMarker::encodeWithCoder(QCborMap &coder) const
{
    coder.insert(MarkerLocationKey, m_markerLocation);
    KeyedArchive::encodeImageForKey(coder, ImageKey, m_image);
    coder.insert(ImageOriginKey, QCborArray{m_imageOrigin.x(), m_imageOrigin.y()});
    KeyedArchive::encodeBoolForKey(coder, MovableKey, m_movable);
}

std::shared_ptr<BRTRulerMarker> BRTRulerMarker::leftEdgeRulerMarkerForRulerView(QWidget *rulerView)
{
    // Origin (0, 0) is the image's bottom-left in y-up terms, so on a horizontal ruler the image
    // stands on the inner edge with the triangle's upright side at the location.
    return std::make_shared<BRTRulerMarker>(rulerView, 0, upperLeftTriangle(), QPointF(0, 0));
}

std::shared_ptr<BRTRulerMarker> BRTRulerMarker::rightEdgeRulerMarkerForRulerView(QWidget *rulerView)
{
    static const QImage image = triangleImage({7.5, 7.5}, {0.5, 7.5}, {7.5, 0.5});
    // Origin (7, 0) puts the location under the triangle's upright side at x 7.5.
    return std::make_shared<BRTRulerMarker>(rulerView, 0, image, QPointF(7, 0));
}

std::shared_ptr<BRTRulerMarker> BRTRulerMarker::topEdgeRulerMarkerForRulerView(QWidget *rulerView)
{
    // On a vertical ruler, origin (8, 8) puts the image left of the inner edge with its top, the
    // triangle's flat side, at the location.
    return std::make_shared<BRTRulerMarker>(rulerView, 0, upperLeftTriangle(), QPointF(8, 8));
}

std::shared_ptr<BRTRulerMarker> BRTRulerMarker::bottomEdgeRulerMarkerForRulerView(QWidget *rulerView)
{
    static const QImage image = triangleImage({0.5, 0.5}, {7.5, 0.5}, {0.5, 7.5});
    // Origin (8, 0) places the image just above the location, with the triangle's flat bottom side
    // on it.
    return std::make_shared<BRTRulerMarker>(rulerView, 0, image, QPointF(8, 0));
}

void BRTRulerMarker::setMarkerLocation(double location)
{
    if (location == m_markerLocation)
        return;
    m_markerLocation = location;
    emit changed();
}

void BRTRulerMarker::setImage(const QImage &image)
{
    // Images are not compared, so every call emits changed().
    m_image = image;
    emit changed();
}

void BRTRulerMarker::setImageOrigin(QPointF origin)
{
    if (origin == m_imageOrigin)
        return;
    m_imageOrigin = origin;
    emit changed();
}
