#include "CSVFindReplace.h"

#include "CSVDocument.h"
#include "CSVDocumentDisplay.h"
#include "FindResultPresenter.h"
#include "StringsTable.h"
#include "UndoManager.h"

#include <algorithm>
#include <vector>

namespace {

// The columns a walk visits, in visible order.
struct SearchColumns
{
    std::vector<qint64> storageIndexes;
    QStringList identifiers;
};

SearchColumns searchColumns(const CSVDocument &document)
{
    SearchColumns columns;
    const QString chosen = document.findReplaceColumnIdentifier();
    for (const CSVTableColumnPointer &column : document.tableColumns()) {
        if (!chosen.isEmpty() && column->identifier() != chosen)
            continue;
        columns.storageIndexes.push_back(column->storageIndex());
        columns.identifiers.append(column->identifier());
    }
    return columns;
}

// The field of a cell; none when the row is too short to have it.
inline bool cellField(const CSVRow &row, qint64 storageIndex, QStringView &field)
{
    if (storageIndex < 0 || storageIndex >= row.size())
        return false;
    field = row.at(storageIndex);
    return true;
}

// The indexes of `rows` below `count`.
IndexSet indexesBelow(const IndexSet &rows, qint64 count)
{
    IndexSet below;
    for (const IndexRange &range : rows.ranges()) {
        const qint64 end = std::min(range.end(), count);
        if (range.location >= end)
            break;
        below.addIndexesInRange({range.location, end - range.location});
    }
    return below;
}

} // namespace

CSVFindReplace::CSVFindReplace(CSVDocument *document, FindResultPresenter *presenter, QObject *parent)
    : QObject(parent), m_document(document), m_presenter(presenter)
{
    // Undo and redo may change any row shown; the hit and the markers go
    // with them.
    UndoManager *undo = document->undoManager();
    connect(undo, &UndoManager::didUndoChange, document, &CSVDocument::forgetRowFindResults);
    connect(undo, &UndoManager::didRedoChange, document, &CSVDocument::forgetRowFindResults);
}

FindPattern &CSVFindReplace::pattern()
{
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(m_document->findReplaceUseRegex())
                            .arg(m_document->findReplaceIgnoreCase())
                            .arg(m_timeLimit)
                            .arg(m_document->findReplaceString());
    if (!m_pattern || key != m_patternKey) {
        m_pattern = std::make_unique<FindPattern>(m_document->findReplaceString(), m_document->findReplaceUseRegex(),
                                                  m_document->findReplaceIgnoreCase(), m_timeLimit);
        m_patternKey = key;
    }
    return *m_pattern;
}

IndexSet CSVFindReplace::searchRows()
{
    const qint64 count = m_document->displayRowArrays().size();
    if (!m_document->findReplaceSelectedRowsOnly()) {
        m_selectedSearchRows.reset();
        return IndexSet(IndexRange{0, count});
    }
    const CSVDocumentDisplay *display = m_document->display();
    const IndexSet selection = display ? display->selectedRowIndexes() : IndexSet();
    // Presenting a hit selects its row: that is no new choice of rows.
    const bool continues = m_selectedSearchRows && m_document->hasFindHit() && selection == m_selectionLeft;
    if (!continues)
        m_selectedSearchRows = selection;
    return indexesBelow(*m_selectedSearchRows, count);
}

void CSVFindReplace::rememberHit(qint64 row, const QString &columnIdentifier)
{
    m_hitRow = m_document->displayRowArrays().at(row);
    m_document->setFindReplaceColumnFoundIdentifier(columnIdentifier);
    m_document->setFindReplaceRow(row);
}

bool CSVFindReplace::stopOnFailure()
{
    // Called per cell: looks at the pattern in use without rebuilding it.
    if (!m_pattern || m_pattern->failure() == FindPattern::Failure::None
        || m_pattern->failure() == FindPattern::Failure::InvalidPattern)
        return false;
    const QString message = m_pattern->failureMessage();
    m_pattern.reset(); // the next operation starts without the failure
    m_document->forgetFindHit();
    m_presenter->reportFindProblem(message);
    return true;
}

bool CSVFindReplace::searchNextRecursive(bool next, bool recursive)
{
    if (!next) {
        m_document->forgetFindHit();
        return false;
    }
    return searchNextInRows(searchRows(), recursive);
}

bool CSVFindReplace::searchNextInRows(const IndexSet &rows, bool recursive)
{
    const CSVRowArray &shown = m_document->displayRowArrays();
    const qint64 count = shown.size();
    const SearchColumns columns = searchColumns(*m_document);
    const qint64 columnCount = qint64(columns.storageIndexes.size());
    FindPattern &current = pattern();

    qint64 row = 0;
    qint64 column = 0;
    if (m_document->hasFindHit() && m_document->findReplaceRow() < count) {
        row = m_document->findReplaceRow();
        const qint64 position = columns.identifiers.indexOf(m_document->findReplaceColumnFoundIdentifier());
        if (!m_document->findReplaceColumnIdentifier().isEmpty() || position < 0) {
            // One hit per row in a chosen column; a hit column that is gone
            // continues with the next row.
            ++row;
        } else {
            column = position + 1;
        }
    }

    if (current.isValid() && columnCount > 0) {
        for (const IndexRange &range : rows.ranges()) {
            if (range.end() <= row)
                continue;
            if (range.location > row) {
                row = range.location;
                column = 0;
            }
            for (const qint64 end = std::min(range.end(), count); row < end; ++row, column = 0) {
                const CSVRow &fields = *shown.at(row);
                for (; column < columnCount; ++column) {
                    QStringView field;
                    if (!cellField(fields, columns.storageIndexes[size_t(column)], field))
                        continue;
                    if (current.matches(field)) {
                        rememberHit(row, columns.identifiers.at(column));
                        return true;
                    }
                    if (stopOnFailure())
                        return false;
                }
            }
        }
    }
    m_document->forgetFindHit();
    return recursive ? searchNextInRows(rows, false) : false;
}

bool CSVFindReplace::hitField(CSVRowPointer &row, qint64 &storageIndex)
{
    if (!m_document->hasFindHit())
        return false;
    const CSVRowArray &rows = m_document->displayRowArrays();
    const qint64 index = m_document->findReplaceRow();
    const qint64 position = m_document->indexOfColumnWithIdentifier(m_document->findReplaceColumnFoundIdentifier());
    if (index >= rows.size() || rows.at(index) != m_hitRow || position == NotFound) {
        m_document->forgetFindHit();
        return false;
    }
    row = m_hitRow;
    storageIndex = m_document->tableColumns().at(position)->storageIndex();
    return storageIndex < row->size();
}

bool CSVFindReplace::canReplace() const
{
    return m_document->hasFindHit() && m_document->isEditable();
}

void CSVFindReplace::doReplace()
{
    CSVRowPointer row;
    qint64 storageIndex = 0;
    if (!m_document->isEditable() || !hitField(row, storageIndex))
        return;
    const std::optional<QString> result =
        pattern().replaced(row->at(storageIndex), m_document->findReplaceReplaceString());
    if (stopOnFailure() || !result)
        return;
    m_document->setStringValueToRowArrayWithColumn(*result, row, storageIndex);
    m_document->undoManager()->setActionName(localizedString(QStringLiteral("LSUDDataReplaced")));
}

void CSVFindReplace::presentSingleFindeResult()
{
    CSVDocumentDisplay *display = m_document->display();
    if (!m_document->hasFindHit()) {
        if (display) {
            display->removeAllRulerMarkers();
            display->setMarkedColumn(NotFound);
            display->selectRowIndexes(IndexSet(), false);
        }
        m_presenter->beep();
        return;
    }
    const qint64 row = m_document->findReplaceRow();
    const qint64 column = m_document->indexOfColumnWithIdentifier(m_document->findReplaceColumnFoundIdentifier());
    m_presenter->addSingleMarkerWithLineNumber(quint64(row) + 1);
    if (!display)
        return;
    display->selectRowIndexes(IndexSet(row), false);
    m_selectionLeft = display->selectedRowIndexes();
    display->scrollRowToVisible(row);
    if (column != NotFound)
        display->scrollColumnToVisible(column);
    display->setMarkedColumn(column);
}

void CSVFindReplace::findNextAction()
{
    searchNextRecursive(true, true);
    presentSingleFindeResult();
}

void CSVFindReplace::replaceAction()
{
    doReplace();
}

void CSVFindReplace::replaceAndFindNextAction()
{
    if (!canReplace())
        return;
    replaceAction();
    findNextAction();
}

void CSVFindReplace::performMode(qint64 mode)
{
    switch (mode) {
    case FindAll:
        findAll();
        break;
    case ReplaceAll:
        if (m_document->isEditable())
            replaceAll();
        break;
    case Find:
    case Replace:
        searchNextRecursive(true, true);
        presentSingleFindeResult();
        break;
    default:
        break;
    }
}

// Every hit in one pass: the walk of find next, without per-hit display work.
void CSVFindReplace::findAll()
{
    const IndexSet searched = searchRows(); // before the selection is cleared
    m_document->forgetFindHit();
    m_document->resetTableViewMarker();
    const CSVRowArray &rows = m_document->displayRowArrays();
    const SearchColumns columns = searchColumns(*m_document);
    FindPattern &current = pattern();
    IndexSet hitRows;
    QList<quint64> lines;
    if (current.isValid()) {
        for (const IndexRange &range : searched.ranges()) {
            for (qint64 row = range.location; row < range.end(); ++row) {
                const CSVRow &fields = *rows.at(row);
                for (qint64 storageIndex : columns.storageIndexes) {
                    QStringView field;
                    if (!cellField(fields, storageIndex, field))
                        continue;
                    const bool found = current.matches(field);
                    if (stopOnFailure())
                        return;
                    if (found) {
                        hitRows.addIndex(row);
                        lines.append(quint64(row) + 1);
                        break;
                    }
                }
            }
        }
    }
    m_presenter->addMarkersWithLineNumbers(lines);
    if (CSVDocumentDisplay *display = m_document->display())
        display->selectRowIndexes(hitRows, false);
}

// Every hit replaced once: the walk continues after each hit, so a
// replacement that matches again is not visited twice. One undo step.
void CSVFindReplace::replaceAll()
{
    const IndexSet searched = searchRows(); // before the selection is cleared
    m_document->forgetFindHit();
    m_document->resetTableViewMarker();
    const CSVRowArray &rows = m_document->displayRowArrays();
    const SearchColumns columns = searchColumns(*m_document);
    FindPattern &current = pattern();
    const QString replacement = m_document->findReplaceReplaceString();
    CSVFieldEdits edits;
    QList<quint64> lines;
    if (current.isValid()) {
        for (const IndexRange &range : searched.ranges()) {
            for (qint64 row = range.location; row < range.end(); ++row) {
                const CSVRowPointer &rowObject = rows.at(row);
                bool marked = false;
                for (qint64 storageIndex : columns.storageIndexes) {
                    QStringView field;
                    if (!cellField(*rowObject, storageIndex, field))
                        continue;
                    const bool found = current.matches(field);
                    std::optional<QString> result;
                    if (found)
                        result = current.replaced(field, replacement);
                    // Nothing is written when the walk cannot finish.
                    if (stopOnFailure())
                        return;
                    if (!result)
                        continue;
                    edits.append(rowObject, storageIndex, *result);
                    if (!marked) {
                        lines.append(quint64(row) + 1);
                        marked = true;
                    }
                }
            }
        }
    }
    m_presenter->addMarkersWithLineNumbers(lines);
    if (edits.isEmpty())
        return;
    m_document->setStringValues(edits);
    m_document->undoManager()->setActionName(localizedString(QStringLiteral("LSUDDataReplaced")));
}
