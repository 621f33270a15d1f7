#include "CSVTableView.h"

#include "CSVDocumentWindow.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

CSVTableView::CSVTableView(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
}

// ---------------------------------------------------------------------------
// Selection

QItemSelectionModel::SelectionFlags CSVTableView::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    if (!m_selectsColumns && command != QItemSelectionModel::NoUpdate)
        command |= QItemSelectionModel::Rows;
    return command;
}

void CSVTableView::mousePressEvent(QMouseEvent *event)
{
    m_selectsColumns = false;
    QTableView::mousePressEvent(event);
}

void CSVTableView::keyPressEvent(QKeyEvent *event)
{
    m_selectsColumns = false;
    QTableView::keyPressEvent(event);
}

void CSVTableView::selectAll()
{
    m_selectsColumns = false;
    QTableView::selectAll();
}

void CSVTableView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    updateSelectionCache();
    emit selectionDidChange();
}

void CSVTableView::updateSelectionCache()
{
    m_selectedRows.removeAllIndexes();
    m_selectedColumns.removeAllIndexes();
    if (!selectionModel() || !model())
        return;
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        if (!range.isValid())
            continue;
        if (m_selectsColumns) {
            if (range.top() == 0 && range.bottom() == rows - 1)
                m_selectedColumns.addIndexesInRange({range.left(), range.right() - range.left() + 1});
        } else if (range.left() == 0 && range.right() == columns - 1) {
            m_selectedRows.addIndexesInRange({range.top(), range.bottom() - range.top() + 1});
        }
    }
}

void CSVTableView::selectRowIndexes(const IndexSet &rows, bool byExtendingSelection)
{
    if (!model() || !selectionModel())
        return;
    const int rowCount = model()->rowCount();
    const int columnCount = model()->columnCount();
    QItemSelection selection;
    for (const IndexRange &range : rows.ranges()) {
        const qint64 last = std::min<qint64>(range.end(), rowCount) - 1;
        if (range.location >= rowCount || columnCount == 0)
            break;
        selection.append(QItemSelectionRange(model()->index(int(range.location), 0),
                                             model()->index(int(last), columnCount - 1)));
    }
    const bool wasColumns = m_selectsColumns;
    m_selectsColumns = false;
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    if (!byExtendingSelection || wasColumns)
        flags |= QItemSelectionModel::Clear;
    selectionModel()->select(selection, flags);
    updateSelectionCache();
}

void CSVTableView::selectColumnIndexes(const IndexSet &columns, bool byExtendingSelection)
{
    if (!model() || !selectionModel())
        return;
    const int rowCount = model()->rowCount();
    const int columnCount = model()->columnCount();
    QItemSelection selection;
    for (const IndexRange &range : columns.ranges()) {
        const qint64 last = std::min<qint64>(range.end(), columnCount) - 1;
        if (range.location >= columnCount || rowCount == 0)
            break;
        selection.append(QItemSelectionRange(model()->index(0, int(range.location)),
                                             model()->index(rowCount - 1, int(last))));
    }
    const bool wasRows = !m_selectsColumns;
    m_selectsColumns = true;
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Columns;
    if (!byExtendingSelection || wasRows)
        flags |= QItemSelectionModel::Clear;
    selectionModel()->select(selection, flags);
    updateSelectionCache();
}

void CSVTableView::beginColumnSelection()
{
    if (!m_selectsColumns && selectionModel())
        selectionModel()->clearSelection();
    m_selectsColumns = true;
}

void CSVTableView::deselectAll()
{
    if (selectionModel())
        selectionModel()->clearSelection();
    updateSelectionCache();
}

// ---------------------------------------------------------------------------
// Cell editor

bool CSVTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool wasEditing = isEditingCell();
    if (!QTableView::edit(index, trigger, event))
        return false;
    if (state() == EditingState && indexWidget(index)) {
        m_editedIndex = index;
        if (!wasEditing)
            emit editingStateChanged();
    }
    return true;
}

void CSVTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    if (m_editedIndex.isValid() && !indexWidget(m_editedIndex)) {
        m_editedIndex = QPersistentModelIndex();
        emit editingStateChanged();
    }
}

bool CSVTableView::isEditingCell() const
{
    return m_editedIndex.isValid() && indexWidget(m_editedIndex);
}

bool CSVTableView::commitEditing()
{
    if (!isEditingCell())
        return false;
    QWidget *editor = indexWidget(m_editedIndex);
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// ---------------------------------------------------------------------------
// Pasteboard

void CSVTableView::copy()
{
    if (m_window)
        m_window->performAction(QStringLiteral("copy"));
}

void CSVTableView::cut()
{
    if (m_window)
        m_window->performAction(QStringLiteral("cut"));
}

void CSVTableView::paste()
{
    if (m_window)
        m_window->performAction(QStringLiteral("paste"));
}

// ---------------------------------------------------------------------------
// Dragging rows

void CSVTableView::startDrag(Qt::DropActions)
{
    if (!m_window || !m_window->beginRowDrag(m_selectedRows))
        return;
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setData(RowsDragType, QByteArray());
    drag->setMimeData(data);
    // The move is done by the drop itself; nothing is removed here.
    drag->exec(Qt::MoveAction);
    m_window->endRowDrag();
}

int CSVTableView::dropRowAtPosition(const QPoint &position) const
{
    const int row = rowAt(position.y());
    if (row < 0)
        return position.y() < 0 ? 0 : model()->rowCount();
    const int top = rowViewportPosition(row);
    return position.y() < top + rowHeight(row) / 2 ? row : row + 1;
}

bool CSVTableView::acceptsDrag(const QDropEvent *event) const
{
    return m_window && event->source() == this && event->mimeData()->hasFormat(RowsDragType);
}

void CSVTableView::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CSVTableView::dragMoveEvent(QDragMoveEvent *event)
{
    QTableView::dragMoveEvent(event); // autoscroll
    const int row = dropRowAtPosition(event->position().toPoint());
    if (acceptsDrag(event) && m_window->validateRowDrop(row)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CSVTableView::dropEvent(QDropEvent *event)
{
    const int row = dropRowAtPosition(event->position().toPoint());
    if (acceptsDrag(event) && m_window->acceptRowDrop(row)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}
