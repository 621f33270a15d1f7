// The duplicate-row commands of one document window. Remove duplicate rows
// deletes every repetition (one undo step) and reports how many went; show
// duplicate rows switches the table to the duplicate rows view (display mode
// 3) under a bar whose button leads back to all rows.
// States: idle -> option sheet -> (0.2 s) -> scan under the progress sheet
// -> result (alert, or the duplicate view) -> idle. The scan reads a
// snapshot of the row list on a worker thread; its result is applied on the
// main thread, and only while the document still holds the very rows that
// were scanned. Owned by the document window (its parent); owns the option
// sheets (through the window) and the progress controller of a running scan.
#pragma once

#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowScan.h"

#include <QObject>
#include <QPointer>

class BRTProgressWindowController;
class DuplicateRowsOptionSheet;
class QWidget;

class DuplicateRowsController : public QObject
{
    Q_OBJECT

public:
    using Mode = DuplicateRowScan::Mode;

    // `window` carries the sheets; `bar` (may be null) is the box shown above
    // the table in the duplicate rows view: it gets its button here.
    DuplicateRowsController(CSVDocument *document, QWidget *window, BRTContainerBox *bar, QObject *parent = nullptr);
    ~DuplicateRowsController() override;

    CSVDocument *document() const { return m_document; }
    QWidget *window() const { return m_window; }

    // Commands. Both clear the search filter and open their option sheet;
    // they do nothing while a scan of this window is under way.
    void removeDuplicateRows();
    void showDuplicateRows();
    // The option sheets' buttons: end the sheet with the button's tag (1 = OK).
    void abortRemoveDuplicateRows(qint64 tag);
    void abortShowDuplicateRows(qint64 tag);
    // Leaves the duplicate rows view (the bar's button).
    void endShowDuplicateRows();
    // What OK in an option sheet starts 0.2 s later: the scan of `column`
    // (DuplicateRowScan::AllColumns or a storage index) under the progress
    // sheet, whose Cancel drops the result.
    void startScan(Mode mode, qint64 column);
    // Sets the document's display mode and shows the bar in mode 3 only.
    void switchToDisplayMode(qint64 mode);

    // The option sheets, made on first use.
    DuplicateRowsOptionSheet *duplicateRowsWindow();
    DuplicateRowsOptionSheet *showDuplicateRowsWindow();
    BRTContainerBox *duplicateRowsDisplayModeView() const { return m_bar; }
    // The bar while it is shown, else null.
    QWidget *currentDisplayModeView() const;
    // The progress controller of the running scan, else null.
    BRTProgressWindowController *progressWindowController() const { return m_progressWindowController; }
    // From OK in an option sheet until the result is applied.
    bool isBusy() const { return m_busy; }

    // Seconds between OK in an option sheet and the start of the scan.
    static constexpr double ScanStartDelay = 0.2;

signals:
    // The scan's result has been applied (or dropped when cancelled); a
    // result alert may still be open.
    void scanDidFinish();

private:
    void openOptionSheet(Mode mode);
    struct ScanResult;
    void completeScan(Mode mode, const CSVRowArray &scannedRows, const ScanResult &result, bool cancelled);
    void applyRemoval(const tabwright::IndexSet &marked);
    void applyShow(const CSVRowArray &sortedDuplicates);
    void showResultAlert(const QString &titleKey, const QString &informativeText);
    void refreshDisplay();
    void releaseProgressWindowController();
    void prepareDimming();
    void cleanUpDimming();

    QPointer<CSVDocument> m_document;
    QPointer<QWidget> m_window;
    QPointer<BRTContainerBox> m_bar;
    DuplicateRowsOptionSheet *m_removeSheet = nullptr;
    DuplicateRowsOptionSheet *m_showSheet = nullptr;
    BRTProgressWindowController *m_progressWindowController = nullptr;
    bool m_busy = false;
};
