// The whole road of a file as a user takes it: open through the assistant,
// edit a cell, undo, redo, save, quit, start again and find the document as
// it was left, in real document windows.
#include "ControllerTestSupport.h"

#include "tabwright/application/Controller/AppController.h"
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/OpenAssistant/CSVPreviewModel.h"
#include "tabwright/application/Window/CSVTableModel.h"
#include "tabwright/application/Controller/DocumentController.h"
#include "TestSupport.h"
#include "tabwright/platform/UndoManager.h"

#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

using namespace tabwright;

using namespace ControllerTestSupport;

namespace {

// Builds a controller and runs only its will-finish-launching step. Each test then calls
// openDocumentsAtLaunch itself, so the test decides what a start opens and when.
std::unique_ptr<AppController> startApplication()
{
    auto app = std::make_unique<AppController>();
    app->applicationWillFinishLaunching();
    return app;
}

// Gives the first window of the document as a CSVDocumentWindow. It gives null when the document
// has no window, and also when that first window is of another class, since qobject_cast returns
// null then.
CSVDocumentWindow *windowOf(CSVDocument *document)
{
    return document->windows().isEmpty() ? nullptr : qobject_cast<CSVDocumentWindow *>(document->windows().first());
}

// Reads the field straight from the document's row arrays, not through the table model, so the
// checks see the stored data. Row 1, column 0 of road.csv (header taken out) is "pear".
QString cell(CSVDocument *document, qsizetype row, qsizetype column)
{
    return document->rowArrays().at(row)->field(column);
}

TEST(FirstRoadTest, OpenEditUndoRedoSaveQuitAndFindItRestored)
{
    // Starts from a reset application state, because the second half of this test reads back what
    // this run's quit left behind.
    resetApplicationState();
    // The file is separated by semicolons, with a header line and three data rows.
    const QString path = TestSupport::writeScratchFile("road.csv", "name;qty\napple;1\npear;2\nplum;3\n");

    std::unique_ptr<AppController> app = startApplication();
    // Runs when the open assistant comes up. With comma chosen, no line splits, so the preview has
    // one column. Semicolon and the header choice are then what the document is read with, and
    // what the restart must bring back.
    answerAssistantWhenShown([](OpenAssistantWindow *assistant) {
        chooseSeparator(assistant, BRTCSVSeparatorComma);
        ASSERT_EQ(assistant->previewModel()->columnCount(), 1) << "the preview follows the separator";
        chooseSeparator(assistant, BRTCSVSeparatorSemicolon);
        assistant->firstRowIsHeaderButton()->setChecked(true);
    });
    app->openDocumentsAtLaunch({path});
    ASSERT_EQ(app->documentController()->documents().size(), 1);
    CSVDocument *document = app->documentController()->documents().first();
    CSVDocumentWindow *window = windowOf(document);
    ASSERT_NE(window, nullptr);
    // Four lines less the header give three row arrays, and the header's first field becomes the
    // first column's title.
    ASSERT_EQ(document->rowArrays().size(), 3);
    EXPECT_EQ(document->tableColumns().at(0)->title(), "name");

    // Edit a cell as the table's editor does, then undo and redo it.
    CSVTableModel *model = window->tableModel();
    ASSERT_TRUE(model->setData(model->index(1, 0), QStringLiteral("quince")));
    QApplication::processEvents();
    EXPECT_EQ(cell(document, 1, 0), "quince");
    EXPECT_TRUE(document->isDocumentEdited());
    // Undoing back to the state the document was opened in also clears the edited flag. Redo sets
    // the cell again, and the model reads it back from the document.
    document->undoManager()->undo();
    EXPECT_EQ(cell(document, 1, 0), "pear");
    EXPECT_FALSE(document->isDocumentEdited());
    document->undoManager()->redo();
    EXPECT_EQ(cell(document, 1, 0), "quince");
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), "quince");

    // Row 2 (plum) is selected before the save so that the restart can be checked to bring the
    // selection back.
    window->selectRowIndexes(IndexSet(2), false);
    document->saveDocument();
    EXPECT_FALSE(document->isDocumentEdited());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The written file keeps the semicolons and the header line as read; only pear has changed.
    EXPECT_EQ(saved.readAll(), "name;qty\napple;1\nquince;2\nplum;3\n");

    std::optional<bool> closedAll;
    // The EXPECT right after the call shows the callback has already run with true. If it were
    // never called, the optional would stay empty and the check would fail.
    app->documentController()->reviewUnsavedDocumentsThenClose([&](bool closed) { closedAll = closed; });
    EXPECT_EQ(closedAll, true) << "nothing left to ask about";
    QApplication::processEvents();
    app.reset();

    // The next start opens it again without any assistant: one coming up
    // would be cancelled, and the document would be missing.
    app = startApplication();
    // Set before openDocumentsAtLaunch, the call that must bring back the last edited document
    // with no files given.
    UserDefaults::standardUserDefaults()->setBoolForKey(true, TBWDefaultOpenLastEditedDocumentKey);
    answerAssistantWhenShown({}, false);
    app->openDocumentsAtLaunch({});
    ASSERT_EQ(app->documentController()->documents().size(), 1);
    CSVDocument *restored = app->documentController()->documents().first();
    EXPECT_EQ(restored->filePath(), QFileInfo(path).absoluteFilePath());
    // Separator and header choice come back without an assistant being answered, so they are kept
    // with the reopened document.
    EXPECT_EQ(restored->importPreset()->separatorType(), BRTCSVSeparatorSemicolon);
    EXPECT_TRUE(restored->importPreset()->firstRowIsHeader());
    EXPECT_EQ(restored->tableColumns().at(0)->title(), "name");
    EXPECT_EQ(cell(restored, 1, 0), "quince");
    ASSERT_NE(windowOf(restored), nullptr);
    EXPECT_EQ(windowOf(restored)->selectedRowIndexes(), IndexSet(2));
    EXPECT_FALSE(restored->isDocumentEdited());
    TestSupport::saveScreenshot(windowOf(restored)->grab(), "restored-document.png");
    app.reset();
    QApplication::processEvents();
}

// The titles of every menu item of a window, menu by menu.
QStringList menuItemTitles(CSVDocumentWindow *window)
{
    QStringList titles;
    for (QAction *menu : window->menuBar()->actions()) {
        // Top-level actions without a submenu are skipped. Each entry reads "Menu > Item", so two
        // windows compare equal only with the same items in the same menus and order.
        if (!menu->menu())
            continue;
        for (QAction *item : menu->menu()->actions())
            titles.append(menu->text() + QStringLiteral(" > ") + item->text());
    }
    return titles;
}

TEST(FirstRoadTest, DocumentsMadeFromRowsHaveTheMenusOfEveryWindowAndAsk)
{
    resetApplicationState();
    std::unique_ptr<AppController> app = startApplication();
    DocumentController *controller = app->documentController();
    CSVDocument *source = controller->newDocument();
    CSVDocumentWindow *window = windowOf(source);
    ASSERT_NE(window, nullptr);
    // Row 0 is selected and copied so that both the selection and the pasteboard have rows to make
    // the two new documents from.
    window->selectRowIndexes(IndexSet(0), false);
    window->performAction(QStringLiteral("copy"));
    CSVDocument *fromSelection = controller->newDocumentFromSelection(source);
    ASSERT_NE(fromSelection, nullptr);
    window->performAction(QStringLiteral("newDocumentFromPasteboard"));
    // The source, the document from the selection and the one from the pasteboard; the last in the
    // list is the pasteboard's.
    ASSERT_EQ(controller->documents().size(), 3) << "the pasteboard document is one of the application's";
    CSVDocument *fromClipboard = controller->documents().last();
    ASSERT_NE(windowOf(fromClipboard), nullptr);

    const QStringList titles = menuItemTitles(window);
    EXPECT_FALSE(titles.isEmpty());
    EXPECT_EQ(menuItemTitles(windowOf(fromSelection)), titles);
    EXPECT_EQ(menuItemTitles(windowOf(fromClipboard)), titles);
    // Both new documents start edited, so they count as unsaved changes.
    EXPECT_TRUE(fromSelection->isDocumentEdited());
    EXPECT_TRUE(fromClipboard->isDocumentEdited());
    for (CSVDocument *document : controller->documents())
        document->close();
    app.reset();
    QApplication::processEvents();
}

// A closed document's window waits for the event loop to be deleted; if the
// controllers go first (the application ending), its menus must not reach
// for them.
TEST(FirstRoadTest, AWindowOutlivingTheControllersDoesNothing)
{
    resetApplicationState();
    std::unique_ptr<AppController> app = startApplication();
    CSVDocument *document = app->documentController()->newDocument();
    ASSERT_NE(document, nullptr);
    QPointer<CSVDocumentWindow> window = windowOf(document);
    ASSERT_NE(window, nullptr);
    // Closing leaves the window for deferred deletion, and resetting the controller next destroys
    // the controllers while the window still exists.
    document->close();
    app.reset();
    ASSERT_FALSE(window.isNull()) << "deleted only by the event loop";
    // Each of these reaches into the window's menus; the test passes if none of them touches the
    // destroyed controllers.
    window->updateActionStates();
    window->performAction(QStringLiteral("newDocument"));
    window->performAction(QStringLiteral("terminate"));
    QApplication::processEvents();
    // processEvents alone does not run deferred deletions outside a running event loop, so they
    // are sent explicitly. After that the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

} // namespace
