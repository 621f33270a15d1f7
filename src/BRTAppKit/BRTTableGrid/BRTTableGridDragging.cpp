// Moving whole columns and rows by drag and drop inside one grid, and drops
// of other data on cells. A column or row payload is outside input: it counts
// as a move only when the drag is this grid's own and every index it holds is
// below the count; anything else is treated as foreign data.
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGrid.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridContentView.h"
#include "tabwright/platform/KeyedArchive.h"

#include <QCborArray>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

using namespace tabwright;

namespace {

// Key under which the archive's root map stores its list of ranges; archivedIndexes writes it and
// unarchivedIndexes requires it to hold an array.
const QString RangesKey = QStringLiteral("ranges");

} // namespace

// Encodes the set as a map whose ranges entry lists one [location, length] pair per range the set
// reports, then archives that map. For example, ranges {1,3} and {7,1} become [[1,3],[7,1]].
QByteArray BRTTableGrid::archivedIndexes(const IndexSet &set)
{
    QCborArray ranges;
    for (const IndexRange &range : set.ranges())
        ranges.append(QCborArray{range.location, range.length});
    QCborMap root;
    root.insert(RangesKey, ranges);
    return KeyedArchive::archivedDataWithRootObject(root);
}

// Rebuilds a set from a move payload and rejects it with nullopt on any flaw: an unreadable
// archive, a missing or non-array ranges entry, an entry that is not exactly two integers, a range
// reaching outside 0..count-1, or no ranges at all.
std::optional<IndexSet> BRTTableGrid::unarchivedIndexes(const QByteArray &data, qint64 count)
{
    const std::optional<QCborMap> root = KeyedArchive::unarchivedRootObject(data);
    if (!root || !root->value(RangesKey).isArray())
        return std::nullopt;
    IndexSet set;
    for (const QCborValue &value : root->value(RangesKey).toArray()) {
        const QCborArray range = value.toArray();
        if (range.size() != 2 || !range.at(0).isInteger() || !range.at(1).isInteger())
            return std::nullopt;
        const qint64 location = range.at(0).toInteger(), length = range.at(1).toInteger();
        // Comparing length with count - location keeps location + length from overflowing. With
        // count 5, [3,2] passes (indexes 3 and 4), while [3,3] fails because 3 > 5 - 3.
        if (location < 0 || length <= 0 || location >= count || length > count - location)
            return std::nullopt;
        set.addIndexesInRange({location, length});
    }
    // An empty ranges array yields no set, so every accepted payload names at least one index.
    // With count 0, every range already fails the check above.
    if (set.isEmpty())
        return std::nullopt;
    return set;
}

// Returns the gap a drop lands before, from 0 to the column count. The left half of a column gives
// that column and the right half gives the next one. For example, if column 2 spans x 100..180, x
// 150 lies past the midpoint 140 and gives 3. Over no column the result is NotFound.
qint64 BRTTableGrid::dropColumnForPoint(QPointF point) const
{
    const qint64 column = columnAtPoint(point);
    if (column == NotFound)
        return NotFound;
    const QRectF rect = rectOfColumn(column);
    return point.x() < rect.x() + rect.width() / 2 ? column : column + 1;
}

// Same rule on the vertical axis: the top half of a row gives that row and the bottom half gives
// row + 1.
qint64 BRTTableGrid::dropRowForPoint(QPointF point) const
{
    const qint64 row = rowAtPoint(point);
    if (row == NotFound)
        return NotFound;
    const QRectF rect = rectOfRow(row);
    return point.y() < rect.y() + rect.height() / 2 ? row : row + 1;
}

// Starting a move

QPixmap BRTTableGrid::imageOfArea(const QRectF &area)
{
    // Grabs the grid's pixels for a content-coordinate area and redraws them at 70% opacity onto a
    // transparent pixmap. The pixmap has the same size and pixel ratio, so the drag image keeps
    // the snapshot's logical size.
    const QPixmap snapshot = grab(BRTNSViewExtension::rectToFrame(*this, area));
    QPixmap image(snapshot.size());
    image.setDevicePixelRatio(snapshot.devicePixelRatio());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(0.7);
    painter.drawPixmap(0, 0, snapshot);
    return image;
}

QPixmap BRTTableGrid::imageForSelectedColumns()
{
    CellRange range;
    if (!selectedCellRange(range))
        return {};
    const QRectF a = rectOfColumn(range.firstColumn), b = rectOfColumn(range.lastColumn);
    // Spans from the first to the last selected column and starts one unit to the left, with the
    // width grown by that unit so the right edge stays put. With a at x 100 and b at x 260, width
    // 80, this gives x 99 and width 241. When no cell range is selected, the pixmap is empty.
    return imageOfArea(QRectF(a.x() - 1, a.y(), (b.x() + b.width() - a.x()) + 1, a.height()));
}

QPixmap BRTTableGrid::imageForSelectedRows()
{
    CellRange range;
    if (!selectedCellRange(range))
        return {};
    const QRectF a = rectOfRow(range.firstRow), b = rectOfRow(range.lastRow);
    // Row version of the same rectangle: it starts one unit above the first row and ends at the
    // last row's bottom edge.
    return imageOfArea(QRectF(a.x(), a.y() - 1, a.width(), (b.y() + b.height() - a.y()) + 1));
}

void BRTTableGrid::dragColumnsWithEvent()
{
    dragIndexesWithEvent(Axis::Columns);
}

void BRTTableGrid::dragRowsWithEvent()
{
    dragIndexesWithEvent(Axis::Rows);
}

void BRTTableGrid::dragIndexesWithEvent(Axis axis)
{
    const bool columns = axis == Axis::Columns;
    const IndexSet set = columns ? *m_selectedColumnIndexes : *m_selectedRowIndexes;
    // Only the current selection on the chosen axis is dragged. Nothing starts if that selection
    // is empty or no data source is set.
    if (set.isEmpty() || !m_dataSource)
        return;
    const QPixmap image = columns ? imageForSelectedColumns() : imageForSelectedRows();
    const QRectF start = columns ? rectOfColumn(set.firstIndex()) : rectOfRow(set.firstIndex());
    // The unique_ptr owns the payload until release hands it to the QDrag, so the early return
    // below frees it.
    auto payload = std::make_unique<QMimeData>();
    const bool written = columns ? m_dataSource->respondsToTableGridWriteColumnsWithIndexesToPasteboard()
                                       && m_dataSource->tableGridWriteColumnsWithIndexesToPasteboard(this, set, payload.get())
                                 : m_dataSource->respondsToTableGridWriteRowsWithIndexesToPasteboard()
                                       && m_dataSource->tableGridWriteRowsWithIndexesToPasteboard(this, set, payload.get());
    // The data source must first write its own data into the payload. The grid's archived indexes
    // are added only after that succeeds.
    if (!written)
        return;
    payload->setData(columns ? BRTTableGridColumnDataType : BRTTableGridRowDataType, archivedIndexes(set));
    QDrag drag(this);
    // Remembering the payload's address lets ownMovePayload recognise this grid's own drag. It is
    // cleared once the drag ends, so any later drop counts as foreign.
    m_outgoingDrag = payload.get();
    drag.setMimeData(payload.release());
    drag.setPixmap(image);
    // Places the hot spot at the pointer's offset from the first dragged column's or row's
    // top-left corner, in widget coordinates.
    drag.setHotSpot(mapFromGlobal(QCursor::pos()) - BRTNSViewExtension::pointToFrame(*this, start.topLeft()).toPoint());
    execDrag(&drag);
    m_outgoingDrag = nullptr;
}

void BRTTableGrid::execDrag(QDrag *drag)
{
    // Offers move and copy, with move as the default. QDrag::exec returns only when the drag is
    // dropped or cancelled, and its result is not used here.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// Receiving a drag

std::optional<IndexSet> BRTTableGrid::ownMovePayload(const QDropEvent *event, Axis axis) const
{
    const QMimeData *data = event->mimeData();
    const QString type = axis == Axis::Columns ? BRTTableGridColumnDataType : BRTTableGridRowDataType;
    // The data must be the exact object this grid is dragging and carry the axis's type. The
    // indexes are then checked against that axis's current count; on any failure the caller treats
    // the drag as foreign.
    if (!data || data != m_outgoingDrag || !data->hasFormat(type))
        return std::nullopt;
    return unarchivedIndexes(data->data(type), axis == Axis::Columns ? m_numberOfColumns : m_numberOfRows);
}

Qt::DropAction BRTTableGrid::draggingEntered(const QDropEvent *event, QPointF point)
{
    // An own move is accepted here without setting a mark; the first update places it.
    if (ownMovePayload(event, Axis::Columns) || ownMovePayload(event, Axis::Rows))
        return Qt::MoveAction;
    if (!m_dataSource || !m_dataSource->respondsToTableGridValidateDropProposedColumnRow())
        return Qt::IgnoreAction;
    const qint64 column = columnAtPoint(point), row = rowAtPoint(point);
    const Qt::DropAction action = m_dataSource->tableGridValidateDropProposedColumnRow(this, event, column, row);
    // Foreign data is validated with the column and row under the pointer, either of which may be
    // NotFound. Only an accepted action shows cell drop marks.
    if (action != Qt::IgnoreAction) {
        m_contentView->setDraggingColumnOrRow(false);
        m_contentView->setDropColumn(column);
        m_contentView->setDropRow(row);
    }
    return action;
}

Qt::DropAction BRTTableGrid::updateMoveMark(const IndexSet &set, Axis axis, QPointF point)
{
    const bool columns = axis == Axis::Columns;
    const qint64 index = columns ? dropColumnForPoint(point) : dropRowForPoint(point);
    // Over no column or row, the drag is refused but the marks are left untouched, so the last
    // mark stays visible.
    if (index == NotFound)
        return Qt::IgnoreAction;
    const bool allowed = m_dataSource
                         && (columns ? m_dataSource->respondsToTableGridCanMoveColumnsToIndex()
                                           && m_dataSource->tableGridCanMoveColumnsToIndex(this, set, index)
                                     : m_dataSource->respondsToTableGridCanMoveRowsToIndex()
                                           && m_dataSource->tableGridCanMoveRowsToIndex(this, set, index));
    // When the data source declines, the mark on this axis is set to NotFound, so no mark is drawn
    // and the move is refused.
    m_contentView->setDraggingColumnOrRow(true);
    if (columns)
        m_contentView->setDropColumn(allowed ? index : NotFound);
    else
        m_contentView->setDropRow(allowed ? index : NotFound);
    return allowed ? Qt::MoveAction : Qt::IgnoreAction;
}

Qt::DropAction BRTTableGrid::draggingUpdated(const QDropEvent *event, QPointF point)
{
    // Column payloads are checked before row payloads. This is the same precedence that
    // performDragOperation uses.
    if (const std::optional<IndexSet> set = ownMovePayload(event, Axis::Columns))
        return updateMoveMark(*set, Axis::Columns, point);
    if (const std::optional<IndexSet> set = ownMovePayload(event, Axis::Rows))
        return updateMoveMark(*set, Axis::Rows, point);
    if (!m_dataSource || !m_dataSource->respondsToTableGridValidateDropProposedColumnRow())
        return Qt::IgnoreAction;
    const qint64 column = columnAtPoint(point), row = rowAtPoint(point);
    m_contentView->setDraggingColumnOrRow(false);
    const Qt::DropAction action = m_dataSource->tableGridValidateDropProposedColumnRow(this, event, column, row);
    // A refused foreign drop returns before the marks change, so the last accepted cell mark
    // remains.
    if (action == Qt::IgnoreAction)
        return action;
    m_contentView->setDropColumn(column);
    m_contentView->setDropRow(row);
    return action;
}

// Clears both marks; each drop, leave and foreign-type drop ends here.
void BRTTableGrid::draggingExited()
{
    m_contentView->setDropColumn(NotFound);
    m_contentView->setDropRow(NotFound);
}

bool BRTTableGrid::performMove(const IndexSet &set, Axis axis, QPointF point)
{
    const bool columns = axis == Axis::Columns;
    if (!m_dataSource
        || !(columns ? m_dataSource->respondsToTableGridMoveColumnsToIndex()
                     : m_dataSource->respondsToTableGridMoveRowsToIndex()))
        return false;
    const qint64 index = columns ? dropColumnForPoint(point) : dropRowForPoint(point);
    if (index == NotFound)
        return false;
    // The data source performs the move. The grid then only reports where the moved block landed
    // and selects it.
    const bool moved = columns ? m_dataSource->tableGridMoveColumnsToIndex(this, set, index)
                               : m_dataSource->tableGridMoveRowsToIndex(this, set, index);
    if (!moved)
        return false;
    // The moved indexes below the drop position no longer count before it.
    const qint64 first = index - set.countOfIndexesInRange({0, index});
    const IndexSet placed(IndexRange{first, set.count()});
    QVariantMap userInfo;
    userInfo.insert(columns ? QStringLiteral("OldColumns") : QStringLiteral("OldRows"), QVariant::fromValue(set));
    userInfo.insert(columns ? QStringLiteral("NewColumns") : QStringLiteral("NewRows"), QVariant::fromValue(placed));
    // The notification carries the old and new index sets. It is posted before the selection
    // changes, so observers see it first.
    NotificationCenter::defaultCenter()->postNotificationName(
        columns ? BRTTableGridDidMoveColumnsNotification : BRTTableGridDidMoveRowsNotification,
        static_cast<const void *>(this), userInfo);
    if (columns)
        setSelectedColumnIndexes(makeTableGridIndexes(placed));
    else
        setSelectedRowIndexes(makeTableGridIndexes(placed));
    return true;
}

bool BRTTableGrid::performDragOperation(const QDropEvent *event, QPointF point)
{
    if (const std::optional<IndexSet> set = ownMovePayload(event, Axis::Columns))
        return performMove(*set, Axis::Columns, point);
    if (const std::optional<IndexSet> set = ownMovePayload(event, Axis::Rows))
        return performMove(*set, Axis::Rows, point);
    if (!m_dataSource || !m_dataSource->respondsToTableGridAcceptDropColumnRow())
        return false;
    // Foreign data gets the column and row under the pointer, either of which may be NotFound.
    return m_dataSource->tableGridAcceptDropColumnRow(this, event, columnAtPoint(point), rowAtPoint(point));
}

// The grid alone is the drop target, over its headers and its cells alike, so
// that moving between them is no leave and a mark stays until the pointer
// reaches a new position or leaves the grid.

void BRTTableGrid::dragEnterEvent(QDragEnterEvent *event)
{
    // Data without a registered type is ignored before autoscroll starts.
    if (!carriesRegisteredType(event->mimeData()))
        return event->ignore();
    m_contentView->startAutoscroll();
    // Autoscroll works in viewport coordinates, while the drag handlers take the point converted
    // to content coordinates.
    m_contentView->setAutoscrollPoint(m_contentView->viewport()->mapFrom(this, event->position()));
    const Qt::DropAction action = draggingEntered(event, BRTNSViewExtension::pointFromFrame(*this, event->position()));
    if (action == Qt::IgnoreAction)
        return event->ignore();
    event->setDropAction(action);
    event->accept();
}

void BRTTableGrid::dragMoveEvent(QDragMoveEvent *event)
{
    if (!carriesRegisteredType(event->mimeData()))
        return event->ignore();
    // Each move refreshes the point the autoscroll timer scrolls towards.
    m_contentView->setAutoscrollPoint(m_contentView->viewport()->mapFrom(this, event->position()));
    const Qt::DropAction action = draggingUpdated(event, BRTNSViewExtension::pointFromFrame(*this, event->position()));
    if (action == Qt::IgnoreAction)
        return event->ignore();
    event->setDropAction(action);
    event->accept();
}

void BRTTableGrid::dragLeaveEvent(QDragLeaveEvent *)
{
    m_contentView->stopAutoscroll();
    draggingExited();
}

void BRTTableGrid::dropEvent(QDropEvent *event)
{
    // Autoscroll stops and the marks are cleared on every path, whether the drop is accepted,
    // refused or of an unknown type.
    m_contentView->stopAutoscroll();
    if (!carriesRegisteredType(event->mimeData())) {
        draggingExited();
        return event->ignore();
    }
    if (performDragOperation(event, BRTNSViewExtension::pointFromFrame(*this, event->position())))
        event->acceptProposedAction();
    else
        event->ignore();
    draggingExited();
}
