// What an undo or a redo brought back or changed, highlighted once it is
// done, with the keyboard's cell in it: the columns it put back, else the
// rows it put back or whose fields it changed (those shown). The current
// cell goes to the first of them: in the first changed field of a changed
// row, else in the column (row) it stood in. A step that brought nothing
// back and changed no field (a sort, a removal) keeps what was highlighted,
// as far as it is still shown, and the current cell stays on its row and
// column, or goes to the first highlighted row (column) when it lies
// outside. Where its row or column went, the one that followed it (in the
// order shown before) takes its place, else the last one left before it.
// A step of many rows costs a pass over the rows shown once it is done.
#pragma once

#include "tabwright/application/Document/CSVRow.h"
#include "tabwright/application/Document/CSVTableColumn.h"
#include "tabwright/platform/Foundation.h"
#include "tabwright/platform/IndexSet.h"

#include <QHash>
#include <QSet>

#include <utility>
#include <vector>

class CSVReplayHighlight
{
public:
    // The replay begins, with these rows and columns shown and the current
    // cell at this place (NotFound: none).
    void begin(const CSVRowArray &shownRows, const CSVTableColumnArray &columns, qint64 currentRow,
               qint64 currentColumn, const tabwright::IndexSet &selectedRows, const tabwright::IndexSet &selectedColumns);
    bool isActive() const { return m_active; }

    void rowsInserted(const CSVRowArray &rows);
    void fieldChanged(const CSVRow *row, qint64 storageIndex);
    // A row takes an old row's place: the same row to the user, changed in
    // the fields in which they differ.
    void rowReplaced(const CSVRowPointer &oldRow, const CSVRowPointer &newRow);
    void columnsInserted(const CSVTableColumnArray &columns);

    struct Outcome
    {
        tabwright::IndexSet rows;    // shown positions to select, or
        tabwright::IndexSet columns; // visible positions to select
        bool selectsColumns = false;
        qint64 currentRow = tabwright::NotFound;
        qint64 currentColumn = tabwright::NotFound;
    };
    // The replay is done: what to highlight among what is shown now.
    Outcome end(const CSVRowArray &shownRows, const CSVTableColumnArray &columns);

private:
    qint64 keptRow(const CSVRowArray &shownRows) const;
    qint64 keptColumn(const CSVTableColumnArray &columns) const;
    qint64 firstChangedColumn(const CSVRow *row, const CSVTableColumnArray &columns) const;
    // What was highlighted before, as far as it is still shown.
    void keepSelection(Outcome &outcome, const CSVRowArray &shownRows, const CSVTableColumnArray &columns) const;

    bool m_active = false;
    CSVRowArray m_rowsBefore;
    CSVTableColumnArray m_columnsBefore;
    qint64 m_currentRow = tabwright::NotFound;
    qint64 m_currentColumn = tabwright::NotFound;
    CSVRowArray m_selectedRows;
    CSVTableColumnArray m_selectedColumns;
    std::vector<const CSVRow *> m_insertedRows;
    std::vector<std::pair<const CSVRow *, qint64>> m_changedFields;
    QSet<const CSVTableColumn *> m_insertedColumns;
    QHash<const CSVRow *, CSVRowPointer> m_replacedBy;
};
