// The table of a document window: a QTableView over a CSVTableModel whose
// clicks select whole rows (a click on the column header selects columns),
// with copy, cut and paste handed to the window's commands and rows that
// can be dragged within the same table. Row or column selection is one or
// the other, as the last click decided. Keyboard editing as on a desktop
// table: F2 edits the current cell with the caret after its text, Return
// edits it with its text selected, a typed character replaces it; Return
// commits and moves down, Tab moves right, Escape cancels; the current cell
// carries a focus frame, also inside a selected row. A cell whose text is cut
// off shows all of it in a tool tip. Owned by its document window.
//
// What the keyboard edits is what is highlighted: a selection a command
// makes takes the current cell along (into its first row, keeping the
// column, or its first column, keeping the row) and scrolls it into view;
// an empty one leaves it where it is, in view. When its row or column goes,
// the one that followed it takes its place (the last one when none did). A
// table with cells always has a current cell.
#pragma once

#include "tabwright/platform/IndexSet.h"

#include <QTableView>

#include <functional>
#include <optional>
#include <utility>

class CSVDocumentWindow;

class CSVTableView : public QTableView
{
    Q_OBJECT
public:
    static inline const QString RowsDragType = QStringLiteral("application/x-tabwright-DRAGGING_TYPE_ROWS");

    explicit CSVTableView(QWidget *parent = nullptr);

    void setDocumentWindow(CSVDocumentWindow *window) { m_window = window; }
    void setModel(QAbstractItemModel *model) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // The selection as the document sees it: whole rows, or whole columns
    // (visible positions). Kept up to date on every selection change.
    const tabwright::IndexSet &selectedRowIndexes() const { return m_selectedRows; }
    const tabwright::IndexSet &selectedColumnIndexes() const { return m_selectedColumns; }
    bool selectsColumns() const { return m_selectsColumns; }
    // A command's selection: the current cell goes to the first of `rows`
    // (in its column) or of `columns` (in its row), scrolled into view; an
    // empty one leaves it where it is, scrolled into view.
    void selectRowIndexes(const tabwright::IndexSet &rows, bool byExtendingSelection);
    void selectColumnIndexes(const tabwright::IndexSet &columns, bool byExtendingSelection);
    // Makes `cell` the current cell, the selection as it is, and scrolls it
    // into view; an invalid one changes nothing.
    void setCurrentCell(const QModelIndex &cell);
    void deselectAll();
    // The next selection change comes from the column header; a row
    // selection does not carry over into it, and the table takes the keys.
    void beginColumnSelection();

    // The pasteboard commands, run through the window by name.
    void copy();
    void cut();
    void paste();

    // The gap a drop at `position` (viewport coordinates) falls into:
    // 0 ... rowCount.
    int dropRowAtPosition(const QPoint &position) const;

    void selectAll() override;

    // Gives every row (or column) the size `size` in one step. The header
    // would otherwise announce each section's new size, which over ten
    // million rows holds the window up for seconds.
    void resizeSectionsUniformly(Qt::Orientation orientation, int size);

    // The cell editor: whether one is open, whether its text differs from
    // the cell's (something was typed), and ending it with its text written
    // to the model (false when none was open).
    bool isEditingCell() const;
    bool editorTextDiffersFromCell() const;
    bool commitEditing();
    // Closes the editor without writing its text (its document is going).
    void discardEditing();
    using QTableView::edit;

    // Whether the cell's text is wider than the cell or holds a line break,
    // so that the cell does not show all of it.
    bool isCellTextCutOff(const QModelIndex &index) const;
    // The frame drawn around the current cell, in viewport coordinates;
    // empty without a current cell.
    QRect focusFrameRect() const;
    QColor focusFrameColor() const;

signals:
    void selectionDidChange();
    // A cell editor opened or closed, or its text changed.
    void editingStateChanged();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    // The row header takes a large model's rows in steps; what needs rows it
    // does not hold yet takes the rest at once.
    void takeAllRows();

    void noteEditorClosed();
    // A click or key on the cells: rows are selected, no longer columns.
    void selectRowsFromNowOn();
    void updateSelectionCache();
    // The same, telling a change of it.
    void refreshSelectionCache();
    bool acceptsDrag(const QDropEvent *event) const;
    void moveCurrentRowBy(int rows);
    // The column the current cell is in, else the first one shown; the row
    // likewise.
    int currentOrFirstShownColumn() const;
    int currentOrFirstShownRow() const;
    void scrollCurrentCellIntoView();
    // Notes where the current cell stands when its row (column) is about to
    // go, and puts it on the one that follows once it went.
    void noteRemovalAroundCurrent(Qt::Orientation orientation, int first, int last);
    void keepSelectionWhole(Qt::Orientation inserted);
    void moveCurrentIntoRemovedPlace();
    bool showToolTipForCell(const QPoint &position, const QPoint &globalPosition);

    CSVDocumentWindow *m_window = nullptr;
    tabwright::IndexSet m_selectedRows;
    tabwright::IndexSet m_selectedColumns;
    bool m_selectsColumns = false;
    bool m_returnEndsEdit = false;
    QPersistentModelIndex m_editedIndex;
    // The place (row, column) of a current cell whose row or column is
    // being removed.
    std::optional<std::pair<int, int>> m_removedCurrentPlace;
};
