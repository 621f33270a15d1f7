/*
 * Find and replace over a document's displayed rows, with every setting read from the document:
 * search string, regex, ignore case, selected rows only and chosen column. Find next, find all and
 * replace all each build a FindWalk over the current display rows and searched columns. runWalk
 * walks on the main thread until m_timeBudget runs out, then hands the rest to a worker under a
 * progress sheet, and finishWalk applies results only if the document still shows the rows that
 * were walked. A hit is kept as row index, column identifier and the row object itself, so later
 * steps can tell whether it still stands; undo and redo forget it.
 */
#include "tabwright/application/Commands/FindReplace/CSVFindReplace.h"

#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindowController.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/application/Commands/FindReplace/FindResultPresenter.h"
#include "tabwright/application/Commands/FindReplace/FindWalk.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tabwright;

namespace {

// The columns a walk visits, in visible order.
struct SearchColumns
{
    std::vector<qint64> storageIndexes;
    QStringList identifiers;
};

SearchColumns searchColumns(const CSVDocument &document)
{
    // An empty chosen identifier takes every table column; otherwise only the column with that
    // identifier, so an identifier no column has yields empty lists.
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

// The indexes of `rows` below `count`.
IndexSet indexesBelow(const IndexSet &rows, qint64 count)
{
    // Relies on ranges coming in ascending order: e.g. ranges 2–5 and 8–9 with count 7 give 2–5
    // (end min(6,7)), then 8 ≥ 7 stops the loop.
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
    // The compiled pattern is reused until one of these four values changes or a failure resets
    // m_pattern, so repeated finds do not recompile it.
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
        // Dropping the frozen selection means turning the option on later takes the selection
        // anew.
        m_selectedSearchRows.reset();
        return IndexSet(IndexRange{0, count});
    }
    const CSVDocumentDisplay *display = m_document->display();
    const IndexSet selection = display ? display->selectedRowIndexes() : IndexSet();
    // Presenting a hit selects its row: that is no new choice of rows.
    const bool continues = m_selectedSearchRows && m_document->hasFindHit() && selection == m_selectionLeft;
    if (!continues)
        m_selectedSearchRows = selection;
    // The frozen selection may reach past rows removed since; clipping keeps the walk inside the
    // current row count.
    return indexesBelow(*m_selectedSearchRows, count);
}

void CSVFindReplace::rememberHit(qint64 row, const QString &columnIdentifier)
{
    // The row object is kept so hitField can tell whether the same index still holds the same row
    // after edits or sorting.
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
    // A false `next` only clears the hit and reports no hit.
    if (!next) {
        m_document->forgetFindHit();
        return false;
    }
    return searchNextInRows(searchRows(), recursive);
}

bool CSVFindReplace::searchNextInRows(const IndexSet &rows, bool recursive)
{
    std::shared_ptr<FindWalk> walk = findNextWalk(rows, recursive);
    FindPattern &current = pattern();
    // An invalid pattern skips the walk, so finishFindNext sees no hit and clears the old one.
    if (current.isValid())
        walk->walk(current, {});
    return finishFindNext(*walk);
}

std::shared_ptr<FindWalk> CSVFindReplace::findNextWalk(const IndexSet &rows, bool recursive)
{
    const qint64 count = m_document->displayRowArrays().size();
    const SearchColumns columns = searchColumns(*m_document);
    qint64 row = 0;
    qint64 column = 0;
    // Start position: with no hit, row 0 column 0; in an all-columns search the next column of the
    // hit row, e.g. a hit in B of columns A,B,C on row 5 resumes at row 5 column 2; a hit row past
    // the end restarts at row 0.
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
    // The walk reports its hit column as a position in this list; finishFindNext maps it back
    // through the saved identifiers.
    m_walkColumnIdentifiers = columns.identifiers;
    return std::make_shared<FindWalk>(FindWalk::findNext(m_document->displayRowArrays(), rows, columns.storageIndexes,
                                                         row, column, recursive));
}

bool CSVFindReplace::finishFindNext(const FindWalk &walk)
{
    if (walk.failure()) {
        m_pattern.reset();
        m_document->forgetFindHit();
        m_presenter->reportFindProblem(*walk.failure());
        return false;
    }
    // Hit indexes refer to the walked rows, so a changed row list discards the hit rather than
    // pointing at another row.
    if (!walk.hit() || m_document->displayRowArrays() != walk.rows()) {
        m_document->forgetFindHit();
        return false;
    }
    rememberHit(walk.hit()->first, m_walkColumnIdentifiers.at(walk.hit()->second));
    return true;
}

void CSVFindReplace::findNextThenPresent()
{
    const IndexSet rows = searchRows();
    std::shared_ptr<FindWalk> walk = findNextWalk(rows, true);
    runWalk(walk);
}

bool CSVFindReplace::hitField(CSVRowPointer &row, qint64 &storageIndex)
{
    if (!m_document->hasFindHit())
        return false;
    const CSVRowArray &rows = m_document->displayRowArrays();
    const qint64 index = m_document->findReplaceRow();
    const qint64 position = m_document->indexOfColumnWithIdentifier(m_document->findReplaceColumnFoundIdentifier());
    // The hit stands only if its index is in range, still holds the remembered row and its column
    // still exists; otherwise it is forgotten.
    if (index >= rows.size() || rows.at(index) != m_hitRow || position == NotFound) {
        m_document->forgetFindHit();
        return false;
    }
    row = m_hitRow;
    storageIndex = m_document->tableColumns().at(position)->storageIndex();
    // A row shorter than the column's storage index has no such field to replace.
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
    // A reported failure or an empty result leaves the field and undo untouched.
    if (stopOnFailure() || !result)
        return;
    m_document->setStringValueToRowArrayWithColumn(*result, row, storageIndex);
    m_document->undoManager()->setActionName(localizedString(QStringLiteral("LSUDDataReplaced")));
}

void CSVFindReplace::presentSingleFindeResult()
{
    CSVDocumentDisplay *display = m_document->display();
    // With no hit, markers, marked column and selection are cleared before the beep, so nothing
    // stale stays shown.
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
    // Remembered so searchRows recognises this selection as the hit's, not a new choice of rows.
    m_selectionLeft = display->selectedRowIndexes();
    display->scrollRowToVisible(row);
    // Typing goes into the field found.
    if (column != NotFound)
        display->setCurrentCell(row, column);
    display->setMarkedColumn(column);
}

void CSVFindReplace::findNextAction()
{
    findNextThenPresent();
}

void CSVFindReplace::replaceAction()
{
    doReplace();
}

void CSVFindReplace::replaceAndFindNextAction()
{
    // Without a hit neither step runs, so Replace and Find Next never only searches.
    if (!canReplace())
        return;
    replaceAction();
    findNextAction();
}

void CSVFindReplace::performMode(qint64 mode)
{
    // Find and Replace both move to the next hit; replace all also needs an editable document, and
    // unknown modes do nothing.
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
        findNextThenPresent();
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
    runWalk(std::make_shared<FindWalk>(FindWalk::Kind::FindAll, m_document->displayRowArrays(), searched,
                                       searchColumns(*m_document).storageIndexes));
}

// Every hit replaced once: the walk continues after each hit, so a
// replacement that matches again is not visited twice. One undo step.
void CSVFindReplace::replaceAll()
{
    const IndexSet searched = searchRows(); // before the selection is cleared
    m_document->forgetFindHit();
    m_document->resetTableViewMarker();
    runWalk(std::make_shared<FindWalk>(FindWalk::Kind::ReplaceAll, m_document->displayRowArrays(), searched,
                                       searchColumns(*m_document).storageIndexes,
                                       m_document->findReplaceReplaceString()));
}

void CSVFindReplace::runWalk(const std::shared_ptr<FindWalk> &walk)
{
    FindPattern &current = pattern();
    QWidget *window = m_document->windowForSheet();
    // A hidden or absent window, or a negative budget, keeps the whole walk on the main thread
    // with no progress sheet.
    const bool canHandOver = window && window->isVisible() && m_timeBudget >= 0;
    QElapsedTimer elapsed;
    elapsed.start();
    // walk returns true once it has finished; false means the budget stopped it partway and the
    // rest goes to the worker.
    if (!current.isValid()
        || walk->walk(current, [&] { return canHandOver && elapsed.hasExpired(m_timeBudget); })) {
        finishWalk(*walk, false);
        return;
    }
    // Past the budget the rest runs on a worker with a pattern of its own,
    // under a progress sheet whose Cancel stops it after the current row.
    auto *progress = new BRTProgressWindowController(this);
    // The bar runs from 0 to the walk's row count and starts at the rows already done on the main
    // thread.
    const auto descriptor = progress->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
        localizedString(QStringLiteral("LSFindProgressTitle")), 0.0, double(walk->rowCount()),
        double(walk->rowsDone()), true);
    // Plain values are captured so the worker compiles its own pattern and never shares m_pattern,
    // which pattern() may replace meanwhile.
    const QString searchText = m_document->findReplaceString();
    const bool useRegex = m_document->findReplaceUseRegex();
    const bool ignoreCase = m_document->findReplaceIgnoreCase();
    const int timeLimit = m_timeLimit;
    progress->operationQueue()->addOperationWithBlock([=](const Operation &operation) {
        FindPattern own(searchText, useRegex, ignoreCase, timeLimit);
        walk->walk(
            own, [&operation] { return operation.isCancelled(); },
            [&descriptor](qint64 done) { descriptor->setCurrentValue(double(done)); });
    });
    progress->beginProgressSheetForWindowCompletionHandler(
        window, [guard = QPointer<CSVFindReplace>(this), progress, walk](bool cancelled) {
            progress->deleteLater();
            if (guard)
                guard->finishWalk(*walk, cancelled);
        });
}

void CSVFindReplace::finishWalk(FindWalk &walk, bool cancelled)
{
    // Find next runs its own row check in finishFindNext before presenting.
    if (walk.kind() == FindWalk::Kind::FindNext) {
        // Cancelled, it leaves the hit where it was.
        if (!cancelled) {
            finishFindNext(walk);
            presentSingleFindeResult();
        }
        return;
    }
    // A cancelled pass marks and writes nothing; so does one whose rows were
    // replaced meanwhile (the file was read again, say).
    if (cancelled || m_document->displayRowArrays() != walk.rows())
        return;
    // A failure is reported before any marker is added, and resetting the pattern lets the next
    // operation start without it.
    if (walk.failure()) {
        m_pattern.reset(); // the next operation starts without the failure
        m_document->forgetFindHit();
        m_presenter->reportFindProblem(*walk.failure());
        return;
    }
    m_presenter->addMarkersWithLineNumbers(walk.lines());
    if (walk.kind() == FindWalk::Kind::FindAll) {
        if (CSVDocumentDisplay *display = m_document->display())
            display->selectRowIndexes(walk.hitRows(), false);
        return;
    }
    CSVFieldEdits edits = walk.takeEdits();
    // With no edits there is no undo step and no action name.
    if (edits.isEmpty())
        return;
    // All replacements go in one call, making the one undo step named next.
    m_document->setStringValues(edits);
    m_document->undoManager()->setActionName(localizedString(QStringLiteral("LSUDDataReplaced")));
}
