/*
 * Checks the duplicate-row commands in a full document window: the Rows menu actions, the option
 * sheets they open, the duplicate bar in the window's layout and the alert shown after removal.
 * The fixture sets up the colour rules and cell colour defaults, builds a window for a document
 * and takes the window's duplicate-rows controller. It counts scanDidFinish signals, so each test
 * can trigger an action, press OK and wait for that scan's result before inspecting the table
 * model, the bar and the menu states.
 */
#include "tabwright/application/Commands/Duplicates/DuplicateRowsCommands.h"
#include "ScreenPress.h"
#include "../../Document/DocumentWithFields.h"
#include "../../Window/DuplicateRowsBarPicture.h"

#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentationView.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Window/CSVTableModel.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowsBar.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowsController.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowsOptionSheet.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

using TestSupport::waitFor;

struct Fixture
{
    std::unique_ptr<CSVDocument> document;
    CSVDocumentWindow *window = nullptr;
    DuplicateRowsController *controller = nullptr;
    int finishedScans = 0;

    explicit Fixture(const QList<QStringList> &fields)
    {
        // The rules manager and the cell colour defaults are set up before the window is made.
        CSVRulesManager::initialize();
        registerCellColorPreferenceDefaults();
        document = documentWithFields(fields);
        window = CSVDocumentWindow::makeWindowForDocument(document.get());
        window->resize(720, 420);
        window->show();
        // Taken from the window; the first test asserts it is not null.
        controller = duplicateRowsController(*window);
        // Counts finished scans so runThroughSheet and the tests can wait for a result.
        QObject::connect(controller, &DuplicateRowsController::scanDidFinish, [this] { ++finishedScans; });
        QCoreApplication::processEvents();
    }
    ~Fixture()
    {
        // Closes every alert child, visible or not, when the fixture goes.
        for (QMessageBox *alert : window->findChildren<QMessageBox *>())
            alert->close();
    }
    QAction *action(const char *name) const
    {
        // Finds the action by object name among the Rows menu's children; null if there is none.
        return window->documentMenu(QStringLiteral("Rows"))->findChild<QAction *>(QLatin1String(name));
    }
    // Picks OK in the command's option sheet and waits for the result.
    void runThroughSheet(const char *actionName, DuplicateRowsOptionSheet *sheet)
    {
        const int before = finishedScans;
        // Action states are recomputed first, so isEnabled reflects the current display mode.
        window->updateActionStates();
        ASSERT_TRUE(action(actionName)->isEnabled());
        action(actionName)->trigger();
        ASSERT_TRUE(sheet->isVisible());
        ScreenPress::click(sheet->okButton());
        ASSERT_TRUE(waitFor([&] { return finishedScans > before; }));
        // Lets the window apply the result before the test reads it.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(DuplicateRowsWindow, RowsMenuCommandsFollowTheDisplayMode)
{
    Fixture f({{"A", "1"}, {"B", "1"}, {"A", "1"}, {"A", "1"}});
    ASSERT_NE(f.controller, nullptr);
    ASSERT_NE(f.action("removeDuplicateRows"), nullptr);
    ASSERT_NE(f.action("showDuplicateRows"), nullptr);
    EXPECT_EQ(f.action("removeDuplicateRows")->text(), localizedString(QStringLiteral("LSMenuRemoveDuplicateRows")));
    BRTContainerBox *bar = f.window->duplicateRowsBar();
    EXPECT_FALSE(bar->isVisible());
    const QRect tableFrame = f.window->tableView()->geometry();

    f.runThroughSheet("showDuplicateRows", f.controller->showDuplicateRowsWindow());
    EXPECT_EQ(f.document->displayMode(), CSVDisplayModeDuplicateRows);
    // Rows 0, 2 and 3 share A|1; row 1 has no twin, so three rows are shown.
    EXPECT_EQ(f.window->tableModel()->rowCount(), 3);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(f.window->tableView()->geometry().bottom(), tableFrame.bottom());
    EXPECT_EQ(f.window->tableView()->height(), tableFrame.height() - bar->height());
    f.window->updateActionStates();
    // Remove is disabled in the duplicate view; Show stays enabled there.
    EXPECT_FALSE(f.action("removeDuplicateRows")->isEnabled()) << "disabled in the duplicate rows view";
    EXPECT_TRUE(f.action("showDuplicateRows")->isEnabled());
    {
        // The picture: the yellow bar with its text and its button above the
        // three duplicate rows, once the closed sheet's dimming has faded.
        ASSERT_TRUE(waitFor([&] { return f.window->findChildren<BRTSheetPresentationView *>().isEmpty(); }));
        const QImage picture = f.window->grab().toImage();
        TestSupport::saveScreenshot(QPixmap::fromImage(picture), QStringLiteral("duplicates-window-view.png"));
        expectDuplicateRowsBarInPicture(picture, f.window);
        QPushButton *end = DuplicateRowsBar::endButton(bar);
        EXPECT_TRUE(end->isVisible());
        // The End button lies wholly inside the bar.
        EXPECT_TRUE(bar->rect().contains(QRect(end->mapTo(bar, QPoint()), end->size())));
    }

    ScreenPress::click(DuplicateRowsBar::endButton(bar));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.document->displayMode(), CSVDisplayModeAllRows);
    EXPECT_EQ(f.window->tableModel()->rowCount(), 4);
    EXPECT_FALSE(bar->isVisible());
    // Leaving the view gives the table back the exact frame recorded before the bar appeared.
    EXPECT_EQ(f.window->tableView()->geometry(), tableFrame);
    f.window->updateActionStates();
    EXPECT_TRUE(f.action("removeDuplicateRows")->isEnabled());

    // A re-read leaves the view through the document: the bar goes too.
    f.runThroughSheet("showDuplicateRows", f.controller->showDuplicateRowsWindow());
    ASSERT_TRUE(bar->isVisible());
    // Showing all rows through the document leaves the view, and the bar hides as well.
    f.document->showAllRows();
    EXPECT_FALSE(bar->isVisible());
}

TEST(DuplicateRowsWindow, RemoveThroughTheMenuShowsTheResultOverTheWindow)
{
    Fixture f({{"A", "1"}, {"B", "1"}, {"A", "1"}, {"A", "1"}});
    f.action("removeDuplicateRows")->trigger();
    DuplicateRowsOptionSheet *sheet = f.controller->duplicateRowsWindow();
    ASSERT_TRUE(sheet->isVisible());
    TestSupport::saveSheetScreenshot(sheet, QStringLiteral("duplicates-window-remove-sheet.png"));
    ScreenPress::click(sheet->okButton());
    ASSERT_TRUE(waitFor([&] { return f.finishedScans == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.window->tableModel()->rowCount(), 2);
    QMessageBox *alert = nullptr;
    // Takes the last visible alert among the window's children, or stays null if none is visible.
    for (QMessageBox *candidate : f.window->findChildren<QMessageBox *>())
        alert = candidate->isVisible() ? candidate : alert;
    ASSERT_NE(alert, nullptr);
    TestSupport::saveSheetScreenshot(alert, QStringLiteral("duplicates-window-alert.png"));
}
