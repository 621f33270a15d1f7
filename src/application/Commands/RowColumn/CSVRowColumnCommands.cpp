#include "tabwright/application/Commands/RowColumn/CSVRowColumnCommands.h"

#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/FoundationExtensions/Alerts/BRTAlertExtensions.h"
#include "tabwright/FoundationExtensions/Alerts/BRTAppKitSuppressAlertsAndWarnings.h"
#include "tabwright/FoundationExtensions/Collections/BRTNSArray_Extension.h"
#include "tabwright/FoundationExtensions/Collections/BRTNSIndexSet_Extension.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/application/Commands/RowColumn/CSVInsertColumnsSheet.h"
#include "tabwright/application/Commands/RowColumn/CSVInsertRowsSheet.h"
#include "tabwright/application/Commands/CommandSheets.h"
#include "tabwright/application/Commands/CountField.h"
#include "tabwright/application/Commands/RowColumn/EmptyRowsMaker.h"
#include "tabwright/platform/FreeMemory.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"
#include "tabwright/platform/UserDefaults.h"

#include <QMessageBox>

#include <algorithm>
#include <limits>

using namespace tabwright;

namespace {

// The code of the confirmation's second button, "yes, remove", and the code
// a silenced confirmation answers with.
constexpr qint64 kRemoveCode = 0;
constexpr qint64 kOK = 1;

// The table counts its rows and columns as Qt's item models do, in an int.
constexpr qint64 kTableMaximum = std::numeric_limits<int>::max();
// What one more column takes beside the fields (which an empty tail holds
// without storing): its object, its title and its place in the layout.
constexpr qint64 kBytesPerColumn = 1024;

// The most an insert may add to a table holding `present` of them, each
// taking `bytesEach`, and the message that names that limit. Half the free
// memory is the most the new ones may take: the list they join grows, and
// the window must still draw.
void limitCount(CountField *field, qint64 present, qint64 bytesEach, const QString &tableKey,
                const QString &memoryKey)
{
    const qint64 byTable = std::max<qint64>(0, kTableMaximum - present);
    const std::optional<qint64> free = FreeMemory::bytes();
    const qint64 byMemory = free ? std::max<qint64>(0, *free / 2 / std::max<qint64>(1, bytesEach))
                                 : std::numeric_limits<qint64>::max();
    if (byMemory < byTable)
        field->setLimit(byMemory, localizedString(memoryKey));
    else
        field->setLimit(byTable, localizedString(tableKey));
}

} // namespace

struct CSVRowColumnCommands::Removal
{
    bool rows;
    QString identifier; // of the confirmation, and the switch a tick sets
    QString messageKey;
    QString informativeKey;
    QString undoKey;
};

namespace {

using Removal = CSVRowColumnCommands::Removal;

// The keys are "LSARemove[Deselected]{Rows,Columns}Entry[Title]".
Removal removalOf(bool rows, qint64 tag)
{
    const QString what = rows ? QStringLiteral("Rows") : QStringLiteral("Columns");
    const QString kind = tag == CSVRowColumnCommands::RemoveNotSelected ? QStringLiteral("Deselected") + what : what;
    return {rows, rows ? TBWDefaultRowDeleteAlertSuppress : TBWDefaultColumnDeleteAlertSuppress,
            QStringLiteral("LSARemove%1EntryTitle").arg(kind), QStringLiteral("LSARemove%1Entry").arg(kind),
            rows ? QStringLiteral("LSUDRemoveRow") : QStringLiteral("LSUDRemoveColumn")};
}

// Begins the confirmation on `window`, dimming it when the confirmation is
// going to show; `confirmed` gets the simplified code and the state of the
// suppression check box.
void confirmRemoval(QWidget *window, const Removal &confirmation,
                    std::function<void(qint64 code, bool suppressionTicked)> confirmed)
{
    if (BRTAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(*UserDefaults::standardUserDefaults(),
                                                                          confirmation.identifier))
        BRTSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(window);
    BRTBeginAlertSheet(localizedString(confirmation.messageKey), localizedString(QStringLiteral("LSno")),
                       localizedString(QStringLiteral("LSyes")), QString(), window, confirmation.identifier,
                       kRemoveCode,
                       [confirmed = std::move(confirmed)](QMessageBox *alert, qint64 code) {
                           confirmed(code, alert && BRTExtensions::isSuppressionButtonChecked(alert));
                       },
                       localizedString(confirmation.informativeKey));
}

} // namespace

CSVRowColumnCommands::CSVRowColumnCommands(CSVDocument *document, QWidget *window)
    : QObject(window)
    , m_document(document)
    , m_window(window)
{
}

CSVRowColumnCommands::~CSVRowColumnCommands() = default;

CSVDocumentDisplay *CSVRowColumnCommands::display() const
{
    return m_document ? m_document->display() : nullptr;
}

void CSVRowColumnCommands::nameUndoAction(const QString &key)
{
    m_document->undoManager()->setActionName(localizedString(key));
}

// ---------------------------------------------------------------------------
// Adding

void CSVRowColumnCommands::addNewRow()
{
    if (!m_document)
        return;
    m_document->resetSearchField();
    // A table without a column would have no cell to type into.
    if (m_document->tableColumns().isEmpty())
        insertStorageColumns(1, 0);
    const qint64 row = m_document->rowArrays().size();
    m_document->insertCSVRowAtIndex(CSVRow::rowWithEmptyFields(m_document->numberOfColumns()), row);
    nameUndoAction(QStringLiteral("LSUDAddRow"));
    // The insert added the new row to the selection; it is the one to fill
    // in next, from its first cell.
    if (CSVDocumentDisplay *view = display())
        view->makeCellCurrent(row, 0);
}

void CSVRowColumnCommands::addNewColumn()
{
    if (!m_document)
        return;
    m_document->resetFindResults();
    insertNewColumns(1, m_document->tableColumns().size());
    nameUndoAction(QStringLiteral("LSUDAddColumn"));
}

void CSVRowColumnCommands::insertNewColumns(qint64 count, qint64 position)
{
    const qint64 row = display() ? display()->currentRow() : NotFound;
    insertStorageColumns(count, position);
    // A table without a row would have no cell to type into.
    if (m_document->rowArrays().isEmpty())
        m_document->insertCSVRowAtIndex(CSVRow::rowWithEmptyFields(m_document->numberOfColumns()), 0);
    // Typing goes on in the first new column: in the row it was in, else
    // in the first row.
    if (CSVDocumentDisplay *view = display())
        view->makeCellCurrent(row == NotFound ? 0 : row, position);
}

void CSVRowColumnCommands::insertStorageColumns(qint64 count, qint64 position)
{
    CSVTableColumnArray columns;
    for (qint64 storageIndex = m_document->numberOfColumns(); columns.size() < count; ++storageIndex)
        columns.append(CSVTableColumn::numberedColumnForStorageIndex(storageIndex));
    m_document->insertStorageColumnsAtIndex(columns, position);
}

// ---------------------------------------------------------------------------
// Removing

void CSVRowColumnCommands::removeSelectedRows(qint64 tag)
{
    removeSelected(removalOf(true, tag), tag);
}

void CSVRowColumnCommands::removeSelectedColumns(qint64 tag)
{
    removeSelected(removalOf(false, tag), tag);
}

void CSVRowColumnCommands::removeSelected(const Removal &removal, qint64 tag)
{
    CSVDocumentDisplay *shown = display();
    if (!shown)
        return;
    IndexSet indexes = removal.rows ? shown->selectedRowIndexes() : shown->selectedColumnIndexes();
    if (tag == RemoveNotSelected) {
        const qint64 count = removal.rows ? m_document->displayRowArrays().size() : m_document->tableColumns().size();
        indexes = BRTNSIndexSet_Extension::invertedIndexSetForRange(indexes, {0, count});
    }
    if (indexes.isEmpty())
        return;
    confirmRemoval(m_window, removal,
                   [guard = QPointer<CSVRowColumnCommands>(this), removal, indexes](qint64 code, bool suppressionTicked) {
                       if (guard)
                           guard->removeAfterConfirmation(removal, indexes, code, suppressionTicked);
                   });
}

void CSVRowColumnCommands::removeAfterConfirmation(const Removal &removal, const IndexSet &indexes, qint64 code,
                                                   bool suppressionTicked)
{
    BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(m_window);
    if (!m_document)
        return;
    // A find hit may stand in a row about to go; columns only hide fields.
    if (removal.rows)
        m_document->resetFindResults();
    if (code == kRemoveCode) {
        if (removal.rows)
            removeDisplayedRows(indexes);
        else
            removeTableColumns(indexes);
        nameUndoAction(removal.undoKey);
        if (suppressionTicked)
            UserDefaults::standardUserDefaults()->setBoolForKey(true, removal.identifier);
    }
    if (CSVDocumentDisplay *shown = display())
        shown->updateUI();
}

void CSVRowColumnCommands::removeDisplayedRows(const IndexSet &displayIndexes)
{
    const CSVRowArray &shown = m_document->displayRowArrays();
    IndexSet indexes = displayIndexes;
    indexes.removeIndexesInRange({shown.size(), NotFound - shown.size()});
    // From the last to the first, as one undo step.
    m_document->removeCSVRows(BRTNSArray_Extension::reversedArray(BRTNSArray_Extension::arrayFromIndexes(shown, indexes)));
}

void CSVRowColumnCommands::removeTableColumns(const IndexSet &positions)
{
    const CSVTableColumnArray columns = m_document->tableColumns();
    for (qint64 index = positions.lastIndex(); index != NotFound; index = positions.indexLessThanIndex(index)) {
        if (index < columns.size())
            m_document->removeTableColumn(columns.at(index));
    }
}

// ---------------------------------------------------------------------------
// Insert sheets

CSVInsertRowsSheet *CSVRowColumnCommands::insertRowsWindow()
{
    if (!m_insertRowsWindow)
        m_insertRowsWindow = new CSVInsertRowsSheet(m_window);
    return m_insertRowsWindow;
}

CSVInsertColumnsSheet *CSVRowColumnCommands::insertColumnsWindow()
{
    if (!m_insertColumnsWindow)
        m_insertColumnsWindow = new CSVInsertColumnsSheet(m_window);
    return m_insertColumnsWindow;
}

void CSVRowColumnCommands::insertRows()
{
    if (!m_document)
        return;
    m_idxOfFirstSelectedRow = NotFound;
    // The row object, taken before clearing the filter clears the selection;
    // its place is then looked up among all rows.
    CSVRowPointer firstSelected;
    if (CSVDocumentDisplay *shown = display()) {
        const qint64 first = shown->selectedRowIndexes().firstIndex();
        const CSVRowArray &rows = m_document->displayRowArrays();
        if (first < rows.size())
            firstSelected = rows.at(first);
    }
    m_document->resetSearchField();
    if (firstSelected) {
        const qsizetype index = m_document->rowArrays().indexOf(firstSelected);
        m_idxOfFirstSelectedRow = index < 0 ? NotFound : index;
    }
    CSVInsertRowsSheet *sheet = insertRowsWindow();
    sheet->prepare(m_idxOfFirstSelectedRow != NotFound);
    // A row: its object with its empty fields, and its place in the lists
    // of all rows and of the rows shown.
    const qint64 bytesPerRow = CSVRow::rowWithEmptyFields(m_document->numberOfColumns())->allocatedBytes()
                             + 2 * qint64(sizeof(CSVRowPointer));
    limitCount(sheet->numberOfRowsToInsert(), m_document->rowArrays().size(), bytesPerRow,
               QStringLiteral("LSInsertRowsTableLimit"), QStringLiteral("LSInsertRowsMemoryLimit"));
    CommandSheets::beginDimmedSheet(sheet, m_window, this, &CSVRowColumnCommands::abortActionForInsertRows);
}

void CSVRowColumnCommands::abortActionForInsertRows(qint64 tag)
{
    CSVInsertRowsSheet *sheet = insertRowsWindow();
    if (CommandSheets::endSheetIfShown(sheet, tag) || tag != kOK || !m_document)
        return;
    const qint64 rowCount = m_document->rowArrays().size();
    qint64 position = 0;
    switch (sheet->positionTag()) {
    case CSVInsertRowsSheet::AtEnd:
        position = rowCount;
        break;
    case CSVInsertRowsSheet::BeforeSelectedRow:
        position = m_idxOfFirstSelectedRow == NotFound ? 0 : std::min(m_idxOfFirstSelectedRow, rowCount);
        break;
    default:
        break;
    }
    const qint64 count = sheet->count();
    if (count <= 0)
        return;
    if (count >= EmptyRowsMaker::MadeAtOnceBelow) {
        insertManyRows(count, position);
        return;
    }
    const CSVRowPointer emptyRow = CSVRow::rowWithEmptyFields(m_document->numberOfColumns());
    CSVRowArray rows;
    rows.reserve(count);
    for (qint64 n = 0; n < count; ++n)
        rows.append(emptyRow->mutableCopy());
    m_document->insertCSVRowsAtIndex(rows, position);
    didInsertRows(position);
}

void CSVRowColumnCommands::didInsertRows(qint64 position)
{
    nameUndoAction(QStringLiteral("LSUDInsertRows"));
    // As after Add Row, typing fills the first new row from its first cell.
    if (CSVDocumentDisplay *view = display())
        view->makeCellCurrent(position, 0);
}

void CSVRowColumnCommands::insertManyRows(qint64 count, qint64 position)
{
    if (!m_rowsMaker)
        m_rowsMaker = new EmptyRowsMaker(this);
    const CSVRowArray before = m_document->rowArrays();
    m_rowsMaker->make(
        count, m_document->numberOfColumns(), before, position, m_window,
        localizedString(QStringLiteral("LSUDInsertRows")), [this, before, position](EmptyRowsMaker::Result &result) {
            using Outcome = EmptyRowsMaker::Result::Outcome;
            if (!m_document || result.outcome == Outcome::Cancelled)
                return;
            if (result.outcome == Outcome::OutOfMemory) {
                SheetPresenter::beginAlertSheet(
                    SheetPresenter::makeAlert(localizedString(QStringLiteral("LSInsertRowsFailedTitle")),
                                              localizedString(QStringLiteral("LSInsertRowsOutOfMemory")),
                                              {{localizedString(QStringLiteral("LSok")), 1, true}}),
                    m_window, {});
                return;
            }
            // Another window of the document may have changed its rows
            // meanwhile: the merged list holds the old ones.
            if (m_document->rowArrays() != before) {
                qWarning("CSVRowColumnCommands: the rows changed while new ones were made; none are inserted");
                return;
            }
            m_document->insertCSVRowsAtIndexMerged(result.rows, position, std::move(result.merged));
            didInsertRows(position);
        });
}

void CSVRowColumnCommands::insertColumns()
{
    if (!m_document)
        return;
    CSVTableColumnArray editable;
    for (const CSVTableColumnPointer &column : m_document->tableColumns()) {
        if (column->isEditable())
            editable.append(column);
    }
    CSVInsertColumnsSheet *sheet = insertColumnsWindow();
    sheet->prepare(editable);
    limitCount(sheet->numberOfColumnsToInsert(), m_document->numberOfColumns(), kBytesPerColumn,
               QStringLiteral("LSInsertColumnsTableLimit"), QStringLiteral("LSInsertColumnsMemoryLimit"));
    CommandSheets::beginDimmedSheet(sheet, m_window, this, &CSVRowColumnCommands::abortActionForInsertColumns);
}

void CSVRowColumnCommands::abortActionForInsertColumns(qint64 tag)
{
    CSVInsertColumnsSheet *sheet = insertColumnsWindow();
    if (CommandSheets::endSheetIfShown(sheet, tag) || tag != kOK || !m_document)
        return;
    m_document->resetFindResults();
    const qint64 columnCount = m_document->tableColumns().size();
    // Without a reference column "before" and "after" mean the end.
    const qsizetype reference = m_document->tableColumns().indexOf(sheet->referenceColumn());
    const qint64 ref = reference < 0 ? columnCount : reference;
    qint64 position = 0;
    switch (sheet->positionTag()) {
    case CSVInsertColumnsSheet::AfterColumn:
        position = std::min(ref + 1, columnCount);
        break;
    case CSVInsertColumnsSheet::BeforeColumn:
        position = ref;
        break;
    case CSVInsertColumnsSheet::Last:
        position = columnCount;
        break;
    default:
        break;
    }
    const qint64 count = sheet->count();
    if (count <= 0)
        return;
    insertNewColumns(count, position);
    nameUndoAction(QStringLiteral("LSUDAddColumn"));
}

// ---------------------------------------------------------------------------
// Header row and selection

void CSVRowColumnCommands::selectedRowIsHeader()
{
    CSVDocumentDisplay *shown = display();
    if (!shown)
        return;
    const qint64 index = shown->selectedRowIndexes().firstIndex();
    const CSVRowArray &rows = m_document->displayRowArrays();
    if (index >= rows.size())
        return;
    const CSVRowPointer row = rows.at(index);
    for (const CSVTableColumnPointer &column : m_document->tableColumns()) {
        const qint64 storageIndex = column->storageIndex();
        if (storageIndex == NotFound)
            continue;
        m_document->tableColumnSetTitle(column, row->field(storageIndex));
    }
    m_document->removeCSVRow(row);
    // The row now lives in the titles: saving writes it back as the first line.
    m_document->setSavesColumnTitles(true);
    nameUndoAction(QStringLiteral("LSUDSelectedRowIsHeader"));
}

void CSVRowColumnCommands::invertSelection()
{
    CSVDocumentDisplay *shown = display();
    if (!shown)
        return;
    shown->selectRowIndexes(BRTNSIndexSet_Extension::invertedIndexSetForRange(
                                shown->selectedRowIndexes(), {0, m_document->displayRowArrays().size()}),
                            false);
}

void CSVRowColumnCommands::deselectAll()
{
    CSVDocumentDisplay *shown = display();
    if (!shown)
        return;
    shown->selectRowIndexes(IndexSet(), false);
    shown->selectColumnIndexes(IndexSet(), false);
}
