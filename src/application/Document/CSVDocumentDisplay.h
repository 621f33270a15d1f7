// What a document asks of the window that shows it: to refresh the table
// after a change, to change the row and column selection and to scroll.
// The document calls it after every change of its rows or columns; the
// window implements it (tests use a recording fake). Not owned by the
// document; a document without a display simply refreshes nothing.
//
// Row indexes here are positions among the rows shown (the document's
// displayRowArrays()), never storage indexes; column indexes are visible
// positions among the document's tableColumns(). A row keeps its own
// selection state while rows are inserted or removed around it (as a Qt
// item model's selection follows its rows), and a removed row is no longer
// selected.
#pragma once

#include "tabwright/platform/Foundation.h"
#include "tabwright/platform/IndexSet.h"

#include <QString>

class QWidget;

class CSVDocumentDisplay
{
public:
    virtual ~CSVDocumentDisplay() = default;

    // Rows. The model already holds the new state when these are called.
    // Anything may have changed, the number of rows shown included.
    virtual void reloadData() = 0;
    // The rows now shown at these positions are new; the others moved down.
    virtual void rowsInserted(const tabwright::IndexSet &rows) = 0;
    // The rows that were shown at these positions are gone.
    virtual void rowsRemoved(const tabwright::IndexSet &rows) = 0;
    // The same rows are shown; the fields of these have changed.
    virtual void rowsChanged(const tabwright::IndexSet &rows) = 0;

    // Columns, mirrored from the document's tableColumns().
    virtual void columnsReloaded() = 0;
    virtual void columnInserted(qint64 column) = 0;
    virtual void columnRemoved(qint64 column) = 0;
    // The `count` columns from `first` on are new, or gone, in one step.
    virtual void columnsInserted(qint64 first, qint64 count)
    {
        for (qint64 n = 0; n < count; ++n)
            columnInserted(first + n);
    }
    virtual void columnsRemoved(qint64 first, qint64 count)
    {
        for (qint64 n = count; n-- > 0;)
            columnRemoved(first + n);
    }
    // The window moves its own column. If it reports the move back through
    // CSVDocument::tableViewColumnDidMove(), it must do so before returning
    // (as QHeaderView::moveSection() emits sectionMoved), so that the report
    // is known as the document's own and registers no second undo.
    virtual void columnMoved(qint64 from, qint64 to) = 0;
    virtual void columnTitleChanged(qint64 column) = 0;

    // Selection and scrolling.
    virtual tabwright::IndexSet selectedRowIndexes() const = 0;
    virtual void selectRowIndexes(const tabwright::IndexSet &rows, bool byExtendingSelection) = 0;
    virtual void scrollRowToVisible(qint64 row) = 0;
    // Makes the cell at (shown row, visible column) the one the keyboard
    // types into, the selection as it is, and scrolls it into view; the
    // keyboard stays where it is.
    virtual void setCurrentCell(qint64 /*row*/, qint64 /*column*/) {}
    // The same, and the keyboard goes to the table.
    virtual void makeCellCurrent(qint64 row, qint64 column) { setCurrentCell(row, column); }
    // The shown row and visible column of the cell the keyboard types into,
    // or NotFound.
    virtual qint64 currentRow() const { return tabwright::NotFound; }
    virtual qint64 currentColumn() const { return tabwright::NotFound; }
    virtual tabwright::IndexSet selectedColumnIndexes() const = 0;
    virtual void selectColumnIndexes(const tabwright::IndexSet &columns, bool byExtendingSelection) = 0;
    virtual void scrollColumnToVisible(qint64 column) = 0;

    // The row-number ruler: its width follows the number of rows.
    virtual void rulerNeedsDisplay() = 0;
    virtual void removeAllRulerMarkers() = 0;
    // Marks a column header (NotFound: none).
    virtual void setMarkedColumn(qint64 column) = 0;

    // The status line and the search field's enabled state.
    virtual void updateUI() = 0;
    // The toolbar search field: its text, and the menu of columns to search.
    virtual QString searchFieldString() const = 0;
    virtual void setSearchFieldString(const QString &string) = 0;
    virtual void buildAndSetSearchMenu() = 0;

    // A cell editor is open.
    virtual bool isEditingCell() const { return false; }
    // An open cell editor holds text the rows do not have yet: something
    // was typed into it.
    virtual bool hasTypedTextInCell() const { return false; }
    // Ends the open cell editor, writing its text to the row (one undoable
    // edit); false when none was open.
    virtual bool commitEditing() { return false; }
    // Closes an open cell editor without writing its text.
    virtual void discardEditing() {}
};
