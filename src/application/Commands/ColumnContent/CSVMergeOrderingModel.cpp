/*
 * Holds the merge ordering entries and performs drag-and-drop reordering entirely inside the
 * model. mimeData() records the dragged rows in m_draggedRows and sends an empty payload of
 * DragType. canDropMimeData() accepts only drops into a gap between rows whose index is not one of
 * the dragged rows. dropMimeData() then moves the recorded rows through moveEntriesToRow(). Every
 * change is a full model reset, so attached views reread all rows.
 */
#include "tabwright/application/Commands/ColumnContent/CSVMergeOrderingModel.h"

#include "tabwright/FoundationExtensions/Collections/MoveObjectsAtIndexes.h"

#include <QMimeData>

using namespace tabwright;

void CSVMergeOrderingModel::setEntries(std::vector<CSVMergeOrderingEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    // A drag started on the old entries must not move the new ones.
    m_draggedRows.removeAllIndexes();
    endResetModel();
}

bool CSVMergeOrderingModel::moveEntriesToRow(const IndexSet &rows, qint64 dropRow)
{
    // Rows past the end are refused rather than moved, and with a single entry there is nothing to
    // reorder.
    if (m_entries.size() < 2 || rows.isEmpty() || rows.lastIndex() >= qint64(m_entries.size()))
        return false;
    beginResetModel();
    // The drop row is clamped to the gaps 0..size: with four entries, -1 becomes 0 and 9 becomes
    // 4, the end.
    moveObjectsAtIndexesToIndex(m_entries, rows, std::clamp<qint64>(dropRow, 0, qint64(m_entries.size())));
    endResetModel();
    return true;
}

int CSVMergeOrderingModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root index has children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CSVMergeOrderingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    if (role == Qt::DisplayRole)
        return m_entries.at(index.row()).name;
    if (role == Qt::UserRole)
        return m_entries.at(index.row()).identifier;
    return {};
}

Qt::ItemFlags CSVMergeOrderingModel::flags(const QModelIndex &index) const
{
    // Entries are dragged, never edited; drops land between them only.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions CSVMergeOrderingModel::supportedDragActions() const
{
    // A copy as far as the view knows: the drop moves the entries itself, so
    // the view must not remove the dragged rows afterwards.
    return Qt::CopyAction;
}

Qt::DropActions CSVMergeOrderingModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

QStringList CSVMergeOrderingModel::mimeTypes() const
{
    return {DragType};
}

QMimeData *CSVMergeOrderingModel::mimeData(const QModelIndexList &indexes) const
{
    // Returning null starts no drag, so a list with one entry cannot be dragged.
    if (m_entries.size() < 2)
        return nullptr;
    // The rows are kept in the model because the payload is empty; a drop reads them back from
    // here, so only drags started in this model can be dropped.
    m_draggedRows.removeAllIndexes();
    for (const QModelIndex &index : indexes)
        m_draggedRows.addIndex(index.row());
    auto *data = new QMimeData;
    data->setData(DragType, QByteArray());
    return data;
}

bool CSVMergeOrderingModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                            const QModelIndex &parent) const
{
    // Between rows only, and not onto a row being dragged.
    return data && data->hasFormat(DragType) && !parent.isValid() && !m_draggedRows.isEmpty()
        && !m_draggedRows.containsIndex(row);
}

bool CSVMergeOrderingModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                         const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // A row of -1 means the drop fell below the last row, so the entries go to the end.
    const qint64 dropRow = row < 0 ? qint64(m_entries.size()) : row;
    // Copied and cleared before the move, so that no stale drag is left behind even when the move
    // is refused.
    const IndexSet rows = m_draggedRows;
    m_draggedRows.removeAllIndexes();
    return moveEntriesToRow(rows, dropRow);
}
