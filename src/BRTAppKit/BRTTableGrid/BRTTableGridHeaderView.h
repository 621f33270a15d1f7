// One header strip of a table grid: the column titles along the top or the
// row titles down the left, scrolled with the cells. A click selects a whole
// column (row), a drag across headers a range of them, a press on a column
// (row) selected as a whole followed by a 5-point drag starts moving it, and
// a press in the band around a column's right edge resizes that column.
// Press states: idle, selecting, pending move, moving, resizing.
#pragma once

#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridHeaderCell.h"
#include "tabwright/platform/Foundation.h"

#include <QPointF>
#include <QWidget>

class BRTTableGrid;

class BRTTableGridHeaderView : public QWidget
{
    Q_OBJECT

public:
    BRTTableGridHeaderView(BRTTableGrid *grid, BRTTableGridHeaderOrientation orientation);

    BRTTableGrid *tableGrid() const { return m_grid; }
    BRTTableGridHeaderOrientation orientation() const { return m_orientation; }
    // The grid sets the orientation of each of its strips; a strip draws and
    // answers clicks as a column or a row strip from then on.
    void setOrientation(BRTTableGridHeaderOrientation orientation);
    BRTTableGridHeaderCell &headerCell() { return m_headerCell; }
    // The cell every header of the strip is drawn with; it takes the strip's
    // orientation when it draws.
    void setHeaderCell(const BRTTableGridHeaderCell &cell);

    // Header rectangles in the strip's own (scrolled) coordinates.
    QRectF headerRectOfColumn(qint64 column) const;
    QRectF headerRectOfRow(qint64 row) const;
    // The column whose resize band holds `point` (strip coordinates), or NotFound.
    qint64 resizeColumnAtPoint(QPointF point) const;

    bool canResize() const { return m_canResize; }
    bool isResizing() const { return m_isResizing; }
    bool shouldDragItems() const { return m_shouldDragItems; }
    bool isInDrag() const { return m_isInDrag; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool isColumnStrip() const { return m_orientation == BRTTableGridColumnHeaderOrientation; }
    QPointF gridPoint(QPointF point) const;
    qint64 itemAtPoint(QPointF point) const;
    void selectWholeItem(qint64 item);
    void setCanResize(bool canResize);
    void press(QMouseEvent *event, int clickCount);

    BRTTableGrid *m_grid;
    BRTTableGridHeaderOrientation m_orientation;
    BRTTableGridHeaderCell m_headerCell;
    qint64 m_mouseDownItem = -1;
    QPointF m_mouseDownLocation;
    QPointF m_lastMouseDraggingLocation;
    bool m_shouldDragItems = false;
    bool m_isInDrag = false;
    bool m_canResize = false;
    bool m_isResizing = false;
    qint64 m_draggingColumnIndex = 0;
    bool m_pressed = false;
    // Click counting: Qt has no triple click.
    int m_clickCount = 0;
    ulong m_lastPressTime = 0;
};
