// The row and column commands over a generated file of 1,000,000 rows x 10
// fields: each command as the menu runs it (its sheet answered in code, the
// remove confirmation answered with yes), then its undo, so every step starts
// from the whole file. Selections live in a plain display that does not
// follow its rows; the widths are fitted in a real document window.
// Run by hand on a release build:
//   ./build/bench/csv_commands_bench [rows]
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Commands/ColumnContent/CSVColumnContentCommands.h"
#include "tabwright/application/Commands/ColumnContent/CSVFieldTransforms.h"
#include "tabwright/application/Commands/ColumnContent/CSVFillColumnsSheet.h"
#include "tabwright/application/Commands/ColumnContent/CSVMergeColumnsSheet.h"
#include "tabwright/application/Commands/FindReplace/CSVFindReplace.h"
#include "tabwright/application/Commands/FindReplace/FindResultPresenter.h"
#include "tabwright/application/Commands/CountField.h"
#include "tabwright/application/Commands/RowColumn/CSVInsertColumnsSheet.h"
#include "tabwright/application/Commands/RowColumn/CSVRowColumnCommands.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace tabwright;

namespace {


// Find results go nowhere.
class SilentFindPresenter : public FindResultPresenter
{
public:
    // Each hook of the find result presenter is emptied, so replace all runs without marking
    // lines, beeping or reporting, and only its edits are timed.
    void addMarkersWithLineNumbers(const QList<quint64> &) override {}
    void addSingleMarkerWithLineNumber(quint64) override {}
    void beep() override {}
    void reportFindProblem(const QString &) override {}
};

// Collects rows 0, step, 2 x step and so on below rowCount. With 1,000,000 rows a step of 2 gives
// 500,000 indexes and a step of 10 gives 100,000. The step must be positive for the loop to end.
IndexSet everyNthRow(qint64 rowCount, qint64 step)
{
    IndexSet set;
    for (qint64 row = 0; row < rowCount; row += step)
        set.addIndex(row);
    return set;
}

// Builds an IndexSet from a literal list, as used for the column selections below.
IndexSet indexes(std::initializer_list<qint64> values)
{
    IndexSet set;
    for (qint64 value : values)
        set.addIndex(value);
    return set;
}

// Returns the milliseconds since the last start or restart and restarts the timer, so each call
// measures the interval after the previous one. Nanoseconds keep the precision finer than a
// millisecond, e.g. 1,234,567 ns prints as 1.2 ms.
double elapsedMs(QElapsedTimer &timer)
{
    const double ms = timer.nsecsElapsed() / 1e6;
    timer.restart();
    return ms;
}

// Times `command` and then the undo of the step it left, in wall-clock and
// in processor time of the whole process (commands may work on several
// threads), which holds still however busy the machine is.
void timeStepAndUndo(const char *name, CSVDocument *document, const std::function<void()> &command)
{
    UndoManager *undo = document->undoManager();
    QElapsedTimer timer;
    timer.start();
    double cpuStart = BenchSupport::processCpuSeconds();
    command();
    // Closing the group makes everything the command changed one undo step, so the single undo
    // below reverts all of it.
    undo->closeEventGroup();
    const double commandMs = elapsedMs(timer);
    const double commandCpuMs = (BenchSupport::processCpuSeconds() - cpuStart) * 1e3;
    // The counts are read after the command, so the line shows its effect, e.g. 500,000 rows after
    // every other row of 1,000,000 is removed.
    const qint64 rows = document->rowArrays().size();
    const qint64 columns = document->tableColumns().size();
    std::printf("%-40s %9.1f ms (CPU %9.1f ms)   (rows %lld, columns %lld)\n", name, commandMs, commandCpuMs,
                (long long)rows, (long long)columns);
    // A command that left no undo step gets a note instead of an undo time.
    if (!undo->canUndo()) {
        std::printf("%-40s   nothing to undo\n", "  undo");
        return;
    }
    timer.restart();
    cpuStart = BenchSupport::processCpuSeconds();
    undo->undo();
    const double undoMs = elapsedMs(timer);
    const double undoCpuMs = (BenchSupport::processCpuSeconds() - cpuStart) * 1e3;
    std::printf("%-40s %9.1f ms (CPU %9.1f ms)   (rows %lld, columns %lld)\n", "  undo", undoMs, undoCpuMs,
                (long long)document->rowArrays().size(), (long long)document->tableColumns().size());
}

// Searches every descendant of the dialog for the first button whose text equals the title
// exactly. Returns nullptr when none matches, so the caller then clicks nothing.
QAbstractButton *buttonWithTitle(QWidget *dialog, const QString &title)
{
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        if (button->text() == title)
            return button;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    // Whatever the commands remember goes to a scratch home, not the user's.
    QTemporaryDir folder;
    // These are set before the application object exists, so every path resolved later falls
    // inside the temporary folder, which is removed when main returns.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.filePath("cache")));
    // A platform chosen by the caller is kept. Otherwise offscreen lets the windows be shown
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Unbuffered output prints each step's line as soon as the step ends.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // std::atoi gives 0 for an argument that is not a number.
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString path = folder.filePath("bench.csv");
    // A negative result means the file could not be made.
    if (BenchSupport::generateFile(path, rowCount) < 0)
        return 1;

    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<CSVDocument> document = BenchSupport::openGeneratedFile(path);
    if (!document)
        return 1;
    // elapsedMs also restarts the timer, so the open is timed on its own.
    std::printf("%-40s %9.1f ms   (rows %lld, columns %lld)\n", "open", elapsedMs(timer),
                (long long)document->rowArrays().size(), (long long)document->numberOfColumns());
    CSVDocument *doc = document.get();
    // Taken once after the open. Every selection below is built from this count, since each undo
    // brings the row count back to it.
    const qint64 rows = doc->rowArrays().size();

    // The commands get this window as their parent, and the confirmation alert is looked up among
    // its children.
    QMainWindow window;
    window.resize(800, 600);
    window.setCentralWidget(new QLabel(QStringLiteral("table")));
    window.show();
    // Each step below sets display.rows and display.columns itself before its command runs, and
    // clears whichever one it does not use.
    BenchSupport::SelectionDisplay display(doc);
    CSVRowColumnCommands rowColumn(doc, &window);
    CSVColumnContentCommands content(doc, &window);

    // Every other row is selected: 500,000 at the default size. The step's name is right only for
    // 1,000,000 rows.
    display.rows = everyNthRow(rows, 2);
    timeStepAndUndo("remove 500,000 selected rows", doc, [&] {
        rowColumn.removeSelectedRows(CSVRowColumnCommands::RemoveSelected);
        // The confirmation is answered as the user would.
        if (QMessageBox *alert = window.findChild<QMessageBox *>())
            if (QAbstractButton *yes = buttonWithTitle(alert, localizedString(QStringLiteral("LSyes"))))
                yes->click();
    });
    // Deletes now any objects that were scheduled for deletion, so none is left among the window's
    // children when later steps search it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Rows are cleared so that the column commands see only the column selection.
    display.rows.removeAllIndexes();
    display.columns = indexes({4});
    timeStepAndUndo("insert 10 columns", doc, [&] {
        // The sheet is opened, filled in code and then closed with result 1, in the same way as
        // the fill and merge sheets below.
        rowColumn.insertColumns();
        CSVInsertColumnsSheet *sheet = rowColumn.insertColumnsWindow();
        sheet->insertAtColumnsMatrix()->button(CSVInsertColumnsSheet::Last)->setChecked(true);
        sheet->numberOfColumnsToInsert()->setValue(10);
        rowColumn.abortActionForInsertColumns(1);
    });

    display.columns = indexes({1});
    timeStepAndUndo("convert a column to upper case", doc,
                    [&] { content.convertColumnContent(CSVFieldTransforms::Uppercase); });

    display.columns = indexes({2});
    timeStepAndUndo("fill a column with a number series", doc, [&] {
        content.fillSelectedColumns();
        CSVFillColumnsSheet *sheet = content.fillColumnsWindow();
        // The second tab is selected before its start and increment fields are set. The Replace
        // button is found by the integer value of that mode, which serves as its id in the button
        // group.
        sheet->fillTabView()->setCurrentIndex(1);
        sheet->fillNumberStartField()->setText(QStringLiteral("1"));
        sheet->fillNumberIncrementField()->setText(QStringLiteral("1"));
        sheet->fillNumberMatrix()->button(int(CSVFieldTransforms::Replace))->setChecked(true);
        content.abortActionFillSelectedColumns(1);
    });

    // Two neighbouring columns are selected and merged with the space separator chosen on the
    // sheet.
    display.columns = indexes({3, 4});
    timeStepAndUndo("merge two columns", doc, [&] {
        content.mergeSelectedColumns();
        CSVMergeColumnsSheet *sheet = content.mergeWindow();
        sheet->mergeSeparatorMatrix()->button(CSVMergeColumnsSheet::SpaceSeparator)->setChecked(true);
        content.abortMergeSelectedColumns(1);
    });

    // Every "Smith" in every column, each replaced by a longer text.
    display.columns.removeAllIndexes();
    // The presenter must outlive the finder that holds its address, which it does here, since both
    // live until main returns.
    SilentFindPresenter presenter;
    CSVFindReplace finder(doc, &presenter);
    // The strings are set on the document before performMode runs. "Smith" is the find text and
    // "Smithson-Jones" the replacement.
    doc->setOldFindReplaceString(QStringLiteral("Smith"));
    doc->setFindReplaceString(QStringLiteral("Smith"));
    doc->setFindReplaceReplaceString(QStringLiteral("Smithson-Jones"));
    timeStepAndUndo("replace all (Smith, in every column)", doc,
                    [&] { finder.performMode(CSVFindReplace::ReplaceAll); });

    // Every tenth row is selected: 100,000 at the default size.
    display.rows = everyNthRow(rows, 10);
    timeStepAndUndo("shift 100,000 rows one column left", doc, [&] { content.shiftContent(0); });

    display.rows = everyNthRow(rows, 2);
    // Inverting changes only the selection, so it is timed without an undo. With 1,000,000 rows,
    // the 500,000 rows at even indexes become the 500,000 at odd indexes, and the count printed is
    // read back from the display.
    timer.restart();
    rowColumn.invertSelection();
    std::printf("%-40s %9.1f ms   (selected rows %lld)\n", "invert a selection of alternating rows",
                elapsedMs(timer), (long long)display.rows.count());

    // Fitting widths measures the cells the real table shows.
    display.rows.removeAllIndexes();
    // A real document window, so the widths are fitted to the cells its table draws. processEvents
    // lets it be shown and laid out first.
    CSVDocumentWindow *documentWindow = CSVDocumentWindow::makeWindowForDocument(doc);
    documentWindow->resize(1200, 800);
    documentWindow->show();
    QCoreApplication::processEvents();
    // The column commands that the window holds are found among its children. If there are none,
    // the bench ends with a note and still exits 0.
    CSVColumnContentCommands *windowContent = documentWindow->findChild<CSVColumnContentCommands *>();
    if (!windowContent) {
        std::printf("fit all column widths: the window has no column commands; skipped\n");
        return 0;
    }
    timer.restart();
    // Fitting widths leaves no undo step, so it is timed once with no undo.
    windowContent->adjustWidthForAllTableColumns();
    std::printf("%-40s %9.1f ms   (not undoable)\n", "fit all column widths", elapsedMs(timer));
    return 0;
}
