// The document window over a generated file of 1,000,000 rows x 10 fields:
// how long scrolling to the end, selecting all rows and editing one cell
// take, and fitting every column to its content, each with the repaint that
// follows. Run by hand on a release build:
//   QT_QPA_PLATFORM=offscreen ./build/bench/csv_window_bench [rows]
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerWithMarker.h"
#include "BenchSupport.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Window/CSVTableModel.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/platform/UndoManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>

using namespace tabwright;

namespace {

// Pumps pending events, then forces synchronous repaints of the table viewport and the ruler. Each
// timed stage therefore includes the drawing it triggers, not just the queued update.
void settle(CSVDocumentWindow *window)
{
    QCoreApplication::processEvents();
    window->tableView()->viewport()->repaint();
    window->ruler()->repaint();
}

// Prints the time since the last restart in milliseconds, then restarts the timer so the next
// stage starts from zero.
void report(const char *stage, QElapsedTimer &timer)
{
    std::printf("%-28s %8.1f ms\n", stage, timer.nsecsElapsed() / 1e6);
    timer.restart();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Unbuffered stdout makes each stage line appear as soon as it is printed, even if a later
    // stage stalls.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    registerApplicationDefaults();
    registerCellColorPreferenceDefaults();
    CSVRulesManager::initialize();
    // The row count comes from the first argument, or 1,000,000 if none is given; std::atoi yields
    // 0 for text that is not a number.
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir folder;
    const QString path = folder.filePath("bench.csv");
    // The file is written before the timer starts, so generating it is never part of the "open
    // file" figure.
    BenchSupport::generateFile(path, rowCount);

    QElapsedTimer timer;
    timer.start();
    Error error;
    auto document = CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType,
                                                                            CSVImportExportPreset(), &error);
    // Exits with 1 before any window exists when the document cannot be opened.
    if (!document)
        return 1;
    report("open file", timer);
    CSVDocumentWindow *window = CSVDocumentWindow::makeWindowForDocument(document.get());
    window->resize(1200, 800);
    window->show();
    settle(window);
    report("window shown", timer);

    QScrollBar *bar = window->tableView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle(window);
    report("scroll to the end", timer);

    window->tableView()->selectAll();
    settle(window);
    report("select all", timer);
    std::printf("  selected rows: %lld\n", window->selectedRowIndexes().count());

    // Edits column 3 of the last row, which the earlier scroll brought into view, so the repaint
    // after it draws the changed cell.
    window->tableModel()->setData(window->tableModel()->index(rowCount - 1, 3), QStringLiteral("edited"));
    settle(window);
    report("edit one cell", timer);

    window->tableView()->deselectAll();
    // Undoes the cell edit through the document's undo manager, with no rows selected after the
    // deselect above.
    document->undoManager()->undo();
    settle(window);
    report("undo the edit", timer);

    window->performAction(QStringLiteral("adjustWidthForAllTableColumns"));
    settle(window);
    report("fit all columns", timer);
    return 0;
}
