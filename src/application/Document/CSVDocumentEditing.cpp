// The undoable editing primitives of CSVDocument. Each registers its exact
// opposite (itself a primitive, so undo and redo run through the same code),
// changes the model and refreshes the display. Rows are found by identity;
// batches look them up through one hash of row addresses, so a command over
// many rows costs one pass over the table rather than one per row.
#include "tabwright/application/Document/CSVDocument.h"

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTNSMutableArray_Extension.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/platform/BackgroundRelease.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

using namespace tabwright;

namespace {

const QString RangeException = QStringLiteral("NSRangeException");
// Row lists this short are searched directly; longer ones through a hash.
constexpr qsizetype kDirectSearchLimit = 8;
// Field batches this large take the blocks of the rows they rebuild from an
// arena; smaller ones from the heap, so that a cell edit never pins a chunk.
constexpr qsizetype kArenaBatchSize = 1024;
// A batch that changes at least this many rows, and half the shown rows or
// more, refreshes all shown rows instead of finding where each is shown.
constexpr qsizetype kWholeRefreshRowCount = 1024;

void checkIndexForInsert(const char *method, qint64 index, qint64 count)
{
    if (index < 0 || index > count)
        ProgrammerError::raise(RangeException, QStringLiteral("-[CSVDocument %1]: index %2 beyond bounds [0 .. %3]")
                                                   .arg(QLatin1String(method))
                                                   .arg(index)
                                                   .arg(count));
}

QSet<const CSVRow *> addressesOf(const CSVRowArray &rows)
{
    QSet<const CSVRow *> addresses;
    addresses.reserve(rows.size());
    for (const CSVRowPointer &row : rows)
        addresses.insert(row.data());
    return addresses;
}

// Drops the rows at `indexes` in one pass.
void removeRowsAtIndexes(CSVRowArray &rows, const IndexSet &indexes)
{
    if (indexes.isEmpty())
        return;
    qsizetype write = indexes.firstIndex();
    qsizetype read = write;
    for (const IndexRange &range : indexes.ranges()) {
        while (read < range.location)
            rows[write++] = std::move(rows[read++]);
        read = range.end();
    }
    while (read < rows.size())
        rows[write++] = std::move(rows[read++]);
    rows.resize(write);
}

// `rows` with `inserted` placed so that the n-th of them stands at the n-th
// smallest index of `indexes`.
CSVRowArray rowsMergedAtIndexes(const CSVRowArray &rows, const CSVRowArray &inserted, const IndexSet &indexes)
{
    CSVRowArray merged;
    merged.reserve(rows.size() + inserted.size());
    qsizetype next = 0;
    qsizetype taken = 0;
    for (const IndexRange &range : indexes.ranges()) {
        while (merged.size() < range.location)
            merged.append(rows.at(next++));
        for (qint64 i = 0; i < range.length; ++i)
            merged.append(inserted.at(taken++));
    }
    while (next < rows.size())
        merged.append(rows.at(next++));
    return merged;
}

void checkRowsForIndexes(const CSVRowArray &rows, const IndexSet &indexes, qint64 count)
{
    if (rows.size() != indexes.count())
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("-[CSVDocument insertCSVRows:atIndexes:]: %1 rows for %2 indexes")
                                   .arg(rows.size())
                                   .arg(indexes.count()));
    if (!indexes.isEmpty() && indexes.lastIndex() >= count + rows.size())
        ProgrammerError::raise(RangeException,
                               QStringLiteral("-[CSVDocument insertCSVRows:atIndexes:]: index %1 beyond bounds [0 .. %2]")
                                   .arg(indexes.lastIndex())
                                   .arg(count + rows.size() - 1));
}

} // namespace

// ---------------------------------------------------------------------------
// Plumbing

void CSVDocument::registerUndo(std::function<void()> action)
{
    UndoManager *manager = undoManager();
    manager->registerUndo(this, std::move(action));
    // Undo takes the name of the step it reverses and redo keeps it; a new
    // change starts unnamed until its command names it.
    manager->setActionName(manager->isUndoing() ? manager->undoActionName() : manager->redoActionName());
}

void CSVDocument::beginReplayHighlight()
{
    if (m_display)
        m_replayHighlight.begin(displayRowArrays(), m_tableColumns, m_display->currentRow(), m_display->currentColumn(),
                                m_display->selectedRowIndexes(), m_display->selectedColumnIndexes());
}

void CSVDocument::endReplayHighlight()
{
    const CSVReplayHighlight::Outcome outcome = m_replayHighlight.end(displayRowArrays(), m_tableColumns);
    if (!m_display)
        return;
    if (outcome.selectsColumns)
        m_display->selectColumnIndexes(outcome.columns, false);
    else
        m_display->selectRowIndexes(outcome.rows, false);
    m_display->setCurrentCell(outcome.currentRow, outcome.currentColumn);
    m_display->updateUI();
}

qint64 CSVDocument::storageIndexOfRow(const CSVRowPointer &row) const
{
    const qsizetype index = m_rowArrays.indexOf(row);
    return index < 0 ? NotFound : index;
}

qint64 CSVDocument::displayIndexOfRow(const CSVRowPointer &row) const
{
    const CSVRowArray &shown = isFiltered() ? *m_filteredRowArrays : m_rowArrays;
    const qsizetype index = shown.indexOf(row);
    return index < 0 ? NotFound : index;
}

IndexSet CSVDocument::displayIndexesOfRows(const CSVRowArray &rows) const
{
    IndexSet indexes;
    if (rows.size() <= kDirectSearchLimit) {
        for (const CSVRowPointer &row : rows) {
            const qint64 index = displayIndexOfRow(row);
            if (index != NotFound)
                indexes.addIndex(index);
        }
        return indexes;
    }
    const QSet<const CSVRow *> wanted = addressesOf(rows);
    const CSVRowArray &shown = isFiltered() ? *m_filteredRowArrays : m_rowArrays;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (wanted.contains(shown.at(i).data()))
            indexes.addIndex(i);
    }
    return indexes;
}

IndexSet CSVDocument::removeRowsFromFilteredList(const CSVRowArray &rows)
{
    IndexSet positions;
    if (!isFiltered() || rows.isEmpty())
        return positions;
    CSVRowArray &filtered = *m_filteredRowArrays;
    if (rows.size() == 1) {
        const qsizetype index = filtered.indexOf(rows.first());
        if (index >= 0) {
            filtered.removeAt(index);
            positions.addIndex(index);
        }
        return positions;
    }
    const QSet<const CSVRow *> removed = addressesOf(rows);
    for (qsizetype i = 0; i < filtered.size(); ++i) {
        if (removed.contains(filtered.at(i).data()))
            positions.addIndex(i);
    }
    removeRowsAtIndexes(filtered, positions);
    return positions;
}

void CSVDocument::refreshAfterRemovingRows(const IndexSet &displayIndexes, bool clearSelection)
{
    forgetRowFindResults();
    if (!m_display)
        return;
    if (!displayIndexes.isEmpty())
        m_display->rowsRemoved(displayIndexes);
    m_display->rulerNeedsDisplay();
    if (clearSelection)
        m_display->selectRowIndexes(IndexSet(), false);
    m_display->updateUI();
}

void CSVDocument::refreshAfterInsertingRows(const CSVRowArray &rows, const IndexSet &storageIndexes,
                                            qint64 scrollIndex)
{
    forgetRowFindResults();
    if (!m_display)
        return;
    if (m_replayHighlight.isActive())
        m_replayHighlight.rowsInserted(rows);
    IndexSet shown;
    if (isFiltered()) {
        // Inserted rows go into storage only; select those the filter shows.
        shown = displayIndexesOfRows(rows);
        scrollIndex = scrollIndex == NotFound ? NotFound : shown.firstIndex();
    } else {
        shown = storageIndexes;
        m_display->rowsInserted(shown);
    }
    m_display->rulerNeedsDisplay();
    if (!shown.isEmpty())
        m_display->selectRowIndexes(shown, true);
    if (scrollIndex != NotFound)
        m_display->scrollRowToVisible(scrollIndex);
    m_display->updateUI();
}

void CSVDocument::refreshChangedRows(const CSVRowArray &rows)
{
    if (!m_display)
        return;
    // Finding where a row is shown takes a pass over the shown rows; a
    // command that edits cell after cell pays it once, when control is back
    // in the event loop.
    if (!m_allShownRowsChanged)
        m_pendingChangedRows.append(rows);
    scheduleChangedRowsFlush();
}

void CSVDocument::refreshChangedFields(const CSVFieldEdits &changes)
{
    if (!m_display)
        return;
    // A batch writes the fields of one row one after the other.
    qsizetype rowCount = 0;
    const CSVRow *previous = nullptr;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        if (changes.row(i) != previous) {
            previous = changes.row(i);
            ++rowCount;
        }
    }
    const qsizetype shownCount = isFiltered() ? m_filteredRowArrays->size() : m_rowArrays.size();
    if (rowCount >= kWholeRefreshRowCount && rowCount * 2 >= shownCount) {
        m_allShownRowsChanged = true;
        m_pendingChangedRows.clear();
        scheduleChangedRowsFlush();
        return;
    }
    CSVRowArray rows;
    rows.reserve(rowCount);
    for (qsizetype i = 0; i < changes.size(); ++i) {
        if (rows.isEmpty() || rows.last().data() != changes.row(i))
            rows.append(CSVRowPointer(changes.row(i)));
    }
    refreshChangedRows(rows);
}

void CSVDocument::scheduleChangedRowsFlush()
{
    if (m_changedRowsFlushScheduled)
        return;
    m_changedRowsFlushScheduled = true;
    QMetaObject::invokeMethod(this, &CSVDocument::flushChangedRows, Qt::QueuedConnection);
}

void CSVDocument::flushChangedRows()
{
    m_changedRowsFlushScheduled = false;
    const CSVRowArray rows = std::exchange(m_pendingChangedRows, CSVRowArray());
    const bool all = std::exchange(m_allShownRowsChanged, false);
    if (!m_display)
        return;
    if (all) {
        const qsizetype shownCount = isFiltered() ? m_filteredRowArrays->size() : m_rowArrays.size();
        if (shownCount > 0)
            m_display->rowsChanged(IndexSet(IndexRange{0, shownCount}));
        return;
    }
    if (rows.isEmpty())
        return;
    const IndexSet shown = displayIndexesOfRows(rows);
    if (!shown.isEmpty())
        m_display->rowsChanged(shown);
}

// ---------------------------------------------------------------------------
// Rows

void CSVDocument::removeCSVRow(const CSVRowPointer &rowToRemove)
{
    // The argument may be an element of the list about to change.
    const CSVRowPointer row = rowToRemove;
    const qint64 index = storageIndexOfRow(row);
    // A row that is not (or no longer) in the table changes nothing, and
    // registers nothing that could re-insert it at a meaningless index.
    if (index == NotFound)
        return;
    registerUndo([this, row, index, width = m_numberOfColumns] {
        fillOutReturningRows({row}, width);
        insertCSVRowAtIndex(row, index);
    });
    m_rowArrays.removeAt(index);
    const IndexSet shown = isFiltered() ? removeRowsFromFilteredList({row}) : IndexSet(index);
    refreshAfterRemovingRows(shown, false);
}

void CSVDocument::removeCSVRows(const CSVRowArray &rowsToRemove)
{
    // A copy: the argument may be the very list that is about to change.
    const CSVRowArray rows = rowsToRemove;
    if (rows.size() == 1) {
        removeCSVRow(rows.first());
        return;
    }
    const QSet<const CSVRow *> wanted = addressesOf(rows);
    IndexSet indexes;
    CSVRowArray removed;
    for (qsizetype i = 0; i < m_rowArrays.size(); ++i) {
        if (wanted.contains(m_rowArrays.at(i).data())) {
            indexes.addIndex(i);
            removed.append(m_rowArrays.at(i));
        }
    }
    if (indexes.isEmpty())
        return;
    // Undoing one removal after the other from the last re-inserts every row
    // at its old index and scrolls to the first row removed.
    qint64 scrollIndex = NotFound;
    for (const CSVRowPointer &row : rows) {
        if (wanted.contains(row.data())) {
            scrollIndex = storageIndexOfRow(row);
            break;
        }
    }
    registerUndo([this, removed, indexes, rows, scrollIndex, width = m_numberOfColumns] {
        fillOutReturningRows(removed, width);
        reinsertRemovedRows(removed, indexes, rows, scrollIndex);
    });
    removeRowsAtIndexes(m_rowArrays, indexes);
    const IndexSet shown = isFiltered() ? removeRowsFromFilteredList(removed) : indexes;
    refreshAfterRemovingRows(shown, false);
}

void CSVDocument::fillOutReturningRows(const CSVRowArray &rows, qint64 widthWhenTheyLeft)
{
    // A row held by an undo record missed the empty fields that the columns
    // added meanwhile gave every row of the table: it gets them as it comes
    // back (no undo, as for the others), so that no cell of it shows a
    // missing field and it compares equal to the rows it looks like. With no
    // column added meanwhile a short row comes back as short as it left.
    if (m_numberOfColumns <= widthWhenTheyLeft)
        return;
    for (const CSVRowPointer &row : rows) {
        if (row->size() < m_numberOfColumns)
            row->padToSize(m_numberOfColumns);
    }
}

void CSVDocument::reinsertRemovedRows(const CSVRowArray &rows, const IndexSet &indexes, const CSVRowArray &removalOrder,
                                      qint64 scrollIndex)
{
    registerUndo([this, removalOrder] { removeCSVRows(removalOrder); });
    m_rowArrays = rowsMergedAtIndexes(m_rowArrays, rows, indexes);
    refreshAfterInsertingRows(rows, indexes, scrollIndex);
}

void CSVDocument::removeCSVRowsAtIndexes(const IndexSet &indexes)
{
    if (indexes.isEmpty())
        return;
    if (indexes.lastIndex() >= m_rowArrays.size())
        ProgrammerError::raise(RangeException,
                               QStringLiteral("-[CSVDocument removeCSVRowsAtIndexes:]: index %1 beyond bounds [0 .. %2]")
                                   .arg(indexes.lastIndex())
                                   .arg(m_rowArrays.size() - 1));
    CSVRowArray removed;
    removed.reserve(indexes.count());
    for (qint64 index : indexes)
        removed.append(m_rowArrays.at(index));
    registerUndo([this, removed, indexes, width = m_numberOfColumns] {
        fillOutReturningRows(removed, width);
        insertCSVRowsAtIndexes(removed, indexes);
    });
    removeRowsAtIndexes(m_rowArrays, indexes);
    // The filtered list must not keep rows that left the table.
    const IndexSet shown = isFiltered() ? removeRowsFromFilteredList(removed) : indexes;
    refreshAfterRemovingRows(shown, true);
}

void CSVDocument::removeCSVRowsInRange(IndexRange range)
{
    if (range.location < 0 || range.length < 0 || range.end() > m_rowArrays.size())
        ProgrammerError::raise(RangeException,
                               QStringLiteral("-[CSVDocument removeCSVRowsInRange:]: range {%1, %2} beyond bounds [0 .. %3]")
                                   .arg(range.location)
                                   .arg(range.length)
                                   .arg(m_rowArrays.size()));
    if (range.length == 0)
        return;
    const CSVRowArray removed = m_rowArrays.mid(range.location, range.length);
    registerUndo([this, removed, location = range.location, width = m_numberOfColumns] {
        fillOutReturningRows(removed, width);
        insertCSVRowsAtIndex(removed, location);
    });
    m_rowArrays.remove(range.location, range.length);
    const IndexSet shown = isFiltered() ? removeRowsFromFilteredList(removed) : IndexSet(range);
    refreshAfterRemovingRows(shown, false);
}

void CSVDocument::replaceCSVRowWithCSVRow(const CSVRowPointer &oldRow, const CSVRowPointer &newRow)
{
    replaceCSVRowsWithCSVRows({oldRow}, {newRow});
}

void CSVDocument::replaceCSVRowsWithCSVRows(const CSVRowArray &oldRowsToReplace, const CSVRowArray &newRows)
{
    // A copy: the argument may be the very list that is about to change.
    const CSVRowArray oldRows = oldRowsToReplace;
    if (oldRows.size() != newRows.size())
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("-[CSVDocument replaceCSVRow:withCSVRow:]: %1 rows to replace by %2")
                                   .arg(oldRows.size())
                                   .arg(newRows.size()));
    // Where each row stands, kept up to date as the replacements go, so
    // that a pair may replace a row that an earlier pair put in.
    const bool direct = oldRows.size() <= kDirectSearchLimit;
    QHash<const CSVRow *, qsizetype> storage;
    QHash<const CSVRow *, qsizetype> shown;
    if (!direct) {
        storage.reserve(m_rowArrays.size());
        for (qsizetype i = 0; i < m_rowArrays.size(); ++i)
            storage.insert(m_rowArrays.at(i).data(), i);
        if (isFiltered()) {
            for (qsizetype i = 0; i < m_filteredRowArrays->size(); ++i)
                shown.insert(m_filteredRowArrays->at(i).data(), i);
        }
    }

    CSVRowArray replacedOld;
    CSVRowArray replacedNew;
    for (qsizetype pair = 0; pair < oldRows.size(); ++pair) {
        const CSVRowPointer &oldRow = oldRows.at(pair);
        const CSVRowPointer &newRow = newRows.at(pair);
        if (!newRow)
            continue;
        qsizetype index = -1;
        if (direct) {
            index = m_rowArrays.indexOf(oldRow);
        } else if (auto found = storage.find(oldRow.data()); found != storage.end()) {
            index = found.value();
            storage.erase(found);
            storage.insert(newRow.data(), index);
        }
        // A row that is not in the table is not replaced, and no undo
        // could put it back anywhere.
        if (index < 0)
            continue;
        m_rowArrays[index] = newRow;
        replacedOld.append(oldRow);
        replacedNew.append(newRow);
        if (!isFiltered())
            continue;
        qsizetype position = -1;
        if (direct) {
            position = m_filteredRowArrays->indexOf(oldRow);
        } else if (auto found = shown.find(oldRow.data()); found != shown.end()) {
            position = found.value();
            shown.erase(found);
            shown.insert(newRow.data(), position);
        }
        if (position >= 0)
            (*m_filteredRowArrays)[position] = newRow;
    }
    if (m_replayHighlight.isActive()) {
        for (qsizetype pair = 0; pair < replacedOld.size(); ++pair)
            m_replayHighlight.rowReplaced(replacedOld.at(pair), replacedNew.at(pair));
    }
    if (replacedOld.isEmpty())
        return;
    // The opposite swaps each pair back, the last pair first.
    std::reverse(replacedOld.begin(), replacedOld.end());
    std::reverse(replacedNew.begin(), replacedNew.end());
    registerUndo([this, replacedOld, replacedNew, width = m_numberOfColumns] {
        fillOutReturningRows(replacedOld, width);
        replaceCSVRowsWithCSVRows(replacedNew, replacedOld);
    });
    refreshChangedRows(replacedNew);
}

void CSVDocument::insertCSVRowAtIndex(const CSVRowPointer &row, qint64 index)
{
    checkIndexForInsert("insertCSVRow:atIndex:", index, m_rowArrays.size());
    registerUndo([this, row] { removeCSVRow(row); });
    m_rowArrays.insert(index, row);
    refreshAfterInsertingRows({row}, IndexSet(index), index);
}

void CSVDocument::insertCSVRowsAtIndex(const CSVRowArray &rows, qint64 index)
{
    checkIndexForInsert("insertCSVRows:atIndex:", index, m_rowArrays.size());
    if (rows.isEmpty())
        return;
    const IndexRange range{index, rows.size()};
    registerUndo([this, range] { removeCSVRowsInRange(range); });
    BRTNSMutableArray_Extension::insertObjectsFromArrayAtIndex(m_rowArrays, rows, index);
    refreshAfterInsertingRows(rows, IndexSet(range), index);
}

void CSVDocument::insertCSVRowsAtIndexMerged(const CSVRowArray &rows, qint64 index, CSVRowArray merged)
{
    checkIndexForInsert("insertCSVRows:atIndex:merged:", index, m_rowArrays.size());
    if (merged.size() != m_rowArrays.size() + rows.size())
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("-[CSVDocument insertCSVRows:atIndex:merged:]: %1 rows merged, %2 expected")
                                   .arg(merged.size())
                                   .arg(m_rowArrays.size() + rows.size()));
    if (rows.isEmpty())
        return;
    const IndexRange range{index, rows.size()};
    registerUndo([this, range] { removeCSVRowsInRange(range); });
    BackgroundRelease::release(std::exchange(m_rowArrays, std::move(merged)));
    refreshAfterInsertingRows(rows, IndexSet(range), index);
}

void CSVDocument::insertCSVRowsAtIndexes(const CSVRowArray &rows, const IndexSet &indexes)
{
    checkRowsForIndexes(rows, indexes, m_rowArrays.size());
    if (rows.isEmpty())
        return;
    registerUndo([this, indexes] { removeCSVRowsAtIndexes(indexes); });
    m_rowArrays = rowsMergedAtIndexes(m_rowArrays, rows, indexes);
    refreshAfterInsertingRows(rows, indexes, NotFound);
}

void CSVDocument::setRowsArrayUndoable(const CSVRowArray &rows)
{
    // The old list object goes into the undo record as it is: undo gives
    // back the very rows in their old order.
    registerUndo([this, previous = m_rowArrays] { setRowsArrayUndoable(previous); });
    // The same row objects in another order: the rows that were selected
    // stay selected wherever they went, and the first of them is shown.
    const CSVRowArray selected = selectedRows();
    m_rowArrays = rows;
    forgetRowFindResults();
    if (m_display) {
        m_display->reloadData();
        const IndexSet reselected = displayIndexesOfRows(selected);
        m_display->selectRowIndexes(reselected, false);
        if (!reselected.isEmpty())
            m_display->scrollRowToVisible(reselected.firstIndex());
        m_display->updateUI();
    }
}

// ---------------------------------------------------------------------------
// Fields

namespace {

// The arena memory a bulk write will take for the rows it rebuilds, from a
// sample of its writes.
size_t estimatedArenaBytes(const CSVFieldEdits &changes)
{
    constexpr qsizetype kSamples = 512;
    const qsizetype step = std::max<qsizetype>(1, changes.size() / kSamples);
    qsizetype sampled = 0;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < changes.size(); i += step) {
        bytes += changes.row(i)->arenaBytesForWrite(changes.column(i), changes.value(i).size());
        ++sampled;
    }
    return size_t(bytes / sampled * changes.size());
}

} // namespace

void CSVDocument::setStringValueToRowArrayWithColumn(const QString &value, const CSVRowPointer &row, qint64 column)
{
    CSVFieldEdits edits;
    edits.append(row, column, value);
    setStringValues(edits);
}

void CSVDocument::setStringValues(const CSVFieldEdits &edits)
{
    if (!edits.isEmpty())
        applyFieldChanges(edits);
}

void CSVDocument::applyFieldChanges(const CSVFieldEdits &changes)
{
    // Each opposite holds the field from just before its write, and the row
    // length when the write padded the row; replayed last to first they
    // restore both.
    CSVFieldEdits opposites;
    opposites.reserve(changes.size(), changes.textLength());
    CSVRowArena arena;
    CSVRowArena *blocks = nullptr;
    if (changes.size() >= kArenaBatchSize) {
        blocks = &arena;
        arena.prepare(estimatedArenaBytes(changes));
    }
    for (qsizetype i = 0; i < changes.size(); ++i) {
        CSVRow &row = *changes.row(i);
        const qint64 column = changes.column(i);
        // Only a write past the row's end pads it, and only its opposite
        // takes padding back: fields a column added later gave the row stay.
        const bool pads = column >= row.size();
        if (m_replayHighlight.isActive() && (pads ? QStringView() : row.at(column)) != changes.value(i))
            m_replayHighlight.fieldChanged(&row, column);
        opposites.appendRestoringSize(&row, column, pads ? QStringView() : row.at(column), pads ? row.size() : -1);
        row.setField(column, changes.value(i), blocks);
        const qsizetype size = changes.restoredSize(i);
        if (size >= 0 && size < row.size())
            row.truncate(size);
    }
    opposites.reverse();
    // Shared: an undo action must be copyable, and copying the batch would
    // cost as much as making it.
    registerUndo([this, opposites = std::make_shared<CSVFieldEdits>(std::move(opposites))] {
        applyFieldChanges(*opposites);
    });
    refreshChangedFields(changes);
}

// ---------------------------------------------------------------------------
// Columns

void CSVDocument::removeTableColumn(const CSVTableColumnPointer &column)
{
    const qsizetype index = m_tableColumns.indexOf(column);
    if (index < 0)
        return;
    registerUndo([this, column, index] { insertTableColumnAtIndex(column, index); });
    m_tableColumns.removeAt(index);
    if (m_display) {
        m_display->columnRemoved(index);
        m_display->buildAndSetSearchMenu();
    }
}

void CSVDocument::insertTableColumnAtIndex(const CSVTableColumnPointer &column, qint64 index)
{
    insertTableColumn(column, index, true);
}

void CSVDocument::quietInsertTableColumnAtIndex(const CSVTableColumnPointer &column, qint64 index)
{
    insertTableColumn(column, index, false);
}

void CSVDocument::insertTableColumn(const CSVTableColumnPointer &column, qint64 index, bool selectAndScroll)
{
    checkIndexForInsert("insertTableColumn:atIndex:", index, m_tableColumns.size());
    if (!column || m_tableColumns.contains(column))
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("-[CSVDocument insertTableColumn:atIndex:]: no column, or one already shown"));
    registerUndo([this, column] { removeTableColumn(column); });
    m_tableColumns.insert(index, column);
    if (m_replayHighlight.isActive())
        m_replayHighlight.columnsInserted({column});
    if (!m_display)
        return;
    m_display->columnInserted(index);
    if (selectAndScroll) {
        m_display->selectColumnIndexes(IndexSet(index), true);
        m_display->scrollColumnToVisible(index);
    }
    m_display->buildAndSetSearchMenu();
}

void CSVDocument::insertTableColumnsAtIndex(const CSVTableColumnArray &columns, qint64 index, bool selectAndScroll)
{
    checkIndexForInsert("insertTableColumns:atIndex:", index, m_tableColumns.size());
    if (columns.isEmpty())
        return;
    // A column in the table once only: checked against a set, as a list
    // search per column would take a paste of many columns quadratic time.
    QSet<const CSVTableColumn *> shown;
    shown.reserve(m_tableColumns.size() + columns.size());
    for (const CSVTableColumnPointer &each : std::as_const(m_tableColumns))
        shown.insert(each.get());
    for (const CSVTableColumnPointer &column : columns) {
        if (!column || shown.contains(column.get()))
            ProgrammerError::raise(InvalidArgumentException,
                                   QStringLiteral("-[CSVDocument insertTableColumns:atIndex:]: no column, or one already shown"));
        shown.insert(column.get());
    }
    registerUndo([this, columns] { removeTableColumns(columns); });
    m_tableColumns.insert(index, columns.size(), CSVTableColumnPointer());
    std::copy(columns.cbegin(), columns.cend(), m_tableColumns.begin() + index);
    if (m_replayHighlight.isActive())
        m_replayHighlight.columnsInserted(columns);
    if (!m_display)
        return;
    const qint64 count = columns.size();
    m_display->columnsInserted(index, count);
    if (selectAndScroll) {
        m_display->selectColumnIndexes(IndexSet(IndexRange{index, count}), true);
        m_display->scrollColumnToVisible(index);
    }
    m_display->buildAndSetSearchMenu();
}

void CSVDocument::removeTableColumns(const CSVTableColumnArray &columns)
{
    QSet<const CSVTableColumn *> removed;
    for (const CSVTableColumnPointer &column : columns)
        removed.insert(column.get());
    // Runs of neighbours, front to back, as (first index, columns).
    QList<std::pair<qint64, CSVTableColumnArray>> runs;
    for (qsizetype i = 0; i < m_tableColumns.size(); ++i) {
        if (!removed.contains(m_tableColumns.at(i).get()))
            continue;
        if (runs.isEmpty() || runs.last().first + runs.last().second.size() != i)
            runs.append({qint64(i), CSVTableColumnArray()});
        runs.last().second.append(m_tableColumns.at(i));
    }
    if (runs.isEmpty())
        return;
    // Undo puts each run back where it was, front to back.
    registerUndo([this, runs] {
        for (const auto &[first, run] : runs)
            insertTableColumnsAtIndex(run, first);
    });
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        m_tableColumns.remove(run->first, run->second.size());
        if (m_display)
            m_display->columnsRemoved(run->first, run->second.size());
    }
    if (m_display)
        m_display->buildAndSetSearchMenu();
}

void CSVDocument::moveTableColumnFromIndexToIndex(qint64 from, qint64 to)
{
    const qint64 count = m_tableColumns.size();
    if (from < 0 || from >= count || to < 0 || to >= count)
        ProgrammerError::raise(RangeException,
                               QStringLiteral("-[CSVDocument moveTableColumnFromIndex:toIndex:]: %1 or %2 beyond bounds [0 .. %3]")
                                   .arg(from)
                                   .arg(to)
                                   .arg(count - 1));
    registerUndo([this, from, to] { moveTableColumnFromIndexToIndex(to, from); });
    m_tableColumns.move(from, to);
    // The window reports the move it makes now; that report is ours and
    // must not register a second undo.
    m_undoColumnMoveDontTrack = true;
    if (m_display)
        m_display->columnMoved(from, to);
    m_undoColumnMoveDontTrack = false;
    if (m_display)
        m_display->buildAndSetSearchMenu();
}

void CSVDocument::tableViewColumnDidMove(qint64 oldColumn, qint64 newColumn)
{
    const qint64 count = m_tableColumns.size();
    const bool valid = oldColumn >= 0 && oldColumn < count && newColumn >= 0 && newColumn < count;
    if (!m_undoColumnMoveDontTrack && valid && oldColumn != newColumn) {
        m_tableColumns.move(oldColumn, newColumn);
        registerUndo([this, oldColumn, newColumn] { moveTableColumnFromIndexToIndex(newColumn, oldColumn); });
        undoManager()->setActionName(localizedString(QStringLiteral("LSUDColumnMoved")));
    }
    m_undoColumnMoveDontTrack = false;
}

void CSVDocument::tableColumnSetTitle(const CSVTableColumnPointer &column, const QString &title)
{
    if (!column)
        return;
    registerUndo([this, column, oldTitle = column->title()] { tableColumnSetTitle(column, oldTitle); });
    column->setTitle(title);
    const qsizetype index = m_tableColumns.indexOf(column);
    if (m_display && index >= 0)
        m_display->columnTitleChanged(index);
}
