/*
 * Drives the document and application controllers through the application's real start path. Each
 * fixture test wipes the defaults and the recorded session, builds a new AppController, and gives
 * documents windows that only record display calls. Dialogs are answered by timers that poll for
 * the active modal widget, because the calls under test run their own event loops and return only
 * after an answer. So an answerer is always armed before the call that shows the dialog. Several
 * tests call startApplication mid-test to act out a next start, while the scratch files, notes and
 * session on disk carry over.
 */
#include "ControllerTestSupport.h"
#include "ScreenPress.h"

#include "tabwright/application/Controller/AppController.h"
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressDescriptor.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindow.h"
#include "tabwright/application/Document/CSVReadProgress.h"
#include "tabwright/platform/DamagedFile.h"
#include "tabwright/application/Controller/DocumentController.h"
#include "tabwright/application/Controller/DocumentRestorableState.h"
#include "tabwright/platform/FileLocation.h"
#include "tabwright/platform/InterruptedWrites.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/application/Controller/RecentDocuments.h"
#include "SmallDisk.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"
#include "tabwright/platform/ThreadHandOff.h"
#include "tabwright/platform/UndoManager.h"
#include "WriteHelper.h"
#include "tabwright/platform/WriteNote.h"

#include "tabwright/FoundationExtensions/Encodings/BRTEncodingManager.h"
#include "tabwright/BRTAppKit/BRTEncodingPopUpButton/BRTEncodingPopUpButton.h"

#include <QAbstractButton>
#include <QCborArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tabwright;

using namespace ControllerTestSupport;

namespace {

// Reads one row's fields as the document holds them. The row has to exist, because QList::at
// checks its index only in debug builds.
QStringList fieldsOf(const CSVDocument &document, qsizetype row)
{
    return document.rowArrays().at(row)->fields();
}

// Fixture shared by the controller tests: SetUp gives every test wiped defaults, no recorded
// session and a freshly launched application.
class DocumentControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The wipe comes before the start, so the new AppController reads only default preferences
        // and an empty session while it launches.
        resetApplicationState();
        startApplication();
    }
    void TearDown() override
    {
        // Alerts a test left open are closed while their application still exists, and before it
        // is destroyed.
        TestSupport::closeAlerts();
        app.reset();
        // Lets events queued while the application was torn down be handled before the next test
        // builds its own.
        QApplication::processEvents();
    }

    // A new start of the application (the previous one goes first).
    void startApplication()
    {
        app.reset();
        app = std::make_unique<AppController>();
        app->applicationWillFinishLaunching();
        // From here on, each document the controller opens gets a FakeDocumentWindow, which is
        // what fakeWindowOf looks up to read and set rowSelection.
        controller()->setWindowMaker(&makeFakeWindow);
    }
    // Borrowed from the current AppController: after startApplication, a pointer taken earlier
    // belongs to the destroyed application.
    DocumentController *controller() const { return app->documentController(); }

    // Opens `path` through the assistant, choosing `separator` and pressing OK.
    CSVDocument *openWithSeparator(const QString &path, BRTCSVSeparatorType separator)
    {
        // The answerer is armed first: openDocumentWithContentsOfURL shows the assistant modally
        // and returns the document only after it has been answered.
        answerAssistantWhenShown([separator](OpenAssistantWindow *window) { chooseSeparator(window, separator); });
        return controller()->openDocumentWithContentsOfURL(path);
    }

    // The running application. Replaced by startApplication, released in TearDown.
    std::unique_ptr<AppController> app;
};

// ---------------------------------------------------------------------------
// Opening

TEST_F(DocumentControllerTest, OpeningGoesThroughTheAssistantAndTakesItsChoices)
{
    // The rows use ';', but comma is chosen in the assistant. So the first row stays the single
    // field "a;b", which shows the assistant's choice beats detection.
    const QString path = TestSupport::writeScratchFile("open.csv", "a;b\nc;d\n");
    CSVDocument *document = openWithSeparator(path, BRTCSVSeparatorComma);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(fieldsOf(*document, 0), QStringList{"a;b"}) << "read with the separator chosen, not the one detected";
    EXPECT_EQ(document->filePath(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(controller()->currentDocument(), document);
    // The recent list stores the absolute path, newest first, so a freshly opened file is entry 0.
    EXPECT_EQ(RecentDocuments::recentDocumentPaths().value(0), QFileInfo(path).absoluteFilePath());

    // The same file again: the open document comes to the front, no assistant.
    EXPECT_EQ(controller()->openDocumentWithContentsOfURL(path), document);
    // No answerer is armed for this second open. It has to return the document already open
    // without showing the assistant again, and the document count stays 1.
    EXPECT_EQ(controller()->documents().size(), 1);
}

TEST_F(DocumentControllerTest, CancellingTheAssistantOpensNothingAndSaysNothing)
{
    const QString path = TestSupport::writeScratchFile("cancel.csv", "a,b\n");
    // An empty act with accept false presses Cancel without touching any control.
    answerAssistantWhenShown({}, false);
    EXPECT_EQ(controller()->openDocumentWithContentsOfURL(path), nullptr);
    EXPECT_TRUE(controller()->documents().isEmpty());
    // closeAlerts returns how many alerts it closed; zero means a cancelled assistant reports no
    // error.
    EXPECT_EQ(TestSupport::closeAlerts(), 0);
}

// Reads taken as long ones from the first byte, the window shown at once.
class LongReads
{
public:
    // Stores the current read timing so the destructor can restore it once the test ends, whatever
    // the test set meanwhile.
    LongReads() : m_saved(CSVReadProgress::timing()) { CSVReadProgress::setTiming({0, 0}); }
    ~LongReads()
    {
        CSVReadProgress::setTiming(m_saved);
        // The before-read hook that tests install after building a LongReads is cleared here too,
        // so no hook outlives the scope that set it.
        CSVReadProgress::setBeforeReadHook({});
    }

private:
    // Timing in force before this guard, put back on destruction.
    CSVReadProgress::Timing m_saved;
};

TEST_F(DocumentControllerTest, ALongReadShowsProgressAndItsCancelOpensNothing)
{
    const LongReads longReads;
    const QString path = TestSupport::writeScratchFile("long-read.csv", "a,b\n1,2\n");
    // The read waits for the user's answer, as a slow one would.
    CSVReadProgress::setBeforeReadHook([](const BRTProgressDescriptor &progress) {
        // The 10 s deadline bounds the read if the cancel press never arrives, so the test fails
        // instead of hanging.
        const QDeadlineTimer deadline(10000);
        while (!progress.isCancelled() && !deadline.hasExpired())
            QThread::msleep(5);
    });
    // Filled in by the timer below while the modal read is under way, and checked once the open
    // call has returned.
    QString shownTitle;
    bool cancelOffered = false;
    QTimer press;
    // Every 10 ms until the progress window shows: records its title and whether Cancel is
    // enabled, presses Cancel, then stops. So Cancel is pressed exactly once.
    QObject::connect(&press, &QTimer::timeout, [&] {
        BRTProgressWindow *window = TestSupport::shownWindow<BRTProgressWindow>();
        if (!window)
            return;
        shownTitle = window->titleTextField()->text();
        cancelOffered = window->cancelButton()->isEnabled();
        ScreenPress::click(window->cancelButton());
        press.stop();
    });
    press.start(10);
    // The assistant is answered with its own defaults; the progress window comes only after it is
    // accepted.
    answerAssistantWhenShown({});
    EXPECT_EQ(controller()->openDocumentWithContentsOfURL(path), nullptr);
    EXPECT_TRUE(shownTitle.contains("long-read.csv")) << shownTitle.toStdString();
    EXPECT_TRUE(cancelOffered);
    EXPECT_TRUE(controller()->documents().isEmpty());
    // The cancelled read must leave no alert, unlike the refused files further down, each of which
    // leaves exactly one.
    EXPECT_EQ(TestSupport::closeAlerts(), 0) << "a cancelled read is no failure";
    EXPECT_EQ(TestSupport::shownWindow<BRTProgressWindow>(), nullptr);

    // Not cancelled, the same long read opens the file as any other.
    CSVReadProgress::setBeforeReadHook({});
    answerAssistantWhenShown({});
    CSVDocument *document = controller()->openDocumentWithContentsOfURL(path);
    ASSERT_NE(document, nullptr);
    // Row 1 is "1,2" read with the default separator, which shows that the same long read
    // completes normally.
    EXPECT_EQ(fieldsOf(*document, 1), (QStringList{"1", "2"}));
    EXPECT_EQ(TestSupport::shownWindow<BRTProgressWindow>(), nullptr);
}

namespace {

// Returns the informative text of the first visible message box among the top-level widgets, or an
// empty string if none is shown. So a missing alert makes the contains() checks fail.
QString shownAlertText()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *alert = qobject_cast<QMessageBox *>(widget); alert && alert->isVisible())
            return alert->informativeText();
    }
    return {};
}

} // namespace

TEST_F(DocumentControllerTest, WhatIsNotAReadableFileIsRefusedBeforeTheAssistantReadsIt)
{
    // Scratch folder used for the missing-file and folder cases; the FIFO is made inside it.
    const QString folder = TestSupport::scratchDirectory();
    const QString fifo = folder + "/pipe.csv";
    QFile::remove(fifo);
    // A named pipe made with mkfifo: it exists and can be opened, but it is no regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString unreadable = TestSupport::writeScratchFile("unreadable.csv", "a,b\n");
    // Owner write permission only, so an ordinary user gets Permission denied when reading.
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    // Root passes file read permission checks, so the unreadable case has no expected message
    // there and is skipped in the loop.
    const bool runsAsRoot = ::geteuid() == 0;
    const struct
    {
        QString path;
        QString message;
    } cases[] = {
        {folder + "/no such file.csv", "does not exist"},
        {folder, "is a folder, not a file"},
        {fifo, "is not a regular file"},
        {unreadable, runsAsRoot ? QString() : "can't be read: Permission denied"},
    };
    // A document opened first serves as the import target. Its single row lets the loop check that
    // no refused file added rows.
    const QString target = TestSupport::writeScratchFile("import-target.csv", "1,2\n");
    CSVDocument *document = openWithSeparator(target, BRTCSVSeparatorComma);
    ASSERT_NE(document, nullptr);
    QStringList chosen;
    // The panel returns `chosen` by reference, so assigning `chosen` in each pass decides which
    // file insertDocument tries to import.
    controller()->setOpenPanel([&chosen](QWidget *, const QString &) { return chosen; });
    for (const auto &c : cases) {
        if (c.message.isEmpty())
            continue;
        // Open and Import alike: an alert, no assistant, nothing read.
        EXPECT_EQ(controller()->openDocumentWithContentsOfURL(c.path), nullptr);
        EXPECT_TRUE(shownAlertText().contains(c.message)) << shownAlertText().toStdString();
        // Exactly one alert per refused path: the open shows one and no more, before the import is
        // tried.
        EXPECT_EQ(TestSupport::closeAlerts(), 1);
        chosen = {c.path};
        controller()->insertDocument(document);
        EXPECT_TRUE(shownAlertText().contains(c.message)) << shownAlertText().toStdString();
        EXPECT_EQ(TestSupport::closeAlerts(), 1);
        // Still the one row of "1,2": a refused import appends nothing.
        EXPECT_EQ(document->rowArrays().size(), 1);
    }
    // Only the import target is open after all refused paths.
    EXPECT_EQ(controller()->documents().size(), 1);
    QFile::remove(fifo);
}

TEST_F(DocumentControllerTest, OpenAndImportTakeTheFilesOfTheOpenPanel)
{
    const QString first = TestSupport::writeScratchFile("panel1.csv", "1,2\n");
    const QString second = TestSupport::writeScratchFile("panel2.csv", "3,4\n5,6\n");
    QStringList chosen{first, second};
    // Both Open and Import ask this panel; here it returns both scratch files.
    controller()->setOpenPanel([&chosen](QWidget *, const QString &) { return chosen; });

    {
        // Answers with OK every assistant that shows while in scope, one per chosen file. It is
        // destroyed before the single-shot answerers below are armed.
        const AssistantsAnswered answered;
        controller()->openDocument();
    }
    // Two files chosen, two documents: openDocument opens each file of the panel.
    ASSERT_EQ(controller()->documents().size(), 2);

    // Import appends the rows of the last chosen file to the given document.
    CSVDocument *target = controller()->documents().first();
    answerAssistantWhenShown({});
    controller()->insertDocument(target);
    ASSERT_EQ(target->rowArrays().size(), 3);
    EXPECT_EQ(fieldsOf(*target, 2), (QStringList{"5", "6"}));
    target->undoManager()->undo();
    // A single undo takes away both imported rows, back to the one row.
    EXPECT_EQ(target->rowArrays().size(), 1) << "the import is one undoable step";

    // Cancelling the import assistant changes nothing; a cancelled panel asks nothing.
    answerAssistantWhenShown({}, false);
    // The assistant answered with Cancel: the row count stays 1.
    controller()->insertDocument(target);
    EXPECT_EQ(target->rowArrays().size(), 1);
    // An empty panel result: insertDocument returns without showing an assistant, as none is armed
    // for it.
    chosen.clear();
    controller()->insertDocument(target);
    EXPECT_EQ(target->rowArrays().size(), 1);
}

TEST_F(DocumentControllerTest, NewDocumentFromSelectionCopiesTheSelectedRows)
{
    const QString path = TestSupport::writeScratchFile("selection.csv", "a;1\nb;2\nc;3\n");
    // Semicolon chosen so that "a;1" splits into two fields, and so the copy's preset can be
    // checked below.
    CSVDocument *source = openWithSeparator(path, BRTCSVSeparatorSemicolon);
    ASSERT_NE(source, nullptr);
    // With no rows selected the action is disabled for this document.
    EXPECT_FALSE(controller()->validateAction("newDocumentFromSelection", source)) << "nothing selected";

    // Rows 1 and 2, "b;2" and "c;3", are selected through the recording window the controller
    // made.
    fakeWindowOf(source)->rowSelection = IndexSet({1, 2});
    ASSERT_TRUE(controller()->validateAction("newDocumentFromSelection", source));
    CSVDocument *made = controller()->newDocumentFromSelection(source);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->rowArrays().size(), 2);
    EXPECT_EQ(fieldsOf(*made, 0), (QStringList{"b", "2"}));
    // The row objects differ from the source's, so an edit of the copy cannot reach the source,
    // which is shown at the end.
    EXPECT_NE(made->rowArrays().at(0).data(), source->rowArrays().at(1).data()) << "new row objects";
    EXPECT_TRUE(made->filePath().isEmpty());
    // The copy takes its import preset from the source, so it keeps the semicolon.
    EXPECT_EQ(made->importPreset()->separatorType(), BRTCSVSeparatorSemicolon);
    // Its rows are in no file: closing it asks.
    EXPECT_TRUE(made->isDocumentEdited());
    // The close asks, and Cancel keeps the document open, because its rows exist in no file.
    made->performClose();
    QMessageBox *question = TestSupport::waitForAlert();
    ASSERT_TRUE(question);
    TestSupport::clickAlertButton(question, QMessageBox::Cancel);
    QApplication::processEvents();
    EXPECT_FALSE(made->isClosed());

    made->setStringValueToRowArrayWithColumn("changed", made->rowArrays().at(0), 0);
    // Row 1 of the source is still "b" after the copy's first row was changed.
    EXPECT_EQ(fieldsOf(*source, 1).value(0), "b") << "editing the copy leaves the source alone";
}

// As a save writes them: the shown columns in their order, removed ones left.
TEST_F(DocumentControllerTest, NewDocumentFromSelectionTakesTheShownColumnsInTheirOrder)
{
    const QString path = TestSupport::writeScratchFile("shown.csv", "a;b;c;d\ne;f;g;h\n");
    CSVDocument *source = openWithSeparator(path, BRTCSVSeparatorSemicolon);
    ASSERT_NE(source, nullptr);
    // Shown columns start as a b c d; moving index 2 to 0 gives c a b d.
    source->moveTableColumnFromIndexToIndex(2, 0);              // shown: c a b d
    // Removing the column now at index 2, b, leaves c a d.
    source->removeTableColumn(source->tableColumns().at(2)); // shown: c a d
    fakeWindowOf(source)->rowSelection = IndexSet(1);
    CSVDocument *made = controller()->newDocumentFromSelection(source);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->numberOfColumns(), 3);
    // Row 1, "e;f;g;h", copied in the shown order c a d, gives g e h.
    EXPECT_EQ(fieldsOf(*made, 0), (QStringList{"g", "e", "h"}));
}

TEST_F(DocumentControllerTest, MenuValidationFollowsTheDocument)
{
    // One untitled document; each case sets whether it is editable before validating.
    CSVDocument *document = controller()->newDocument();
    struct Case
    {
        const char *action;
        CSVDocument *document;
        bool editable;
        bool enabled;
    } cases[] = {
        {"insertDocument", document, true, true},
        {"insertDocument", document, false, false},
        {"insertDocument", nullptr, true, false},
        {"newDocumentFromSelection", nullptr, true, false},
        {"someOtherAction", nullptr, true, true},
    };
    for (const Case &c : cases) {
        document->setIsEditable(c.editable);
        EXPECT_EQ(controller()->validateAction(c.action, c.document), c.enabled) << c.action;
    }
}

// ---------------------------------------------------------------------------
// Autosave

TEST_F(DocumentControllerTest, TheAutosaveIntervalFollowsThePreferences)
{
    const struct
    {
        qint64 minutes;
        int intervalMs; // 0: no timer
    } cases[] = {{5, 300000}, {1, 60000}, {0, 0}, {-3, 0}};
    for (const auto &c : cases) {
        UserDefaults::standardUserDefaults()->setIntegerForKey(c.minutes, TBWDefaultAutoSaveTimeKey);
        // The interval is read again only when this notification is posted, so changing the
        // default alone would not change the timer.
        NotificationCenter::defaultCenter()->postNotificationName(CSVDocument::PrefsChangedNotification);
        const QTimer *timer = controller()->autosaveTimer();
        if (c.intervalMs == 0) {
            EXPECT_EQ(timer, nullptr) << c.minutes;
        } else {
            ASSERT_NE(timer, nullptr) << c.minutes;
            // A running repeating timer, not a one-shot.
            EXPECT_TRUE(timer->isActive());
            EXPECT_FALSE(timer->isSingleShot());
            EXPECT_EQ(timer->interval(), c.intervalMs);
        }
    }
}

TEST_F(DocumentControllerTest, AutosaveWritesOnlyEditedEditableDocumentsWithAFile)
{
    // One document per case: `saved` says whether the autosave is expected to write that file.
    struct Case
    {
        const char *name;
        bool edit;
        bool readOnly;
        bool saved;
        bool changedBehind = false;
    } cases[] = {
        {"edited.csv", true, false, true},
        {"unchanged.csv", false, false, false},
        {"readonly.csv", true, true, false},
        // Another program wrote it: the user is asked at the next save.
        {"changed.csv", true, false, false, true},
    };
    std::vector<std::pair<const Case *, CSVDocument *>> opened;
    // Each file starts as "untouched\n" unless it will be changed behind the document. That file
    // starts as "x,y\n" and is written back to "untouched\n" after it is opened.
    for (const Case &c : cases) {
        // Any write over the file shows.
        const QString path = TestSupport::writeScratchFile(c.name, c.changedBehind ? "x,y\n" : "untouched\n");
        CSVDocument *document = openWithSeparator(path, BRTCSVSeparatorComma);
        ASSERT_NE(document, nullptr);
        if (c.edit)
            document->setStringValueToRowArrayWithColumn("edited", document->rowArrays().at(0), 0);
        QApplication::processEvents(); // ends the undo group: the document is edited
        if (c.readOnly)
            document->setIsEditable(false);
        if (c.changedBehind)
            TestSupport::writeScratchFile(c.name, "untouched\n");
        opened.emplace_back(&c, document);
    }
    CSVDocument *untitled = controller()->newDocument();
    // An edited document with no file, which autosave has no path to write to.
    untitled->setStringValueToRowArrayWithColumn("edited", untitled->rowArrays().at(0), 0);
    QApplication::processEvents();
    ASSERT_TRUE(untitled->isDocumentEdited());

    // One tick of the timer, called directly instead of waiting for it.
    controller()->autosaveDoTimer();

    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no save panel for the untitled document";
    EXPECT_TRUE(untitled->isDocumentEdited());
    for (const auto &[c, document] : opened) {
        const QByteArray contents = TestSupport::fileContents(document->filePath());
        // Every file was "untouched\n" before the tick, so any other content means it was written.
        EXPECT_EQ(contents != "untouched\n", c->saved) << c->name << ": " << contents.toStdString();
        // A read-only document never counts as edited, but keeps its changes.
        EXPECT_EQ(document->isDocumentEdited(), c->edit && !c->saved && !c->readOnly) << c->name;
        EXPECT_EQ(document->hasUnsavedChanges(), c->edit && !c->saved) << c->name;
    }
}

// ---------------------------------------------------------------------------
// Start, quit and restore

TEST_F(DocumentControllerTest, AnUntitledDocumentOpensAtStartOnlyWhenWantedAndNothingElseOpened)
{
    // No files named and the default on, so one untitled document is opened.
    app->openDocumentsAtLaunch({});
    ASSERT_EQ(controller()->documents().size(), 1) << "TBWDefaultOpenEmptyDocumentKey is on by default";
    EXPECT_TRUE(controller()->documents().first()->filePath().isEmpty());

    // The defaults are wiped too, and the key is then switched off after the start.
    // openDocumentsAtLaunch reads it only when called.
    resetApplicationState();
    startApplication();
    UserDefaults::standardUserDefaults()->setBoolForKey(false, TBWDefaultOpenEmptyDocumentKey);
    app->openDocumentsAtLaunch({});
    EXPECT_TRUE(controller()->documents().isEmpty());

    startApplication();
    UserDefaults::standardUserDefaults()->setBoolForKey(true, TBWDefaultOpenEmptyDocumentKey);
    const QString path = TestSupport::writeScratchFile("argument.csv", "1,2\n");
    // The launch argument goes through the assistant, and with a file opened no untitled document
    // is added, though the key is on.
    answerAssistantWhenShown({});
    app->openDocumentsAtLaunch({path});
    ASSERT_EQ(controller()->documents().size(), 1);
    EXPECT_EQ(controller()->documents().first()->filePath(), QFileInfo(path).absoluteFilePath());
}

TEST_F(DocumentControllerTest, QuitAsksAboutEditedDocumentsAndACancelKeepsThemOpen)
{
    const QString path = TestSupport::writeScratchFile("ask.csv", "1,2\n");
    CSVDocument *document = openWithSeparator(path, BRTCSVSeparatorComma);
    ASSERT_NE(document, nullptr);
    document->setStringValueToRowArrayWithColumn("9", document->rowArrays().at(0), 0);
    QApplication::processEvents();

    // Left empty until the callback runs, so the check can tell "not called" from "called with
    // false".
    std::optional<bool> closedAll;
    controller()->reviewUnsavedDocumentsThenClose([&](bool closed) { closedAll = closed; });
    auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr) << "Save / Don't Save / Cancel";
    // reject() is what Escape does, and it counts as Cancel: the callback gets false and the
    // document stays open.
    question->reject(); // Escape: Cancel
    QApplication::processEvents();
    EXPECT_EQ(closedAll, false);
    EXPECT_EQ(controller()->documents().size(), 1);

    closedAll.reset();
    controller()->reviewUnsavedDocumentsThenClose([&](bool closed) { closedAll = closed; });
    question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    ASSERT_NE(question, nullptr);
    // The question is gone once answered: nothing of it is looked at after.
    for (QAbstractButton *button : question->buttons()) {
        // The Don't Save button is found by its role, not its text.
        if (question->buttonRole(button) == QMessageBox::DestructiveRole) {
            ScreenPress::click(button); // Don't Save
            break;
        }
    }
    QApplication::processEvents();
    EXPECT_EQ(closedAll, true);
    EXPECT_TRUE(controller()->documents().isEmpty());
    // Closed without saving: the edit "9" never reached the file.
    EXPECT_EQ(TestSupport::fileContents(path), "1,2\n");
}

TEST_F(DocumentControllerTest, TheDocumentsOfTheLastRunComeBackWithoutTheAssistant)
{
    const QString kept = TestSupport::writeScratchFile("kept.csv", "a;1\nb;2\nc;3\n");
    const QString gone = TestSupport::writeScratchFile("gone.csv", "x;y\n");
    CSVDocument *first = openWithSeparator(kept, BRTCSVSeparatorSemicolon);
    ASSERT_NE(openWithSeparator(gone, BRTCSVSeparatorSemicolon), nullptr);
    ASSERT_NE(first, nullptr);
    // The selection is recorded with the session and should come back unchanged at the next start.
    fakeWindowOf(first)->rowSelection = IndexSet({0, 2});
    std::optional<bool> closedAll;
    controller()->reviewUnsavedDocumentsThenClose([&](bool closed) { closedAll = closed; });
    // Nothing was edited, so no question is shown and the callback has run by the time the call
    // returns.
    ASSERT_EQ(closedAll, true);
    // Removed after the session was recorded, so its entry points at a missing file at the next
    // start.
    QFile::remove(gone);

    // The next start: no assistant may come up (nobody would answer it).
    startApplication();
    // Restoring the last session depends on this key, set before openDocumentsAtLaunch reads it.
    UserDefaults::standardUserDefaults()->setBoolForKey(true, TBWDefaultOpenLastEditedDocumentKey);
    app->openDocumentsAtLaunch({});
    ASSERT_EQ(controller()->documents().size(), 1) << "the missing file is skipped, no untitled one";
    CSVDocument *restored = controller()->documents().first();
    EXPECT_EQ(restored->filePath(), QFileInfo(kept).absoluteFilePath());
    // Row 1 splits into "b" and "2" only with the semicolon stored in the session, since no
    // assistant runs.
    EXPECT_EQ(fieldsOf(*restored, 1), (QStringList{"b", "2"})) << "read with the stored separator";
    EXPECT_EQ(restored->importPreset()->separatorType(), BRTCSVSeparatorSemicolon);
    EXPECT_EQ(fakeWindowOf(restored)->rowSelection, IndexSet({0, 2}));
}

TEST_F(DocumentControllerTest, ADamagedPreferencesFileSetAsideIsToldOnceAtStart)
{
    DamagedFile::takeCopiesToTell();
    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    // A valid value is synchronized first, so a real preferences file exists to be damaged.
    defaults->setIntegerForKey(1, "BeforeDamage");
    defaults->synchronize();
    const QString path = defaults->fileName();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwrites the preferences file with text that is no preferences file at all.
        file.write("not a preferences file at all, longer than the one it replaced");
    }
    defaults->setIntegerForKey(2, "AfterDamage");
    // This synchronize finds the file damaged and puts it aside under the .damaged name checked
    // next.
    defaults->synchronize();
    ASSERT_TRUE(QFileInfo::exists(path + ".damaged"));

    // The report about the set-aside file is shown here, at the end of launching.
    app->applicationDidFinishLaunching();
    QMessageBox *told = nullptr;
    // The last visible message box wins, whatever order the top-level widgets come in.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            told = box;
    }
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(told->informativeText().contains(path + ".damaged")) << told->informativeText().toStdString();
    // A non-modal box tells the user without blocking the start.
    EXPECT_FALSE(told->isModal()) << "told, not asked";
    told->close();
    QApplication::processEvents();

    // Damaged again in this run, it is set aside again but told no more.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("damaged a second time, and again longer than the one before");
    }
    defaults->setIntegerForKey(3, "AfterDamage");
    // The second damage replaces the .damaged copy, which now holds the second text.
    defaults->synchronize();
    EXPECT_TRUE(TestSupport::fileContents(path + ".damaged").startsWith("damaged a second time"));
    // A second call shows nothing in the same run.
    EXPECT_EQ(app->tellAboutDamagedFiles(), nullptr);
    QFile::remove(path + ".damaged");
}

TEST_F(DocumentControllerTest, ALargeSessionComesBackPartByPartAndAQuitMeanwhileKeepsIt)
{
    UserDefaults::standardUserDefaults()->setBoolForKey(true, TBWDefaultOpenLastEditedDocumentKey);
    // Twelve more entries than are restored at once, so some are left pending.
    const qsizetype count = DocumentController::RestoredAtOnce + 12;
    QList<RestorableSession::Entry> entries;
    for (qsizetype i = 0; i < count; ++i) {
        const QString path = TestSupport::writeScratchFile(QString("session%1.csv").arg(i), "a,b\n");
        // An empty state map and empty trailing field: only the paths matter here.
        entries.append({QFileInfo(path).absoluteFilePath(), QCborMap(), {}});
    }
    ASSERT_TRUE(RestorableSession().save(entries));

    // The return value counts every session entry, including those not opened yet.
    EXPECT_EQ(controller()->restoreDocumentsOfLastSession(), count);
    // Usable at once: the first windows are there, the rest follow.
    EXPECT_EQ(controller()->documents().size(), DocumentController::RestoredAtOnce);
    // All 12 entries past the first batch are still waiting.
    EXPECT_EQ(controller()->pendingRestoreCount(), count - DocumentController::RestoredAtOnce);
    QApplication::processEvents();
    // One pass of the event loop restores at least one more document.
    EXPECT_GT(controller()->documents().size(), DocumentController::RestoredAtOnce);

    // Quitting before all came back records the whole session still.
    std::optional<bool> closedAll;
    controller()->reviewUnsavedDocumentsThenClose([&](bool closed) { closedAll = closed; });
    ASSERT_EQ(closedAll, true);
    QStringList recorded;
    for (const RestorableSession::Entry &entry : RestorableSession().load())
        recorded.append(entry.path);
    QStringList expected;
    for (const RestorableSession::Entry &entry : entries)
        expected.append(entry.path);
    // Entries still pending at the quit are recorded too, in their original order.
    EXPECT_EQ(recorded, expected);

    startApplication();
    app->openDocumentsAtLaunch({});
    // The next start restores all of them, in batches, until none is pending.
    EXPECT_TRUE(TestSupport::waitFor([&] { return controller()->documents().size() == count; }));
    EXPECT_EQ(controller()->pendingRestoreCount(), 0);
}

TEST_F(DocumentControllerTest, ClosingTheLastWindowKeepsItsDocumentForTheNextStart)
{
    const QString first = TestSupport::writeScratchFile("last1.csv", "1\n");
    const QString second = TestSupport::writeScratchFile("last2.csv", "2\n");
    CSVDocument *one = openWithSeparator(first, BRTCSVSeparatorComma);
    CSVDocument *two = openWithSeparator(second, BRTCSVSeparatorComma);
    // Closing a window while another is open drops its document from the session.
    one->close(); // another window is still open: it is gone for good
    // The last window's document is recorded, so the session holds only last2.
    two->close(); // the last one: the application ends with it
    QApplication::processEvents();

    const QList<RestorableSession::Entry> entries = RestorableSession().load();
    // Only the document of the last window is recorded.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().path, QFileInfo(second).absoluteFilePath());
}

TEST(RestorableSessionTest, TheSameDocumentsLeaveTheFileAsItIs)
{
    const QString path = TestSupport::writeScratchFile("session.cbor", "");
    // A session object over its own scratch file, so the application's session is not touched.
    const RestorableSession session(path);
    const QList<RestorableSession::Entry> entries{{QStringLiteral("/tmp/a.csv"), QCborMap{{QStringLiteral("k"), 1}}}};
    ASSERT_TRUE(session.save(entries));
    const QDateTime written = QFileInfo(path).lastModified();
    // The pause gives a rewrite time to show in the file's modification time.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(session.save(entries));
    EXPECT_EQ(QFileInfo(path).lastModified(), written) << "rewritten unchanged";
    // Entries that differ are written, so load then returns the empty list just saved.
    ASSERT_TRUE(session.save({}));
    EXPECT_TRUE(session.load().isEmpty()) << "a change is written";
}

TEST(RestorableSessionTest, AFullDiskKeepsThePreviousSession)
{
    // A small separate disk: it is filled so a larger session cannot be written.
    SmallDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << SmallDisk::whatItNeeds();
    const RestorableSession session(disk.filePath(QStringLiteral("WindowState.cbor")));
    QList<RestorableSession::Entry> entries{{QStringLiteral("/tmp/kept.csv"), QCborMap{{QStringLiteral("k"), 1}}}};
    // One entry fits, and its bytes are kept to compare against after the failed save.
    ASSERT_TRUE(session.save(entries));
    const QByteArray previous = TestSupport::fileContents(session.filePath());
    ASSERT_TRUE(disk.fill(0));
    // Far more than the little room a partly filled page may still offer.
    for (int i = 0; i < 200; ++i)
        entries.append({QStringLiteral("/tmp/%1.csv").arg(i), QCborMap{{QStringLiteral("k"), QString(200, u'x')}}});
    // The 200 added entries, each with a 200-character value, cannot be written, and the save
    // reports false.
    EXPECT_FALSE(session.save(entries));
    // The previous bytes stay in place, so the old one-entry session still loads.
    EXPECT_EQ(TestSupport::fileContents(session.filePath()), previous);
    ASSERT_EQ(session.load().size(), 1);
}

TEST(DocumentRestorableStateTest, TheSelectionIsRestoredOnlyWhenItFitsTheRows)
{
    const struct
    {
        IndexSet stored;
        IndexSet expected;
    } cases[] = {
        {IndexSet({1, 3}), IndexSet({1, 3})},
        {IndexSet({1, 4}), IndexSet()}, // 4 == row count
        {IndexSet(), IndexSet()},
    };
    for (const auto &c : cases) {
        CSVDocument document;
        // Four rows, indexes 0 to 3.
        document.setRowArrays({CSVRow::rowWithFields({u"a"}), CSVRow::rowWithFields({u"b"}),
                               CSVRow::rowWithFields({u"c"}), CSVRow::rowWithFields({u"d"})});
        RecordingDocumentDisplay display(&document);
        // Set through the recording display, which is where the encoder takes the selection from.
        display.rowSelection = c.stored;
        QCborMap coder;
        DocumentRestorableState::encodeRestorableStateWithCoder(document, coder);
        EXPECT_TRUE(coder.contains(QStringLiteral("ImportPreset")));
        EXPECT_FALSE(coder.contains(QStringLiteral("DOExportPreset"))) << "no export preset yet";
        // Cleared between encoding and restoring, so only the restore can bring a selection back.
        display.rowSelection = IndexSet();
        DocumentRestorableState::restoreStateWithCoder(document, coder);
        // {1, 3} fits and comes back. {1, 4} reaches past row 3, so no selection is restored, not
        // even index 1.
        EXPECT_EQ(display.rowSelection, c.expected) << c.stored.description().toStdString();
    }
    // An archived range starting at -1 is refused and yields an empty set.
    EXPECT_TRUE(DocumentRestorableState::indexSetFromArchive(QCborArray{QCborArray{-1, 2}}).isEmpty());
    IndexSet large(IndexRange{0, 1000000});
    // A million consecutive indexes are archived as one range element.
    EXPECT_EQ(DocumentRestorableState::archivedIndexSet(large).toArray().size(), 1) << "ranges, not indexes";
}

TEST(RecentDocumentsTest, NewestFirstEachOnceAtMostTen)
{
    UserDefaults::standardUserDefaults()->resetAll();
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << TestSupport::writeScratchFile(QString("recent%1.csv").arg(i), "1\n");
    // After these twelve notes the newest is paths[11], and only ten are kept.
    for (const QString &path : paths)
        RecentDocuments::noteNewRecentDocumentPath(path);
    // Noting paths[5] again moves it to the front instead of adding a second entry.
    RecentDocuments::noteNewRecentDocumentPath(paths[5]);
    const QStringList recent = RecentDocuments::recentDocumentPaths();
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent[0], paths[5]);
    // Noting paths[5] again leaves paths[11] next in line.
    EXPECT_EQ(recent[1], paths[11]);
    EXPECT_EQ(recent.count(paths[5]), 1);
    QFile::remove(paths[11]);
    // Missing files are dropped when the list is read.
    EXPECT_FALSE(RecentDocuments::recentDocumentPaths().contains(paths[11])) << "missing files are left out";
    RecentDocuments::clearRecentDocuments();
    EXPECT_TRUE(RecentDocuments::recentDocumentPaths().isEmpty());
}

TEST(RecentDocumentsTest, AStoredListOfAnyLengthOrKindIsCutToTheKeptLength)
{
    // Another program, or a hand, filled the preferences: only as many
    // entries as the list keeps are ever looked at, each once.
    UserDefaults::standardUserDefaults()->resetAll();
    const QString existing = TestSupport::writeScratchFile("kept-recent.csv", "1\n");
    // A number, an empty string and a duplicate sit among the first entries; none of them may show
    // up.
    QVariantList stored{existing, 42, QString(), existing};
    for (int i = 0; i < 200000; ++i)
        stored.append(QStringLiteral("/nonexistent/recent-%1.csv").arg(i));
    // An existing file placed after 200,000 missing paths lies past the ten looked at, so it is
    // not returned.
    stored.append(TestSupport::writeScratchFile("beyond-recent.csv", "1\n"));
    UserDefaults::standardUserDefaults()->setObjectForKey(stored, RecentDocuments::DefaultsKey);
    EXPECT_EQ(RecentDocuments::recentDocumentPaths(), QStringList{existing}) << "the rest lies beyond the kept ten";

    const QString opened = TestSupport::writeScratchFile("opened-recent.csv", "1\n");
    RecentDocuments::noteNewRecentDocumentPath(opened);
    // Noting a path writes back a stored list cut to the maximum length.
    EXPECT_EQ(UserDefaults::standardUserDefaults()->arrayForKey(RecentDocuments::DefaultsKey).size(),
              RecentDocuments::maximumCount());
    // The newly noted file first, then the one valid earlier entry.
    EXPECT_EQ(RecentDocuments::recentDocumentPaths(), (QStringList{opened, existing}));
}

// ---------------------------------------------------------------------------
// Reopen with encoding

TEST_F(DocumentControllerTest, TheReopenMenuListsUnicodeFirstWithoutCheckMarksAndNeedsADocumentWithAFile)
{
    QMenu menu;
    // Each item carries its encoding as a quint64 in its data, read back below.
    app->buildReopenWithEncodingMenu(&menu);
    ASSERT_GT(menu.actions().size(), 10);
    QList<StringEncoding> tags;
    for (QAction *item : menu.actions())
        tags << item->data().value<quint64>();
    // The items follow the manager's list exactly, so the menu keeps that order.
    EXPECT_EQ(tags, BRTEncodingManager::allAvailableStringEncodings()) << "the menu keeps the sorted order";
    const qsizetype utf8 = tags.indexOf(StringEncodings::UTF8);
    const qsizetype latin1 = tags.indexOf(StringEncodings::ISOLatin1);
    ASSERT_GE(utf8, 0);
    ASSERT_GE(latin1, 0);
    EXPECT_LT(utf8, latin1) << "Unicode forms come first";
    EXPECT_LT(tags.indexOf(StringEncodings::UTF16), latin1);

    EXPECT_FALSE(app->validateReopenWithEncoding()) << "no document";
    controller()->newDocument();
    // An untitled document has no file to reread, so the item stays disabled.
    EXPECT_FALSE(app->validateReopenWithEncoding()) << "untitled";

    const QString path = TestSupport::writeScratchFile("latin1.csv", "caf\xe9,1\n");
    answerAssistantWhenShown([](OpenAssistantWindow *window) {
        // UTF-8 is chosen for a file whose byte after "caf" is not valid UTF-8, so the Latin-1
        // reopen below has something to change.
        const int index = window->encodingPopUp()->findData(QVariant::fromValue<quint64>(StringEncodings::UTF8));
        window->encodingPopUp()->setCurrentIndex(index);
    });
    CSVDocument *document = controller()->openDocumentWithContentsOfURL(path);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(app->validateReopenWithEncoding());
    // The items carry no check mark, before and after a reopening.
    const auto checkable = [&menu] {
        // Counts items that are checkable or checked. Zero means no item ever shows a check mark.
        return std::count_if(menu.actions().cbegin(), menu.actions().cend(),
                             [](const QAction *item) { return item->isCheckable() || item->isChecked(); });
    };
    EXPECT_EQ(checkable(), 0);
    // Triggering the Latin-1 item rereads the document at once, with no question, since it was not
    // edited.
    menu.actions().at(latin1)->trigger();
    EXPECT_EQ(fieldsOf(*document, 0).value(0), QString::fromUtf8("café"));
    EXPECT_EQ(checkable(), 0);
}

} // namespace

TEST(RestorableSessionTest, ADamagedFileIsKeptBesideTheNewOne)
{
    // The length is given because the literal holds a zero byte, where a QByteArray built without
    // a length would stop.
    const QByteArray damaged("\xff\x00 not an archive", 17);
    const QString path = TestSupport::writeScratchFile("damaged-session.cbor", damaged);
    const RestorableSession session(path);
    // A damaged file loads as no entries instead of failing.
    EXPECT_TRUE(session.load().isEmpty());
    ASSERT_TRUE(session.save({{QStringLiteral("/tmp/a.csv"), QCborMap{{QStringLiteral("k"), 1}}}}));
    // Saving over the damaged file first moves its exact bytes to the .damaged name.
    EXPECT_EQ(TestSupport::fileContents(path + ".damaged"), damaged);
    EXPECT_EQ(session.load().size(), 1);
}

// ---------------------------------------------------------------------------
// Saving while reading, interrupted saves, names by their bytes

TEST_F(DocumentControllerTest, AutosaveWaitsWhileTheDocumentIsRead)
{
    // Autosave every minute. handlePrefsChange is called directly, so the timer exists before the
    // reads.
    UserDefaults::standardUserDefaults()->setIntegerForKey(1, TBWDefaultAutoSaveTimeKey);
    controller()->handlePrefsChange();
    const QByteArray onDisk = "a,b\n1,2\n";
    const struct {
        const char *name;
        std::function<void(CSVDocument *)> reread;
    } cases[] = {
        {"revert",
         [](CSVDocument *document) {
             Error error;
             EXPECT_TRUE(document->revertToContentsOfFile(document->filePath(), CSVDocument::DocumentType, &error));
         }},
        {"reopen with another encoding",
         [](CSVDocument *document) {
             // Reread by reopening with an encoding. The document is edited, so a question comes
             // first.
             document->reopenWithEncoding(StringEncodings::UTF8);
             // The question about the edits, answered with Discard and Reopen.
             QMessageBox *question = TestSupport::waitForAlert(10000);
             ASSERT_NE(question, nullptr);
             // The question is gone once answered: nothing of it is looked at after.
             for (QAbstractButton *button : question->buttons()) {
                 // The button is found by its localized label, the only thing that marks it here.
                 if (button->text() == localizedString(QStringLiteral("LSAReopenDiscardChanges"))) {
                     ScreenPress::click(button);
                     break;
                 }
             }
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TestSupport::writeScratchFile("read-while-autosaved.csv", onDisk);
        CSVDocument *document = openWithSeparator(path, BRTCSVSeparatorComma);
        ASSERT_NE(document, nullptr);
        // An edit that each reread throws away; the autosave during the read must not write it.
        document->setStringValueToRowArrayWithColumn("discarded", document->rowArrays().at(0), 0);
        QApplication::processEvents();
        ASSERT_TRUE(document->isDocumentEdited());

        // A long read on a pool thread: the autosave timer fires meanwhile.
        const LongReads longReads;
        std::atomic<bool> autosaveRan{false};
        // Runs at the start of the read, off the interface thread. It hands the autosave to the
        // controller's thread and waits up to 10 s for it to finish.
        CSVReadProgress::setBeforeReadHook([this, &autosaveRan](const BRTProgressDescriptor &) {
            ThreadHandOff::send(
                [this, &autosaveRan] {
                    controller()->autosaveDoTimer();
                    autosaveRan = true;
                },
                [this](auto &&job) { QMetaObject::invokeMethod(controller(), std::move(job), Qt::QueuedConnection); });
            const QDeadlineTimer deadline(10000);
            while (!autosaveRan && !deadline.hasExpired())
                QThread::msleep(5);
        });
        c.reread(document);
        EXPECT_TRUE(autosaveRan);
        // The file still holds its original bytes, so the autosave did not write the discarded
        // edit.
        EXPECT_EQ(TestSupport::fileContents(path), onDisk);
        EXPECT_EQ(fieldsOf(*document, 0), (QStringList{"a", "b"}));
        // After the read the document is clean, and the fields are those of the file.
        EXPECT_FALSE(document->isDocumentEdited());
        EXPECT_EQ(TestSupport::closeAlerts(), 0);
        // Closed before the next case writes the same file name again.
        document->close();
        QApplication::processEvents();
    }
}

namespace {

// A save in place of `path` (a file with a second name) killed halfway, as
// a run ended by kill -9 leaves it.
void killASaveInPlaceHalfway(const QString &path, const QByteArray &before)
{
    // A failed ASSERT here returns from this helper only; the caller goes on after it.
    ASSERT_FALSE(TestSupport::writeScratchFile(QFileInfo(path).fileName(), before).isEmpty());
    // A second hard link to the same file. An in-place write shows through both names, and a new
    // file would not.
    const QString link = path + QStringLiteral(".link");
    QFile::remove(link);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    // Runs a writer that rewrites the file at double its size and is killed at its "halfway"
    // point, leaving a note and a copy of `before`.
    ASSERT_TRUE(runWriterKilledAt(path, before.size() * 2, 'n', QStringLiteral("halfway")));
    // Exactly one pending interrupted write for the path once the writer is killed.
    ASSERT_EQ(InterruptedWrites::pendingFor(path).size(), 1);
}

// Answers the next offer of an interrupted save with `button`, keeping what
// it said (and the label of that button). An open assistant meant to follow
// it is answered by answerAssistantWhenShown, called along: were that called
// only once the offer is answered, an offer that never came would leave the
// assistant waiting for ever.
void answerOfferWhenShown(QMessageBox::StandardButton button, QString *said, QString *buttonLabel = nullptr,
                          const QString &picture = QStringLiteral("interrupted-save.png"))
{
    // A zero timer fires in the next event loop, which is the one the modal offer runs. `said` and
    // `buttonLabel` have to still exist then.
    QTimer::singleShot(0, [button, said, buttonLabel, picture] {
        QMessageBox *offer = TestSupport::visibleAlert();
        // No visible alert then means no offer. `said` stays empty, and the tests read that as
        // "not offered".
        if (!offer)
            return;
        *said = offer->text() + QLatin1Char('\n') + offer->informativeText();
        if (buttonLabel && offer->button(button))
            *buttonLabel = offer->button(button)->text();
        // A picture of the offer is kept under the given name before it is answered.
        TestSupport::saveScreenshot(offer->grab(), picture);
        // Another alert than the offer fails the test readably.
        TestSupport::clickAlertButton(offer, button);
    });
}

} // namespace

TEST_F(DocumentControllerTest, ASaveInPlaceCutOffIsOfferedAtTheNextStartNamingItsCopy)
{
    const QString path = QFileInfo(TestSupport::writeScratchFile("cut-off.csv", {})).absoluteFilePath();
    // Over 200 KB, so the killed writer leaves the file partly rewritten.
    const QByteArray before = "kept,row\n" + QByteArray(200000, 'o') + "\nlast,row\n";
    const struct {
        QMessageBox::StandardButton answer;
        bool filePutBack;
        bool copyStays;
    } cases[] = {
        {QMessageBox::Save, true, false},     // Put Back
        {QMessageBox::Discard, false, false}, // Keep File
        {QMessageBox::Cancel, false, true},   // Later
    };
    for (const auto &c : cases) {
        // Each case starts from a new killed save; the previous case's outcome is overwritten.
        killASaveInPlaceHalfway(path, before);
        const InterruptedWrite interrupted = InterruptedWrites::pendingFor(path).value(0);
        const QByteArray cutOff = TestSupport::fileContents(path);
        ASSERT_NE(cutOff, before);

        // The offer is made by a new start, as after a real crash.
        startApplication();
        QString said;
        answerOfferWhenShown(c.answer, &said);
        controller()->offerInterruptedSaves();
        EXPECT_EQ(said, QStringLiteral("A save of “%1” was interrupted.\nTabwright stopped while it was writing “%1” in "
                                       "place. The file may now hold part of the new contents and part of the old. "
                                       "Its contents from before that save are kept in “%2”.\n\nPut Back writes "
                                       "those contents into the file again. Keep File removes the copy and leaves "
                                       "the file as it is. Later leaves both, and asks again at the next start.")
                            .arg(path, QFile::decodeName(interrupted.copy)));
        EXPECT_EQ(TestSupport::fileContents(path), c.filePutBack ? before : cutOff);
        // The hard link shows the same bytes, so Put Back wrote into the file in place, not into a
        // new file.
        EXPECT_EQ(TestSupport::fileContents(path + ".link"), c.filePutBack ? before : cutOff);
        EXPECT_EQ(QFile::exists(QFile::decodeName(interrupted.copy)), c.copyStays);
        // Only Later keeps the note pending.
        EXPECT_EQ(InterruptedWrites::pendingFor(path).size(), c.copyStays ? 1 : 0);
    }

    // Left for later: not asked again in this run, but asked when the file
    // is opened in the next, before it is read.
    {
        QString said;
        answerOfferWhenShown(QMessageBox::Save, &said);
        answerAssistantWhenShown({});
        // Opening in the same run that said Later makes no offer, and the note stays.
        EXPECT_NE(controller()->openDocumentWithContentsOfURL(path), nullptr);
        EXPECT_TRUE(said.isEmpty());
        EXPECT_EQ(InterruptedWrites::pendingFor(path).size(), 1);
    }
    startApplication();
    QString said;
    // After the restart, opening the file offers first. Put Back runs before the read, so row 0 is
    // "kept,row".
    answerOfferWhenShown(QMessageBox::Save, &said);
    answerAssistantWhenShown({}); // once the offer is answered
    CSVDocument *document = controller()->openDocumentWithContentsOfURL(path);
    EXPECT_FALSE(said.isEmpty());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(fieldsOf(*document, 0), (QStringList{"kept", "row"}));
    // The file is whole again and no note remains.
    EXPECT_EQ(TestSupport::fileContents(path), before);
    EXPECT_TRUE(InterruptedWrites::pendingFor(path).isEmpty());
}

// The same offer when the notes are checked off the GUI thread at start:
// the first window (an untitled one, or that of a file no note is of) is
// there while the check is held back, and the offer comes once it ends; the
// file of the note, named or restored from the last session, waits for the
// offer on its own, is read as put back, and keeps no other file waiting.
TEST_F(DocumentControllerTest, TheFirstWindowShowsWhileTheNotesAreCheckedAtStart)
{
    const QString path = QFileInfo(TestSupport::writeScratchFile("checked-at-start.csv", {})).absoluteFilePath();
    const QString other = QFileInfo(TestSupport::writeScratchFile("no-note.csv", "x,y\n")).absoluteFilePath();
    // The same kind of saved content as in the other killed-save tests.
    const QByteArray before = "kept,row\n" + QByteArray(200000, 'o') + "\nlast,row\n";
    const struct {
        const char *name;
        QStringList files;
        // Lists the file paths expected open while the check is held; an empty string stands for
        // an untitled window.
        QStringList whileChecking; // the files of the windows shown meanwhile ("": untitled)
        QStringList lastSession;
    } cases[] = {
        {"untitled", {}, {QString()}, {}},
        {"the file of the note, then a file no note is of", {path, other}, {other}, {}},
        {"the file of the note alone", {path}, {}, {}},
        {"the file of the note, restored from the last session", {}, {}, {path}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        killASaveInPlaceHalfway(path, before);
        const QByteArray cutOff = TestSupport::fileContents(path);
        startApplication();
        // The last session is restored only for the case that has one.
        UserDefaults::standardUserDefaults()->setBoolForKey(!c.lastSession.isEmpty(),
                                                            TBWDefaultOpenLastEditedDocumentKey);
        QList<RestorableSession::Entry> session;
        for (const QString &file : c.lastSession)
            session.append({file, QCborMap(), {}});
        // Saved even when empty, so no earlier session adds documents.
        ASSERT_TRUE(RestorableSession().save(session));
        // The check waits until the test has looked at the first window.
        QSemaphore looked;
        std::atomic<bool> checkedAfterLooking{false};
        // The hook runs as the check begins and blocks it until the test releases `looked`, for at
        // most 20 s. It records whether the release came.
        DocumentController::setBeforeInterruptedSavesCheckHook(
            [&looked, &checkedAfterLooking] { checkedAfterLooking = looked.tryAcquire(1, 20000); });
        // The offer (Put Back) and the assistants come inside event loops:
        // answered from a timer.
        QString said;
        QTimer answerer;
        // Answers whatever comes, every 10 ms: Save on the offer, OK on an assistant.
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            if (QMessageBox *offer = TestSupport::visibleAlert()) {
                said = offer->text();
                TestSupport::clickAlertButton(offer, QMessageBox::Save);
            } else if (auto *assistant = qobject_cast<OpenAssistantWindow *>(QApplication::activeModalWidget())) {
                ScreenPress::click(assistant->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
            }
        });
        answerer.start(10);
        // Returns while the check is still held, with the windows that may show before it.
        app->openDocumentsAtLaunch(c.files);

        QStringList shown;
        for (const CSVDocument *document : controller()->documents())
            shown.append(document->filePath());
        // These values are taken before the release, so they show the state while the check was
        // held.
        const bool checking = controller()->isCheckingInterruptedSaves();
        const QByteArray meanwhile = TestSupport::fileContents(path);
        looked.release();
        EXPECT_TRUE(checking);
        EXPECT_EQ(shown, c.whileChecking);
        // No offer could come before the check was let go.
        EXPECT_TRUE(said.isEmpty()) << "offered before the first window";
        // The cut-off file is not touched before the answer.
        EXPECT_EQ(meanwhile, cutOff);

        // The wait runs the event loop, so the answerer can press Save on the offer.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !controller()->isCheckingInterruptedSaves(); }, 20000));
        // Cleared before the next case sets its own hook.
        DocumentController::setBeforeInterruptedSavesCheckHook({});
        EXPECT_TRUE(checkedAfterLooking);
        EXPECT_EQ(said, QStringLiteral("A save of “%1” was interrupted.").arg(path));
        EXPECT_EQ(TestSupport::fileContents(path), before);
        EXPECT_TRUE(InterruptedWrites::pendingFor(path).isEmpty());
        if (c.files.contains(path) || c.lastSession.contains(path)) {
            CSVDocument *document = controller()->documentForPath(path);
            ASSERT_NE(document, nullptr) << "opened after the offer";
            // The noted file is read only after Put Back, so its first row is whole.
            EXPECT_EQ(fieldsOf(*document, 0), (QStringList{"kept", "row"})) << "read before the copy was put back";
        }
        answerer.stop();
        // Every document is closed before the next case kills a save of the same file again.
        for (CSVDocument *document : controller()->documents())
            document->close();
        QApplication::processEvents();
        EXPECT_EQ(TestSupport::closeAlerts(), 0);
    }
}

namespace {

// The bytes the calling thread has read so far; -1 where the system does
// not tell.
qint64 bytesReadByThisThread()
{
    // Linux per-thread I/O counters. rchar counts the bytes this thread asked to read.
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        // The value follows the "rchar:" prefix, six characters long.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

// A large note is read on the check's thread alone, the offers included:
// the interface thread reads its header at most, while the file no note is
// of opens at once and the file of the note waits for its answer.
TEST_F(DocumentControllerTest, ALargeNoteIsNeverReadOnTheInterfaceThread)
{
    if (bytesReadByThisThread() < 0)
        GTEST_SKIP() << "the system does not tell what a thread read";
    const QString path = QFileInfo(TestSupport::writeScratchFile("large-note.csv", "a,b\n")).absoluteFilePath();
    const QString other = QFileInfo(TestSupport::writeScratchFile("no-large-note.csv", "x,y\n")).absoluteFilePath();
    // A copy as large as the note claims (sparse), so that the records are
    // read and the file compared.
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/.large-note.csv.kept-Ab12Cd");
    // 2 << 30 is 2 GiB. Resizing an empty file to that size allocates no data.
    constexpr qint64 CopySize = qint64(2) << 30;
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(CopySize));
    }
    // Device and inode of the copy, the file and the copy's folder, which the note has to match.
    struct stat copyStatus {}, fileStatus {}, folderStatus {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &copyStatus), 0);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &fileStatus), 0);
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folderStatus), 0);
    WriteNote planted;
    planted.file = FileLocation::whereNameLeads(path);
    planted.copy = QFile::encodeName(copy);
    planted.fileDevice = quint64(fileStatus.st_dev);
    planted.fileInode = quint64(fileStatus.st_ino);
    planted.copyDevice = quint64(copyStatus.st_dev);
    planted.copyInode = quint64(copyStatus.st_ino);
    planted.copySize = CopySize;
    planted.copyFolderDevice = quint64(folderStatus.st_dev);
    planted.copyFolderInode = quint64(folderStatus.st_ino);
    // The note carries progress records, so the check must read through all of them.
    planted.notesProgress = true;
    planted.blockSize = 4096;
    WriteProgress record;
    record.written = 0;
    // 4 << 20 is 4 MiB.
    record.writingEnd = 4 << 20;
    // 8 << 10 is 8 KiB per record, so 4,000 records come to about 32.8 MB.
    record.blocks = QByteArray(8 << 10, 'd');
    const QByteArray records = WriteNote::recordBytes(record).repeated(4000);
    ASSERT_TRUE(QDir().mkpath(InterruptedWrites::folder()));
    const QString note = InterruptedWrites::folder() + QStringLiteral("/note-large");
    {
        QFile file(note);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(planted.headerBytes() + records);
    }
    // More than 30 MiB, so a read on the interface thread would show in the byte count.
    ASSERT_GT(QFileInfo(note).size(), 30 << 20);

    startApplication();
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        // Escape answers the offer with Later, which leaves the note in place.
        if (QMessageBox *offer = TestSupport::visibleAlert())
            QTest::keyClick(offer, Qt::Key_Escape);
        else if (auto *assistant = qobject_cast<OpenAssistantWindow *>(QApplication::activeModalWidget())) {
            // Pressed where it is drawn, once it is.
            QPushButton *ok = assistant->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            // OK is pressed only once the button is shown and can be pressed where it is drawn.
            if (ok->isVisible() && ScreenPress::reachable(ok))
                ScreenPress::click(ok);
        }
    });
    answerer.start(10);
    // Bytes this thread had read before the start, subtracted below.
    const qint64 readBefore = bytesReadByThisThread();
    app->openDocumentsAtLaunch({path, other});
    // The other file opens without waiting for the check.
    EXPECT_NE(controller()->documentForPath(other), nullptr) << "opened at once";
    EXPECT_EQ(controller()->documentForPath(path), nullptr) << "waits for the answer";
    // Up to 60 s for the whole note to be read on the check's thread.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !controller()->isCheckingInterruptedSaves(); }, 60000));
    EXPECT_NE(controller()->documentForPath(path), nullptr);
    const qint64 read = bytesReadByThisThread() - readBefore;
    answerer.stop();
    // Under 1 MiB read on this thread, against a note of more than 30 MiB.
    EXPECT_LT(read, 1 << 20) << "the note was read on the interface thread";
    EXPECT_TRUE(QFile::exists(note)) << "left for later";
    for (CSVDocument *document : controller()->documents())
        document->close();
    QApplication::processEvents();
    QFile::remove(note);
    QFile::remove(copy);
}

TEST_F(DocumentControllerTest, AFileWrittenSinceASaveWasCutOffKeepsItsNewerContents)
{
    const QString path = QFileInfo(TestSupport::writeScratchFile("written-since.csv", {})).absoluteFilePath();
    // The name Put Back Beside gives the new file: the file's base name plus " (previous
    // contents)".
    const QString beside = QFileInfo(path).absolutePath() + QStringLiteral("/written-since (previous contents).csv");
    const QByteArray before = "kept,row\n" + QByteArray(200000, 'o') + "\nlast,row\n";
    const QByteArray newer = "a,newer,table\n";
    const struct {
        QMessageBox::StandardButton answer;
        bool putBeside;
    } cases[] = {
        {QMessageBox::Save, true},     // Put Back Beside
        {QMessageBox::Discard, false}, // Keep File
    };
    for (const auto &c : cases) {
        killASaveInPlaceHalfway(path, before);
        const InterruptedWrite interrupted = InterruptedWrites::pendingFor(path).value(0);
        // Another program writes the file anew, in place.
        {
            QFile file(path);
            // Truncating and rewriting in place keeps the inode, so the link shows the new bytes
            // too.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(newer);
        }

        startApplication();
        QString said, label;
        answerOfferWhenShown(c.answer, &said, &label, QStringLiteral("interrupted-save-changed-since.png"));
        controller()->offerInterruptedSaves();
        EXPECT_EQ(said, QStringLiteral("“%1” has changed since a save of it was interrupted.\nTabwright stopped while "
                                       "it was writing “%1” in place, and the file has been written since, by another "
                                       "program or another save. Its contents from before the interrupted save are "
                                       "kept in “%2”.\n\nPut Back Beside writes those contents into a new file, "
                                       "“%3”, and leaves “%1” as it is. Keep File removes the copy and leaves the "
                                       "file as it is. Later leaves both, and asks again at the next start.")
                            .arg(path, QFile::decodeName(interrupted.copy), beside));
        // For a file written since, the Save button is labeled Put Back Beside.
        EXPECT_EQ(label, c.putBeside ? "Put Back Beside" : "Keep File");
        EXPECT_EQ(TestSupport::fileContents(path), newer);
        // The newer contents stay in both names whatever the answer: the old contents go beside
        // them, not into the file.
        EXPECT_EQ(TestSupport::fileContents(path + ".link"), newer);
        EXPECT_EQ(QFile::exists(beside), c.putBeside);
        if (c.putBeside)
            EXPECT_EQ(TestSupport::fileContents(beside), before);
        // Either answer removes the copy and the note.
        EXPECT_FALSE(QFile::exists(QFile::decodeName(interrupted.copy)));
        EXPECT_TRUE(InterruptedWrites::pendingFor(path).isEmpty());
        EXPECT_EQ(TestSupport::closeAlerts(), 0);
        // Removed so the second case starts with no beside file.
        QFile::remove(beside);
    }
}

TEST_F(DocumentControllerTest, ANoteNamingAFileTheApplicationDidNotSetAsideIsNotTrusted)
{
    const QByteArray theirs = "a letter the user keeps\n";
    const QString important = QFileInfo(TestSupport::writeScratchFile("letter.txt", theirs)).absoluteFilePath();
    const QString path = QFileInfo(TestSupport::writeScratchFile("noted.csv", "a,b\n")).absoluteFilePath();
    // Status of the user's own file, so the note names its real device, inode and size.
    const struct stat letter = [&] {
        struct stat status {};
        ::stat(QFile::encodeName(important).constData(), &status);
        return status;
    }();
    WriteNote planted;
    planted.file = FileLocation::whereNameLeads(path);
    // The copy named is the user's letter, not a file in the form the application gives its
    // copies.
    planted.copy = QFile::encodeName(important);
    planted.copyDevice = quint64(letter.st_dev);
    planted.copyInode = quint64(letter.st_ino);
    planted.copySize = letter.st_size;
    planted.notesProgress = true;
    ASSERT_TRUE(QDir().mkpath(InterruptedWrites::folder()));
    const QString note = InterruptedWrites::folder() + QStringLiteral("/note-planted");
    {
        QFile file(note);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(planted.headerBytes());
    }

    startApplication();
    QString said;
    // The alert only informs, so OK is its answer.
    answerOfferWhenShown(QMessageBox::Ok, &said, nullptr, QStringLiteral("interrupted-save-note-not-valid.png"));
    controller()->offerInterruptedSaves();
    EXPECT_EQ(said, QStringLiteral("A note of an interrupted save is not valid.\nThe note “%1” names “%2” as the copy of "
                                   "“%3” set aside by an interrupted save, but Tabwright did not make that copy: its "
                                   "name or its folder is not one Tabwright gives its copies. The note was removed; "
                                   "no file was changed.")
                        .arg(note, important, path));
    EXPECT_FALSE(QFile::exists(note));
    // The planted note changed no file: the letter and the noted file keep their bytes.
    EXPECT_EQ(TestSupport::fileContents(important), theirs);
    EXPECT_EQ(TestSupport::fileContents(path), "a,b\n");
    EXPECT_EQ(TestSupport::closeAlerts(), 0);
}

TEST_F(DocumentControllerTest, ANoteThatCannotBeReadIsSetAsideNamingWhatItSpeaksOf)
{
    const QString path = QFileInfo(TestSupport::writeScratchFile("spoken-of.csv", "a,b\n")).absoluteFilePath();
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/.spoken-of.csv.kept-Ab12Cd");
    WriteNote planted;
    planted.file = FileLocation::whereNameLeads(path);
    planted.copy = QFile::encodeName(copy);
    // No device, inode or size given; the note's header is cut short below.
    planted.notesProgress = true;
    const QByteArray header = planted.headerBytes();
    ASSERT_TRUE(QDir().mkpath(InterruptedWrites::folder()));
    const QString note = InterruptedWrites::folder() + QStringLiteral("/note-cut-short");
    {
        QFile file(note);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only the header up to a little past the copy's name is written, so the note cannot be
        // read whole.
        file.write(header.left(header.indexOf(planted.copy) + planted.copy.size() + 2));
    }

    startApplication();
    QString said;
    answerOfferWhenShown(QMessageBox::Ok, &said, nullptr, QStringLiteral("interrupted-save-note-unreadable.png"));
    controller()->offerInterruptedSaves();
    // What could be read, the file and the copy, is still named in the alert.
    EXPECT_EQ(said, QStringLiteral("A note of an interrupted save could not be read.\nThe note “%1” of an interrupted "
                                   "save could not be read, or is larger than any note Tabwright writes, so nothing "
                                   "was done with it. It is kept for you to look at; no file was changed.\n\nAs far "
                                   "as it can be read, it speaks of a save of “%2”, whose contents from before that "
                                   "save would be kept in “%3”. If that copy is there, open it to get those contents "
                                   "back.")
                        .arg(note + QStringLiteral(".damaged"), path, copy));
    EXPECT_FALSE(QFile::exists(note));
    // The unreadable note is kept under the .damaged name and named so in the alert.
    EXPECT_TRUE(QFile::exists(note + QStringLiteral(".damaged")));
    EXPECT_EQ(TestSupport::fileContents(path), "a,b\n");
    EXPECT_EQ(TestSupport::closeAlerts(), 0);
}

namespace {

// What the next offer of an interrupted save said and the labels of its
// buttons, answered by `answer` (which may press a key or close it).
struct Offered
{
    // Title and informative text, one newline between them.
    QString said;
    // Button labels, sorted, so the checks do not depend on their order on screen.
    QStringList buttons;
};

// Like answerOfferWhenShown, but records every button label and lets `answer` dismiss the offer by
// a key or the close button.
void answerOfferWith(Offered *offered, std::function<void(QMessageBox *)> answer,
                     const QString &picture = QStringLiteral("interrupted-save-offer.png"))
{
    QTimer::singleShot(0, [offered, answer, picture] {
        QMessageBox *offer = TestSupport::visibleAlert();
        if (!offer)
            return;
        offered->said = offer->text() + QLatin1Char('\n') + offer->informativeText();
        // The labels are taken before `answer` runs, since the offer is gone once answered.
        for (QAbstractButton *button : offer->buttons())
            offered->buttons.append(button->text());
        offered->buttons.sort();
        TestSupport::saveScreenshot(offer->grab(), picture);
        answer(offer);
    });
}

// A start as the application makes it: the notes checked off this thread,
// the offer answered as `answer` says. Any alert after it fails the test
// and is closed: left open, it would keep the start waiting for ever.
Offered startAndAnswer(DocumentController *controller, std::function<void(QMessageBox *)> answer,
                       const QString &picture = QStringLiteral("interrupted-save-offer.png"))
{
    // Filled in by the zero timer set up in answerOfferWith while the wait below runs the event
    // loop.
    Offered offered;
    QTimer answerer;
    // The offer once seen. Later polls that find it still shown are ignored.
    QPointer<QMessageBox> first;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QMessageBox *alert = TestSupport::visibleAlert();
        if (!alert || alert == first)
            return;
        if (!first) {
            first = alert;
            // The offer itself is answered by a zero timer, in the same loop as the rest.
            answerOfferWith(&offered, answer, picture);
            return;
        }
        ADD_FAILURE() << "another alert after the offer: " << alert->text().toStdString();
        // A second alert is rejected so the start can finish and the wait can end.
        alert->reject();
    });
    answerer.start(10);
    // The check that the application runs off this thread at start.
    controller->checkInterruptedSavesInBackground();
    // The wait runs the event loop, so the answerer and the answer can run.
    EXPECT_TRUE(QTest::qWaitFor([controller] { return !controller->isCheckingInterruptedSaves(); }, 20000));
    return offered;
}

// Escape gives Later without pressing a button.
const auto pressEscape = [](QMessageBox *offer) { QTest::keyClick(offer, Qt::Key_Escape); };
// The title bar's close button, which counts as Later.
const auto closeFromTitleBar = [](QMessageBox *offer) { offer->close(); };

// A save cut off in a folder moved since to where it is not looked for: the
// copy went with the folder.
struct SaveCutOffInAFolderMovedAway
{
    SaveCutOffInAFolderMovedAway()
    {
        EXPECT_TRUE(QDir(place.path()).mkpath(QStringLiteral("drive")));
        EXPECT_TRUE(QDir(place.path()).mkpath(QStringLiteral("elsewhere")));
        {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        // A hard link in the same folder, so the in-place write shows through both names.
        EXPECT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(path + ".link").constData()), 0);
        EXPECT_TRUE(runWriterKilledAt(path, before.size() * 2, 'n', QStringLiteral("halfway")));
        // The copy and the note are recorded before the folder moves, while the path still finds
        // them.
        copy = QFile::decodeName(InterruptedWrites::pendingFor(path).value(0).copy);
        note = QDir(InterruptedWrites::folder()).filePath(notesOfWritesTo(path).value(0));
        // The whole drive folder moves under elsewhere, taking the file, the link and the copy
        // with it.
        EXPECT_TRUE(QDir(place.path()).rename(QStringLiteral("drive"), QStringLiteral("elsewhere/drive")));
        cutOff = TestSupport::fileContents(moved);
        // The copy keeps its file name, now in the moved folder.
        movedCopy = QFileInfo(moved).absolutePath() + QLatin1Char('/') + QFileInfo(copy).fileName();
    }
    // What the offer says.
    QString said() const
    {
        // The message names the copy's old full path and its bare name, since the new folder is
        // not known.
        return QStringLiteral(
                   "The folder of “%1” is gone since a save of it was interrupted.\nTabwright stopped while it was "
                   "writing “%1” in place, and the folder that held the file has since been renamed, moved or "
                   "removed, and was not found. Its contents from before that save were kept in that folder, in "
                   "“%2”.\n\nIf you moved or renamed the folder, open the file at its new place: Tabwright then "
                   "offers to put those contents back. Forget This Note removes only the note of that save and "
                   "deletes no file: if the folder still exists somewhere, the copy is in it, named “%3”. Later "
                   "keeps the note, and asks again at every start until then.")
            .arg(path, copy, QFileInfo(copy).fileName());
    }

    // Members are initialized in declaration order before the constructor body runs, so `place`
    // has to come before `path` and `moved`, which are built from it.
    const QByteArray before = "kept,row\n" + QByteArray(200000, 'o') + "\nlast,row\n";
    QTemporaryDir place;
    // The original location, later moved away as a whole.
    const QString path = QFileInfo(place.filePath(QStringLiteral("drive/renamed.csv"))).absoluteFilePath();
    // Where the file ends up once drive is moved under elsewhere.
    const QString moved = QFileInfo(place.filePath(QStringLiteral("elsewhere/drive/renamed.csv"))).absoluteFilePath();
    QString copy, movedCopy, note;
    QByteArray cutOff;
};

} // namespace

// The offer of a save cut off in a folder moved away can only name the
// copy: Forget This Note and Later (which Escape and the title bar's close
// button answer too). Left for later, it is made at every start, a start
// handed over to a running copy included, the note staying; the file opened
// at its new place is offered and put back.
TEST_F(DocumentControllerTest, AnOfferThatWaitsIsMadeAtEveryStartUntilAnswered)
{
    const SaveCutOffInAFolderMovedAway cut;
    const QString &path = cut.path, &moved = cut.moved, &note = cut.note;
    const QByteArray &before = cut.before, &cutOff = cut.cutOff;
    const QString expected = cut.said();
    // Five starts, five ways to say Later: Escape, the close button, and Cancel among them.
    const std::function<void(QMessageBox *)> answers[] = {
        pressEscape, closeFromTitleBar, pressEscape,
        [](QMessageBox *offer) { TestSupport::clickAlertButton(offer, QMessageBox::Cancel); }, pressEscape};
    for (int start = 1; start <= 5; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        startApplication();
        const Offered offered =
            startAndAnswer(controller(), answers[start - 1], QStringLiteral("interrupted-save-folder-gone.png"));
        EXPECT_EQ(offered.said, expected);
        // No Put Back or Keep File, only Forget This Note and Later, since the copy could not be
        // found.
        EXPECT_EQ(offered.buttons, (QStringList{"Forget This Note", "Later"})) << "nothing that would lose the copy";
        EXPECT_TRUE(QFile::exists(note));
        // The moved file keeps its cut-off bytes through every Later.
        EXPECT_EQ(TestSupport::fileContents(moved), cutOff);
        EXPECT_EQ(TestSupport::closeAlerts(), 0);
    }
    // A start handed over to this running copy offers it again.
    {
        Offered offered;
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            // Stops itself once the offer is seen, so it is answered only once.
            if (TestSupport::visibleAlert() && offered.said.isEmpty()) {
                answerer.stop();
                answerOfferWith(&offered, pressEscape);
            }
        });
        answerer.start(10);
        // A start handed to this running copy checks the notes again.
        app->openFilesFromAnotherStart({});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !controller()->isCheckingInterruptedSaves(); }, 20000));
        EXPECT_EQ(offered.said, expected);
        EXPECT_TRUE(QFile::exists(note));
    }

    QString said;
    answerOfferWhenShown(QMessageBox::Save, &said);
    answerAssistantWhenShown({}); // once the offer is answered
    // Opening the file at its new place finds the note of its old path and offers Put Back first.
    CSVDocument *document = controller()->openDocumentWithContentsOfURL(moved);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(said.startsWith(QStringLiteral("A save of “%1” was interrupted.").arg(moved)));
    EXPECT_TRUE(said.endsWith(QStringLiteral("When that save was interrupted, the file was “%1”: it was found under "
                                             "its new name.")
                                  .arg(path)));
    EXPECT_EQ(TestSupport::fileContents(moved), before);
    EXPECT_EQ(TestSupport::fileContents(moved + ".link"), before);
    // Put Back removes the note.
    EXPECT_FALSE(QFile::exists(note));
    document->close();
    QApplication::processEvents();
    EXPECT_EQ(TestSupport::closeAlerts(), 0);
}

// Forget This Note removes the note of a save cut off in a folder moved
// away, and nothing else: the copy stays in that folder, the file as it is,
// and no start offers it again.
TEST_F(DocumentControllerTest, ANoteWhoseFolderIsGoneIsForgottenAloneWhenAsked)
{
    const SaveCutOffInAFolderMovedAway cut;
    // The copy in the moved folder still holds `before`.
    const QByteArray copied = TestSupport::fileContents(cut.movedCopy);
    ASSERT_EQ(copied, cut.before);
    startApplication();
    const Offered offered = startAndAnswer(
        controller(), [](QMessageBox *offer) { TestSupport::clickAlertButton(offer, QMessageBox::Discard); });
    EXPECT_EQ(offered.said, cut.said());
    EXPECT_FALSE(QFile::exists(cut.note));
    // Forgetting removes only the note: the copy, the file and its link keep their bytes.
    EXPECT_EQ(TestSupport::fileContents(cut.movedCopy), copied) << "no file deleted";
    EXPECT_EQ(TestSupport::fileContents(cut.moved), cut.cutOff);
    EXPECT_EQ(TestSupport::fileContents(cut.moved + ".link"), cut.cutOff);
    EXPECT_EQ(TestSupport::closeAlerts(), 0);

    startApplication();
    // No note remains, so the next start makes no offer.
    EXPECT_TRUE(startAndAnswer(controller(), pressEscape).said.isEmpty());
}

// A file found under a new name is offered there, saying so; one found
// nowhere offers Put Back at its path and Later, never Keep File.
TEST_F(DocumentControllerTest, AFileFoundUnderANewNameOrNowhereIsOfferedAsSuch)
{
    const QByteArray before = "kept,row\n" + QByteArray(200000, 'o') + "\nlast,row\n";
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "renamed");
        QTemporaryDir place;
        ASSERT_TRUE(QDir(place.path()).mkpath(QStringLiteral("drive")));
        ASSERT_TRUE(QDir(place.path()).mkpath(QStringLiteral("links")));
        const QString path = QFileInfo(place.filePath(QStringLiteral("drive/table.csv"))).absoluteFilePath();
        const QString renamed = QFileInfo(place.filePath(QStringLiteral("drive/renamed.csv"))).absoluteFilePath();
        // A second name in another folder, where the file is not looked for.
        const QString link = place.filePath(QStringLiteral("links/table.csv"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
        ASSERT_TRUE(runWriterKilledAt(path, before.size() * 2, 'n', QStringLiteral("halfway")));
        const QString copy = QFile::decodeName(InterruptedWrites::pendingFor(path).value(0).copy);
        const QByteArray cutOff = TestSupport::fileContents(path);
        // The file is either deleted or renamed in its folder, after the save was cut off.
        ASSERT_TRUE(deleted ? QFile::remove(path) : QFile::rename(path, renamed));

        startApplication();
        const Offered offered =
            startAndAnswer(controller(), [](QMessageBox *offer) { TestSupport::clickAlertButton(offer, QMessageBox::Save); },
                           deleted ? QStringLiteral("interrupted-save-file-gone.png")
                                   : QStringLiteral("interrupted-save-found-renamed.png"));
        if (deleted) {
            EXPECT_EQ(offered.said,
                      QStringLiteral("“%1” is gone since a save of it was interrupted.\nTabwright stopped while it was "
                                     "writing “%1” in place, and the file is no longer there: it was not found in "
                                     "its folder, nor in the folders of the files Tabwright knows of. Its contents "
                                     "from before that save are kept in “%2”.\n\nPut Back writes those contents "
                                     "into a new file at “%1”. If you moved the file, open it at its new place "
                                     "instead: Tabwright then offers to put them back into it. Later leaves the copy "
                                     "as it is, and asks again at the next start.")
                          .arg(path, copy));
            // A deleted file offers Put Back and Later, never Keep File.
            EXPECT_EQ(offered.buttons, (QStringList{"Later", "Put Back"}));
            // Put Back writes `before` into a new file at the old path.
            EXPECT_EQ(TestSupport::fileContents(path), before);
            // The hard link still holds the cut-off bytes: Put Back made a new file, not the old
            // one.
            EXPECT_EQ(TestSupport::fileContents(link), cutOff) << "left where it is, as the offer said";
        } else {
            // A renamed file is found under its new name, and the offer names it there.
            EXPECT_TRUE(offered.said.startsWith(QStringLiteral("A save of “%1” was interrupted.").arg(renamed)));
            EXPECT_TRUE(offered.said.contains(QStringLiteral("When that save was interrupted, the file was “%1”")
                                                  .arg(path)));
            EXPECT_EQ(offered.buttons, (QStringList{"Keep File", "Later", "Put Back"}));
            EXPECT_EQ(TestSupport::fileContents(renamed), before);
            // Put Back wrote in place into the renamed file, so the link in the other folder gets
            // `before` too.
            EXPECT_EQ(TestSupport::fileContents(link), before);
        }
        // Both variants remove the copy once Put Back is done.
        EXPECT_FALSE(QFile::exists(copy));
        EXPECT_EQ(TestSupport::closeAlerts(), 0);
    }
}

TEST_F(DocumentControllerTest, ASaveUnderWayInAnotherRunningCopyIsNeverOffered)
{
    // Skipped where the writer process cannot be started.
    SKIP_WHERE_PROCESSES_CANNOT_START();
    const QByteArray before = "kept,row\n" + QByteArray(400000, 'o') + "\nlast,row\n";
    const QString path = QFileInfo(TestSupport::writeScratchFile("under-way.csv", before)).absoluteFilePath();
    QFile::remove(path + ".link");
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(path + ".link").constData()), 0);
    StoppedWriter writer;
    // A writer process held halfway through the write and still running, so its note belongs to a
    // live copy.
    ASSERT_TRUE(writer.start(path, before.size() * 2, 'n', QStringLiteral("halfway")));
    // The single note of that write, compared after the start to show it is untouched.
    const QStringList notes = notesOfWritesTo(path);
    ASSERT_EQ(notes.size(), 1);

    // A start beside that copy (which got no answer from it) offers nothing.
    QString said;
    startApplication();
    answerOfferWhenShown(QMessageBox::Save, &said);
    // While that writer lives, the start offers nothing and leaves its note as it was.
    controller()->offerInterruptedSaves();
    QApplication::processEvents();
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
    EXPECT_EQ(notesOfWritesTo(path), notes);

    // Once that copy is gone, the next start offers it.
    writer.kill();
    startApplication();
    answerOfferWhenShown(QMessageBox::Save, &said);
    controller()->offerInterruptedSaves();
    EXPECT_TRUE(said.startsWith(QStringLiteral("A save of “%1” was interrupted.").arg(path)));
    EXPECT_EQ(TestSupport::fileContents(path), before);
    EXPECT_EQ(TestSupport::fileContents(path + ".link"), before);
    // Put Back removed the note.
    EXPECT_EQ(notesOfWritesTo(path), QStringList());
}

// Two starts offered one interrupted save: the one answering second says that
// the other came first, does nothing, and names no copy (the other may have
// removed it).
TEST_F(DocumentControllerTest, TheStartThatAnswersSecondSaysSoAndNamesNoCopy)
{
    const QString path = QFileInfo(TestSupport::writeScratchFile("answered-twice.csv", {})).absoluteFilePath();
    const QByteArray before = "kept,row\n" + QByteArray(200000, 'o') + "\nlast,row\n";
    const struct {
        const char *name;
        QMessageBox::StandardButton answer;
    } cases[] = {
        {"Put Back", QMessageBox::Save},
        {"Keep File", QMessageBox::Discard},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        killASaveInPlaceHalfway(path, before);
        // A save cut off afresh for each case.
        const InterruptedWrite interrupted = InterruptedWrites::pendingFor(path).value(0);

        startApplication();
        QString said;
        // Fires inside the offer's loop. A failed ASSERT_NE here returns from this lambda only.
        QTimer::singleShot(0, [&] {
            QMessageBox *offer = TestSupport::visibleAlert();
            ASSERT_NE(offer, nullptr);
            // The other start puts the file back first.
            QString reason;
            // Putting the file back directly acts as another start answering first.
            EXPECT_TRUE(InterruptedWrites::putBack(InterruptedWrites::pendingFor(path).value(0), &reason))
                << reason.toStdString();
            ScreenPress::click(offer->button(c.answer));
            // The alert that follows the answer is read in the next loop pass.
            QTimer::singleShot(0, [&] {
                if (QMessageBox *alert = TestSupport::visibleAlert())
                    said = alert->text() + QLatin1Char('\n') + alert->informativeText();
            });
        });
        controller()->offerInterruptedSaves();
        QApplication::processEvents();
        EXPECT_EQ(said, QStringLiteral("The interrupted save of “%1” has already been dealt with.\nAnother running copy "
                                       "of Tabwright answered for that save first, or is answering now, so your answer "
                                       "was not carried out here. Nothing was changed by it.")
                            .arg(path));
        // The copy's path is not named: the first answer may already have removed the copy.
        EXPECT_FALSE(said.contains(QFile::decodeName(interrupted.copy)));
        // The file holds `before`, from the first answer only.
        EXPECT_EQ(TestSupport::fileContents(path), before);
        EXPECT_EQ(TestSupport::fileContents(path + ".link"), before);
        // The one alert saying it was already dealt with is still open, and closeAlerts closes it.
        EXPECT_EQ(TestSupport::closeAlerts(), 1);
    }
}

TEST_F(DocumentControllerTest, AFileWhoseNameIsNotUTF8IsOpenedAndSavedByItsBytes)
{
    const QByteArray folder = QFile::encodeName(TestSupport::scratchDirectory());
    // A file name that contains a byte that is not valid UTF-8.
    const QByteArray bytes = folder + "/caf\xe9 \xff.csv";
    {
        QFile file;
        // Made with ::open on the raw bytes, since no QString can name this file.
        const int descriptor = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::write(descriptor, "a,b\n", 4), 4);
        ::close(descriptor);
    }
    // What Qt makes of the name: each byte that is not UTF-8 as U+FFFD.
    const QString asText = QFile::decodeName(bytes);
    ASSERT_TRUE(asText.contains(QChar::ReplacementCharacter));
    // Qt looks up the decoded name, not the bytes, and finds nothing.
    ASSERT_FALSE(QFile::exists(asText));

    // Opened by the decoded name. The controller has to reach the file by its bytes.
    CSVDocument *document = openWithSeparator(asText, BRTCSVSeparatorComma);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(TestSupport::closeAlerts(), 0);
    EXPECT_EQ(document->displayName(), QFileInfo(asText).fileName());
    EXPECT_EQ(fieldsOf(*document, 0), (QStringList{"a", "b"}));
    // Opening by the decoded name again returns the document already open.
    EXPECT_EQ(controller()->openDocumentWithContentsOfURL(asText), document) << "the same file, not a second one";

    document->setStringValueToRowArrayWithColumn("saved", document->rowArrays().at(0), 0);
    QApplication::processEvents();
    document->saveDocument();
    EXPECT_EQ(TestSupport::closeAlerts(), 0);
    QFile written;
    // Read back through the raw bytes, then wrapped in a QFile that closes the descriptor.
    const int descriptor = ::open(bytes.constData(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    ASSERT_TRUE(written.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    // The save wrote into the file named by its bytes.
    EXPECT_EQ(written.readAll(), "saved,b\n");
    EXPECT_FALSE(QFile::exists(asText)) << "no file under the name as Qt reads it";
    // Qt could not remove it with the scratch folder.
    ::unlink(bytes.constData());
}

TEST_F(DocumentControllerTest, AMovedFileWhoseNameIsNotUTF8IsAskedAboutAsAnyMovedFile)
{
    const QByteArray folder = QFile::encodeName(TestSupport::scratchDirectory());
    // The two names share the folder and each has a byte that is not UTF-8.
    const QByteArray first = folder + "/moved \xe9.csv";
    const QByteArray second = folder + "/opened next \xe9.csv";
    for (const QByteArray &bytes : {first, second}) {
        const int descriptor = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::write(descriptor, "a,b\n", 4), 4);
        ::close(descriptor);
    }
    CSVDocument *document = openWithSeparator(QFile::decodeName(first), BRTCSVSeparatorComma);
    ASSERT_NE(document, nullptr);
    // The document's path is a symbolic link, which the next check requires.
    const QString link = document->filePath();
    ASSERT_TRUE(QFileInfo(link).isSymLink());

    // Renamed while open, then another such file opened: the first one's
    // link stays, leading where its file was.
    const QByteArray moved = folder + "/renamed \xe9.csv";
    // Renamed by its bytes while open, so the document's file is gone from its name.
    ASSERT_EQ(::rename(first.constData(), moved.constData()), 0);
    // Opening the second such file leaves the first document's link in place.
    ASSERT_NE(openWithSeparator(QFile::decodeName(second), BRTCSVSeparatorComma), nullptr);
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    document->setStringValueToRowArrayWithColumn("saved", document->rowArrays().at(0), 0);
    QApplication::processEvents();
    bool saved = false;
    // The callback records whether the save went through, answered below.
    document->saveDocument([&](bool didSave) { saved = didSave; });
    QMessageBox *question = TestSupport::visibleAlert();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("The file “%1” is no longer there.").arg(document->displayName()));
    EXPECT_EQ(question->informativeText(),
              QStringLiteral("It was moved, renamed or deleted since you opened it: nothing in the folder “%1” has its "
                             "name now. Save Again writes your table there as a new file; Save As… lets you choose "
                             "another place.")
                  .arg(QDir::toNativeSeparators(QFile::decodeName(folder))));
    TestSupport::saveScreenshot(question->grab(), QStringLiteral("moved-non-utf8-file.png"));
    // Save is the Save Again button: the table is written as a new file under the old name.
    TestSupport::clickAlertButton(question, QMessageBox::Save);
    QApplication::processEvents();
    EXPECT_TRUE(saved);
    EXPECT_EQ(TestSupport::closeAlerts(), 0);
    QFile written;
    const int descriptor = ::open(first.constData(), O_RDONLY);
    // The new file exists under the original bytes, next to the renamed one.
    ASSERT_GE(descriptor, 0) << "saved again where it was, by its bytes";
    ASSERT_TRUE(written.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(written.readAll(), "saved,b\n");
    // All three files are removed by their bytes.
    for (const QByteArray &bytes : {first, second, moved})
        ::unlink(bytes.constData());
}
