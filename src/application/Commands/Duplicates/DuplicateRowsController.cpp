/*
 * Runs the remove and show duplicate-rows commands for one document window. A column-choice sheet
 * comes first, then a scan on a worker behind a progress sheet. The result either removes the
 * marked rows under undo or switches the document to a filtered, sorted view with the bar shown.
 * m_busy blocks a second command from the sheet's OK until completeScan, and the window stays
 * dimmed from openOptionSheet until the last sheet or alert of the run ends. Results are applied
 * only when the document's row list still equals the list the worker read.
 */
#include "tabwright/application/Commands/Duplicates/DuplicateRowsController.h"

#include "tabwright/FoundationExtensions/Alerts/BRTAlertExtensions.h"
#include "tabwright/FoundationExtensions/Alerts/BRTBlockSheet.h"
#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTPerformBlock.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindowController.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowOrder.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowsBar.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowsOptionSheet.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"

#include <QMessageBox>
#include <QPushButton>

#include <memory>

using namespace tabwright;

// What the worker hands to the completion: the marked storage indexes (none
// when cancelled) and, when showing, the marked rows in their shown order.
struct DuplicateRowsController::ScanResult
{
    std::optional<IndexSet> marked;
    CSVRowArray sortedDuplicates;
};

DuplicateRowsController::DuplicateRowsController(CSVDocument *document, QWidget *window, BRTContainerBox *bar,
                                                 QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_window(window)
    , m_bar(bar)
{
    if (m_bar) {
        connect(DuplicateRowsBar::endButton(m_bar), &QPushButton::clicked, this,
                &DuplicateRowsController::endShowDuplicateRows);
        // Visibility follows the document's mode from the start, not only after a switch.
        m_bar->setVisible(document && document->displayMode() == CSVDisplayModeDuplicateRows);
    }
}

// The progress controller is our child: deleting it cancels the scan and
// waits for the worker, which holds nothing of ours.
DuplicateRowsController::~DuplicateRowsController() = default;

// ---------------------------------------------------------------------------
// Commands

void DuplicateRowsController::removeDuplicateRows()
{
    openOptionSheet(Mode::Remove);
}

void DuplicateRowsController::showDuplicateRows()
{
    openOptionSheet(Mode::Show);
}

void DuplicateRowsController::abortRemoveDuplicateRows(qint64 tag)
{
    // The tag decides what openOptionSheet's completion does: 1 starts a scan, and any other code
    // only undims.
    SheetPresenter::endSheet(duplicateRowsWindow(), tag);
}

void DuplicateRowsController::abortShowDuplicateRows(qint64 tag)
{
    SheetPresenter::endSheet(showDuplicateRowsWindow(), tag);
}

void DuplicateRowsController::endShowDuplicateRows()
{
    if (!m_document)
        return;
    m_document->setFilteredRowArrays(std::nullopt);
    switchToDisplayMode(CSVDisplayModeAllRows);
    // A remembered find hit indexes the rows that were shown.
    m_document->resetFindResults();
    // Reloading also clears the table selection, whose indexes referred to the filtered rows.
    refreshDisplay();
}

void DuplicateRowsController::switchToDisplayMode(qint64 mode)
{
    if (!m_document)
        return;
    m_document->setDisplayMode(mode);
    // The table's layout gives the bar its room above the table and takes
    // it back when the bar hides.
    if (m_bar)
        m_bar->setVisible(mode == CSVDisplayModeDuplicateRows);
}

DuplicateRowsOptionSheet *DuplicateRowsController::duplicateRowsWindow()
{
    // Each sheet is made on first use, parented to the window, and reused after that.
    if (!m_removeSheet)
        m_removeSheet = new DuplicateRowsOptionSheet(DuplicateRowsOptionSheet::Purpose::RemoveDuplicates, m_window);
    return m_removeSheet;
}

DuplicateRowsOptionSheet *DuplicateRowsController::showDuplicateRowsWindow()
{
    if (!m_showSheet)
        m_showSheet = new DuplicateRowsOptionSheet(DuplicateRowsOptionSheet::Purpose::ShowDuplicates, m_window);
    return m_showSheet;
}

QWidget *DuplicateRowsController::currentDisplayModeView() const
{
    // Null when there is no bar or the bar is hidden.
    return m_bar && !m_bar->isHidden() ? m_bar.data() : nullptr;
}

// ---------------------------------------------------------------------------
// From the option sheet to the scan

void DuplicateRowsController::openOptionSheet(Mode mode)
{
    // m_busy stays set from the OK press until completeScan, so the menu commands do nothing while
    // a scan is pending or running.
    if (!m_document || !m_window || m_busy)
        return;
    m_document->resetSearchField();
    // Dimming starts before the sheet begins, and each way out of the run undoes it: Cancel here,
    // an empty or cancelled scan in completeScan, an alert's ending, or applyShow.
    prepareDimming();
    DuplicateRowsOptionSheet *sheet = mode == Mode::Remove ? duplicateRowsWindow() : showDuplicateRowsWindow();
    sheet->rebuildColumnPopUp(m_document->tableColumns());
    BRTExtension::beginSheetModalForWindowDidEndBlock(sheet, m_window, [this, mode, sheet](qint64 returnCode) {
        // Any code but 1 (OK) cancels, including 0 from Cancel or Escape.
        if (returnCode != 1) {
            cleanUpDimming();
            return;
        }
        const QString choice = sheet->selectedColumnIdentifier();
        // An empty identifier stands for all columns; otherwise the item data is the storage index
        // as decimal text, so "3" becomes column 3.
        const qint64 column = choice.isEmpty() ? DuplicateRowScan::AllColumns : choice.toLongLong();
        m_busy = true;
        // The option sheet is gone from the screen before the progress sheet
        // takes its place.
        BRTNSObject_Extension::performBlockAfterDelay(
            this, [mode, column](DuplicateRowsController *self) { self->startScan(mode, column); }, ScanStartDelay);
    });
}

void DuplicateRowsController::startScan(Mode mode, qint64 column)
{
    // A progress controller still held here means a scan is running, and m_busy is left as it is.
    if (m_progressWindowController) // one scan at a time
        return;
    if (!m_document || !m_window) {
        m_busy = false;
        return;
    }
    m_busy = true;
    m_progressWindowController = new BRTProgressWindowController(this);
    // Both the worker and completeScan get this list; completeScan uses it to check whether the
    // document's rows changed in the meantime.
    const CSVRowArray rows = m_document->rowArrays();
    const QString title = localizedString(mode == Mode::Remove ? QStringLiteral("LSUDRemoveDuplicateRows")
                                                               : QStringLiteral("LSShowDuplicateRows"));
    // Progress runs from 1 to the row count, matching the 1-based counts the scan reports.
    const auto descriptor = m_progressWindowController->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
        title, 1.0, double(rows.size()), 1.0, true);

    // Shared by the worker, which fills it, and the completion, which runs
    // after the worker has returned.
    auto result = std::make_shared<ScanResult>();
    m_progressWindowController->operationQueue()->addOperationWithBlock(
        [mode, column, rows, result, descriptor](const Operation &operation) {
            const auto isCancelled = [&operation] { return operation.isCancelled(); };
            // Because a progress handler and a cancel test are passed, the scan fills its table as
            // a single shard on this worker thread.
            result->marked = DuplicateRowScan(mode, column).markedRowIndexes(
                rows, [&descriptor](qint64 processed) { descriptor->setCurrentValue(double(processed)); },
                isCancelled);
            // Sorting a large result takes a while: here, not on the main thread.
            if (mode == Mode::Show && result->marked && !isCancelled()) {
                CSVRowArray duplicates;
                duplicates.reserve(result->marked->count());
                // Marked indexes come in storage order, so the rows handed to sortedRows are in
                // storage order, as it expects.
                for (qint64 index : *result->marked)
                    duplicates.append(rows.at(index));
                result->sortedDuplicates = DuplicateRowOrder::sortedRows(duplicates, column);
            }
        });
    m_progressWindowController->beginProgressSheetForWindowCompletionHandler(
        m_window, [this, mode, rows, result](bool cancelled) { completeScan(mode, rows, *result, cancelled); });
}

// ---------------------------------------------------------------------------
// Results

void DuplicateRowsController::completeScan(Mode mode, const CSVRowArray &scannedRows, const ScanResult &result,
                                           bool cancelled)
{
    releaseProgressWindowController();
    m_busy = false;
    // The indexes are positions in the scanned list: they may only be applied
    // to that very list.
    const bool rowsChanged = m_document && m_document->rowArrays() != scannedRows;
    if (rowsChanged)
        qWarning("DuplicateRowsController: the rows changed during the scan; its result is dropped");
    // Each early exit undims here, since no alert or view change will do it.
    if (!m_document || cancelled || !result.marked || rowsChanged) {
        cleanUpDimming();
        emit scanDidFinish();
        return;
    }
    if (mode == Mode::Remove)
        applyRemoval(*result.marked);
    else
        applyShow(result.sortedDuplicates);
    emit scanDidFinish();
}

void DuplicateRowsController::applyRemoval(const IndexSet &marked)
{
    if (marked.isEmpty()) {
        // Finding nothing is reported with an alert, and the alert's ending undims the window.
        showResultAlert(QStringLiteral("LSARemoveDuplicateRowsTitle"),
                        localizedString(QStringLiteral("LSARemoveDuplicateRowsNotFound")));
        return;
    }
    // The removal goes through the document, so the action name set next labels that undo step.
    m_document->removeCSVRowsAtIndexes(marked);
    m_document->undoManager()->setActionName(localizedString(QStringLiteral("LSUDRemoveDuplicateRows")));
    showResultAlert(QStringLiteral("LSARemoveDuplicateRowsTitle"),
                    localizedString(QStringLiteral("LSARemoveDuplicateRows")).arg(quint64(marked.count())));
}

void DuplicateRowsController::applyShow(const CSVRowArray &sortedDuplicates)
{
    if (sortedDuplicates.isEmpty()) {
        showResultAlert(QStringLiteral("LSAShowDuplicateRowsTitle"),
                        localizedString(QStringLiteral("LSARemoveDuplicateRowsNotFound")));
    } else {
        // The sorted duplicates become the rows the table shows.
        m_document->setFilteredRowArrays(sortedDuplicates);
        switchToDisplayMode(CSVDisplayModeDuplicateRows);
        // A remembered find hit indexes the rows that were shown.
        m_document->resetFindResults();
        // No alert follows on this path, so the dimming ends here.
        cleanUpDimming();
    }
    // Runs on both paths; after an empty result it only refreshes the unchanged view.
    refreshDisplay();
}

void DuplicateRowsController::showResultAlert(const QString &titleKey, const QString &informativeText)
{
    // A report, not a warning.
    QMessageBox *alert = SheetPresenter::makeAlert(
        localizedString(titleKey), informativeText,
        {{localizedString(QStringLiteral("LSok")), BRTExtensions::AlertFirstButtonReturn}});
    alert->setIcon(QMessageBox::Information);
    BRTExtensions::brtBeginSheetModalForWindowSuppressAlertIdentifierReturnCodeOnSuppressCompletionHandler(
        alert, m_window, QString(), 0, [self = QPointer(this)](QMessageBox *, qint64) {
            if (self)
                self->cleanUpDimming();
        });
}

void DuplicateRowsController::refreshDisplay()
{
    CSVDocumentDisplay *display = m_document ? m_document->display() : nullptr;
    if (!display)
        return;
    display->reloadData();
    display->rulerNeedsDisplay();
    // The selection is emptied because any kept selection indexes would refer to rows of the
    // previous list.
    display->selectRowIndexes(IndexSet(), false);
    display->updateUI();
}

void DuplicateRowsController::releaseProgressWindowController()
{
    // The controller may still be inside its own modal run or timer.
    if (m_progressWindowController)
        m_progressWindowController->deleteLater();
    // Cleared at once even though the deletion waits, so startScan no longer sees a running scan.
    m_progressWindowController = nullptr;
}

void DuplicateRowsController::prepareDimming()
{
    BRTSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(m_window);
}

void DuplicateRowsController::cleanUpDimming()
{
    // The window may already be gone when a late completion calls this.
    if (m_window)
        BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(m_window);
}
