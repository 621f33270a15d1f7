/*
 * Header strip widget placed inside the grid. It reads column and row geometry, the scroll offset
 * and the selection from the grid, and writes selections, column widths and drag starts back to
 * it. Painting visits only the headers visible at the current scroll offset and reuses one header
 * cell, setting its state and title per header. Press state lives in members: mousePressEvent
 * counts clicks and passes to press, which chooses resizing, a pending move or selecting, and
 * mouseMoveEvent and mouseReleaseEvent act on that state. With no button down, moves only update
 * the resize cursor.
 */
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridHeaderView.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGrid.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridContentView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>
#include <cstdlib>

using namespace tabwright;

using namespace BRTTableGridGeometry;

BRTTableGridHeaderView::BRTTableGridHeaderView(BRTTableGrid *grid, BRTTableGridHeaderOrientation orientation)
    : QWidget(grid)
    , m_grid(grid)
    , m_orientation(orientation)
{
    // The cell draws with the strip's orientation.
    m_headerCell.setOrientation(orientation);
    setFocusPolicy(Qt::NoFocus);
    // Mouse tracking makes move events arrive with no button held, so the split cursor can follow
    // hovering over a resize band.
    setMouseTracking(true);
}

void BRTTableGridHeaderView::setOrientation(BRTTableGridHeaderOrientation orientation)
{
    m_orientation = orientation;
    m_headerCell.setOrientation(orientation);
    // The cursor is reset, since a row strip has no resize band and a split cursor left over from
    // a column strip would be wrong there.
    setCanResize(false);
    update();
}

void BRTTableGridHeaderView::setHeaderCell(const BRTTableGridHeaderCell &cell)
{
    m_headerCell = cell;
    m_headerCell.setOrientation(m_orientation);
    update();
}

QRectF BRTTableGridHeaderView::headerRectOfColumn(qint64 column) const
{
    const QRectF rect = m_grid->contentView()->rectOfColumn(column);
    // The content view's x is in cell-area coordinates; subtracting the horizontal scroll makes it
    // strip-relative. The y is kept and the height is the fixed header height.
    return QRectF(rect.x() - m_grid->scrollOffset().x(), rect.y(), rect.width(), ColumnHeaderHeight);
}

QRectF BRTTableGridHeaderView::headerRectOfRow(qint64 row) const
{
    const QRectF rect = m_grid->contentView()->rectOfRow(row);
    return QRectF(rect.x(), rect.y() - m_grid->scrollOffset().y(), RowHeaderWidth, rect.height());
}

// The band runs from 2 points left of a column's right edge to 3 points right
// of it, found from the geometry now rather than from the last paint.
qint64 BRTTableGridHeaderView::resizeColumnAtPoint(QPointF point) const
{
    // Row strips, and points above or below the strip's drawing rect, never resize.
    if (!isColumnStrip() || point.y() < 0 || point.y() >= BRTNSViewExtension::drawingRect(*this).height())
        return NotFound;
    const BRTTableGridLayout &layout = m_grid->layout();
    const double x = point.x() + m_grid->scrollOffset().x();
    // Probing at x + 2 puts a point up to 2 left of a boundary into the column after it, and then
    // that column and the one before are checked. For columns ending at 100 and 180 and x = 99,
    // columnAtX(101) is 1, c runs 0 to 1, and column 0's edge gives 98 <= 99 < 103, so 0 is
    // returned. Past the cells the last column is the candidate, so its band extends beyond the
    // cells.
    const qint64 column = layout.columnAtX(x + 2);
    const qint64 candidate = column == NotFound ? layout.numberOfColumns() - 1 : column;
    for (qint64 c = std::max<qint64>(0, candidate - 1); c <= candidate && c >= 0; ++c) {
        const double right = layout.columnX(c + 1);
        if (x >= right - 2 && x < right + 3)
            return c;
    }
    return NotFound;
}

void BRTTableGridHeaderView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    // The dirty rect is brought into the same coordinates as the header rects, so headers outside
    // the repainted area are skipped.
    const QRectF dirty = BRTNSViewExtension::rectFromFrame(*this, QRectF(event->rect()));
    m_headerCell.setOrientation(m_orientation);
    const QColor selection = m_grid->selectionColor();
    const BRTTableGridLayout &layout = m_grid->layout();
    const QPointF offset = m_grid->scrollOffset();
    if (isColumnStrip()) {
        // Only the columns touching the visible extent from offset to offset plus width are
        // visited.
        const auto [first, last] = layout.columnsBetween(offset.x(), offset.x() + bounds.width());
        const BRTTableGridIndexes selected = m_grid->selectedColumnIndexes();
        for (qint64 column = first; column <= last; ++column) {
            const QRectF rect = headerRectOfColumn(column);
            if (!rect.intersects(dirty))
                continue;
            // The selection is tested before use; when the test fails, no header is drawn as
            // selected.
            m_headerCell.setState(selected && selected->containsIndex(column));
            m_headerCell.setStringValue(m_grid->headerStringForColumn(column));
            m_headerCell.drawWithFrame(painter, rect, selection);
        }
    } else {
        const auto [first, last] = layout.rowsBetween(offset.y(), offset.y() + bounds.height());
        const BRTTableGridIndexes selected = m_grid->selectedRowIndexes();
        for (qint64 row = first; row <= last; ++row) {
            const QRectF rect = headerRectOfRow(row);
            if (!rect.intersects(dirty))
                continue;
            m_headerCell.setState(selected && selected->containsIndex(row));
            m_headerCell.setStringValue(m_grid->headerStringForRow(row));
            m_headerCell.drawWithFrame(painter, rect, selection);
        }
    }
}

QPointF BRTTableGridHeaderView::gridPoint(QPointF point) const
{
    // Adds the strip's position within the grid, giving the grid coordinates that columnAtPoint
    // and rowAtPoint take.
    return point + BRTNSViewExtension::pointFromFrame(*m_grid, QPointF(pos()));
}

qint64 BRTTableGridHeaderView::itemAtPoint(QPointF point) const
{
    const QPointF inGrid = gridPoint(point);
    return isColumnStrip() ? m_grid->columnAtPoint(inGrid) : m_grid->rowAtPoint(inGrid);
}

void BRTTableGridHeaderView::setCanResize(bool canResize)
{
    m_canResize = canResize;
    if (canResize)
        setCursor(Qt::SplitHCursor);
    else
        unsetCursor();
}

void BRTTableGridHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const ulong interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // A press within the platform double-click interval of the previous press raises the count;
    // otherwise the count restarts at 1. With 400 ms, presses at 0, 300 and 650 ms count 1, 2 and
    // 3.
    m_clickCount = m_clickCount > 0 && event->timestamp() - m_lastPressTime <= interval ? m_clickCount + 1 : 1;
    m_lastPressTime = event->timestamp();
    press(event, m_clickCount);
}

// Overridden with no action, so the base class's double-click handling does not run for this
// strip.
void BRTTableGridHeaderView::mouseDoubleClickEvent(QMouseEvent *) {}

void BRTTableGridHeaderView::press(QMouseEvent *event, int clickCount)
{
    // Converted to the strip's drawing coordinates, which resizeColumnAtPoint and the header rects
    // use.
    const QPointF p = BRTNSViewExtension::pointFromFrame(*this, event->position());
    m_pressed = true;
    m_mouseDownLocation = p;
    // A press in a resize band starts a resize and skips selection entirely.
    setCanResize(resizeColumnAtPoint(p) != NotFound);
    if (m_canResize) {
        // The column is probed 3 points left of the press, which for a column wider than 5 points
        // finds the one whose right edge is dragged. Past the last column that probe finds
        // nothing, so the band's own column is used.
        m_draggingColumnIndex = m_grid->columnAtPoint(gridPoint(p - QPointF(3, 0)));
        if (m_draggingColumnIndex == NotFound)
            m_draggingColumnIndex = resizeColumnAtPoint(p);
        m_lastMouseDraggingLocation = p;
        m_isResizing = true;
        return;
    }
    // Only a first click that is not a shift-extension of a multiple selection decides the
    // selection here; other presses go straight to the grid.
    if (clickCount == 1 && !((event->modifiers() & Qt::ShiftModifier) && m_grid->allowsMultipleSelection())) {
        const qint64 item = itemAtPoint(p);
        // -1 marks "no item", so later moves and the release skip selection and moving.
        m_mouseDownItem = item == NotFound ? -1 : item;
        const BRTTableGridIndexes items = isColumnStrip() ? m_grid->selectedColumnIndexes()
                                                          : m_grid->selectedRowIndexes();
        const BRTTableGridIndexes across = isColumnStrip() ? m_grid->selectedRowIndexes()
                                                           : m_grid->selectedColumnIndexes();
        const qint64 acrossCount = isColumnStrip() ? m_grid->numberOfRows() : m_grid->numberOfColumns();
        // An item is selected as a whole when it is selected and every row (column) across it is
        // selected too. Pressing such an item arms a move instead of reselecting, so a drag keeps
        // the selection.
        const bool selectedAsWhole = item != NotFound && items && items->containsIndex(item) && across
                                     && across->count() == acrossCount;
        if (selectedAsWhole)
            m_shouldDragItems = true;
        else if (item != NotFound)
            selectWholeItem(item);
    }
    // The grid is told of every press that did not start a resize.
    m_grid->gridMouseDown();
}

// The item alone and everything across it; a row header sets its rows first.
// The anchor edges stay, so a following shift-click extends from the anchor
// the selection had before.
void BRTTableGridHeaderView::selectWholeItem(qint64 item)
{
    if (isColumnStrip()) {
        // The column is set first and then all rows, matching the comment above for the row case
        // in reverse.
        m_grid->setSelectedColumnIndexes(makeTableGridIndexes(IndexSet(item)));
        m_grid->setSelectedRowIndexes(makeTableGridRange(0, m_grid->numberOfRows() - 1));
    } else {
        m_grid->setSelectedRowIndexes(makeTableGridIndexes(IndexSet(item)));
        m_grid->setSelectedColumnIndexes(makeTableGridRange(0, m_grid->numberOfColumns() - 1));
    }
}

void BRTTableGridHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = BRTNSViewExtension::pointFromFrame(*this, event->position());
    // Hovering with no press only updates the resize cursor.
    if (!m_pressed) {
        setCanResize(resizeColumnAtPoint(p) != NotFound);
        return;
    }
    if (m_isResizing) {
        // Each move passes only the distance since the previous move. Moves from x 100 to 110 and
        // then to 115 resize by 10 and then by 5.
        m_grid->resizeColumnWithIndexWithDistance(m_draggingColumnIndex,
                                                  float(p.x() - m_lastMouseDraggingLocation.x()));
        m_lastMouseDraggingLocation = p;
        return;
    }
    // A press that found no item, or was not a first plain click, neither selects nor moves.
    if (m_mouseDownItem == -1)
        return;
    if (!m_shouldDragItems) {
        if (m_isInDrag)
            return;
        const qint64 item = itemAtPoint(p);
        if (item == NotFound)
            return;
        // The range runs from the pressed item to the one under the pointer in either direction,
        // so pressed 7 and now over 3 gives 3 to 7. Only this strip's axis is set; the cross axis
        // stays as the press left it.
        const BRTTableGridIndexes range = makeTableGridRange(std::min(item, m_mouseDownItem), std::max(item, m_mouseDownItem));
        if (isColumnStrip())
            m_grid->setSelectedColumnIndexes(range);
        else
            m_grid->setSelectedRowIndexes(range);
        update();
        return;
    }
    // Distances are truncated to whole points, and the move starts once either axis reaches 5.
    const int dx = std::abs(int(p.x() - m_mouseDownLocation.x()));
    const int dy = std::abs(int(p.y() - m_mouseDownLocation.y()));
    if (dx < 5 && dy < 5)
        return;
    // Changing both flags sends later moves of this press into the early return above, so the drag
    // is started only once.
    m_shouldDragItems = false;
    m_isInDrag = true;
    if (isColumnStrip())
        m_grid->dragColumnsWithEvent();
    else
        m_grid->dragRowsWithEvent();
}

void BRTTableGridHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button presses a header; another button's release
    // leaves a selection, move or resize going.
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (m_isResizing) {
        m_isResizing = false;
        // The split cursor is kept only while the pointer is still over a resize band.
        if (resizeColumnAtPoint(BRTNSViewExtension::pointFromFrame(*this, event->position())) == NotFound)
            setCanResize(false);
        return;
    }
    // A press on a whole-selected item that never moved 5 points acts as a plain click and narrows
    // the selection to that item.
    if (m_shouldDragItems && !m_isInDrag && m_mouseDownItem != -1)
        selectWholeItem(m_mouseDownItem);
    // Back to idle for the next press.
    m_mouseDownItem = -1;
    m_shouldDragItems = false;
    m_isInDrag = false;
    m_mouseDownLocation = QPointF();
}

void BRTTableGridHeaderView::leaveEvent(QEvent *)
{
    // Leaving the strip drops the split cursor unless a resize is in progress.
    if (!m_isResizing && m_canResize)
        setCanResize(false);
}
