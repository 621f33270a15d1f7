// A plain ruler beside the content of a scroll area (a text view, say):
// horizontal across its top or vertical down its left side, with ticks that
// follow the content's scrolling, and the ruler markers a client gives it.
// The ruler shares its markers with the client and redraws when one of them
// changes. A marker's location is a position in the content (x for a
// horizontal ruler, y for a vertical one, in the content's scrolled
// coordinates); its image is drawn with the image origin at that location on
// the ruler's inner edge (the edge against the content). A movable marker can
// be dragged along the ruler; the ruler moves it and reports each step and
// the end.
//
// Place it with BRTScrollView::setHorizontalRulerView or
// setVerticalRulerView, or anywhere beside the content: positions follow
// wherever the content's viewport lies relative to the ruler.
#pragma once

#include "tabwright/BRTAppKit/BRTRulerMarker/BRTRulerMarker.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QWidget>

class BRTRulerView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal DefaultRuleThickness = 16;

    // `scrollView` (not owned) is the client whose content the ruler
    // measures; null for a ruler whose locations are its own positions.
    BRTRulerView(QAbstractScrollArea *scrollView, Qt::Orientation orientation, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    QAbstractScrollArea *scrollView() const { return m_scrollView; }
    // The ruler's size across its axis.
    qreal ruleThickness() const { return m_ruleThickness; }
    void setRuleThickness(qreal thickness);

    using Marker = std::shared_ptr<BRTRulerMarker>;
    QList<Marker> markers() const { return m_markers; }
    void setMarkers(const QList<Marker> &markers);
    void addMarker(const Marker &marker);
    void removeMarkerAt(qsizetype index);

    // Along the axis: the ruler position of a content location, and back.
    qreal positionOfLocation(double location) const;
    double locationOfPosition(qreal position) const;
    // Where a marker's image lies in the ruler.
    QRectF imageRectOfMarker(const BRTRulerMarker &marker) const;
    // Where a marker's image lies when its location falls on `anchor`, a
    // point of a ruler's inner edge.
    static QRectF imageRectOfMarkerAtAnchor(const BRTRulerMarker &marker, QPointF anchor);
    // The topmost marker whose image holds the point, or -1.
    qsizetype markerIndexAtPoint(QPointF point) const;

    QSize sizeHint() const override;

signals:
    // While a marker is dragged, at each step, with its new location.
    void markerMoved(qsizetype index, double location);
    // When the drag of a marker ends.
    void didMoveMarker(qsizetype index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool isHorizontal() const { return m_orientation == Qt::Horizontal; }
    qreal along(QPointF point) const { return isHorizontal() ? point.x() : point.y(); }
    // The content's scroll offset minus where its viewport starts, along
    // the axis, in ruler coordinates.
    qreal contentOffset() const;
    qreal scaleAlong() const;
    void drawTicks(QPainter &painter, const QRectF &bounds);

    QPointer<QAbstractScrollArea> m_scrollView;
    Qt::Orientation m_orientation;
    qreal m_ruleThickness = DefaultRuleThickness;
    // Redraws on each change of the marker while the ruler holds it.
    void watch(const Marker &marker);
    void unwatchUnlessHeld(const Marker &marker);

    QList<Marker> m_markers;
    qsizetype m_draggedMarker = -1;
    double m_dragGrip = 0; // marker location minus the pointer's location
};
