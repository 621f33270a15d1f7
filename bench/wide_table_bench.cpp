// A table of many columns in its window: opening the search field's column
// menu and a column header's menu over a file of 200,000 columns, then
// pasting 16,384 copied columns into another window and undoing the paste.
// Run by hand on a release build:
//   QT_QPA_PLATFORM=offscreen ./build/bench/wide_table_bench [columns [pasted columns]]
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Window/CSVTableColumnHeaderView.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/application/Commands/Pasteboard/CSVDocumentPasteboard.h"
#include "tabwright/application/Commands/SearchFilter/SearchFilterController.h"
#include "tabwright/platform/UndoManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace tabwright;

namespace {

// Prints the time since the last restart in milliseconds (12,500,000 ns shows as 12.5 ms), then
// restarts the timer so that each stage is timed on its own.
void report(const char *stage, QElapsedTimer &timer)
{
    std::printf("%-44s %10.1f ms\n", stage, timer.nsecsElapsed() / 1e6);
    timer.restart();
}

// Three lines of `columns` short fields.
QString writeWideFile(const QString &path, int columns)
{
    QFile file(path);
    // When the file cannot be opened, an empty path is returned in place of the real one.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (int line = 0; line < 3; ++line) {
        QByteArray bytes;
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                bytes += ',';
            bytes += (line == 0 ? "title " : "v") + QByteArray::number(c);
        }
        bytes += '\n';
        file.write(bytes);
    }
    return path;
}

std::unique_ptr<CSVDocument> open(const QString &path)
{
    Error error;
    CSVImportExportPreset preset;
    // The preset takes the "title" line as the header, so each file opens as two rows under named
    // columns.
    preset.setFirstRowIsHeader(true);
    return CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType, preset, &error);
}

CSVDocumentWindow *show(CSVDocument *document)
{
    CSVDocumentWindow *window = CSVDocumentWindow::makeWindowForDocument(document);
    window->resize(1200, 700);
    window->show();
    // Lets the new window lay itself out before the next stage is timed.
    QCoreApplication::processEvents();
    return window;
}

// Runs `open` (a popup's own loop) and closes the popup once it shows.
void closingPopUp(const std::function<void()> &open)
{
    // The timer runs again each time the event loop turns, until the popup shows. It lives on this
    // stack, so it stops when `open` returns.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    closer.start(0);
    open();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Unbuffered output makes each stage's line show at once, even where main returns early.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    registerApplicationDefaults();
    registerCellColorPreferenceDefaults();
    CSVRulesManager::initialize();
    // An argument that is not a number makes std::atoi return 0 columns.
    const int columns = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int pasted = argc > 2 ? std::atoi(argv[2]) : 16384;
    QTemporaryDir folder;
    QElapsedTimer timer;
    timer.start();

    auto wide = open(writeWideFile(folder.filePath("wide.csv"), columns));
    // Leaves with 1 when the wide file could not be opened.
    if (!wide)
        return 1;
    CSVDocumentWindow *wideWindow = show(wide.get());
    std::printf("columns: %d\n", columns);
    report("open and show", timer);

    auto *filter = wideWindow->findChild<SearchFilterController *>();
    QMenu *menu = filter->searchMenu();
    report("build the search field's column menu", timer);
    closingPopUp([&] { menu->exec(wideWindow->mapToGlobal(QPoint(20, 20))); });
    report("open the search field's column menu", timer);

    const QPoint at = wideWindow->headerView()->mapToGlobal(QPoint(30, 5));
    // The press is at (30, 5) in the header's own coordinates, and that point is mapped for the
    // global position.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(30, 5), QPointF(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    closingPopUp([&] {
        wideWindow->showContextMenuForTableHeaderView(wideWindow->headerView(), wide->tableColumns().at(1), 1,
                                                      &press);
    });
    report("open a column header's menu", timer);

    // The paste: `pasted` columns copied from the wide table.
    wideWindow->tableView()->selectColumnIndexes(IndexSet(IndexRange{0, pasted}), false);
    std::unique_ptr<QMimeData> copied = CSVDocumentPasteboard::mimeDataForSelectedColumns(*wide);
    report("copy the columns", timer);
    // A target of 4 columns takes the paste.
    auto target = open(writeWideFile(folder.filePath("target.csv"), 4));
    CSVDocumentWindow *targetWindow = show(target.get());
    // Restarts the timer so that opening the target is not counted in the paste.
    timer.restart();
    if (!CSVDocumentPasteboard::insertColumnsFromMimeData(*target, *copied))
        return 1;
    QCoreApplication::processEvents();
    // The count is the target's 4 columns plus the pasted ones, so 16,388 by default.
    std::printf("pasted columns: %d (now %lld)\n", pasted, qlonglong(target->tableColumns().size()));
    report("paste the columns", timer);
    // The undo should bring the target back to its 4 columns.
    target->undoManager()->undo();
    QCoreApplication::processEvents();
    std::printf("after undo: %lld columns\n", qlonglong(target->tableColumns().size()));
    report("undo the paste", timer);
    // The windows are deleted here, while both documents still live. The documents go only when
    // main returns.
    delete targetWindow;
    delete wideWindow;
    return 0;
}
