/*
 * Drives the duplicate-rows controller through a small window: a widget holding the duplicate bar
 * above a table whose model reads the document's displayed rows, plus a recording display. Most
 * tests open a command's option sheet, pick a column, press OK and wait for scanDidFinish. They
 * then check the rows, the undo history, alerts, dimming, the display mode and how the bar and
 * table are laid out. Other tests start a scan directly to cover Cancel in the progress sheet and
 * a result that arrives after the rows have changed.
 */
#include "tabwright/application/Commands/Duplicates/DuplicateRowsController.h"
#include "ScreenPress.h"

#include "../../Document/RecordingDocumentDisplay.h"
#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindow.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindowController.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowsBar.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowsOptionSheet.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"
#include "tabwright/platform/UndoManager.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QSemaphore>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace tabwright;

namespace {

using Mode = DuplicateRowScan::Mode;

using TestSupport::waitFor;

// The condition never holds, so waitFor keeps processing events until its timeout and simply lets
// time pass.
void spinEvents(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

// Shows the document's displayed rows, as the window's table does.
class ShownRowsModel : public QAbstractTableModel
{
public:
    // Keeps a pointer it does not own. Window declares the document before the model, so the model
    // is destroyed first.
    explicit ShownRowsModel(CSVDocument *document) : m_document(document) {}
    // The model copies nothing, so a reset makes the view read the document's current displayed
    // rows again. Window calls it after every finished scan.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Counts the displayed rows, not the stored ones, so in the duplicate view the table shows
        // only the shown subset.
        return parent.isValid() ? 0 : int(m_document->displayRowArrays().size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_document->tableColumns().size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const CSVRowPointer &row = m_document->displayRowArrays().at(index.row());
        // A cell past a short row's end shows the localized undefined-content text rather than an
        // empty string.
        return index.column() < row->size() ? row->field(index.column())
                                            : localizedString(QStringLiteral("LSUndefinedContent"));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        return m_document->tableColumns().at(section)->title();
    }

private:
    CSVDocument *m_document;
};

// A document window in miniature: the duplicate bar over a table, a
// recording display and the commands.
struct Window
{
    explicit Window(const QList<QStringList> &rows)
    {
        CSVRowArray array;
        for (const QStringList &fields : rows)
            array.append(CSVRow::rowWithFields(fields));
        // The array is handed to the document with the default import preset and no error pointer.
        document = CSVDocument::initWithRowsWithPresetError(array, CSVImportExportPreset(), nullptr);
        qint64 columns = 0;
        for (const QStringList &fields : rows)
            columns = std::max<qint64>(columns, fields.size());
        // Sets the column count to the widest row, but at least 1, so a document with no rows
        // still has a column.
        document->setNumberOfColumns(std::max<qint64>(columns, 1));
        document->buildTableViewColumns();
        // The recording display holds the search string and row selection that the controller
        // changes, and logs calls such as reloadData and updateUI for the tests to inspect.
        display = std::make_unique<RecordingDocumentDisplay>(document.get());

        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The bar starts hidden in a layout with no margins or spacing, so showing it takes its
        // height from the table's top and leaves the table's bottom edge where it was.
        bar = new BRTContainerBox;
        bar->hide();
        table = new QTableView;
        model = std::make_unique<ShownRowsModel>(document.get());
        table->setModel(model.get());
        layout->addWidget(bar);
        layout->addWidget(table);
        widget.resize(640, 360);
        widget.show();
        controller = std::make_unique<DuplicateRowsController>(document.get(), &widget, bar);
        // Counts finished scans so runCommand and the tests can wait for a result, and reloads the
        // model so the table shows the new rows.
        QObject::connect(controller.get(), &DuplicateRowsController::scanDidFinish, [this] {
            ++finishedScans;
            model->reload();
        });
    }
    ~Window()
    {
        // Closes any alert still visible when the test ends.
        for (QMessageBox *alert : openAlerts())
            alert->close();
    }

    QList<QMessageBox *> openAlerts() const
    {
        QList<QMessageBox *> alerts;
        // Alerts are found as children of the window widget; hidden ones left after being
        // dismissed are skipped.
        for (QMessageBox *alert : widget.findChildren<QMessageBox *>()) {
            if (alert->isVisible())
                alerts.append(alert);
        }
        return alerts;
    }
    QStringList rows() const
    {
        QStringList texts;
        for (const CSVRowPointer &row : document->rowArrays())
            texts.append(row->fields().join('|'));
        return texts;
    }
    QStringList shownRows() const
    {
        QStringList texts;
        for (const CSVRowPointer &row : document->displayRowArrays())
            texts.append(row->fields().join('|'));
        return texts;
    }
    bool isDimmed() const
    {
        // The window counts as dimmed while the shared sheet presentation holds a presentation
        // view for it; the lookup takes a non-const widget.
        return BRTSheetPresentation::sharedSheetPresentation()->presentationViewForWindow(
                   const_cast<QWidget *>(&widget)) != nullptr;
    }
    // Runs a command through its option sheet, comparing `column` (an
    // identifier, or empty for all columns), and waits for the result.
    void runCommand(Mode mode, const QString &column = {})
    {
        const int before = finishedScans;
        if (mode == Mode::Remove)
            controller->removeDuplicateRows();
        else
            controller->showDuplicateRows();
        // Remove and Show each have their own option sheet.
        DuplicateRowsOptionSheet *sheet =
            mode == Mode::Remove ? controller->duplicateRowsWindow() : controller->showDuplicateRowsWindow();
        ASSERT_TRUE(sheet->isVisible());
        QComboBox *popUp = sheet->columnPopUpButton();
        // Selects the popup item whose data equals the column identifier.
        popUp->setCurrentIndex(popUp->findData(column));
        ScreenPress::click(sheet->okButton());
        // Compares with the count taken before the command, so an earlier scan cannot satisfy the
        // wait.
        ASSERT_TRUE(waitFor([&] { return finishedScans > before; }));
        model->reload();
    }

    // Members are destroyed in reverse order, so the controller goes before the model, display and
    // document, and the widget, which owns the bar and table through its layout, goes last.
    QWidget widget;
    std::unique_ptr<CSVDocument> document;
    std::unique_ptr<RecordingDocumentDisplay> display;
    std::unique_ptr<ShownRowsModel> model;
    std::unique_ptr<DuplicateRowsController> controller;
    BRTContainerBox *bar = nullptr;
    QTableView *table = nullptr;
    int finishedScans = 0;
};

// Rows 2 and 3 repeat row 0; row 1 differs.
const QList<QStringList> ABAA = {{"A", "1"}, {"B", "1"}, {"A", "1"}, {"A", "1"}};

} // namespace

TEST(DuplicateRowsController, OptionSheetListsAllColumnsThenTheEditableColumns)
{
    Window window({{"a", "b", "c"}});
    // Making column 1 non-editable leaves columns 0 and 2 in the popup, after All columns and a
    // separator; each item's data is its column index as text.
    window.document->tableColumns().at(1)->setEditable(false);
    window.document->tableColumns().at(2)->setTitle(QStringLiteral("Third"));
    window.display->searchString = QStringLiteral("needle");

    window.controller->removeDuplicateRows();
    DuplicateRowsOptionSheet *sheet = window.controller->duplicateRowsWindow();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_TRUE(window.display->searchString.isEmpty()) << "the search filter is cleared";
    EXPECT_TRUE(window.isDimmed());
    QComboBox *popUp = sheet->columnPopUpButton();
    ASSERT_EQ(popUp->count(), 4);
    EXPECT_EQ(popUp->itemText(0), localizedString(QStringLiteral("LSAllColumns")));
    EXPECT_EQ(popUp->itemData(0).toString(), QString(""));
    EXPECT_TRUE(popUp->itemText(1).isEmpty()) << "a separator";
    EXPECT_EQ(popUp->itemData(2).toString(), QStringLiteral("0"));
    EXPECT_EQ(popUp->itemText(3), QStringLiteral("Third"));
    EXPECT_EQ(popUp->itemData(3).toString(), QStringLiteral("2"));
    EXPECT_EQ(popUp->currentIndex(), 0);
    TestSupport::saveSheetScreenshot(sheet, QStringLiteral("duplicates-remove-sheet.png"));

    // Acts as the sheet's Cancel.
    window.controller->abortRemoveDuplicateRows(0);
    EXPECT_FALSE(sheet->isVisible());
    // Gives a scan time to start if one were going to, before checking that none did.
    spinEvents(400);
    EXPECT_FALSE(window.controller->isBusy()) << "Cancel starts no scan";
    EXPECT_EQ(window.finishedScans, 0);
    EXPECT_TRUE(waitFor([&] { return !window.isDimmed(); }, 10000)) << "the dimming goes";
    EXPECT_EQ(window.rows(), (QStringList{"a|b|c"}));

    window.controller->showDuplicateRows();
    TestSupport::saveSheetScreenshot(window.controller->showDuplicateRowsWindow(),
                                     QStringLiteral("duplicates-show-sheet.png"));
    window.controller->abortShowDuplicateRows(0);
}

TEST(DuplicateRowsController, RemoveKeepsFirstOccurrencesInOneUndoStep)
{
    Window window(ABAA);
    // Copies the row pointers before removal, so undo can be checked to restore the same objects
    // in the same order.
    const CSVRowArray before = window.document->rowArrays();

    window.runCommand(Mode::Remove);
    EXPECT_EQ(window.rows(), (QStringList{"A|1", "B|1"}));
    EXPECT_EQ(window.document->rowArrays().at(0), before.at(0)) << "the first occurrence itself stays";
    UndoManager *undo = window.document->undoManager();
    EXPECT_EQ(undo->undoActionName(), localizedString(QStringLiteral("LSUDRemoveDuplicateRows")));

    const QList<QMessageBox *> alerts = window.openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first()->text(), localizedString(QStringLiteral("LSARemoveDuplicateRowsTitle")));
    // The alert reports the count of rows removed: rows 2 and 3, so 2.
    EXPECT_EQ(alerts.first()->informativeText(), localizedString(QStringLiteral("LSARemoveDuplicateRows")).arg(2));
    EXPECT_TRUE(window.isDimmed()) << "until the alert is dismissed";
    TestSupport::saveSheetScreenshot(alerts.first(), QStringLiteral("duplicates-removed-alert.png"));
    ScreenPress::click(alerts.first()->buttons().first());
    EXPECT_TRUE(waitFor([&] { return !window.isDimmed(); }, 10000));

    // Ends the open undo group before undoing, so the whole removal is undone together.
    undo->closeEventGroup();
    undo->undo();
    EXPECT_EQ(window.document->rowArrays(), before) << "one undo puts every row back at its place";
    // Nothing is left to undo, so the removal was recorded as a single undo step.
    EXPECT_FALSE(undo->canUndo());
    // Lets queued events run, so a second application of the result would show in the count.
    spinEvents(50);
    EXPECT_EQ(window.finishedScans, 1) << "the result is applied once";
}

TEST(DuplicateRowsController, RemoveComparesTheChosenColumn)
{
    Window window({{"1", "x"}, {"2", "y"}, {"3", "x"}, {"4", "z"}});
    window.runCommand(Mode::Remove, QStringLiteral("1"));
    EXPECT_EQ(window.rows(), (QStringList{"1|x", "2|y", "4|z"}));
}

TEST(DuplicateRowsController, NothingFoundLeavesRowsAndView)
{
    // Case and a trailing empty field make all four rows distinct.
    Window window({{"Abc"}, {"abc"}, {"a"}, {"a", ""}});
    // A selection is set so the Show run below can be seen to empty it even when nothing is found.
    window.display->rowSelection = IndexSet(1);

    window.runCommand(Mode::Remove);
    EXPECT_EQ(window.rows().size(), 4);
    EXPECT_FALSE(window.document->undoManager()->canUndo());
    ASSERT_EQ(window.openAlerts().size(), 1);
    EXPECT_EQ(window.openAlerts().first()->informativeText(),
              localizedString(QStringLiteral("LSARemoveDuplicateRowsNotFound")));
    ScreenPress::click(window.openAlerts().first()->buttons().first());

    window.runCommand(Mode::Show);
    EXPECT_EQ(window.document->displayMode(), CSVDisplayModeAllRows);
    EXPECT_FALSE(window.bar->isVisible());
    EXPECT_TRUE(window.display->rowSelection.isEmpty()) << "the row selection is emptied";
    ASSERT_EQ(window.openAlerts().size(), 1);
    EXPECT_EQ(window.openAlerts().first()->text(), localizedString(QStringLiteral("LSAShowDuplicateRowsTitle")));
    EXPECT_EQ(window.openAlerts().first()->informativeText(),
              localizedString(QStringLiteral("LSARemoveDuplicateRowsNotFound")));
}

TEST(DuplicateRowsController, ShowListsEachGroupTogetherUnderTheBarUntilLeft)
{
    // Abc|1 occurs at 0 and 3 and abc|1 at 2 and 4; B|2 and A|2 have no twin. The two groups tie
    // when case is ignored, and exact comparison puts Abc first.
    Window window({{"Abc", "1"}, {"B", "2"}, {"abc", "1"}, {"Abc", "1"}, {"abc", "1"}, {"A", "2"}});
    // Lets the layout give the table its frame before that frame is recorded.
    QCoreApplication::processEvents();
    const QRect tableFrame = window.table->geometry();
    window.display->rowSelection = IndexSet(0);

    window.runCommand(Mode::Show);
    EXPECT_EQ(window.document->displayMode(), CSVDisplayModeDuplicateRows);
    EXPECT_EQ(window.shownRows(), (QStringList{"Abc|1", "Abc|1", "abc|1", "abc|1"}));
    for (const CSVRowPointer &row : window.document->displayRowArrays())
        EXPECT_TRUE(window.document->rowArrays().contains(row)) << "the same row objects";
    EXPECT_EQ(window.rows().size(), 6) << "showing removes nothing";
    EXPECT_TRUE(window.openAlerts().isEmpty());
    EXPECT_TRUE(window.display->rowSelection.isEmpty());
    EXPECT_FALSE(window.display->calls("reloadData").isEmpty());
    EXPECT_EQ(window.controller->currentDisplayModeView(), window.bar);

    QCoreApplication::processEvents();
    ASSERT_TRUE(window.bar->isVisible());
    // QRect::bottom is top plus height minus one, so adding 1 gives the first pixel below the bar.
    EXPECT_EQ(window.bar->geometry().bottom() + 1, window.table->geometry().top()) << "the bar sits on the table";
    EXPECT_EQ(window.bar->width(), window.table->width());
    EXPECT_EQ(window.table->geometry().bottom(), tableFrame.bottom()) << "the table keeps its bottom edge";
    EXPECT_EQ(window.table->height(), tableFrame.height() - window.bar->height());

    // Clears the log, so the call checks below see only what leaving the view caused.
    window.display->clearLog();
    ScreenPress::click(DuplicateRowsBar::endButton(window.bar));
    QCoreApplication::processEvents();
    window.model->reload();
    EXPECT_EQ(window.document->displayMode(), CSVDisplayModeAllRows);
    EXPECT_FALSE(window.document->filteredRowArrays().has_value());
    EXPECT_EQ(window.shownRows().size(), 6);
    EXPECT_FALSE(window.bar->isVisible());
    EXPECT_EQ(window.controller->currentDisplayModeView(), nullptr);
    EXPECT_EQ(window.table->geometry(), tableFrame) << "the table gets its former frame back";
    EXPECT_FALSE(window.display->calls("reloadData").isEmpty());
    EXPECT_FALSE(window.display->calls("updateUI").isEmpty());
}

TEST(DuplicateRowsController, ShowGroupsRowsByTheChosenColumn)
{
    Window window({{"1", "x"}, {"2"}, {"3", ""}, {"4", "x"}, {"5"}, {"6", "y"}});
    window.runCommand(Mode::Show, QStringLiteral("1"));
    // Rows 2 and 5 lack the field (shown first, as the empty text sorts);
    // row 3 has it empty, so it has no twin.
    EXPECT_EQ(window.shownRows(), (QStringList{"2", "5", "1|x", "4|x"}));
}

TEST(DuplicateRowsController, CancelInTheProgressSheetChangesNothing)
{
    QList<QStringList> rows;
    // 1000 distinct values over 200000 rows, so the scan runs long enough to report progress
    // before it is cancelled.
    for (int i = 0; i < 200000; ++i)
        rows.append({QString::number(i % 1000), QStringLiteral("row")});
    // Holds the queue open, so the sheet stays until Cancel has been pressed.
    // It outlives the window, whose queue waits for the held operation, and a
    // failed assertion lets the operation go, or the test would never end.
    QSemaphore release;
    bool released = false;
    Window window(rows);
    const auto letGo = qScopeGuard([&] {
        if (!released)
            release.release();
    });

    // Starts the scan directly, without the option sheet.
    window.controller->startScan(Mode::Remove, DuplicateRowScan::AllColumns);
    BRTProgressWindowController *progress = window.controller->progressWindowController();
    ASSERT_NE(progress, nullptr);
    progress->operationQueue()->addOperationWithBlock([&release](const Operation &) { TestSupport::passGate(release); });
    ASSERT_TRUE(waitFor([&] { return progress->window()->isVisible(); }));
    const auto descriptor = progress->currentProgressDescriptor();
    // A value above 1 shows the worker has reported progress more than once.
    ASSERT_TRUE(waitFor([&] { return descriptor->currentValue() > 1; })) << "the worker reports";
    // Waits two refresh intervals, so the progress window has copied the worker's value into its
    // bar.
    spinEvents(2 * BRTProgressWindowController::RefreshIntervalMilliseconds);
    EXPECT_EQ(progress->window()->windowTitle(), localizedString(QStringLiteral("LSUDRemoveDuplicateRows")));
    EXPECT_TRUE(progress->window()->cancelButton()->isVisible());
    QProgressBar *bar = progress->window()->progressIndicator();
    EXPECT_GT(bar->value(), bar->minimum()) << "the bar follows the worker's progress";
    TestSupport::saveSheetScreenshot(progress->window(), QStringLiteral("duplicates-progress-sheet.png"));

    // Presses Cancel while the held operation still blocks the queue, then lets it go and marks it
    // released so the guard does not release it again.
    ScreenPress::click(progress->window()->cancelButton());
    release.release();
    released = true;
    // A cancelled scan still emits scanDidFinish once, so the test can wait for it.
    ASSERT_TRUE(waitFor([&] { return window.finishedScans == 1; }));
    EXPECT_EQ(window.document->rowArrays().size(), 200000);
    EXPECT_FALSE(window.document->undoManager()->canUndo());
    EXPECT_TRUE(window.openAlerts().isEmpty());
    EXPECT_EQ(window.controller->progressWindowController(), nullptr);
    EXPECT_FALSE(window.controller->isBusy());
    spinEvents(50);
    EXPECT_EQ(window.finishedScans, 1);
}

// The row removal comes right after the scan starts; the result afterwards keeps both later A|1
// rows, so the stale result was not applied.
TEST(DuplicateRowsController, ResultIsDroppedWhenTheRowsChangedMeanwhile)
{
    Window window(ABAA);
    window.controller->startScan(Mode::Remove, DuplicateRowScan::AllColumns);
    // Cannot happen through the window (the sheet blocks it), but must not
    // remove the wrong rows if it does.
    window.document->removeCSVRowsAtIndexes(IndexSet(0));
    ASSERT_TRUE(waitFor([&] { return window.finishedScans == 1; }));
    EXPECT_EQ(window.rows(), (QStringList{"B|1", "A|1", "A|1"}));
}
