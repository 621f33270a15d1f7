#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerWithMarker.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/platform/Foundation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using namespace tabwright;

namespace {

// Only the width follows the ruler thickness; the tag is always this tall.
constexpr qreal MarkerHeight = 13.0;

// The tag: a box with rounded left corners and a point on the right, filled
// blue with a darker blue edge.
void drawMarkerTag(QPainter &painter, const QSizeF &size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath tag;
    // The point lies on the right edge at x = w - 1; for the height 13 its y is (13 - 3) × 0.5 + 2
    // = 7. From there the edge runs to the bottom, 6 units left of the right side.
    tag.moveTo(w - 1.0, (h - 3.0) * 0.5 + 2.0);
    tag.lineTo(w - 6.0, h - 1.0);
    tag.arcTo(QRectF(1.0, h - 7.0, 6.0, 6.0), 270.0, -90.0); // lower left corner
    tag.arcTo(QRectF(1.0, 2.0, 6.0, 6.0), 180.0, -90.0);     // upper left corner
    tag.lineTo(w - 6.0, 2.0);
    tag.closeSubpath();

    // The painter draws only into the cached image, so this hint affects nothing else.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(tag, QColor::fromRgbF(0.003, 0.56, 0.85, 1.0));
    painter.strokePath(tag, QPen(QColor::fromRgbF(0.0, 0.44, 0.8, 1.0), 2.0));
}

} // namespace

BRTLineNumberRulerWithMarker::BRTLineNumberRulerWithMarker(QAbstractScrollArea *scrollView, QWidget *parent)
    : BRTLineNumberRuler(scrollView, parent)
{
}

BRTLineNumberRulerWithMarker::BRTLineNumberRulerWithMarker(const QCborMap &coder, QAbstractScrollArea *scrollView,
                                                           QWidget *parent)
    : BRTLineNumberRuler(coder, scrollView, parent)
    , m_editable(false)
{
}

void BRTLineNumberRulerWithMarker::setRuleThickness(qreal thickness)
{
    BRTLineNumberRuler::setRuleThickness(thickness);
    // With no size there is no picture yet, so there is nothing to resize; markerImage() will
    // later take the new thickness.
    if (m_markerSize) {
        // The markers made so far share the picture: they get it at the new size.
        const QList<std::shared_ptr<BRTLineNumberRulerMarker>> sharing = lineMarkersShowingImage(m_renderedMarker);
        m_markerSize = QSizeF(thickness, MarkerHeight);
        // A null cache makes renderedMarker() draw again at the new size.
        m_renderedMarker = QImage();
        // When no marker holds the old picture, nothing is drawn now; the next request draws it.
        if (!sharing.isEmpty()) {
            const QImage resized = renderedMarker(devicePixelRatioF());
            for (const auto &marker : sharing)
                marker->setImage(resized);
        }
    }
}

QImage BRTLineNumberRulerWithMarker::markerImageWithSize(const QSizeF &size)
{
    // First call wins: a first call at 16 × 13 and a later one at 40 × 13 both get the 16-wide
    // picture.
    if (!m_markerSize)
        m_markerSize = size;
    return renderedMarker(devicePixelRatioF());
}

// Markers set through the plain ruler calls get the tag at the ruler's width.
QImage BRTLineNumberRulerWithMarker::markerImage(qreal devicePixelRatio)
{
    if (!m_markerSize)
        m_markerSize = QSizeF(ruleThickness(), MarkerHeight);
    return renderedMarker(devicePixelRatio);
}

QImage BRTLineNumberRulerWithMarker::renderedMarker(qreal devicePixelRatio)
{
    // A null cache means a first use or a resize; a different ratio means another screen.
    // Otherwise the shared picture is returned unchanged.
    if (m_renderedMarker.isNull() || m_renderedMarker.devicePixelRatio() != devicePixelRatio) {
        // Device pixels: a 16 × 13 tag at ratio 2 becomes a 32 × 26 image, and the ratio set below
        // makes painters treat it as 16 × 13 again.
        const QSize pixels = (*m_markerSize * devicePixelRatio).toSize();
        m_renderedMarker = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_renderedMarker.setDevicePixelRatio(devicePixelRatio);
        // A new QImage's pixels are uninitialised, so they are cleared to leave only the tag
        // opaque.
        m_renderedMarker.fill(Qt::transparent);
        QPainter painter(&m_renderedMarker);
        drawMarkerTag(painter, *m_markerSize);
    }
    return m_renderedMarker;
}

// The marker gets the shared picture and the image origin (0, 6.5), which
// puts the tag's middle on the row's; it is made when first asked for.
void BRTLineNumberRulerWithMarker::addMarkerWithLineNumber(quint64 lineNumber)
{
    if (lineNumber == 0 || hasMarkerAtLine(lineNumber))
        return;
    // Fixes the picture's size at the current thickness before the base ruler asks markerImage()
    // for it. The image returned here is not needed.
    markerImageWithSize(QSizeF(ruleThickness(), MarkerHeight));
    addMarkedLines({lineNumber});
}

void BRTLineNumberRulerWithMarker::addMarkersWithLineNumbers(const QList<quint64> &lineNumbers)
{
    // Only zeros are dropped here. Repeats and lines that are already marked are left to
    // addMarkedLines(), which skips lines that have a marker.
    std::vector<quint64> lines;
    lines.reserve(size_t(lineNumbers.size()));
    for (quint64 line : lineNumbers) {
        if (line != 0)
            lines.push_back(line);
    }
    // A list that is empty or holds only zeros does nothing, not even a redisplay.
    if (lines.empty())
        return;
    markerImageWithSize(QSizeF(ruleThickness(), MarkerHeight));
    addMarkedLines(std::move(lines));
}

void BRTLineNumberRulerWithMarker::addSingleMarkerWithLineNumber(quint64 lineNumber)
{
    removeAllMarker();
    addMarkerWithLineNumber(lineNumber);
}

void BRTLineNumberRulerWithMarker::mousePressEvent(QMouseEvent *event)
{
    // An ignored press passes on to the parent when the ruler is not editable or another button is
    // pressed.
    if (!m_editable || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // lineNumberForLocation() takes a y in the ruler's own units, so the press position is
    // converted first.
    const qint64 line = lineNumberForLocation(BRTNSViewExtension::pointFromFrame(*this, event->position()).y());
    if (line == NotFound)
        return;
    // A marked line loses its marker, whatever its kind; an unmarked line gets the tag.
    if (const auto marker = markerAtLine(quint64(line)))
        removeMarker(marker);
    else
        addMarkerWithLineNumber(quint64(line));
    update();
}
