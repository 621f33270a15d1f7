// The cell area of a table grid: a scroll area whose viewport draws the
// visible cells, the selection rectangle with its grab handle and the drop
// marks, turns presses and drags into rectangular selections, autoscrolls
// while dragging and edits one cell in place with a frameless line edit.
// Press states: idle, or pressed from a press to its release. Edit states:
// not editing (editedColumn NotFound), or editing until the edit ends.
#pragma once

#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridCell.h"
#include "tabwright/platform/Foundation.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class BRTTableGrid;
#include <QLineEdit>

class BRTTableGridContentView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit BRTTableGridContentView(BRTTableGrid *grid);

    BRTTableGrid *tableGrid() const { return m_grid; }

    // The size of the cells' area (the document size), set by the grid.
    QSizeF frameSize() const { return m_frameSize; }
    void setFrameSize(QSizeF size);

    // Geometry in content coordinates.
    QRectF rectOfColumn(qint64 column) const;
    QRectF rectOfRow(qint64 row) const;
    QRectF frameOfCellAtColumnRow(qint64 column, qint64 row) const;
    qint64 columnAtPoint(QPointF point) const;
    qint64 rowAtPoint(QPointF point) const;
    QPointF contentPointFromViewport(QPointF point) const;
    QRectF visibleRect() const;

    void editSelectedCell();
    // Commits the edited text to the data source and ends the edit.
    void textDidEndEditing();
    // Ends the edit without writing anything.
    void abandonEditing();
    bool isEditing() const { return m_editedColumn != tabwright::NotFound; }
    qint64 editedColumn() const { return m_editedColumn; }
    qint64 editedRow() const { return m_editedRow; }
    QLineEdit *fieldEditor() const { return m_fieldEditor; }

    bool isDraggingColumnOrRow() const { return m_isDraggingColumnOrRow; }
    void setDraggingColumnOrRow(bool dragging) { m_isDraggingColumnOrRow = dragging; }
    qint64 dropColumn() const { return m_dropColumn; }
    qint64 dropRow() const { return m_dropRow; }
    void setDropColumn(qint64 column);
    void setDropRow(qint64 row);
    QRectF grabHandleRect() const { return m_grabHandleRect; }
    qint64 mouseDownColumn() const { return m_mouseDownColumn; }
    qint64 mouseDownRow() const { return m_mouseDownRow; }
    // The 0.1 s timer that scrolls towards a pointer held outside the
    // visible area, while a press or a drag over the grid lasts.
    bool isAutoscrolling() const { return m_autoscrollTimer.isActive(); }
    void startAutoscroll();
    void stopAutoscroll();
    void setAutoscrollPoint(QPointF viewportPoint);

    static QPixmap cellSelectionCursorImage(bool extend);
    const QCursor &cellSelectionCursor() const { return m_cursor; }
    const QCursor &cellExtendSelectionCursor() const { return m_extendCursor; }

    // Paints the cells of `dirty` (content coordinates) into `painter`,
    // which is already set up in content coordinates.
    void drawRect(QPainter &painter, const QRectF &dirty);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int clickCount(const QMouseEvent *event);
    void selectFromPress(QPointF contentPoint, bool shiftHeld);
    void dragSelectionTo(QPointF contentPoint);
    void timerAutoscrollCallback();
    void updateScrollBars();
    void drawSelection(QPainter &painter);
    void drawDropMarks(QPainter &painter);
    void placeFieldEditor();

    BRTTableGrid *m_grid;
    BRTTableGridCell m_cell;
    QSizeF m_frameSize;
    qint64 m_mouseDownColumn = tabwright::NotFound;
    qint64 m_mouseDownRow = tabwright::NotFound;
    qint64 m_editedColumn = tabwright::NotFound;
    qint64 m_editedRow = tabwright::NotFound;
    QRectF m_grabHandleRect;
    qint64 m_dropColumn = tabwright::NotFound;
    qint64 m_dropRow = tabwright::NotFound;
    bool m_isDraggingColumnOrRow = false;
    QTimer m_autoscrollTimer{this};
    QPointF m_lastDragPoint; // viewport coordinates
    QCursor m_cursor;
    QCursor m_extendCursor;
    QPointer<QLineEdit> m_fieldEditor;
    // Click counting: Qt has no triple click.
    int m_clickCount = 0;
    ulong m_lastPressTime = 0;
    QPointF m_lastPressPoint;
};
