/*
 * Records what an undo or redo touches and turns it into a highlight once the replay ends. begin
 * stores the shown rows, the columns, the current cell and the selection as pointers.
 * rowsInserted, fieldChanged, rowReplaced and columnsInserted then collect the touched rows and
 * columns by address, so a later shift of positions does not matter. end matches all of this
 * against what is shown now, then clears everything but the current cell.
 */
#include "tabwright/application/Document/CSVReplayHighlight.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>

using namespace tabwright;

namespace {

// Where an element of `before` at `index` stands in `now`; when it is gone,
// the first one after it that is still there, else the last one before it
// that is, else the first of `now`.
template<typename List, typename Key>
qint64 placeInNow(const List &before, qint64 index, const List &now, Key key)
{
    // With nothing shown there is no place to give.
    if (now.isEmpty())
        return NotFound;
    // Positions by address, so each lookup costs one hash probe instead of a scan of `now`.
    QHash<const void *, qsizetype> positions;
    positions.reserve(now.size());
    for (qsizetype i = 0; i < now.size(); ++i)
        positions.insert(key(now.at(i)), i);
    // Starts at `index` itself, so an element still present is found at once. Example: before
    // [a,b,c,d], index 1, now [a,d]: b and c are gone, so d gives 1.
    for (qsizetype i = index; i < before.size(); ++i) {
        if (const auto found = positions.constFind(key(before.at(i))); found != positions.cend())
            return found.value();
    }
    // Only when nothing from `index` on survives: going back from [a,b,c], index 2, now [a] gives
    // 0.
    for (qsizetype i = index - 1; i >= 0; --i) {
        if (const auto found = positions.constFind(key(before.at(i))); found != positions.cend())
            return found.value();
    }
    // `now` shares no element with `before`.
    return 0;
}

const void *rowKey(const CSVRowPointer &row)
{
    return row.data();
}

const void *columnKey(const CSVTableColumnPointer &column)
{
    return column.get();
}

} // namespace

void CSVReplayHighlight::begin(const CSVRowArray &shownRows, const CSVTableColumnArray &columns, qint64 currentRow,
                               qint64 currentColumn, const IndexSet &selectedRows, const IndexSet &selectedColumns)
{
    m_selectedRows.clear();
    m_selectedColumns.clear();
    for (const IndexRange &range : selectedRows.ranges()) {
        // A range that runs past the shown rows is cut at their end.
        for (qint64 row = range.location; row < std::min<qint64>(range.end(), shownRows.size()); ++row)
            m_selectedRows.append(shownRows.at(row));
    }
    for (qint64 column : selectedColumns) {
        if (column < columns.size())
            m_selectedColumns.append(columns.at(column));
    }
    m_active = true;
    m_rowsBefore = shownRows;
    m_columnsBefore = columns;
    // A current cell out of range counts as none, so keptRow and keptColumn never index past
    // m_rowsBefore or m_columnsBefore.
    m_currentRow = currentRow >= 0 && currentRow < shownRows.size() ? currentRow : NotFound;
    m_currentColumn = currentColumn >= 0 && currentColumn < columns.size() ? currentColumn : NotFound;
    m_insertedRows.clear();
    m_changedFields.clear();
    m_insertedColumns.clear();
    m_replacedBy.clear();
}

void CSVReplayHighlight::rowsInserted(const CSVRowArray &rows)
{
    // Only addresses are kept, for comparison; these rows are never read through them.
    for (const CSVRowPointer &row : rows)
        m_insertedRows.push_back(row.data());
}

void CSVReplayHighlight::fieldChanged(const CSVRow *row, qint64 storageIndex)
{
    m_changedFields.emplace_back(row, storageIndex);
}

void CSVReplayHighlight::rowReplaced(const CSVRowPointer &oldRow, const CSVRowPointer &newRow)
{
    m_replacedBy.insert(oldRow.data(), newRow);
    // Fields are compared up to the longer row, with a missing field read as an empty view. Old
    // ["a","b"] against new ["a","x",""] changes field 1 only, since an empty field equals a
    // missing one. The position in the row is recorded as the storage index.
    const qsizetype width = std::max(oldRow->size(), newRow->size());
    for (qsizetype field = 0; field < width; ++field) {
        const QStringView was = field < oldRow->size() ? oldRow->at(field) : QStringView();
        const QStringView now = field < newRow->size() ? newRow->at(field) : QStringView();
        if (was != now)
            fieldChanged(newRow.data(), field);
    }
}

void CSVReplayHighlight::columnsInserted(const CSVTableColumnArray &columns)
{
    for (const CSVTableColumnPointer &column : columns)
        m_insertedColumns.insert(column.get());
}

CSVReplayHighlight::Outcome CSVReplayHighlight::end(const CSVRowArray &shownRows, const CSVTableColumnArray &columns)
{
    Outcome outcome;
    // Runs on every return, so no pointer outlives the replay.
    const auto forget = qScopeGuard([this] {
        m_rowsBefore.clear();
        m_columnsBefore.clear();
        m_selectedRows.clear();
        m_selectedColumns.clear();
        m_insertedRows.clear();
        m_changedFields.clear();
        m_insertedColumns.clear();
        m_replacedBy.clear();
    });
    // m_active is reset even on this early return; with no rows or no columns shown, the outcome
    // highlights nothing.
    if (!std::exchange(m_active, false) || shownRows.isEmpty() || columns.isEmpty())
        return outcome;
    // A row replaced stands for the one that took its place.
    if (!m_replacedBy.isEmpty()) {
        // Rewrites the rows before and the selected rows so that keptRow and keepSelection look
        // for the row that stands in now. With a replaced by b and b by c, a becomes c.
        for (CSVRowArray *rows : {&m_rowsBefore, &m_selectedRows}) {
            for (CSVRowPointer &row : *rows) {
                // Follow the row to the last one that took its place; the
                // bound stops a chain that comes back round to a row put back
                // in the same replay (no command makes one today).
                qsizetype steps = m_replacedBy.size();
                for (auto next = m_replacedBy.constFind(row.data()); next != m_replacedBy.cend() && steps-- > 0;
                     next = m_replacedBy.constFind(row.data()))
                    row = next.value();
            }
        }
    }
    // Columns put back take precedence over rows; the current row stays where it was.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (m_insertedColumns.contains(columns.at(i).get()))
            outcome.columns.addIndex(i);
    }
    if (!outcome.columns.isEmpty()) {
        outcome.selectsColumns = true;
        outcome.currentRow = keptRow(shownRows);
        outcome.currentColumn = outcome.columns.firstIndex();
    } else {
        // Sorted so that the pass over the shown rows finds each row by binary search. The pairs
        // order by row, then by storage index.
        std::sort(m_insertedRows.begin(), m_insertedRows.end());
        std::sort(m_changedFields.begin(), m_changedFields.end());
        const auto changed = [this](const CSVRow *row) {
            // The -1 lies below any non-negative storage index, so lower_bound lands on the row's
            // first entry when it has one.
            const auto at = std::lower_bound(m_changedFields.begin(), m_changedFields.end(), std::pair(row, qint64(-1)));
            return at != m_changedFields.end() && at->first == row;
        };
        if (!m_insertedRows.empty() || !m_changedFields.empty()) {
            for (qsizetype i = 0; i < shownRows.size(); ++i) {
                const CSVRow *row = shownRows.at(i).data();
                if (changed(row) || std::binary_search(m_insertedRows.begin(), m_insertedRows.end(), row))
                    outcome.rows.addIndex(i);
            }
        }
        if (!outcome.rows.isEmpty()) {
            outcome.currentRow = outcome.rows.firstIndex();
            const qint64 field = firstChangedColumn(shownRows.at(outcome.currentRow).data(), columns);
            outcome.currentColumn = field != NotFound ? field : keptColumn(columns);
        } else {
            keepSelection(outcome, shownRows, columns);
        }
    }
    return outcome;
}

void CSVReplayHighlight::keepSelection(Outcome &outcome, const CSVRowArray &shownRows,
                                       const CSVTableColumnArray &columns) const
{
    // Selected columns win over selected rows; only one kind is highlighted.
    if (!m_selectedColumns.isEmpty()) {
        outcome.selectsColumns = true;
        for (const CSVTableColumnPointer &column : m_selectedColumns) {
            if (const qsizetype at = columns.indexOf(column); at >= 0)
                outcome.columns.addIndex(at);
        }
    } else if (!m_selectedRows.isEmpty()) {
        QHash<const CSVRow *, qsizetype> positions;
        positions.reserve(shownRows.size());
        for (qsizetype i = 0; i < shownRows.size(); ++i)
            positions.insert(shownRows.at(i).data(), i);
        for (const CSVRowPointer &row : m_selectedRows) {
            if (const auto at = positions.constFind(row.data()); at != positions.cend())
                outcome.rows.addIndex(at.value());
        }
    }
    // With no current cell before the replay, it goes to the first highlighted row and column,
    // with 0 for the kind not highlighted. When nothing is highlighted, it stays NotFound.
    if (m_currentRow == NotFound || m_currentColumn == NotFound) {
        if (!outcome.rows.isEmpty() || !outcome.columns.isEmpty()) {
            outcome.currentRow = outcome.rows.isEmpty() ? 0 : outcome.rows.firstIndex();
            outcome.currentColumn = outcome.columns.isEmpty() ? 0 : outcome.columns.firstIndex();
        }
        return;
    }
    outcome.currentRow = keptRow(shownRows);
    outcome.currentColumn = keptColumn(columns);
    // The keyboard stays in what is highlighted.
    if (!outcome.rows.isEmpty() && !outcome.rows.containsIndex(outcome.currentRow))
        outcome.currentRow = outcome.rows.firstIndex();
    if (!outcome.columns.isEmpty() && !outcome.columns.containsIndex(outcome.currentColumn))
        outcome.currentColumn = outcome.columns.firstIndex();
}

qint64 CSVReplayHighlight::keptRow(const CSVRowArray &shownRows) const
{
    if (m_currentRow == NotFound)
        return 0;
    const CSVRowPointer &row = m_rowsBefore.at(m_currentRow);
    // The row at the same position is the one kept, so the hash in placeInNow is built only when
    // rows moved.
    if (m_currentRow < shownRows.size() && shownRows.at(m_currentRow) == row)
        return m_currentRow;
    return placeInNow(m_rowsBefore, m_currentRow, shownRows, rowKey);
}

qint64 CSVReplayHighlight::keptColumn(const CSVTableColumnArray &columns) const
{
    if (m_currentColumn == NotFound)
        return 0;
    if (const qsizetype now = columns.indexOf(m_columnsBefore.at(m_currentColumn)); now >= 0)
        return now;
    return placeInNow(m_columnsBefore, m_currentColumn, columns, columnKey);
}

qint64 CSVReplayHighlight::firstChangedColumn(const CSVRow *row, const CSVTableColumnArray &columns) const
{
    // Compares rows only, giving every entry for `row`. The columns are then walked in shown
    // order: changes at storage 5 and 2, with columns shown as storage [5,2], give 0.
    const auto [first, last] = std::equal_range(m_changedFields.begin(), m_changedFields.end(), std::pair(row, qint64(0)),
                                                [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const qint64 storage = columns.at(i)->storageIndex();
        if (std::any_of(first, last, [storage](const auto &cell) { return cell.second == storage; }))
            return i;
    }
    return NotFound;
}
