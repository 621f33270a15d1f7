#include "CSVRowColumnCommands.h"

#include "ApplicationDefaults.h"
#include "BRTAlertExtensions.h"
#include "BRTAppKitSuppressAlertsAndWarnings.h"
#include "BRTNSArray_Extension.h"
#include "BRTNSIndexSet_Extension.h"
#include "BRTSheetPresentation.h"
#include "CSVDocumentDisplay.h"
#include "CSVInsertColumnsSheet.h"
#include "CSVInsertRowsSheet.h"
#include "CommandSheets.h"
#include "StringsTable.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QMessageBox>

#include <algorithm>

namespace {

// The code of the confirmation's second button, "yes, remove", and the code
// a silenced confirmation answers with.
constexpr qint64 kRemoveCode = 0;
constexpr qint64 kOK = 1;

struct RemoveConfirmation
{
    QString identifier;
    QString messageKey;
    QString informativeKey;
};

RemoveConfirmation rowConfirmation(qint64 tag)
{
    const bool inverse = tag == CSVRowColumnCommands::RemoveNotSelected;
    return {TBWDefaultRowDeleteAlertSuppress,
            inverse ? QStringLiteral("LSARemoveDeselectedRowsEntryTitle") : QStringLiteral("LSARemoveRowsEntryTitle"),
            inverse ? QStringLiteral("LSARemoveDeselectedRowsEntry") : QStringLiteral("LSARemoveRowsEntry")};
}

RemoveConfirmation columnConfirmation(qint64 tag)
{
    const bool inverse = tag == CSVRowColumnCommands::RemoveNotSelected;
    return {TBWDefaultColumnDeleteAlertSuppress,
            inverse ? QStringLiteral("LSARemoveDeselectedColumnsEntryTitle") : QStringLiteral("LSARemoveColumnsEntryTitle"),
            inverse ? QStringLiteral("LSARemoveDeselectedColumnsEntry") : QStringLiteral("LSARemoveColumnsEntry")};
}

// Begins the confirmation on `window`, dimming it when the confirmation is
// going to show; `confirmed` gets the simplified code and the state of the
// suppression check box.
void confirmRemoval(QWidget *window, const RemoveConfirmation &confirmation,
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
    m_document->insertCSVRowAtIndex(CSVRow::rowWithEmptyFields(m_document->numberOfColumns()),
                                    m_document->rowArrays().size());
    nameUndoAction(QStringLiteral("LSUDAddRow"));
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
    // The new fields are no undoable change: undo takes the column off the
    // table, the storage index stays and a redo shows it again.
    m_document->appendEmptyFieldsToEveryRow(count);
    for (qint64 n = 0; n < count; ++n) {
        const qint64 storageIndex = m_document->numberOfColumns();
        m_document->insertTableColumnAtIndex(
            CSVTableColumn::tableColumnForStorageIndex(storageIndex, QString::number(storageIndex + 1)), position + n);
        m_document->setNumberOfColumns(storageIndex + 1);
    }
}

// ---------------------------------------------------------------------------
// Removing

void CSVRowColumnCommands::removeSelectedRows(qint64 tag)
{
    CSVDocumentDisplay *shown = display();
    if (!shown)
        return;
    IndexSet indexes = shown->selectedRowIndexes();
    if (tag == RemoveNotSelected)
        indexes = BRTNSIndexSet_Extension::invertedIndexSetForRange(indexes, {0, m_document->displayRowArrays().size()});
    if (indexes.isEmpty())
        return;
    confirmRemoval(m_window, rowConfirmation(tag),
                   [guard = QPointer<CSVRowColumnCommands>(this), indexes](qint64 code, bool suppressionTicked) {
                       if (guard)
                           guard->removeRowsAfterConfirmation(indexes, code, suppressionTicked);
                   });
}

void CSVRowColumnCommands::removeRowsAfterConfirmation(const IndexSet &displayIndexes, qint64 code,
                                                       bool suppressionTicked)
{
    BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(m_window);
    if (!m_document)
        return;
    m_document->resetFindResults();
    if (code == kRemoveCode) {
        const CSVRowArray &shown = m_document->displayRowArrays();
        IndexSet indexes = displayIndexes;
        indexes.removeIndexesInRange({shown.size(), NotFound - shown.size()});
        // Removed from the last to the first, as one undo step.
        m_document->removeCSVRows(BRTNSArray_Extension::reversedArray(BRTNSArray_Extension::arrayFromIndexes(shown, indexes)));
        nameUndoAction(QStringLiteral("LSUDRemoveRow"));
        if (suppressionTicked)
            UserDefaults::standardUserDefaults()->setBoolForKey(true, TBWDefaultRowDeleteAlertSuppress);
    }
    if (CSVDocumentDisplay *shown = display())
        shown->updateUI();
}

void CSVRowColumnCommands::removeSelectedColumns(qint64 tag)
{
    CSVDocumentDisplay *shown = display();
    if (!shown)
        return;
    IndexSet indexes = shown->selectedColumnIndexes();
    if (tag == RemoveNotSelected)
        indexes = BRTNSIndexSet_Extension::invertedIndexSetForRange(indexes, {0, m_document->tableColumns().size()});
    if (indexes.isEmpty())
        return;
    confirmRemoval(m_window, columnConfirmation(tag),
                   [guard = QPointer<CSVRowColumnCommands>(this), indexes](qint64 code, bool suppressionTicked) {
                       if (guard)
                           guard->removeColumnsAfterConfirmation(indexes, code, suppressionTicked);
                   });
}

void CSVRowColumnCommands::removeColumnsAfterConfirmation(const IndexSet &columnIndexes, qint64 code,
                                                          bool suppressionTicked)
{
    BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(m_window);
    if (!m_document)
        return;
    if (code == kRemoveCode) {
        const CSVTableColumnArray columns = m_document->tableColumns();
        for (qint64 index = columnIndexes.lastIndex(); index != NotFound; index = columnIndexes.indexLessThanIndex(index)) {
            if (index < columns.size())
                m_document->removeTableColumn(columns.at(index));
        }
        nameUndoAction(QStringLiteral("LSUDRemoveColumn"));
        if (suppressionTicked)
            UserDefaults::standardUserDefaults()->setBoolForKey(true, TBWDefaultColumnDeleteAlertSuppress);
    }
    if (CSVDocumentDisplay *shown = display())
        shown->updateUI();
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
    CommandSheets::beginDimmedSheet(sheet, m_window, [guard = QPointer<CSVRowColumnCommands>(this)](qint64 code) {
        if (guard)
            guard->abortActionForInsertRows(code);
    });
}

void CSVRowColumnCommands::abortActionForInsertRows(qint64 tag)
{
    CSVInsertRowsSheet *sheet = insertRowsWindow();
    if (sheet->isVisible()) {
        // Ending the sheet comes back here once it is gone.
        SheetPresenter::endSheet(sheet, tag);
        return;
    }
    if (tag != kOK || !m_document)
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
    const CSVRowPointer emptyRow = CSVRow::rowWithEmptyFields(m_document->numberOfColumns());
    CSVRowArray rows;
    rows.reserve(count);
    for (qint64 n = 0; n < count; ++n)
        rows.append(emptyRow->mutableCopy());
    m_document->insertCSVRowsAtIndex(rows, position);
    nameUndoAction(QStringLiteral("LSUDInsertRows"));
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
    CommandSheets::beginDimmedSheet(sheet, m_window, [guard = QPointer<CSVRowColumnCommands>(this)](qint64 code) {
        if (guard)
            guard->abortActionForInsertColumns(code);
    });
}

void CSVRowColumnCommands::abortActionForInsertColumns(qint64 tag)
{
    CSVInsertColumnsSheet *sheet = insertColumnsWindow();
    if (sheet->isVisible()) {
        SheetPresenter::endSheet(sheet, tag);
        return;
    }
    if (tag != kOK || !m_document)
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
        if (column->identifier() == CSVTableColumn::RowTitleIdentifier || storageIndex == NotFound)
            continue;
        m_document->tableColumnSetTitle(column, row->field(storageIndex));
    }
    m_document->removeCSVRow(row);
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
