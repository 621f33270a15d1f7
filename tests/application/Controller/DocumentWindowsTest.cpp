// Document windows as a desktop places and lists them: new windows cascade
// inside the screen's available area, the Window menu lists the open ones
// and brings a minimised one back, the next start puts each restored window
// back where it was (when the user wants the last documents back), the next
// new window takes the place of the window closed last, Save As feeds Open
// Recent, and a file opened over an unused untitled window takes its place.
#include "ControllerTestSupport.h"

#include "tabwright/application/Controller/AppController.h"
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/application/Controller/DocumentController.h"
#include "tabwright/application/Controller/LastClosedWindowFrame.h"
#include "tabwright/application/Controller/RecentDocuments.h"
#include "tabwright/application/Controller/RestorableSession.h"
#include "TestSupport.h"
#include "ScreenPress.h"
#include "tabwright/platform/UndoManager.h"
#include "tabwright/application/Controller/WindowPlacement.h"

#include <QCborMap>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace tabwright;

using namespace ControllerTestSupport;

namespace {

TEST(WindowPlacement, NewWindowsCascadeInsideTheAvailableArea)
{
    // The area starts 30 pixels down, so every expected frame below is offset by that, e.g. the
    // centred one's y is 30 + (700 - 400) / 2 = 180 and its x is (1000 - 600) / 2 = 200.
    const QRect area(0, 30, 1000, 700); // a panel takes the top 30 pixels
    const int step = WindowPlacement::CascadeStep;
    // Each case gives the frame of the window placed before it (empty when there is none), the new
    // window's size and the frame it must get.
    const struct
    {
        const char *name;
        QRect previous;
        QSize size;
        QRect expected;
    } cases[] = {
        {"the first is centred", {}, {600, 400}, {200, 180, 600, 400}},
        {"the next steps down and right", {200, 180, 600, 400}, {600, 400}, {200 + step, 180 + step, 600, 400}},
        {"one that would leave the area starts at its corner", {390, 300, 600, 400}, {600, 400}, {0, 30, 600, 400}},
        {"one larger than the area is made smaller", {}, {1200, 900}, {0, 30, 1000, 700}},
    };
    for (const auto &c : cases) {
        // A frame stepped on from (390, 300) would cross the area's edge, so the expected result
        // falls back to the area's top-left corner (0, 30). A 1200 by 900 window is cut down to
        // the whole 1000 by 700 area.
        const QRect frame = WindowPlacement::cascadedFrame(c.previous, c.size, area);
        EXPECT_EQ(frame, c.expected) << c.name;
        // Besides the exact frame, every result must lie wholly inside the area, which also guards
        // the clamped and fallback cases.
        EXPECT_TRUE(area.contains(frame)) << c.name;
    }
}

// Null when the document has no window or its first one is not a CSVDocumentWindow, since value(0)
// gives null on an empty list and qobject_cast passes null through.
CSVDocumentWindow *windowOf(CSVDocument *document)
{
    return qobject_cast<CSVDocumentWindow *>(document->windows().value(0));
}

class DocumentWindowsTest : public ::testing::Test
{
protected:
    // The state is reset before the first start so that defaults or a saved session left by
    // another test cannot change how this one launches.
    void SetUp() override
    {
        resetApplicationState();
        start();
    }
    // The controller is destroyed first and pending events are processed, so deferred deletions of
    // its windows run before the stored state is wiped.
    void TearDown() override
    {
        app.reset();
        QApplication::processEvents();
        resetApplicationState();
    }
    // Also called in the middle of a test to act as a second launch: the old controller and its
    // windows go away before a new one reads the state they left behind.
    void start()
    {
        app.reset();
        QApplication::processEvents();
        app = std::make_unique<AppController>();
        app->applicationWillFinishLaunching();
    }
    DocumentController *controller() const { return app->documentController(); }

    std::unique_ptr<AppController> app;
};

// Two new documents give two windows whose cascade and Window menu entries can be compared.
TEST_F(DocumentWindowsTest, TheWindowMenuListsTheOpenWindowsAndChecksItsOwn)
{
    CSVDocument *first = controller()->newDocument();
    CSVDocument *second = controller()->newDocument();
    CSVDocumentWindow *firstWindow = windowOf(first);
    CSVDocumentWindow *secondWindow = windowOf(second);
    ASSERT_TRUE(firstWindow && secondWindow);

    // Inside the available area, the second cascaded from the first.
    const QRect available = firstWindow->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(firstWindow->frameGeometry()));
    EXPECT_TRUE(available.contains(secondWindow->frameGeometry()));
    // The second window's frame must sit exactly one cascade step right and down from the first.
    EXPECT_EQ(secondWindow->frameGeometry().topLeft() - firstWindow->frameGeometry().topLeft(),
              QPoint(WindowPlacement::CascadeStep, WindowPlacement::CascadeStep));

    // The list each window's menu shows when it opens: "*" marks the
    // checked item.
    const auto listed = [](CSVDocumentWindow *window) {
        QMenu *menu = window->documentMenu(QStringLiteral("Window"));
        // The menu is filled on aboutToShow, so emitting it by hand builds the list without
        // showing the menu.
        emit menu->aboutToShow();
        QStringList items;
        for (QAction *item : menu->actions()) {
            // Only the document entries are checkable; the menu's own commands are skipped by this
            // filter.
            if (item->isCheckable())
                items << (item->isChecked() ? QStringLiteral("*") : QString()) + item->text();
        }
        return items;
    };
    const QStringList items = listed(firstWindow);
    EXPECT_EQ(items, (QStringList{QStringLiteral("*") + first->displayName(), second->displayName()}));
    // Rebuilding the list on every show must replace the old entries, not append to them.
    EXPECT_EQ(listed(firstWindow), items) << "opening the menu again lists each window once";
    EXPECT_EQ(listed(secondWindow), (QStringList{first->displayName(), QStringLiteral("*") + second->displayName()}));
    // The menu keeps its own items above the list.
    QMenu *menu = firstWindow->documentMenu(QStringLiteral("Window"));
    // The fixed commands come first, with the document list after them.
    EXPECT_EQ(menu->actions().first()->objectName(), QStringLiteral("performMiniaturize"));

    // Choosing the other window brings it to the front.
    for (QAction *item : menu->actions()) {
        if (item->text() == second->displayName())
            item->trigger();
    }
    // Activation goes through the window system, so the test polls for up to ten seconds instead
    // of checking at once.
    EXPECT_TRUE(TestSupport::waitFor([&] { return controller()->currentDocument() == second; }, 10000));

    first->close();
    QApplication::processEvents();
    // After the first window closes and events run, only the second remains listed and it is
    // checked.
    EXPECT_EQ(listed(secondWindow), QStringList{QStringLiteral("*") + second->displayName()});
}

// Two scratch files are written into a saved session and restored, so both documents come from a
// file the next launch can find again.
TEST_F(DocumentWindowsTest, TheNextStartPutsEachWindowBackWhereItWas)
{
    const QStringList paths{TestSupport::writeScratchFile("frame-a.csv", "a,b\n"),
                            TestSupport::writeScratchFile("frame-b.csv", "c,d\n")};
    QList<RestorableSession::Entry> entries;
    for (const QString &path : paths)
        entries.append({QFileInfo(path).absoluteFilePath(), QCborMap(), {}});
    ASSERT_TRUE(RestorableSession().save(entries));
    // The restore returns how many documents it opened, so two confirms both files were read.
    ASSERT_EQ(controller()->restoreDocumentsOfLastSession(), 2);

    // The two frames differ in both position and size, so a window that came back in the other's
    // place would fail.
    const QList<QRect> frames{QRect(40, 50, 500, 300), QRect(120, 90, 420, 260)};
    for (int i = 0; i < 2; ++i) {
        CSVDocumentWindow *window = windowOf(controller()->documents().at(i));
        // The window is resized before it is moved, and events are processed so the geometry is
        // applied before the session is closed.
        window->resize(frames[i].size());
        window->move(frames[i].topLeft());
    }
    QApplication::processEvents();
    std::optional<bool> closedAll;
    // The callback stores its answer in an optional, so a callback that never runs leaves it empty
    // and the assertion fails too.
    controller()->reviewUnsavedDocumentsThenClose([&](bool closed) { closedAll = closed; });
    ASSERT_EQ(closedAll, true);

    start();
    // The reopen preference is ticked before launch opens documents; without it the last documents
    // would not come back.
    UserDefaults::standardUserDefaults()->setBoolForKey(true, TBWDefaultOpenLastEditedDocumentKey);
    answerAssistantWhenShown({}, false);
    app->openDocumentsAtLaunch({});
    ASSERT_EQ(controller()->documents().size(), 2);
    for (int i = 0; i < 2; ++i) {
        CSVDocument *document = controller()->documents().at(i);
        EXPECT_EQ(document->filePath(), QFileInfo(paths[i]).absoluteFilePath());
        // Positions are compared on the frame and sizes on the client area, matching how move and
        // resize set them on a top-level window.
        EXPECT_EQ(windowOf(document)->frameGeometry().topLeft(), frames[i].topLeft()) << i;
        EXPECT_EQ(windowOf(document)->size(), frames[i].size()) << i;
    }
}

// Opens a file through the assistant, answered with OK.
CSVDocument *openFile(DocumentController *controller, const QString &path)
{
    // The answer is armed before the call, so it is in place when the assistant comes up while the
    // file opens.
    answerAssistantWhenShown({});
    return controller->openDocumentWithContentsOfURL(path);
}

// The save panel over `window` once it shows; null when none comes up.
QFileDialog *shownSavePanel(CSVDocumentWindow *window)
{
    QFileDialog *panel = nullptr;
    // Polls the window's dialog children for up to two seconds; the last visible one found is
    // taken.
    TestSupport::waitFor([&] {
        for (QFileDialog *dialog : window->findChildren<QFileDialog *>())
            if (dialog->isVisible())
                panel = dialog;
        return panel != nullptr;
    }, 2000);
    return panel;
}

// Runs Save As in the window and chooses `path` in its save panel.
void saveAs(CSVDocumentWindow *window, const QString &path)
{
    window->performAction(QStringLiteral("saveDocumentAs"));
    QFileDialog *panel = shownSavePanel(window);
    // On failure the assertion returns from this helper at once, leaving the caller to go on
    // without a saved file.
    ASSERT_NE(panel, nullptr);
    panel->selectFile(path);
    static_cast<QDialog *>(panel)->accept(); // the panel checks the name as its button does
    QApplication::processEvents();
}

// The Window menu marks an edited document with "*", as its title bar does;
// saving takes the mark off both.
TEST_F(DocumentWindowsTest, TheWindowMenuMarksEditedDocumentsAsTheirTitleBarsDo)
{
    // The ampersand in the file name checks that menu text is escaped.
    const QString path = TestSupport::writeScratchFile("marked & listed.csv", "a,b\n");
    CSVDocument *edited = openFile(controller(), path);
    ASSERT_NE(edited, nullptr);
    CSVDocument *other = controller()->newDocument();
    CSVDocumentWindow *window = windowOf(edited);
    window->activateWindow();
    window->tableView()->setFocus();
    // Typing only reaches the table once it holds the focus, which may arrive later than the call.
    TestSupport::waitFor([window] { return window->tableView()->hasFocus(); }, 2000);
    QTest::keyClicks(window->tableView(), QStringLiteral("x"));
    // The typed character starts an in-place edit and Return commits it to the document, which
    // marks the window modified.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(window->isWindowModified());

    const auto listed = [&] {
        // The list is read from the other document's menu, so the edited window's own state is
        // seen as another window shows it.
        QMenu *menu = windowOf(other)->documentMenu(QStringLiteral("Window"));
        emit menu->aboutToShow();
        QStringList items;
        for (QAction *item : menu->actions())
            if (item->isCheckable())
                items << item->text();
        return items;
    };
    // "&" is shown as itself, not taken for a mnemonic.
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("marked && listed.csv*"), other->displayName()}));
    // Saving back to the opened path clears the modified flag, and the menu entry loses its mark
    // on the next show.
    window->performAction(QStringLiteral("saveDocument"));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("marked && listed.csv"), other->displayName()}));
}

// The standard items have the keys most desktops give them, also where the
// desktop's theme names none (Save As, Quit and Deselect All on plain X11
// and offscreen): Ctrl+Shift+S opens Save As, Ctrl+Shift+A clears the rows.
TEST_F(DocumentWindowsTest, StandardItemsHaveTheirKeysWhereTheThemeNamesNone)
{
    CSVDocument *document = controller()->newDocument();
    CSVDocumentWindow *window = windowOf(document);
    const struct
    {
        const char *item;
        QKeySequence::StandardKey standard;
        QKeySequence common;
    } items[] = {
        {"saveDocumentAs", QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"terminate", QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"deselectAll", QKeySequence::Deselect, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
    };
    // Each action is found by its object name in the window.
    for (const auto &item : items) {
        QAction *action = window->findChild<QAction *>(QString::fromLatin1(item.item));
        ASSERT_NE(action, nullptr) << item.item;
        // The platform theme's bindings for the standard key; an empty list means the theme names
        // none, and the common key is expected instead.
        const QList<QKeySequence> themes = QKeySequence::keyBindings(item.standard);
        EXPECT_EQ(action->shortcut(), themes.isEmpty() ? item.common : themes.first()) << item.item;
    }

    window->activateWindow();
    TestSupport::waitFor([window] { return window->isActiveWindow(); }, 2000);
    // One row is selected first so that clearing the selection can be seen.
    window->selectRowIndexes(IndexSet(0), false);
    QTest::keyClick(window->tableView(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(window->selectedRowIndexes().isEmpty());
    // Ctrl+Shift+S must bring up a save panel, which is then rejected so no file is written and no
    // dialog is left open.
    QTest::keyClick(window->tableView(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QFileDialog *panel = shownSavePanel(window);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    panel->reject();
    QApplication::processEvents();
}

TEST_F(DocumentWindowsTest, TheWindowMenuBringsAMinimisedWindowBack)
{
    CSVDocument *first = controller()->newDocument();
    CSVDocument *second = controller()->newDocument();
    windowOf(first)->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(windowOf(first)->isMinimized());

    QMenu *windows = windowOf(second)->documentMenu(QStringLiteral("Window"));
    // The menu is really popped up so that it can be clicked on the screen at the item's own
    // geometry, unlike the emitted signal used in other tests.
    windows->popup(windowOf(second)->mapToGlobal(QPoint(20, 20)));
    TestSupport::waitFor([windows] { return windows->isVisible(); }, 2000);
    QAction *item = nullptr;
    for (QAction *action : windows->actions())
        if (action->text() == first->displayName())
            item = action;
    ASSERT_NE(item, nullptr);
    // Clicking the centre of the first document's entry must restore the minimised window, show it
    // and make its document current.
    ScreenPress::clickAt(windows, windows->actionGeometry(item).center());
    QApplication::processEvents();
    EXPECT_FALSE(windowOf(first)->isMinimized());
    EXPECT_TRUE(windowOf(first)->isVisible());
    EXPECT_EQ(controller()->currentDocument(), first);
}

// Each case launches twice: once to open and close the file, then again to see what launch opens.
TEST_F(DocumentWindowsTest, TheReopenPreferenceDecidesWhetherTheLastDocumentsComeBack)
{
    const QString path = TestSupport::writeScratchFile("reopen.csv", "a,b\nc,d\n");
    const struct
    {
        const char *name;
        std::optional<bool> reopen; // none: never set
        bool restored;
    } cases[] = {{"off by default", std::nullopt, false}, {"ticked", true, true}, {"unticked", false, false}};
    for (const auto &c : cases) {
        // Every case starts from a clean state so that one case's preference or saved session
        // cannot leak into the next.
        resetApplicationState();
        start();
        ASSERT_NE(openFile(controller(), path), nullptr) << c.name;
        std::optional<bool> closedAll;
        controller()->reviewUnsavedDocumentsThenClose([&](bool closed) { closedAll = closed; });
        ASSERT_EQ(closedAll, true) << c.name;

        start();
        // The preference is written only when the case sets it; the empty case checks the default.
        if (c.reopen)
            UserDefaults::standardUserDefaults()->setBoolForKey(*c.reopen, TBWDefaultOpenLastEditedDocumentKey);
        app->openDocumentsAtLaunch({});
        ASSERT_EQ(controller()->documents().size(), 1) << c.name;
        const QString opened = controller()->documents().first()->filePath();
        EXPECT_EQ(opened == QFileInfo(path).absoluteFilePath(), c.restored) << c.name;
        // When nothing is restored, launch still opens one document, and it is untitled, so its
        // path is empty.
        EXPECT_EQ(opened.isEmpty(), !c.restored) << c.name << ": else the untitled document of every start";
    }
}

TEST_F(DocumentWindowsTest, SaveAsPutsTheNewFileFirstInOpenRecent)
{
    const QString original = TestSupport::writeScratchFile("recent-original.csv", "a,b\n");
    const QString copy = QFileInfo(TestSupport::scratchDirectory() + "/recent-copy.csv").absoluteFilePath();
    // The copy is removed first so each run starts without it on disk.
    QFile::remove(copy);
    CSVDocument *document = openFile(controller(), original);
    ASSERT_NE(document, nullptr);
    saveAs(windowOf(document), copy);
    EXPECT_EQ(document->filePath(), copy);
    // Open Recent lists the newest path first: the copy saved last, then the original that was
    // opened.
    EXPECT_EQ(RecentDocuments::recentDocumentPaths(),
              (QStringList{copy, QFileInfo(original).absoluteFilePath()}));

    // An untitled document saved for the first time as well.
    const QString named = QFileInfo(TestSupport::scratchDirectory() + "/recent-untitled.csv").absoluteFilePath();
    QFile::remove(named);
    CSVDocument *untitled = controller()->newDocument();
    // The untitled document gets a value in its first row before it is saved.
    untitled->setStringValueToRowArrayWithColumn("x", untitled->rowArrays().value(0), 0);
    saveAs(windowOf(untitled), named);
    // Only the head of the list is checked here, since earlier entries from this test follow it.
    EXPECT_EQ(RecentDocuments::recentDocumentPaths().value(0), named);
}

TEST_F(DocumentWindowsTest, AFileOpenedOverAnUnusedUntitledWindowTakesItsPlace)
{
    const QString path = TestSupport::writeScratchFile("replace.csv", "a,b\nc,d\n");
    const struct
    {
        const char *name;
        int untitled;     // untitled documents open before
        bool typedInto;   // the first was changed (and the change undone)
        bool replaced;
    } cases[] = {
        {"an unused untitled window gives way", 1, false, true},
        {"one that was typed into stays", 1, true, false},
        {"with two windows both stay", 2, false, false},
    };
    for (const auto &c : cases) {
        resetApplicationState();
        start();
        QList<CSVDocument *> before;
        for (int i = 0; i < c.untitled; ++i)
            before.append(controller()->newDocument());
        // The first untitled window is put at a known frame so that a file replacing it can be
        // compared with it.
        CSVDocumentWindow *firstWindow = windowOf(before.first());
        firstWindow->resize(500, 300);
        firstWindow->move(70, 90);
        QApplication::processEvents();
        const QRect frame = firstWindow->geometry();
        if (c.typedInto) {
            // The event group is closed so that undo takes back exactly this edit; afterwards the
            // document has no unsaved changes but was still changed once.
            before.first()->setStringValueToRowArrayWithColumn("x", before.first()->rowArrays().value(0), 0);
            before.first()->undoManager()->closeEventGroup();
            before.first()->undoManager()->undo();
            ASSERT_FALSE(before.first()->hasUnsavedChanges()) << c.name;
        }

        CSVDocument *opened = openFile(controller(), path);
        ASSERT_NE(opened, nullptr) << c.name;
        QApplication::processEvents();
        const QList<CSVDocument *> documents = controller()->documents();
        // Replacing keeps the count unchanged, e.g. 1 untitled + 0 = 1, while staying adds the
        // opened file, e.g. 2 + 1 = 3.
        EXPECT_EQ(documents.size(), c.untitled + (c.replaced ? 0 : 1)) << c.name;
        EXPECT_EQ(documents.contains(before.first()), !c.replaced) << c.name;
        if (c.replaced)
            EXPECT_EQ(windowOf(opened)->geometry(), frame) << c.name << ": in the untitled window's place";
    }
}

TEST_F(DocumentWindowsTest, TheWindowClosedLastReopensWhereItStood)
{
    const QRect frame(150, 120, 520, 330);
    const auto place = [](CSVDocument *document, const QRect &at) {
        windowOf(document)->resize(at.size());
        windowOf(document)->move(at.topLeft());
        QApplication::processEvents();
    };
    // Frame position with client size, the same pair that place sets through move and resize.
    const auto frameOf = [](CSVDocument *document) {
        return QRect(windowOf(document)->frameGeometry().topLeft(), windowOf(document)->size());
    };
    CSVDocument *first = controller()->newDocument();
    place(first, frame);
    // A second window stays open so that closing the first does not end the application.
    CSVDocument *second = controller()->newDocument();
    first->close();
    QApplication::processEvents();

    // The first new window after the close takes the closed window's frame.
    CSVDocument *reopened = controller()->newDocument();
    EXPECT_EQ(frameOf(reopened), frame);
    // Used once: the next one is placed as new windows are.
    CSVDocument *next = controller()->newDocument();
    EXPECT_NE(frameOf(next).topLeft(), frame.topLeft());

    // A frame a shown window stands in is not taken again.
    LastClosedWindowFrame::remember(windowOf(reopened));
    CSVDocument *beside = controller()->newDocument();
    EXPECT_NE(frameOf(beside).topLeft(), frame.topLeft());

    // Kept across starts: the last window closing ends the application, and
    // both the next start's new window and its restored document stand there.
    const QString path = TestSupport::writeScratchFile("closed-last.csv", "a,b\n");
    // Every document is closed, then one file is opened, placed and closed as the very last
    // window, which ends the application and keeps its frame for the next start.
    for (CSVDocument *document : {second, reopened, next, beside})
        document->close();
    QApplication::processEvents();
    answerAssistantWhenShown({});
    CSVDocument *last = controller()->openDocumentWithContentsOfURL(path);
    ASSERT_TRUE(last);
    const QRect lastFrame(260, 140, 480, 300);
    place(last, lastFrame);
    last->close();
    QApplication::processEvents();
    start();
    // After the new start, both a new untitled window and the restored file's window stand at the
    // frame of the window closed last.
    EXPECT_EQ(frameOf(controller()->newDocument()), lastFrame);
    ASSERT_EQ(controller()->restoreDocumentsOfLastSession(), 1);
    EXPECT_EQ(frameOf(controller()->documentForPath(path)), lastFrame);
}

// Each case gives launch a missing file, which must raise an alert that stays in front of the
// window shown after it.
TEST_F(DocumentWindowsTest, AnAlertAboutAFileGivenAtTheStartStaysInFrontOfTheWindowsShownAfterIt)
{
    const QString readable = TestSupport::writeScratchFile("after.csv", "a,b\n");
    const struct
    {
        const char *name;
        QStringList files;
        const char *shownAfter; // the window the alert must stay in front of
    } cases[] = {
        {"the untitled window made because nothing opened", {QStringLiteral("/nonexistent/gone.csv")}, "Untitled"},
        {"the window of a file given after it", {QStringLiteral("/nonexistent/gone.csv"), readable}, "after.csv"},
    };
    for (const auto &c : cases) {
        resetApplicationState();
        start();
        // The armed answer lets the readable file in the second case open without waiting for
        // input.
        answerAssistantWhenShown({});
        app->openDocumentsAtLaunch(c.files);
        QApplication::processEvents();
        // The missing file opens nothing, so one document remains: an untitled one, or the
        // readable file.
        ASSERT_EQ(controller()->documents().size(), 1) << c.name;
        QWidget *shown = controller()->documents().first()->windows().value(0);
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_TRUE(shown->isVisible()) << c.name;
        // The "[*]" placeholder is stripped from the title before it is compared with the expected
        // name.
        EXPECT_EQ(shown->windowTitle().remove(QStringLiteral("[*]")), c.shownAfter) << c.name;
        auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(alert, nullptr) << c.name;
        EXPECT_TRUE(alert->text().contains(QStringLiteral("gone.csv"))) << c.name;
        // The blocked window must not hold the keyboard in the alert's place.
        EXPECT_EQ(QApplication::activeWindow(), alert) << c.name;
        // The alert is closed so that the next case starts without a modal dialog left over.
        TestSupport::closeAlerts();
    }
}

} // namespace
