/*
 * Shows the grid's cells in a scroll area whose scroll bars count cell-area units; the grid sets
 * the area's size with setFrameSize, and every cell position comes from the grid's layout.
 * Painting turns the dirty rect into content coordinates, draws the visible cells, then the
 * selection outline and any drop mark on top. A left press selects a cell, or with Shift extends
 * from the anchor; a held press drags the selection from the pressed cell while a timer scrolls
 * towards a pointer outside the view. A second press opens a line edit over the cell, and drawing
 * skips that cell while it is edited. Return, Enter, Tab, Backtab or focus loss store the text;
 * Escape drops it.
 */
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridContentView.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGrid.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridHeaderView.h"
#include "tabwright/platform/Shadow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

using BRTTableGridGeometry::RowHeight;

BRTTableGridContentView::BRTTableGridContentView(BRTTableGrid *grid)
    : QAbstractScrollArea(grid)
    , m_grid(grid)
    , m_cursor(cellSelectionCursorImage(false), 8, 8)
    , m_extendCursor(cellSelectionCursorImage(true), 8, 8)
{
    setFrameShape(QFrame::NoFrame);
    // The keyboard focus stays on the grid, which runs the commands; only the field editor takes
    // the focus, while a cell is edited.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(m_cursor);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One arrow step of either scroll bar moves one row height.
    horizontalScrollBar()->setSingleStep(int(RowHeight));
    verticalScrollBar()->setSingleStep(int(RowHeight));
    // Every 100 ms while a press is held, the timer scrolls by however far the pointer lies
    // outside the view.
    m_autoscrollTimer.setInterval(100);
    m_autoscrollTimer.setObjectName(QStringLiteral("autoscrollTimer"));
    connect(&m_autoscrollTimer, &QTimer::timeout, this, &BRTTableGridContentView::timerAutoscrollCallback);
}

void BRTTableGridContentView::setFrameSize(QSizeF size)
{
    // The size of the whole cell area in content units, used for the scroll ranges and for the
    // full-length column and row rects.
    m_frameSize = size;
    updateScrollBars();
    viewport()->update();
}

// Scrolling counts the cell area's units, which a scale makes more or fewer
// than the viewport's pixels.
void BRTTableGridContentView::updateScrollBars()
{
    const QSize visible = BRTNSViewExtension::drawingRect(*viewport()).size().toSize();
    // A range runs to the part of the area that does not fit: 1000 units wide in a 600-wide view
    // gives 0 to 400, and an area narrower than the view gives 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_frameSize.width())) - visible.width()));
    horizontalScrollBar()->setPageStep(visible.width());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_frameSize.height())) - visible.height()));
    verticalScrollBar()->setPageStep(visible.height());
}

void BRTTableGridContentView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

QRectF BRTTableGridContentView::rectOfColumn(qint64 column) const
{
    const BRTTableGridLayout &layout = m_grid->layout();
    // A column rect spans the whole height of the cell area, and a row rect spans its whole width.
    return QRectF(layout.columnX(column), 0, layout.columnWidth(column), m_frameSize.height());
}

QRectF BRTTableGridContentView::rectOfRow(qint64 row) const
{
    return QRectF(0, BRTTableGridLayout::rowY(row), m_frameSize.width(), RowHeight);
}

QRectF BRTTableGridContentView::frameOfCellAtColumnRow(qint64 column, qint64 row) const
{
    const BRTTableGridLayout &layout = m_grid->layout();
    return QRectF(layout.columnX(column), BRTTableGridLayout::rowY(row), layout.columnWidth(column), RowHeight);
}

qint64 BRTTableGridContentView::columnAtPoint(QPointF point) const
{
    // Points above or below the cell area find no column; the layout handles the x position.
    if (point.y() < 0 || point.y() >= m_frameSize.height())
        return NotFound;
    return m_grid->layout().columnAtX(point.x());
}

qint64 BRTTableGridContentView::rowAtPoint(QPointF point) const
{
    if (point.x() < 0 || point.x() >= m_frameSize.width())
        return NotFound;
    return m_grid->layout().rowAtY(point.y());
}

QPointF BRTTableGridContentView::contentPointFromViewport(QPointF point) const
{
    // The viewport point is first scaled into cell-area units, then the scroll bar values are
    // added, since they count the same units.
    return BRTNSViewExtension::pointFromFrame(*viewport(), point)
        + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QRectF BRTTableGridContentView::visibleRect() const
{
    return QRectF(contentPointFromViewport(QPointF(0, 0)), BRTNSViewExtension::drawingRect(*viewport()).size());
}

// Drawing

void BRTTableGridContentView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    BRTNSViewExtension::applyScale(painter, *viewport());
    const QRectF dirty = BRTNSViewExtension::rectFromFrame(*viewport(), QRectF(event->rect()));
    // The white fill happens before the translate, while the dirty rect is still in viewport
    // units; the rect is then shifted by the same offset, so cells are drawn and tested in content
    // coordinates.
    painter.fillRect(dirty, Qt::white);
    const QPointF offset = contentPointFromViewport(QPointF(0, 0));
    painter.translate(-offset);
    drawRect(painter, dirty.translated(offset));
}

void BRTTableGridContentView::drawRect(QPainter &painter, const QRectF &dirty)
{
    const BRTTableGridLayout &layout = m_grid->layout();
    // With no columns only the white fill shows, with no selection and no drop mark.
    if (layout.numberOfColumns() == 0)
        return;
    const QRectF visible = visibleRect().intersected(dirty);
    // Only the cells inside both the visible part and the dirty rect are visited, so a large grid
    // costs what is on screen.
    const auto [firstColumn, lastColumn] = layout.columnsBetween(visible.left(), visible.right());
    const auto [firstRow, lastRow] = layout.rowsBetween(visible.top(), visible.bottom());
    for (qint64 column = firstColumn; column <= lastColumn; ++column) {
        for (qint64 row = firstRow; row <= lastRow; ++row) {
            const QRectF frame = frameOfCellAtColumnRow(column, row);
            // The edited cell is left out, so the field editor placed over it shows no stale text
            // beneath.
            if (!frame.intersects(dirty) || (column == m_editedColumn && row == m_editedRow))
                continue;
            QColor background = m_grid->backgroundColorForColumnRow(column, row);
            // An invalid colour from the grid means no colour was given, and the cell is drawn
            // white.
            if (!background.isValid())
                background = Qt::white;
            const QVariant value = m_grid->objectValueForColumnRow(column, row);
            m_cell.drawWithFrameWithBackgroundColor(painter, frame, background, value.toString());
        }
    }
    // The selection and the drop marks come after every cell so they lie on top.
    drawSelection(painter);
    drawDropMarks(painter);
}

void BRTTableGridContentView::drawSelection(QPainter &painter)
{
    BRTTableGrid::CellRange range;
    if (!m_grid->selectedCellRange(range))
        return;
    const QRectF topLeft = frameOfCellAtColumnRow(range.firstColumn, range.firstRow);
    const QRectF bottomRight = frameOfCellAtColumnRow(range.lastColumn, range.lastRow);
    // Spans from the first cell's top left to the last cell's bottom right, one point inside:
    // corners (0, 0) and (120, 38) become (1, 1) and (119, 37).
    const QRectF selection = QRectF(topLeft.topLeft(), bottomRight.bottomRight()).adjusted(1, 1, -1, -1);
    QColor color = m_grid->selectionColor();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (m_grid->isFocusedForDrawing()) {
        // The handle is drawn only while the grid has the focus; mouseMoveEvent tests this rect to
        // switch to the extend cursor.
        m_grabHandleRect = QRectF(selection.right() - 2, selection.bottom() - 2, 4, 4);
        painter.fillRect(m_grabHandleRect, color);
    } else {
        // Without the focus the selection is drawn in the grey of the same luminance.
        const int level = qGray(color.rgb());
        color = QColor(level, level, level);
    }
    // Shifted half a point so the one-point outline covers whole pixels.
    const QRectF outline = selection.translated(-0.5, -0.5);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outline);
    QColor fill = color;
    // The inside is washed with the selection colour at 20% opacity over the outline.
    fill.setAlphaF(0.2f);
    painter.fillRect(outline, fill);
    painter.restore();
}

void BRTTableGridContentView::drawDropMarks(QPainter &painter)
{
    const qint64 columns = m_grid->numberOfColumns();
    const qint64 rows = m_grid->numberOfRows();
    QRectF mark;
    // A column move marks a bar 4 wide on the left edge of the drop column; a drop column equal to
    // the count means after the last column, so with 3 columns a drop at 3 takes column 2's right
    // edge.
    if (m_isDraggingColumnOrRow && m_dropColumn != NotFound && m_dropRow == NotFound && m_dropColumn <= columns
        && columns > 0) {
        const QRectF column = rectOfColumn(std::min(m_dropColumn, columns - 1));
        const double x = m_dropColumn == columns ? column.right() : column.left();
        mark = QRectF(x - 2, column.y(), 4, column.height());
    } else if (m_isDraggingColumnOrRow && m_dropRow != NotFound && m_dropColumn == NotFound && m_dropRow <= rows
               && rows > 0) {
        const QRectF row = rectOfRow(std::min(m_dropRow, rows - 1));
        const double y = m_dropRow == rows ? row.bottom() : row.top();
        mark = QRectF(row.x(), y - 2, row.width(), 4);
    } else if (!m_isDraggingColumnOrRow && m_dropColumn != NotFound && m_dropRow != NotFound && m_dropColumn < columns
               && m_dropRow < rows) {
        const QRectF cell = frameOfCellAtColumnRow(m_dropColumn, m_dropRow);
        mark = QRectF(cell.x(), cell.y(), cell.width() - 1, cell.height() - 1);
    } else {
        return;
    }
    painter.save();
    painter.setPen(QPen(m_grid->selectionColor(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(mark);
    painter.restore();
}

void BRTTableGridContentView::setDropColumn(qint64 column)
{
    // Both setters repaint, since the mark is drawn from these values.
    m_dropColumn = column;
    viewport()->update();
}

void BRTTableGridContentView::setDropRow(qint64 row)
{
    m_dropRow = row;
    viewport()->update();
}

QPixmap BRTTableGridContentView::cellSelectionCursorImage(bool extend)
{
    // A 20 by 20 cross whose bars meet around (8, 8), the hotspot the constructor gives both
    // cursors.
    QPixmap image(20, 20);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF vertical(7, 2, 2, 12), horizontal(2, 7, 12, 2);
    const QRectF verticalOutline = vertical.adjusted(-1, -1, 1, 1);
    const QRectF horizontalOutline = horizontal.adjusted(-1, -1, 1, 1);
    const auto fillOutlines = [&](QPainter &p) {
        for (const QRectF &outline : {verticalOutline, horizontalOutline})
            p.fillRect(outline, Qt::black);
    };
    // The black outline casts a soft shadow one point down, then is filled
    // once more so that the shadow never greys it; the bars go on top.
    static const ::Shadow shadow(QColor::fromRgbF(0, 0, 0, 0.8f), QPointF(0, -1), 2);
    shadow.drawWithShadow(painter, QRectF(0, 0, 20, 20), fillOutlines);
    fillOutlines(painter);
    // The extend cursor shown over the grab handle has black bars; the normal one has white bars.
    const QColor inner = extend ? Qt::black : Qt::white;
    painter.fillRect(vertical, inner);
    painter.fillRect(horizontal, inner);
    return image;
}

// Mouse selection

int BRTTableGridContentView::clickCount(const QMouseEvent *event)
{
    const ulong interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    const qreal distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    // A press continues the count only within the double-click interval and distance of the last
    // press: presses at 1000 and 1200 ms with a 400 ms interval count 2, and one more at 1350
    // counts 3.
    const bool continues = m_clickCount > 0 && event->timestamp() - m_lastPressTime <= interval
                           && (event->position() - m_lastPressPoint).manhattanLength() <= distance;
    // Any other press restarts the count at 1.
    m_clickCount = continues ? m_clickCount + 1 : 1;
    m_lastPressTime = event->timestamp();
    m_lastPressPoint = event->position();
    return m_clickCount;
}

void BRTTableGridContentView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Autoscroll starts with every left press and stops on its release.
    startAutoscroll();
    m_lastDragPoint = event->position();
    const QPointF point = contentPointFromViewport(event->position());
    // The pressed cell is kept for dragSelectionTo; either part is NotFound when the press is off
    // the cells.
    m_mouseDownColumn = columnAtPoint(point);
    m_mouseDownRow = rowAtPoint(point);
    const int count = clickCount(event);
    // A second press changes no selection; it edits the selected cell when the grid allows
    // editing.
    if (count == 2) {
        if (m_grid->allowsEditing()) {
            editSelectedCell();
            viewport()->update();
        }
        return;
    }
    // Third and later presses of a run do nothing.
    if (count != 1)
        return;
    // Any edit is committed and the grid takes the focus before the selection changes.
    m_grid->gridMouseDown();
    selectFromPress(point, event->modifiers() & Qt::ShiftModifier);
    viewport()->update();
}

// Qt reports the second press of a double click separately; clicks are
// counted from the presses alone.
void BRTTableGridContentView::mouseDoubleClickEvent(QMouseEvent *) {}

void BRTTableGridContentView::selectFromPress(QPointF point, bool shiftHeld)
{
    const qint64 column = columnAtPoint(point);
    const qint64 row = rowAtPoint(point);
    if (column == NotFound || row == NotFound)
        return;
    const BRTTableGridIndexes columns = m_grid->selectedColumnIndexes();
    const BRTTableGridIndexes rows = m_grid->selectedRowIndexes();
    const bool haveSelection = columns && !columns->isEmpty() && rows && !rows->isEmpty();
    // Shift extends only when the grid allows multiple selection and both sets hold indexes;
    // otherwise the pressed cell alone is selected, anchored top left.
    if (!(shiftHeld && m_grid->allowsMultipleSelection() && haveSelection)) {
        m_grid->setSelectedColumnIndexes(makeTableGridIndexes(IndexSet(column)));
        m_grid->setSelectedRowIndexes(makeTableGridIndexes(IndexSet(row)));
        m_grid->setStickyColumnRow(BRTTableGridLeftEdge, BRTTableGridTopEdge);
        return;
    }
    // The anchor is the index on the sticky side: columns 2 to 5 with the right edge sticky anchor
    // at 5, so a Shift press on column 3 selects 3 to 5 and keeps the right edge, while one on
    // column 7 selects 5 to 7 with the left edge.
    const qint64 anchorColumn =
        m_grid->stickyColumnEdge() == BRTTableGridRightEdge ? columns->lastIndex() : columns->firstIndex();
    const qint64 anchorRow = m_grid->stickyRowEdge() == BRTTableGridBottomEdge ? rows->lastIndex() : rows->firstIndex();
    const bool columnBefore = column < anchorColumn;
    const bool rowBefore = row < anchorRow;
    m_grid->setSelectedColumnIndexes(columnBefore ? makeTableGridRange(column, anchorColumn)
                                                  : makeTableGridRange(anchorColumn, column));
    m_grid->setSelectedRowIndexes(rowBefore ? makeTableGridRange(row, anchorRow) : makeTableGridRange(anchorRow, row));
    m_grid->setStickyColumnRow(columnBefore ? BRTTableGridRightEdge : BRTTableGridLeftEdge,
                               rowBefore ? BRTTableGridBottomEdge : BRTTableGridTopEdge);
}

void BRTTableGridContentView::mouseMoveEvent(QMouseEvent *event)
{
    // With no press held and no autoscroll running the pointer is only hovering, and only the
    // cursor changes.
    if (m_mouseDownColumn == NotFound && m_mouseDownRow == NotFound && !m_autoscrollTimer.isActive()) {
        const bool overHandle = m_grabHandleRect.contains(contentPointFromViewport(event->position()));
        viewport()->setCursor(overHandle ? m_extendCursor : m_cursor);
        return;
    }
    // The point is kept for the autoscroll timer before the selection follows it.
    m_lastDragPoint = event->position();
    dragSelectionTo(contentPointFromViewport(event->position()));
}

void BRTTableGridContentView::dragSelectionTo(QPointF point)
{
    // A drag extends nothing when the press missed the cells or the grid selects one cell at a
    // time.
    if (m_mouseDownColumn == NotFound || m_mouseDownRow == NotFound || !m_grid->allowsMultipleSelection())
        return;
    const qint64 column = columnAtPoint(point);
    const qint64 row = rowAtPoint(point);
    BRTTableGridEdge columnEdge = BRTTableGridLeftEdge;
    BRTTableGridEdge rowEdge = BRTTableGridTopEdge;
    // An axis the pointer is off keeps the range it had.
    if (column != NotFound) {
        m_grid->setSelectedColumnIndexes(
            makeTableGridRange(std::min(column, m_mouseDownColumn), std::max(column, m_mouseDownColumn)));
        if (column < m_mouseDownColumn)
            columnEdge = BRTTableGridRightEdge;
    }
    if (row != NotFound) {
        m_grid->setSelectedRowIndexes(makeTableGridRange(std::min(row, m_mouseDownRow), std::max(row, m_mouseDownRow)));
        if (row < m_mouseDownRow)
            rowEdge = BRTTableGridBottomEdge;
    }
    // The sticky edges name the side holding the pressed cell: a press on column 4 dragged to
    // column 2 selects 2 to 4 with the right edge sticky, so the anchor stays at 4.
    m_grid->setStickyColumnRow(columnEdge, rowEdge);
    viewport()->update();
}

void BRTTableGridContentView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button presses; releasing another one mid-drag leaves
    // the selection following the pointer.
    if (event->button() != Qt::LeftButton)
        return;
    stopAutoscroll();
    // With the pressed cell cleared, later moves count as hovering again.
    m_mouseDownColumn = NotFound;
    m_mouseDownRow = NotFound;
}

void BRTTableGridContentView::setAutoscrollPoint(QPointF viewportPoint)
{
    // Lets a caller outside the mouse events set the point the timer scrolls towards.
    m_lastDragPoint = viewportPoint;
}

void BRTTableGridContentView::startAutoscroll()
{
    m_autoscrollTimer.start();
}

void BRTTableGridContentView::stopAutoscroll()
{
    m_autoscrollTimer.stop();
}

// Runs only while a press or a drag is held: scrolls towards a pointer
// outside the visible area. The selection waits for the pointer's next move.
void BRTTableGridContentView::timerAutoscrollCallback()
{
    const QRectF area(QPointF(0, 0), QSizeF(viewport()->size()));
    const QPointF p = m_lastDragPoint;
    auto step = [](double value, double low, double high) {
        // The distance outside the bounds: with a view 400 wide, x = 430 gives 30, x = -12 gives
        // -12, and any point inside gives 0.
        return value < low ? value - low : value > high ? value - high : 0.0;
    };
    const int dx = int(step(p.x(), area.left(), area.right()));
    const int dy = int(step(p.y(), area.top(), area.bottom()));
    if (dx == 0 && dy == 0)
        return;
    // The scroll bars clamp values outside their range, so scrolling stops at the area's ends.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

// The deltas are ignored, since every view redraws from the scroll bar values; the headers follow
// the offset, and the editor is moved to stay over its cell.
void BRTTableGridContentView::scrollContentsBy(int, int)
{
    placeFieldEditor();
    viewport()->update();
    m_grid->columnHeaderView()->update();
    m_grid->rowHeaderView()->update();
}

// Editing

void BRTTableGridContentView::editSelectedCell()
{
    qint64 column = NotFound, row = NotFound;
    BRTTableGrid::CellRange range;
    if (!m_grid->selectedCellRange(range))
        return;
    const BRTTableGridIndexes columns = m_grid->selectedColumnIndexes();
    const BRTTableGridIndexes rows = m_grid->selectedRowIndexes();
    // The first selected indexes are compared with the part inside the grid to find a selection
    // that starts outside it.
    column = columns->firstIndex();
    row = rows->firstIndex();
    // A selection starting outside the grid (kept across a reload) edits nothing.
    if (column != range.firstColumn || row != range.firstRow)
        return;
    if (!m_grid->canEditCellAtColumnRow(column, row))
        return;
    m_editedColumn = column;
    m_editedRow = row;
    // Editing narrows the selection to the edited cell.
    if (columns->count() > 1)
        m_grid->setSelectedColumnIndexes(makeTableGridIndexes(IndexSet(column)));
    if (rows->count() > 1)
        m_grid->setSelectedRowIndexes(makeTableGridIndexes(IndexSet(row)));
    // The editor is made once and reused; the filter lets this view take its keys and its focus
    // loss.
    if (!m_fieldEditor) {
        m_fieldEditor = AnyLengthEditors::takeAnyLength(new QLineEdit(viewport()));
        m_fieldEditor->setFrame(false);
        m_fieldEditor->setFont(m_cell.font());
        // The text margin is taken from the same inset the drawn cell text uses.
        m_fieldEditor->setTextMargins(int(BRTTableGridCell::TextInset) - 1, 0, 0, 0);
        m_fieldEditor->installEventFilter(this);
    }
    m_fieldEditor->setText(m_grid->objectValueForColumnRow(column, row).toString());
    placeFieldEditor();
    m_fieldEditor->show();
    m_fieldEditor->setFocus();
    viewport()->update();
}

void BRTTableGridContentView::placeFieldEditor()
{
    if (!m_fieldEditor || !isEditing())
        return;
    // The cell frame is moved into viewport units and kept one point short, so the grid lines on
    // its right and bottom stay visible.
    const QRectF frame = frameOfCellAtColumnRow(m_editedColumn, m_editedRow)
                             .translated(-contentPointFromViewport(QPointF(0, 0)))
                             .adjusted(0, 0, -1, -1);
    m_fieldEditor->setGeometry(BRTNSViewExtension::rectToFrame(*viewport(), frame));
}

void BRTTableGridContentView::textDidEndEditing()
{
    if (!isEditing())
        return;
    // The cell and text are copied first, because the edited cell is reset before the editor hides
    // and before the value is stored.
    const qint64 column = m_editedColumn, row = m_editedRow;
    const QString text = m_fieldEditor->text();
    m_editedColumn = m_editedRow = NotFound;
    m_fieldEditor->hide();
    // The focus goes back to the grid, so the keyboard commands work again after the edit.
    m_grid->setFocus(Qt::OtherFocusReason);
    m_grid->setObjectValueForColumnRow(QVariant(text), column, row);
    viewport()->update();
}

void BRTTableGridContentView::abandonEditing()
{
    if (!isEditing())
        return;
    // Nothing is stored: the text typed so far is dropped.
    m_editedColumn = m_editedRow = NotFound;
    m_fieldEditor->hide();
    m_grid->setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

bool BRTTableGridContentView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_fieldEditor)
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        // These keys end the edit and are consumed, so the grid never hears them as well.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            textDidEndEditing();
            return true;
        case Qt::Key_Escape:
            abandonEditing();
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut && isEditing()) {
        // Focus leaving for another widget ends the edit as Return does.
        textDidEndEditing();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
