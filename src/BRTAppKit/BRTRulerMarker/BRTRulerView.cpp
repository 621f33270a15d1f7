/*
 * Paints a ruler whose ticks and markers follow a scroll area's content, and lets the user drag
 * movable markers along it. Content locations map to ruler positions through contentOffset() and
 * the widget's scale. positionOfLocation() and locationOfPosition() give the two directions, and
 * drawing and hit tests go through them. A listed marker's changed() is connected to update(). A
 * drag runs from press to release, keeping an index into the list and the grip between marker and
 * pointer.
 */
#include "tabwright/BRTAppKit/BRTRulerMarker/BRTRulerView.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <utility>

BRTRulerView::BRTRulerView(QAbstractScrollArea *scrollView, Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), m_scrollView(scrollView), m_orientation(orientation)
{
    setRuleThickness(DefaultRuleThickness);
    if (scrollView) {
        // Any scroll moves the content under the ruler, so both bars repaint it.
        for (QScrollBar *bar : {scrollView->horizontalScrollBar(), scrollView->verticalScrollBar()})
            connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    }
}

void BRTRulerView::setRuleThickness(qreal thickness)
{
    m_ruleThickness = thickness;
    // Rounded up to whole pixels across the axis: 16.5 gives 17.
    const int size = int(std::ceil(thickness));
    if (isHorizontal())
        setFixedHeight(size);
    else
        setFixedWidth(size);
    update();
}

QSize BRTRulerView::sizeHint() const
{
    const int size = int(std::ceil(m_ruleThickness));
    return isHorizontal() ? QSize(200, size) : QSize(size, 200);
}

void BRTRulerView::watch(const Marker &marker)
{
    // UniqueConnection keeps a marker listed twice to a single connection.
    if (marker)
        connect(marker.get(), &BRTRulerMarker::changed, this, qOverload<>(&QWidget::update), Qt::UniqueConnection);
}

void BRTRulerView::unwatchUnlessHeld(const Marker &marker)
{
    // Called after the list has changed, so a marker still listed keeps its connection.
    if (marker && !m_markers.contains(marker))
        disconnect(marker.get(), &BRTRulerMarker::changed, this, nullptr);
}

void BRTRulerView::setMarkers(const QList<Marker> &markers)
{
    // The new list is in place before the old markers are checked, so markers in both lists stay
    // connected.
    const QList<Marker> old = std::exchange(m_markers, markers);
    m_markers.removeAll(nullptr);
    for (const Marker &marker : std::as_const(m_markers))
        watch(marker);
    for (const Marker &marker : old)
        unwatchUnlessHeld(marker);
    // Indices may now name other markers, so any drag in progress ends.
    m_draggedMarker = -1;
    update();
}

void BRTRulerView::addMarker(const Marker &marker)
{
    if (!marker)
        return;
    m_markers.append(marker);
    watch(marker);
    update();
}

void BRTRulerView::removeMarkerAt(qsizetype index)
{
    if (index < 0 || index >= m_markers.size())
        return;
    const Marker marker = m_markers.takeAt(index);
    unwatchUnlessHeld(marker);
    m_draggedMarker = -1;
    update();
}

qreal BRTRulerView::contentOffset() const
{
    if (!m_scrollView)
        return 0;
    const QPoint viewport = m_scrollView->viewport()->mapTo(m_scrollView->window(), QPoint());
    const QPoint ruler = mapTo(window(), QPoint());
    const QScrollBar *bar = isHorizontal() ? m_scrollView->horizontalScrollBar() : m_scrollView->verticalScrollBar();
    const qreal start = isHorizontal() ? viewport.x() - ruler.x() : viewport.y() - ruler.y();
    // Example: ruler at x 0, viewport at x 20, scrolled by 100: start is 20 and offset 80.
    // Location 100 then falls at position 20 with scale 1, on the viewport's edge.
    return bar->value() - start;
}

// A scaled ruler keeps its locations against the content: its own units
// along the axis are the content's pixels divided by the scale.
qreal BRTRulerView::scaleAlong() const
{
    const QSizeF factor = BRTNSViewExtension::scale(*this);
    return isHorizontal() ? factor.width() : factor.height();
}

qreal BRTRulerView::positionOfLocation(double location) const
{
    return (location - contentOffset()) / scaleAlong();
}

double BRTRulerView::locationOfPosition(qreal position) const
{
    return position * scaleAlong() + contentOffset();
}

// The image origin is given with y upwards in the image, as the images are
// drawn; it lands on the inner edge at the marker's location.
QRectF BRTRulerView::imageRectOfMarker(const BRTRulerMarker &marker) const
{
    const qreal position = positionOfLocation(marker.markerLocation());
    const QRectF bounds = BRTNSViewExtension::drawingRect(*this);
    // The inner edge is the bottom of a horizontal ruler and the right of a vertical one.
    return imageRectOfMarkerAtAnchor(marker, isHorizontal() ? QPointF(position, bounds.height())
                                                            : QPointF(bounds.width(), position));
}

QRectF BRTRulerView::imageRectOfMarkerAtAnchor(const BRTRulerMarker &marker, QPointF anchor)
{
    const QSizeF size = marker.image().deviceIndependentSize();
    const QPointF origin = marker.imageOrigin();
    // The y-up origin becomes a y-down offset: an 8 x 8 image with origin (0, 0) at anchor (x, 16)
    // covers x to x + 8 and y 8 to 16.
    return QRectF(anchor - QPointF(origin.x(), size.height() - origin.y()), size);
}

qsizetype BRTRulerView::markerIndexAtPoint(QPointF point) const
{
    // Searched from the end, as markers later in the list are painted over earlier ones.
    for (qsizetype index = m_markers.size() - 1; index >= 0; --index) {
        if (imageRectOfMarker(*m_markers.at(index)).contains(point))
            return index;
    }
    return -1;
}

void BRTRulerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    painter.fillRect(bounds, palette().color(QPalette::Window));
    drawTicks(painter, bounds);
    // Markers last, over the ticks, in list order.
    for (const Marker &marker : std::as_const(m_markers))
        painter.drawImage(imageRectOfMarker(*marker), marker->image());
}

// A short tick every 10 points of the content, a longer one every 50 and a
// full one every 100, with the separator along the inner edge.
void BRTRulerView::drawTicks(QPainter &painter, const QRectF &bounds)
{
    const QColor ink = palette().color(QPalette::WindowText);
    painter.setPen(QPen(ink, 1));
    const qreal length = isHorizontal() ? bounds.width() : bounds.height();
    const qreal across = isHorizontal() ? bounds.height() : bounds.width();
    // Starts at the multiple of 10 at or before the ruler's first location, e.g. 80 for 83, so the
    // first tick may lie just before the start.
    const double first = std::floor(locationOfPosition(0) / 10) * 10;
    for (double location = first; positionOfLocation(location) <= length; location += 10) {
        // Floored plus half a pixel, so each 1-wide line covers a single pixel column.
        const qreal at = std::floor(positionOfLocation(location)) + 0.5;
        const long step = std::lround(location);
        // For a thickness of 16: 9.6 at hundreds, 6.4 at fifties, 3.2 otherwise, each drawn out
        // from the inner edge.
        const qreal tick = step % 100 == 0 ? across * 0.6 : step % 50 == 0 ? across * 0.4 : across * 0.2;
        if (isHorizontal())
            painter.drawLine(QPointF(at, across - tick), QPointF(at, across));
        else
            painter.drawLine(QPointF(across - tick, at), QPointF(across, at));
    }
    if (isHorizontal())
        painter.drawLine(QPointF(0, across - 0.5), QPointF(length, across - 0.5));
    else
        painter.drawLine(QPointF(across - 0.5, 0), QPointF(across - 0.5, length));
}

void BRTRulerView::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = BRTNSViewExtension::pointFromFrame(*this, event->position());
    const qsizetype index = event->button() == Qt::LeftButton ? markerIndexAtPoint(point) : -1;
    // Only a left press on a movable marker starts a drag; other presses go to QWidget.
    if (index < 0 || !m_markers.at(index)->isMovable()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_draggedMarker = index;
    // The grip keeps the marker from jumping to the pointer: a marker at 100 pressed at 103 gives
    // -3, and a pointer at 120 then sets 117.
    m_dragGrip = m_markers.at(index)->markerLocation() - locationOfPosition(along(point));
    event->accept();
}

void BRTRulerView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_draggedMarker < 0) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double location =
        locationOfPosition(along(BRTNSViewExtension::pointFromFrame(*this, event->position()))) + m_dragGrip;
    BRTRulerMarker &marker = *m_markers.at(m_draggedMarker);
    if (marker.markerLocation() == location)
        return;
    // setMarkerLocation() emits changed(), which repaints through the connection made in watch().
    marker.setMarkerLocation(location);
    emit markerMoved(m_draggedMarker, location);
}

void BRTRulerView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_draggedMarker < 0 || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const qsizetype index = m_draggedMarker;
    // Cleared before the signal, so a connected slot sees no drag in progress. It is sent even
    // when the marker never moved.
    m_draggedMarker = -1;
    emit didMoveMarker(index);
}
