#include "tabwright/application/Window/CSVTableView.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"

#include "tabwright/application/Document/CSVFieldDisplay.h"
#include "tabwright/application/Window/RowSectionsInSteps.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>

using namespace tabwright;

namespace {

// A tool tip longer than this shows the start of the text.
constexpr qsizetype MaximumToolTipLength = 2000;
// Longer lines of a tool tip are wrapped at a space.
constexpr qsizetype ToolTipLineLength = 80;

// The whole text as the tip's plain lines, never read as markup: the
// field's own line breaks, and long lines wrapped at a space.
QString toolTipText(QString text)
{
    if (text.size() > MaximumToolTipLength)
        text = text.left(MaximumToolTipLength) + QChar(0x2026);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !CSVFieldDisplay::isLineBreak(text[i]))
            continue;
        QStringView line = QStringView(text).mid(start, i - start);
        while (line.size() > ToolTipLineLength) {
            const qsizetype space = line.left(ToolTipLineLength).lastIndexOf(u' ');
            const qsizetype cut = space > 0 ? space + 1 : ToolTipLineLength;
            lines.append(line.left(cut).toString().toHtmlEscaped());
            line = line.mid(cut);
        }
        lines.append(line.toString().toHtmlEscaped());
        start = i + 1;
    }
    return QStringLiteral("<p style='white-space:pre'>") + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr;
}

} // namespace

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
    setTabKeyNavigation(true);
    setItemDelegate(new AnyLengthItemDelegate(this));
    setVerticalHeader(new RowSectionsInSteps(this));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
}

void CSVTableView::setModel(QAbstractItemModel *model)
{
    // Qt puts a current cell whose row goes on the row above; typing would
    // then change a row the user did not work in. It stays in its place.
    // Connected before the selection model is, which moves it first.
    if (model) {
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &, int first, int last) { noteRemovalAroundCurrent(Qt::Vertical, first, last); });
        connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
            noteRemovalAroundCurrent(Qt::Horizontal, first, last);
        });
    }
    QTableView::setModel(model);
    if (!model)
        return;
    // Selected rows take in the cells of columns that come, and selected
    // columns those of rows that come, or they would no longer be whole.
    // Before the cache is read again, which still names them.
    connect(model, &QAbstractItemModel::columnsInserted, this,
            [this] { keepSelectionWhole(Qt::Horizontal); });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this] { keepSelectionWhole(Qt::Vertical); });
    // Rows and columns that come, go or move carry the selection along
    // without a selection change: the selection the commands act on is read
    // again, or it would name what took the selected ones' places.
    for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                         &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
        connect(model, changed, this, &CSVTableView::refreshSelectionCache);
    connect(model, &QAbstractItemModel::columnsMoved, this, &CSVTableView::refreshSelectionCache);
    for (auto removed : {&QAbstractItemModel::rowsRemoved, &QAbstractItemModel::columnsRemoved})
        connect(model, removed, this, &CSVTableView::moveCurrentIntoRemovedPlace);
    // A table that had no cell and gets some has a cell for the keyboard.
    for (auto inserted : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::columnsInserted})
        connect(model, inserted, this, [this] {
            if (!currentIndex().isValid() && this->model()->rowCount() > 0 && this->model()->columnCount() > 0)
                selectionModel()->setCurrentIndex(this->model()->index(0, 0), QItemSelectionModel::NoUpdate);
        });
}

void CSVTableView::keepSelectionWhole(Qt::Orientation inserted)
{
    // Columns came into selected rows, or rows into selected columns.
    const bool columnsCame = inserted == Qt::Horizontal;
    if (columnsCame == m_selectsColumns || !selectionModel())
        return;
    const IndexSet &selected = columnsCame ? m_selectedRows : m_selectedColumns;
    if (selected.isEmpty())
        return;
    const int lastRow = model()->rowCount() - 1;
    const int lastColumn = model()->columnCount() - 1;
    QItemSelection whole;
    for (const IndexRange &range : selected.ranges()) {
        const int from = int(range.location);
        const int to = int(range.end() - 1);
        whole.append(columnsCame ? QItemSelectionRange(model()->index(from, 0), model()->index(to, lastColumn))
                                 : QItemSelectionRange(model()->index(0, from), model()->index(lastRow, to)));
    }
    // Made again from nothing, as whole rows (columns): Qt weighs every range
    // it is given against every one it holds, and the pieces it split them
    // into would be read back row by row, both quadratic over a scattered
    // selection. Nothing leaves it, so the clearing goes unannounced.
    {
        const QSignalBlocker quiet(selectionModel());
        selectionModel()->clearSelection();
    }
    selectionModel()->select(whole, QItemSelectionModel::Select);
}

void CSVTableView::noteRemovalAroundCurrent(Qt::Orientation orientation, int first, int last)
{
    const QModelIndex current = currentIndex();
    const int position = orientation == Qt::Vertical ? current.row() : current.column();
    if (!current.isValid() || position < first || position > last)
        return;
    // What follows the removed run stands at its first position afterwards.
    m_removedCurrentPlace = orientation == Qt::Vertical ? std::pair(first, current.column())
                                                        : std::pair(current.row(), first);
}

void CSVTableView::moveCurrentIntoRemovedPlace()
{
    const std::optional<std::pair<int, int>> place = std::exchange(m_removedCurrentPlace, std::nullopt);
    if (!place || !model() || !selectionModel())
        return;
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    if (rows == 0 || columns == 0)
        return;
    selectionModel()->setCurrentIndex(model()->index(std::min(place->first, rows - 1), std::min(place->second, columns - 1)),
                                      QItemSelectionModel::NoUpdate);
}

void CSVTableView::takeAllRows()
{
    if (auto *rows = qobject_cast<RowSectionsInSteps *>(verticalHeader()); rows && !rows->holdsAllRows())
        rows->takeAllRows();
}

void CSVTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (index.isValid() && index.row() >= verticalHeader()->count())
        takeAllRows();
    QTableView::scrollTo(index, hint);
}

QModelIndex CSVTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // End, Page Down and a step past the last row go by the header's rows.
    if (cursorAction == MoveEnd || cursorAction == MovePageDown
        || currentIndex().row() + 1 >= verticalHeader()->count())
        takeAllRows();
    return QTableView::moveCursor(cursorAction, modifiers);
}

void CSVTableView::resizeSectionsUniformly(Qt::Orientation orientation, int size)
{
    QHeaderView *sections = orientation == Qt::Vertical ? verticalHeader() : horizontalHeader();
    {
        const QSignalBlocker quiet(sections);
        sections->setDefaultSectionSize(size);
    }
    // What the header's signals would have brought about, once; the ruler
    // beside the table is redrawn by its window.
    doItemsLayout();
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

// The cells answer the primary button only: another button neither
// selects nor starts editing.
void CSVTableView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    selectRowsFromNowOn();
    QTableView::mousePressEvent(event);
}

void CSVTableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void CSVTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void CSVTableView::keyPressEvent(QKeyEvent *event)
{
    // Ctrl or Shift held for a click on the column header keeps the columns.
    if (!isModifierKey(event->key()))
        selectRowsFromNowOn();
    // Return edits the current cell; while an editor is open its own Return
    // (handed back up unhandled) must not open another.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The editor's Return comes up here unhandled, just before the delegate
    // commits and closes the editor.
    if (isReturn && state() == EditingState)
        m_returnEndsEdit = true;
    if (isReturn && state() != EditingState && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && currentIndex().isValid()) {
        if (edit(currentIndex(), EditKeyPressed, event)) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void CSVTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Return commits the text (the delegate's SubmitModelCache), then the
    // next row down becomes current. An edit ended otherwise stays put.
    const bool returnPressed = std::exchange(m_returnEndsEdit, false);
    if (hint != QAbstractItemDelegate::SubmitModelCache || !returnPressed) {
        QTableView::closeEditor(editor, hint);
        noteEditorClosed();
        if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
            // Tab edits the next cell: its whole row stays the selection,
            // and its text is selected, so that typing replaces it as it
            // does in a cell reached with the arrow keys.
            if (currentIndex().isValid() && !m_selectsColumns)
                selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            if (QWidget *next = isEditingCell() ? indexWidget(m_editedIndex) : nullptr)
                QMetaObject::invokeMethod(next, "selectAll", Qt::DirectConnection);
        }
        return;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    noteEditorClosed();
    moveCurrentRowBy(1);
}

void CSVTableView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    const QModelIndex edited = m_editedIndex;
    QWidget *editor = isEditingCell() ? indexWidget(edited) : nullptr;
    const bool inRange = edited.row() >= topLeft.row() && edited.row() <= bottomRight.row()
                         && edited.column() >= topLeft.column() && edited.column() <= bottomRight.column();
    // Handing an open editor the text it shows already would put its cursor
    // at the end and drop its selection: after Tab, typing would append. So
    // a refresh of its row (the edit just committed) passes it by.
    if (!editor || !inRange
        || editor->metaObject()->userProperty().read(editor) != edited.data(Qt::EditRole)) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const auto refresh = [&](int top, int left, int bottom, int right) {
        if (top <= bottom && left <= right)
            QTableView::dataChanged(model()->index(top, left), model()->index(bottom, right), roles);
    };
    const int row = edited.row();
    const int column = edited.column();
    refresh(topLeft.row(), topLeft.column(), row - 1, bottomRight.column());
    refresh(row + 1, topLeft.column(), bottomRight.row(), bottomRight.column());
    refresh(row, topLeft.column(), row, column - 1);
    refresh(row, column + 1, row, bottomRight.column());
}

void CSVTableView::moveCurrentRowBy(int rows)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !model())
        return;
    const int row = std::clamp(current.row() + rows, 0, model()->rowCount() - 1);
    const QModelIndex next = model()->index(row, current.column());
    selectRowsFromNowOn();
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(next);
}

// ---------------------------------------------------------------------------
// Focus frame and tool tips

QRect CSVTableView::focusFrameRect() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return {};
    return visualRect(current).adjusted(0, 0, showGrid() ? -1 : 0, showGrid() ? -1 : 0);
}

QColor CSVTableView::focusFrameColor() const
{
    // Seen against the highlight of a selected row as well as a plain cell.
    const bool selected = selectionModel() && selectionModel()->isSelected(currentIndex());
    return palette().color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Highlight);
}

void CSVTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (state() == EditingState || !hasFocus())
        return;
    const QRect frame = focusFrameRect();
    if (frame.isEmpty() || !frame.intersects(event->rect()))
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(focusFrameColor(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(frame).adjusted(1, 1, -1, -1));
}

bool CSVTableView::isCellTextCutOff(const QModelIndex &index) const
{
    if (!index.isValid())
        return false;
    if (CSVFieldDisplay::containsLineBreak(index.data(Qt::EditRole).toString()))
        return true;
    // The margins a styled delegate keeps on either side of a cell's text.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int textWidth = QFontMetrics(font()).horizontalAdvance(index.data(Qt::DisplayRole).toString());
    return textWidth + margins > columnWidth(index.column()) - (showGrid() ? 1 : 0);
}

bool CSVTableView::showToolTipForCell(const QPoint &position, const QPoint &globalPosition)
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || !isCellTextCutOff(index)) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(globalPosition, toolTipText(index.data(Qt::EditRole).toString()), viewport(),
                       visualRect(index));
    return true;
}

bool CSVTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        showToolTipForCell(help->pos(), help->globalPos());
        return true;
    }
    return QTableView::viewportEvent(event);
}

void CSVTableView::selectAll()
{
    selectRowsFromNowOn();
    QTableView::selectAll();
}

void CSVTableView::selectRowsFromNowOn()
{
    // With one column or one row shown, the cells of the selected columns
    // are those of a row selection that the click or key may leave as it
    // is, and then no selection change tells of it.
    if (std::exchange(m_selectsColumns, false))
        refreshSelectionCache();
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
            if (range.top() == 0 && range.bottom() == rows - 1) {
                m_selectedColumns.addIndexesInRange({range.left(), range.right() - range.left() + 1});
                continue;
            }
            // Whole columns may stand in pieces: those of a row selection
            // taken over by a column click on a one-row table, say.
            for (int column = range.left(); column <= range.right(); ++column) {
                if (!m_selectedColumns.containsIndex(column) && selectionModel()->isColumnSelected(column))
                    m_selectedColumns.addIndex(column);
            }
        } else if (range.left() == 0 && range.right() == columns - 1) {
            m_selectedRows.addIndexesInRange({range.top(), range.bottom() - range.top() + 1});
        } else {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                if (!m_selectedRows.containsIndex(row) && selectionModel()->isRowSelected(row))
                    m_selectedRows.addIndex(row);
            }
        }
    }
}

void CSVTableView::refreshSelectionCache()
{
    const IndexSet rows = m_selectedRows;
    const IndexSet columns = m_selectedColumns;
    updateSelectionCache();
    if (rows != m_selectedRows || columns != m_selectedColumns)
        emit selectionDidChange();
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
    // The keyboard goes on from the new selection, not from a cell elsewhere.
    if (!rows.isEmpty() && rows.firstIndex() < rowCount && columnCount > 0)
        setCurrentCell(model()->index(int(rows.firstIndex()), currentOrFirstShownColumn()));
    else
        scrollCurrentCellIntoView();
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
    if (!columns.isEmpty() && columns.firstIndex() < columnCount && rowCount > 0)
        setCurrentCell(model()->index(currentOrFirstShownRow(), int(columns.firstIndex())));
    else
        scrollCurrentCellIntoView();
}

void CSVTableView::setCurrentCell(const QModelIndex &cell)
{
    if (!cell.isValid() || !selectionModel())
        return;
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    scrollTo(cell);
}

int CSVTableView::currentOrFirstShownColumn() const
{
    if (currentIndex().isValid())
        return currentIndex().column();
    return std::max(0, columnAt(0));
}

int CSVTableView::currentOrFirstShownRow() const
{
    if (currentIndex().isValid())
        return currentIndex().row();
    return std::max(0, rowAt(0));
}

void CSVTableView::scrollCurrentCellIntoView()
{
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void CSVTableView::beginColumnSelection()
{
    if (!m_selectsColumns && selectionModel())
        selectionModel()->clearSelection();
    m_selectsColumns = true;
    // The keys go to the columns now, as after a click on a cell: Ctrl+C
    // copies them even when the search field had the keyboard.
    setFocus(Qt::MouseFocusReason);
}

void CSVTableView::deselectAll()
{
    if (selectionModel())
        selectionModel()->clearSelection();
    updateSelectionCache();
    scrollCurrentCellIntoView();
}

// ---------------------------------------------------------------------------
// Cell editor

bool CSVTableView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool wasEditing = isEditingCell();
    if (!QTableView::edit(index, trigger, event))
        return false;
    QWidget *editor = state() == EditingState ? indexWidget(index) : nullptr;
    if (!editor)
        return true;
    m_editedIndex = index;
    // The view selects an opened editor's whole text. F2 goes on from the
    // end of it, as spreadsheets do, so typing adds to the field.
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (line && trigger == EditKeyPressed && event && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2)
        line->end(false);
    // Typing changes what the document holds before the editor closes.
    if (line)
        connect(line, &QLineEdit::textChanged, this, &CSVTableView::editingStateChanged, Qt::UniqueConnection);
    if (!wasEditing)
        emit editingStateChanged();
    return true;
}

void CSVTableView::noteEditorClosed()
{
    if (m_editedIndex.isValid() && !indexWidget(m_editedIndex)) {
        m_editedIndex = QPersistentModelIndex();
        emit editingStateChanged();
    }
}

bool CSVTableView::isEditingCell() const
{
    return m_editedIndex.isValid() && indexWidget(m_editedIndex);
}

bool CSVTableView::editorTextDiffersFromCell() const
{
    if (!isEditingCell())
        return false;
    QWidget *editor = indexWidget(m_editedIndex);
    return editor->metaObject()->userProperty().read(editor) != m_editedIndex.data(Qt::EditRole);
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

void CSVTableView::discardEditing()
{
    if (isEditingCell())
        closeEditor(indexWidget(m_editedIndex), QAbstractItemDelegate::NoHint);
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
