/*
 * Tests Document through TextDocument, a subclass whose whole content is one string. It is read
 * from the file as UTF-8 and written back the same way, and switches make a write fail halfway or
 * throw. The fixture gives each test a fresh temporary folder and opens documents from files
 * written there, and it deletes any dialog left open. Tests edit through the undo manager, save,
 * and answer the alerts and save panels the document shows. They also change, replace or relink
 * the file behind the document and check what ends up on disk and in the document's edited state.
 */
#include "tabwright/platform/Document.h"
#include "tabwright/platform/DocumentAlerts.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "tabwright/platform/UndoManager.h"
#include "tabwright/platform/WorkPool.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <utility>

#include <unistd.h>

using namespace tabwright;

namespace {

// A document whose contents are one string, changed through one undoable
// primitive the way the application's document changes its rows.
class TextDocument : public Document
{
public:
    // The document's whole content. readFromFile replaces it, writeToFile writes it out, and
    // setText changes it undoably.
    QString text;
    // When set, writeToFile writes only the first half of the bytes and then reports an error, so
    // tests can see that a partial write never replaces the file.
    bool failWriteHalfway = false;
    // When set, writeToFile writes half of the bytes and then throws std::bad_alloc, which drives
    // the save's out-of-memory path.
    bool throwWhileWriting = false;
    // Counts reads that got past opening the file; a failed open leaves it as it was.
    int reads = 0;
    // Runs in the middle of a read, as a timer would in a long one, once the
    // file's bytes are taken.
    std::function<void()> duringRead;

    // Registers a closure that restores the previous text, then replaces it. Undo runs setText
    // again, which registers the opposite step in turn, and redo works that way.
    void setText(const QString &newText)
    {
        // A copy, because the closure must keep the old value after text changes below.
        const QString old = text;
        undoManager()->registerUndo(this, [this, old] { setText(old); });
        text = newText;
    }

    // Fails with domain "test", code 1 and the file's own error text when the file cannot be
    // opened. AFailedOpenLeavesTheDocumentUntitled checks that the document passes this error on.
    bool readFromFile(const QString &path, const QString &, Error *error) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            reportError(error, Error("test", 1, file.errorString()));
            return false;
        }
        ++reads;
        const QByteArray bytes = file.readAll();
        // The hook runs after all bytes are taken but before text is set. Anything it writes to
        // the file is therefore missing from text, for example "as read" stays while the file
        // becomes "as read,more".
        if (duringRead)
            duringRead();
        text = QString::fromUtf8(bytes);
        return true;
    }

    // The file is an output device supplied by Document, so these tests never touch the target
    // file directly.
    bool writeToFile(QIODevice &file, const QString &, Error *error) override
    {
        const QByteArray bytes = text.toUtf8();
        // Writes half of the encoded bytes, for example 8 of the 17 bytes of "after, and longer",
        // giving "after, a", and then throws with no error reported.
        if (throwWhileWriting) {
            file.write(bytes.left(bytes.size() / 2));
            throw std::bad_alloc();
        }
        // Same half write, but it reports error code 2 with the text the alerts later show, and
        // returns false.
        if (failWriteHalfway) {
            file.write(bytes.left(bytes.size() / 2));
            reportError(error, Error("test", 2, "The disk is full."));
            return false;
        }
        file.write(bytes);
        return true;
    }
};

// Processes pending events so that whatever was posted during the edit has run before the test
// checks the document's edited state.
void endTurn()
{
    QCoreApplication::processEvents();
}

// Grabs what the user would see; kept when there is a screenshot folder.
void checkScreenshot(QWidget *widget, const QString &name)
{
    // The grab must give a picture whether or not a screenshot folder is set, so the non-null
    // check always runs.
    const QPixmap picture = widget->grab();
    EXPECT_FALSE(picture.isNull());
    TestSupport::saveScreenshot(picture, name);
}

void click(QMessageBox *box, QMessageBox::StandardButton button)
{
    TestSupport::clickAlertButton(box, button);
    // Deletes widgets scheduled with deleteLater, so an alert closed by the click is gone before
    // the test looks for the next shown window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The title of a button of the alert; a missing button says so.
QString buttonTitle(QMessageBox *box, QMessageBox::StandardButton button)
{
    QAbstractButton *found = box->button(button);
    // A readable placeholder makes a missing button fail the title comparison with a clear message
    // instead of dereferencing null.
    return found ? found->text() : QStringLiteral("(no such button)");
}

struct Fixture : ::testing::Test
{
    // A fresh folder for each test, removed along with the fixture.
    QTemporaryDir folder;
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }

    // Writes the bytes to a file in the folder and opens it as "CSVDoc". Failures are non-fatal
    // expectations, so the document is returned even if the open failed.
    std::unique_ptr<TextDocument> openDocument(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        auto document = std::make_unique<TextDocument>();
        Error error;
        // The reader's error description is printed when the open fails.
        EXPECT_TRUE(document->openFile(path(name), "CSVDoc", &error)) << error.localizedDescription().toStdString();
        return document;
    }

    void TearDown() override
    {
        // No dialog of one test may answer the next.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            // Only dialogs are deleted; other top-level widgets belong to the tests that made
            // them.
            if (qobject_cast<QDialog *>(widget))
                delete widget;
        }
    }
};

using DocumentChangeCount = Fixture;
using DocumentSaving = Fixture;
using DocumentClosing = Fixture;

} // namespace

// Walks a fixed sequence of edits, saves, undos and redos. Edited means the undo position differs
// from the one saved, including when the saved position was thrown away with the redo stack.
TEST_F(DocumentChangeCount, UndoBackToTheSavedStateIsCleanAndRedoAwayIsEdited)
{
    auto document = openDocument("a.csv", "a");
    QWidget window;
    document->addWindow(&window);
    // "[*]" is Qt's placeholder for the modified mark, so the title follows
    // window.isWindowModified().
    EXPECT_EQ(window.windowTitle(), "a.csv[*]");

    // Each step: what happens, then whether the document differs from its file.
    const struct { const char *step; bool edited; } steps[] = {
        {"edit", true},    {"save", false},    {"undo", true},   {"redo", false},
        {"edit", true},    {"undo", false},    {"undo", true},   {"redo", false},
        {"undo", true},    {"edit", true},     {"undo", true},   // the saved state was on the discarded redo
        {"save", false},   {"redo", true},     {"undo", false},  // saved with nothing left to undo
    };
    // Each edit writes a new number, so no two edits give the same text.
    int value = 0;
    // For example, steps 9 to 11: undo leaves the saved position, a new edit discards the redo
    // that held it, and undoing that edit lands on a position never saved, so the document is
    // still edited.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        const QByteArray operation(step.step);
        if (operation == "edit") {
            document->setText(QString::number(++value));
            endTurn();
        } else if (operation == "save") {
            Error error;
            ASSERT_TRUE(document->saveToPath(document->filePath(), document->fileType(), &error));
        } else if (operation == "undo") {
            document->undoManager()->undo();
        } else {
            document->undoManager()->redo();
        }
        // Both the document's flag and the window's modified state must agree after every step.
        EXPECT_EQ(document->isDocumentEdited(), step.edited);
        EXPECT_EQ(window.isWindowModified(), step.edited);
    }
    document->removeWindow(&window);
}

// The edit and the save happen in the same turn, with no endTurn between them. The save must still
// count the edit, so undoing it afterwards marks the document edited.
TEST_F(DocumentChangeCount, ChangesOfTheCurrentTurnCountBeforeASave)
{
    auto document = openDocument("b.csv", "b");
    document->setText("changed");
    Error error;
    // The save happens before endTurn, so the edit is still in its own turn.
    ASSERT_TRUE(document->saveToPath(document->filePath(), "CSVDoc", &error));
    endTurn();
    EXPECT_FALSE(document->isDocumentEdited());
    document->undoManager()->undo();
    EXPECT_EQ(document->text, "b");
    EXPECT_TRUE(document->isDocumentEdited());
}

// The signal fires only when the edited state flips. The count goes 1, 2, 1 and then is cleared to
// 0, so the emissions are true and then false.
TEST_F(DocumentChangeCount, ExplicitChangesAndEditedSignal)
{
    TextDocument document;
    QList<bool> signalled;
    QObject::connect(&document, &Document::documentEditedChanged, [&](bool edited) { signalled << edited; });
    // First Done: 0 to 1, edited, emits true. The second Done and the Undone stay above zero and
    // emit nothing.
    document.updateChangeCount(Document::ChangeType::Done);
    document.updateChangeCount(Document::ChangeType::Done);
    document.updateChangeCount(Document::ChangeType::Undone);
    document.updateChangeCount(Document::ChangeType::Cleared);
    EXPECT_EQ(signalled, QList<bool>({true, false}));
}

// An untitled document takes the lowest number no open untitled document holds. Destroying the
// first frees plain "Untitled".
TEST(DocumentNames, UntitledDocumentsAreNumberedAmongThoseOpen)
{
    auto first = std::make_unique<TextDocument>();
    auto second = std::make_unique<TextDocument>();
    EXPECT_EQ(first->displayName(), "Untitled");
    EXPECT_EQ(second->displayName(), "Untitled 2");
    // With first gone, only "Untitled 2" is held, so third gets "Untitled".
    first.reset();
    TextDocument third;
    EXPECT_EQ(third.displayName(), "Untitled");
    // Once it has a path, third is named after its file and no longer holds an untitled number, so
    // fourth can be "Untitled" too.
    third.setFilePath("/tmp/some folder/data.tsv");
    EXPECT_EQ(third.displayName(), "data.tsv");
    TextDocument fourth;
    EXPECT_EQ(fourth.displayName(), "Untitled");
}

// A file name that itself contains "[*]" must appear literally. Only the edited state may append
// the "*" mark.
TEST(DocumentNames, WindowTitlesCarryTheEditedMark)
{
    const struct { const char *path; bool edited; const char *shownTitle; } cases[] = {
        {"/data/plain.csv", false, "plain.csv"},
        {"/data/plain.csv", true, "plain.csv*"},
        {"/data/odd[*].csv", false, "odd[*].csv"},
        {"/data/odd[*].csv", true, "odd[*].csv*"},
    };
    for (const auto &expected : cases) {
        SCOPED_TRACE(expected.shownTitle);
        TextDocument document;
        document.setFilePath(expected.path);
        if (expected.edited)
            document.updateChangeCount(Document::ChangeType::Done);
        auto *window = new QWidget;
        document.addWindow(window);
        window->show();
        // windowHandle()->title() is the title after Qt has processed the placeholder, which is
        // what the window system shows.
        EXPECT_EQ(window->windowHandle()->title(), expected.shownTitle);
    }
}

// saveACopy writes elsewhere but keeps the path and the edited state. saveToPath to a new path
// moves the document there, marks it clean and leaves the old file as it was.
TEST_F(DocumentSaving, SaveAsAttachesTheNewFileAndSaveACopyDoesNot)
{
    auto document = openDocument("orig.csv", "orig");
    QWidget window;
    document->addWindow(&window);
    document->setText("new");
    endTurn();

    Error error;
    // The copy has the edit while the document still counts as edited.
    ASSERT_TRUE(document->saveACopy(path("copy.csv"), "CSVDoc", &error));
    EXPECT_EQ(TestSupport::fileContents(path("copy.csv")), "new");
    EXPECT_EQ(document->filePath(), path("orig.csv"));
    EXPECT_TRUE(document->isDocumentEdited());

    // Renaming updates the window title and records the new file's modification date.
    ASSERT_TRUE(document->saveToPath(path("renamed.csv"), "CSVDoc", &error));
    EXPECT_EQ(document->filePath(), path("renamed.csv"));
    EXPECT_EQ(window.windowTitle(), "renamed.csv[*]");
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(TestSupport::fileContents(path("orig.csv")), "orig");
    EXPECT_EQ(document->fileModificationDate(), QFileInfo(path("renamed.csv")).lastModified());
    document->removeWindow(&window);
}

// The replaced file is let go on a pool thread: every save over a file and
// every failed one still leaves no handle open once the pool is idle.
TEST_F(DocumentSaving, SavingOverAFileLeavesNoHandleOpen)
{
    // On Linux each entry of /proc/self/fd is one open file descriptor of this process.
    const auto openHandles = [] { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System).size(); };
    auto document = openDocument("over.csv", "first");
    // Waiting for the pool first keeps releases still pending from the open out of the baseline
    // count.
    ASSERT_TRUE(WorkPool::instance()->waitForDone(TestSupport::kWaitMilliseconds));
    const qsizetype before = openHandles();
    // Five rounds, each with one good save and one that fails halfway. Neither kind may leave a
    // descriptor open once the pool is idle.
    for (int save = 0; save < 5; ++save) {
        document->setText(QStringLiteral("version %1").arg(save));
        endTurn();
        Error error;
        ASSERT_TRUE(document->saveToPath(document->filePath(), "CSVDoc", &error));
        document->failWriteHalfway = true;
        EXPECT_FALSE(document->saveToPath(document->filePath(), "CSVDoc", &error));
        document->failWriteHalfway = false;
    }
    // Replaced files are let go on pool threads, so the count is only meaningful after the pool is
    // idle.
    ASSERT_TRUE(WorkPool::instance()->waitForDone(TestSupport::kWaitMilliseconds));
    EXPECT_EQ(openHandles(), before);
    // The last good save wrote "version 4". The failed save after it left the file as it was.
    EXPECT_EQ(TestSupport::fileContents(path("over.csv")), "version 4");
}

// The failure text is the writer's own error. The file keeps its old contents, the document stays
// edited, and the partly written temporary file is removed.
TEST_F(DocumentSaving, AFailedWriteKeepsTheFileAndTheEditedState)
{
    auto document = openDocument("keep.csv", "original contents");
    document->setText("replacement contents");
    endTurn();
    document->failWriteHalfway = true;

    Error error;
    EXPECT_FALSE(document->saveToPath(document->filePath(), "CSVDoc", &error));
    EXPECT_EQ(error.localizedDescription(), "The disk is full.");
    EXPECT_EQ(TestSupport::fileContents(path("keep.csv")), "original contents");
    EXPECT_TRUE(document->isDocumentEdited());
    // Listing plain files shows whether a temporary next to the document survived the failure.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"keep.csv"})) << "no temporary left behind";
}

// The writer writes all 9000 bytes and reports success, but the file size limit cuts the write
// short. Document must notice that itself and report the system's reason.
TEST_F(DocumentSaving, AWriteCutShortByAFullDiskIsAFailureThatSaysWhy)
{
    // The document's writer overlooks the failed write, as buffered bytes
    // written only when the file is committed used to be overlooked.
    auto document = openDocument("full.csv", QByteArray(3000, 'o'));
    // 9000 bytes is more than the 4096-byte limit below, while the 3000-byte original is less.
    document->setText(QString(9000, u'n'));
    endTurn();
    Error error;
    {
        // The braces end the limit's lifetime right after the save, so reading the file below is
        // not limited.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(document->saveToPath(document->filePath(), "CSVDoc", &error));
    }
    // The message names the file, gives the system's text for the error and says the original is
    // untouched.
    EXPECT_EQ(error.localizedDescription(),
              "The file “full.csv” could not be written: File too large. The file on disk has not been changed.");
    EXPECT_EQ(TestSupport::fileContents(path("full.csv")), QByteArray(3000, 'o'));
    EXPECT_TRUE(document->isDocumentEdited());
    // Hidden files are listed too, so a temporary file with a dot name would also be caught.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"full.csv"}));
}

// Saving into a folder that does not exist fails with Document's domain and FileWriteError. The
// document keeps its old path and stays edited.
TEST_F(DocumentSaving, AnUnwritableTargetIsReportedWithItsCause)
{
    auto document = openDocument("doc.csv", "x");
    document->setText("y");
    endTurn();
    Error error;
    const QString missing = path("no such folder/doc.csv");
    EXPECT_FALSE(document->saveToPath(missing, "CSVDoc", &error));
    // The error comes from Document, not from the writer, since the writer never ran with a file.
    EXPECT_EQ(error.domain(), Document::ErrorDomain);
    EXPECT_EQ(error.code(), Document::FileWriteError);
    EXPECT_TRUE(error.localizedDescription().startsWith("The file “doc.csv” could not be written: "))
        << error.localizedDescription().toStdString();
    EXPECT_EQ(document->filePath(), path("doc.csv"));
    EXPECT_TRUE(document->isDocumentEdited());
}

// The folder becomes read and search only, so no temporary can be made next to the file.
TEST_F(DocumentSaving, AReadOnlyFolderLeavesTheFileUntouched)
{
    auto document = openDocument("locked.csv", "locked");
    document->setText("changed");
    endTurn();
    // The folder keeps read and search rights, so the existing file can still be opened for the
    // check below.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    // access() reports write rights as the process really has them; a process that ignores folder
    // permissions sees W_OK succeed.
    const bool folderIsWritable = ::access(QFile::encodeName(folder.path()).constData(), W_OK) == 0;
    Error error;
    const bool saved = document->saveToPath(document->filePath(), "CSVDoc", &error);
    // Permissions are restored before any skip or check, so QTemporaryDir can still remove the
    // folder.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The save has already run, but under such rights its result proves nothing, so the test is
    // skipped.
    if (folderIsWritable)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.localizedDescription().contains("locked.csv"));
    EXPECT_EQ(TestSupport::fileContents(path("locked.csv")), "locked");
    EXPECT_TRUE(document->isDocumentEdited());
}

// A read-only document refuses to save over its own path with ReadOnlyDocumentError. A plain Save
// opens a save panel instead. Saving to another path clears the read-only state.
TEST_F(DocumentSaving, AReadOnlyDocumentIsNeverWrittenOverItsFile)
{
    auto document = openDocument("source.csv", "source");
    document->setReadOnly(true);
    document->setText("edited");
    endTurn();
    Error error;
    // Saving to the document's own path is what read-only forbids.
    EXPECT_FALSE(document->saveToPath(path("source.csv"), "CSVDoc", &error));
    EXPECT_EQ(error.code(), Document::ReadOnlyDocumentError);
    EXPECT_EQ(TestSupport::fileContents(path("source.csv")), "source");

    // Save turns into Save As.
    bool didSave = true;
    // Save becomes Save As: the callback receives false when the panel is rejected.
    document->saveDocument([&](bool saved) { didSave = saved; });
    auto *panel = TestSupport::shownWindow<QFileDialog>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    // Rejecting the panel is the same as the user cancelling it.
    panel->reject();
    EXPECT_FALSE(didSave);

    // A save elsewhere is allowed and makes the document writable, while the source stays
    // untouched.
    ASSERT_TRUE(document->saveToPath(path("elsewhere.csv"), "CSVDoc", &error));
    EXPECT_FALSE(document->isReadOnly());
    EXPECT_EQ(TestSupport::fileContents(path("source.csv")), "source");
}

// With a shown window, the save failure becomes an alert that is modal to that window. The main
// text names the document, and the informative text is the writer's error.
TEST_F(DocumentSaving, SaveDocumentShowsAFailureInAnAlert)
{
    auto document = openDocument("alert.csv", "before");
    QWidget window;
    window.show();
    document->addWindow(&window);
    document->setText("after");
    endTurn();
    document->failWriteHalfway = true;
    bool didSave = true;
    document->saveDocument([&](bool saved) { didSave = saved; });
    EXPECT_FALSE(didSave);
    auto *alert = TestSupport::shownWindow<QMessageBox>();
    ASSERT_NE(alert, nullptr);
    // Window-modal rather than application-modal, because the document has a window to attach the
    // alert to.
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert->text(), "The document “alert.csv” could not be saved.");
    EXPECT_EQ(alert->informativeText(), "The disk is full.");
    checkScreenshot(alert, "save-failed.png");
    click(alert, QMessageBox::Ok);
    EXPECT_EQ(TestSupport::fileContents(path("alert.csv")), "before");
    document->removeWindow(&window);
}

// The file is writable by anyone, but its folder allows no writes. Both an in-place save and a new
// file in that folder must fail with a message naming the file and the folder.
TEST_F(DocumentSaving, ASaveRefusedByItsFolderNamesTheFolder)
{
    const QString locked = path("locked folder");
    ASSERT_TRUE(QDir().mkpath(locked));
    auto document = openDocument("locked folder/doc.csv", "before");
    // The file itself may be written: only its folder refuses.
    QFile::setPermissions(document->filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther);
    document->setText("after");
    endTurn();
    // Read and search only, for owner and others: the folder can be listed but nothing can be
    // created or renamed in it.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    // Folder rights bind the superuser only under another effective user.
    const uid_t user = ::geteuid();
    // Under root, folder permissions have no effect, so the effective user is switched away from 0
    // for the saves.
    if (user == 0)
        ASSERT_EQ(::seteuid(65534), 0);
    const struct
    {
        const char *name;
        QString target;
    } cases[] = {
        {"save over the file", document->filePath()},
        {"save as a new file", QDir(locked).filePath("copy.csv")},
    };
    QStringList messages;
    for (const auto &c : cases) {
        Error error;
        EXPECT_FALSE(document->saveToPath(c.target, "CSVDoc", &error)) << c.name;
        messages << error.localizedDescription();
    }
    // Back to root before restoring permissions, which needs the original rights.
    if (user == 0)
        ASSERT_EQ(::seteuid(0), 0);
    // Write permission must return so QTemporaryDir can delete the folder.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The file name comes from each target and the folder from the locked path, so both cases
        // get their own message.
        EXPECT_TRUE(messages[i].startsWith(QStringLiteral("“%1” can't be saved in the folder “%2”, because that folder "
                                                          "can't be written to")
                                               .arg(QFileInfo(cases[i].target).fileName(), locked)))
            << messages[i].toStdString();
    }
    EXPECT_EQ(TestSupport::fileContents(path("locked folder/doc.csv")), "before");
    EXPECT_FALSE(QFile::exists(QDir(locked).filePath("copy.csv")));
    EXPECT_TRUE(document->isDocumentEdited());
}

// Revert asks first. Cancel keeps the edit; confirming rereads the file, marks the document clean
// and empties the undo stack.
TEST_F(DocumentSaving, RevertReadsTheFileAgainAndForgetsUndo)
{
    auto document = openDocument("revert.csv", "on disk");
    document->setText("edited");
    endTurn();
    document->revertDocumentToSaved();
    // Cancel on the revert question leaves the document as edited.
    click(TestSupport::shownWindow<QMessageBox>(), QMessageBox::Cancel);
    EXPECT_EQ(document->text, "edited");

    // A second revert shows the same question, this time answered with Ok.
    document->revertDocumentToSaved();
    checkScreenshot(TestSupport::shownWindow<QMessageBox>(), "revert.png");
    click(TestSupport::shownWindow<QMessageBox>(), QMessageBox::Ok);
    EXPECT_EQ(document->text, "on disk");
    EXPECT_FALSE(document->isDocumentEdited());
    // Undo history is dropped, so nothing can step back to the edit the file no longer has.
    EXPECT_FALSE(document->undoManager()->canUndo());
}

// With no changes, closing emits closed at once and shows no question.
TEST_F(DocumentClosing, AnUneditedDocumentClosesWithoutAsking)
{
    auto document = openDocument("quiet.csv", "q");
    bool closed = false;
    QObject::connect(document.get(), &Document::closed, [&] { closed = true; });
    document->performClose();
    EXPECT_TRUE(closed);
    EXPECT_EQ(TestSupport::shownWindow<QMessageBox>(), nullptr);
}

// Closing an edited document asks first. Cancel keeps it open, Don't Save closes it without
// writing, and Save writes "new" and then closes.
TEST_F(DocumentClosing, SaveDontSaveAndCancel)
{
    const struct {
        QMessageBox::StandardButton button;
        bool closes;
        QByteArray fileAfter;
    } cases[] = {
        {QMessageBox::Cancel, false, "old"},
        {QMessageBox::Discard, true, "old"},
        {QMessageBox::Save, true, "new"},
    };
    for (const auto &answer : cases) {
        SCOPED_TRACE(answer.button);
        auto document = openDocument("close.csv", "old");
        auto *window = new QWidget;
        document->addWindow(window);
        window->show();
        document->setText("new");
        endTurn();
        bool closed = false;
        QObject::connect(document.get(), &Document::closed, [&] { closed = true; });

        // close() returns false because the answer is still to come in the alert. The document
        // closes later, from the button.
        EXPECT_FALSE(window->close()) << "closing the window asks first";
        QMessageBox *alert = TestSupport::shownWindow<QMessageBox>();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        // The question is a sheet on the window being closed.
        EXPECT_EQ(alert->parentWidget(), window);
        EXPECT_EQ(alert->text(), "Do you want to save the changes made to the document “close.csv”?");
        EXPECT_EQ(buttonTitle(alert, QMessageBox::Discard), "Don't Save");
        if (answer.button == QMessageBox::Cancel)
            checkScreenshot(alert, "close-confirmation.png");
        // The click's deferred deletions run inside click.
        click(alert, answer.button);

        EXPECT_EQ(closed, answer.closes);
        EXPECT_EQ(document->isClosed(), answer.closes);
        EXPECT_EQ(TestSupport::fileContents(path("close.csv")), answer.fileAfter);
        // The window of a closed document is deleted later. Running the deferred deletions leaves
        // the window list empty exactly when the document closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(document->windows().isEmpty(), answer.closes);
    }
}

// An untitled document answered with Save must first get a path from a save panel. The close
// callback waits until the panel is accepted.
TEST_F(DocumentClosing, SavingAnUntitledDocumentAsksForAPath)
{
    TextDocument document;
    document.setFileType("CSVDoc");
    document.setText("fresh");
    endTurn();
    bool canClose = false, answered = false;
    document.canCloseDocument([&](bool shouldClose) { answered = true; canClose = shouldClose; });
    QMessageBox *alert = TestSupport::shownWindow<QMessageBox>();
    ASSERT_NE(alert, nullptr);
    // With no window, the question is application-modal.
    EXPECT_EQ(alert->windowModality(), Qt::ApplicationModal); // no window to attach to
    click(alert, QMessageBox::Save);
    // No answer yet: the save still needs a path.
    EXPECT_FALSE(answered);

    auto *panel = TestSupport::shownWindow<QFileDialog>();
    ASSERT_NE(panel, nullptr);
    // Typed into the name field, which has the keyboard once the panel is
    // in front (selectFile() leaves a field being typed in alone).
    panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path("chosen.csv"));
    checkScreenshot(panel, "save-panel.png");
    // Invoking the slot directly stands in for pressing the panel's Save button.
    QMetaObject::invokeMethod(panel, "accept"); // as the Save button does
    EXPECT_TRUE(answered);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(TestSupport::fileContents(path("chosen.csv")), "fresh");
    EXPECT_EQ(document.filePath(), path("chosen.csv"));
    EXPECT_FALSE(document.isDocumentEdited());
}

// If the save chosen in the close question fails, the document may not close. The error alert
// takes the question's place and the file keeps "old".
TEST_F(DocumentClosing, AFailedSaveKeepsTheDocumentOpen)
{
    auto document = openDocument("stay.csv", "old");
    document->setText("new");
    endTurn();
    document->failWriteHalfway = true;
    bool canClose = true;
    document->canCloseDocument([&](bool shouldClose) { canClose = shouldClose; });
    // Save is chosen, but failWriteHalfway makes the write fail.
    click(TestSupport::shownWindow<QMessageBox>(), QMessageBox::Save);
    EXPECT_FALSE(canClose);
    QMessageBox *error = TestSupport::shownWindow<QMessageBox>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->informativeText(), "The disk is full.");
    EXPECT_EQ(TestSupport::fileContents(path("stay.csv")), "old");
}

// A save through a symbolic link writes into the link's target and leaves the link a link. The
// target keeps its group and other permission bits.
TEST_F(DocumentSaving, SavingKeepsPermissionsAndWritesThroughALink)
{
    auto document = openDocument("target.csv", "before");
    const QFileDevice::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(path("target.csv"), shared));
    // QFile::link makes a symbolic link, as the isSymLink check below confirms.
    ASSERT_TRUE(QFile::link(path("target.csv"), path("link.csv")));
    Error error;
    // The same document is reopened through the link, so its path is the link's name.
    ASSERT_TRUE(document->openFile(path("link.csv"), "CSVDoc", &error));
    document->setText("after");
    ASSERT_TRUE(document->saveToPath(path("link.csv"), "CSVDoc", &error));
    EXPECT_TRUE(QFileInfo(path("link.csv")).isSymLink());
    EXPECT_EQ(TestSupport::fileContents(path("target.csv")), "after");
    // In QFileDevice's flags the low byte holds the group and other bits. Here shared gives
    // ReadGroup | ReadOther, which is 0x0044.
    const auto groupAndOthers = [](QFileDevice::Permissions permissions) { return permissions.toInt() & 0x00FF; };
    EXPECT_EQ(groupAndOthers(QFile::permissions(path("target.csv"))), groupAndOthers(shared));
}

// A failed open leaves the document untitled with no path, and passes on the reader's error.
TEST_F(DocumentSaving, AFailedOpenLeavesTheDocumentUntitled)
{
    TextDocument document;
    Error error;
    EXPECT_FALSE(document.openFile(path("missing.csv"), "CSVDoc", &error));
    // The reader's domain, not Document's, reaches the caller.
    EXPECT_EQ(error.domain(), "test"); // the reader's own error names the cause
    EXPECT_TRUE(document.filePath().isEmpty());
    EXPECT_EQ(document.displayName(), "Untitled");
}

namespace {

// Another program writing the document's file, as editors do: a new file
// renamed over the old one.
void writeBehindTheDocument(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes a temporary file and renames it over the path on commit, so the name ends
    // up on a new file.
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // A failed commit stops the calling test here.
    ASSERT_TRUE(file.commit());
}

} // namespace

// Saving over a file changed behind the document asks first. Cancel writes nothing, Save Anyway
// writes ours, and Revert reads theirs and reports no save.
TEST_F(DocumentSaving, AFileChangedBehindTheDocumentIsNeverOverwrittenSilently)
{
    auto document = openDocument("shared.csv", "ours before");
    QWidget window;
    window.show();
    document->addWindow(&window);
    document->setText("our edit");
    endTurn();
    writeBehindTheDocument(path("shared.csv"), "their version");
    // The change is seen before any save is tried.
    ASSERT_TRUE(document->fileChangedOnDisk());

    // Cancel keeps both versions; Revert takes theirs; Save Anyway writes ours.
    bool didSave = true;
    document->saveDocument([&](bool saved) { didSave = saved; });
    auto *question = TestSupport::shownWindow<QMessageBox>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "The file “shared.csv” has been changed by another application.");
    EXPECT_EQ(buttonTitle(question, QMessageBox::Save), "Save Anyway");
    checkScreenshot(question, "changed-by-another-application.png");
    // Both versions stay: theirs on disk, ours in the document.
    click(question, QMessageBox::Cancel);
    EXPECT_FALSE(didSave);
    EXPECT_EQ(TestSupport::fileContents(path("shared.csv")), "their version");
    EXPECT_EQ(document->text, "our edit");

    document->saveDocument([&](bool saved) { didSave = saved; });
    // QMessageBox::Save is the Save Anyway button. Afterwards the file is ours and no longer
    // counts as changed.
    click(TestSupport::shownWindow<QMessageBox>(), QMessageBox::Save);
    EXPECT_TRUE(didSave);
    EXPECT_EQ(TestSupport::fileContents(path("shared.csv")), "our edit");
    EXPECT_FALSE(document->fileChangedOnDisk());

    document->setText("our second edit");
    endTurn();
    writeBehindTheDocument(path("shared.csv"), "their second version");
    document->saveDocument([&](bool saved) { didSave = saved; });
    // QMessageBox::Reset is Revert. The document takes the file's text and is clean, and the
    // callback reports no save.
    click(TestSupport::shownWindow<QMessageBox>(), QMessageBox::Reset);
    EXPECT_FALSE(didSave);
    EXPECT_EQ(document->text, "their second version");
    EXPECT_FALSE(document->isDocumentEdited());
    document->removeWindow(&window);
}

// Cancel leaves the file and the document as they are: the same change is
// not asked about again when the watcher tells it late or the window becomes
// active again, but a later change is, and a save always asks first.
TEST_F(DocumentSaving, AChangeLeftAloneIsNotAskedAboutAgainButASaveStillAsks)
{
    // The window must really be active, because activation is one of the moments the document
    // checks its file.
    auto document = openDocument("shared.csv", "ours before");
    QWidget window;
    document->addWindow(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    document->setText("our edit");
    endTurn();
    // Waits up to a second for a question, so a false result costs that whole second.
    const auto questionShows = [] {
        return TestSupport::waitFor([] { return TestSupport::shownWindow<QMessageBox>() != nullptr; }, 1000);
    };

    writeBehindTheDocument(path("shared.csv"), "their version");
    // Stands in for the file watcher telling the document of the change.
    document->checkFileOnDisk();
    ASSERT_TRUE(questionShows());
    click(TestSupport::shownWindow<QMessageBox>(), QMessageBox::Cancel);

    // The watcher's late word of the same change, and the window active
    // again after another window had the focus.
    document->checkFileOnDisk();
    // Another window takes the focus so that reactivating the document's window is a real
    // activation.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Neither the repeated check nor the reactivation may raise the question again for a change
    // already answered.
    EXPECT_FALSE(questionShows()) << "the change answered with Cancel is asked about again";

    bool didSave = true;
    document->saveDocument([&](bool saved) { didSave = saved; });
    // A save over the changed file still asks, whatever the earlier Cancel was.
    ASSERT_NE(TestSupport::shownWindow<QMessageBox>(), nullptr) << "a save over the changed file must ask";
    click(TestSupport::shownWindow<QMessageBox>(), QMessageBox::Cancel);
    EXPECT_FALSE(didSave);
    EXPECT_EQ(TestSupport::fileContents(path("shared.csv")), "their version");

    // A second write is a new change, so the question comes back.
    writeBehindTheDocument(path("shared.csv"), "their second version");
    document->checkFileOnDisk();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(questionShows()) << "a new change is asked about";
    click(TestSupport::shownWindow<QMessageBox>(), QMessageBox::Cancel);
    EXPECT_EQ(document->text, "our edit");
    document->removeWindow(&window);
}

// With no edits, a changed file is reread without a question. The document's own later save does
// not count as a change from outside.
TEST_F(DocumentSaving, AnUneditedDocumentReloadsAChangedFileQuietly)
{
    auto document = openDocument("watched.csv", "first");
    writeBehindTheDocument(path("watched.csv"), "second, longer");
    // "second, longer" differs in size and content from "first", so it is read in place of the old
    // text.
    document->checkFileOnDisk();
    EXPECT_EQ(document->text, "second, longer");
    EXPECT_EQ(TestSupport::shownWindow<QMessageBox>(), nullptr);
    EXPECT_FALSE(document->fileChangedOnDisk());

    // Our own save is no change by another program.
    document->setText("third");
    endTurn();
    // Saving without a callback follows the same path as the tests above.
    document->saveDocument();
    EXPECT_EQ(TestSupport::shownWindow<QMessageBox>(), nullptr);
    EXPECT_FALSE(document->fileChangedOnDisk());
}

// Another program writes the file while the document reads it, as a log or
// an export still being written: the document holds what was read, its file
// counts as changed on disk, the user is asked (offered to read it again) as
// soon as a window of the document is active, and nothing is saved over the
// file without a question. Each change with each read that attaches it.
TEST_F(DocumentSaving, AFileChangedWhileItIsReadIsAskedAboutAndNeverOverwrittenSilently)
{
    // Each change happens inside a read, either opening or reverting. The document keeps the text
    // read before the change, is asked about on activation, and refuses to save without asking.
    const struct
    {
        const char *name;
        std::function<void(const QString &)> change;
        const char *after;
    } changes[] = {
        {"rows appended",
         [](const QString &file) {
             QFile other(file);
             ASSERT_TRUE(other.open(QIODevice::Append));
             other.write(",more");
         },
         "as read,more"},
        {"written in place, same size",
         [](const QString &file) {
             QFile other(file);
             ASSERT_TRUE(other.open(QIODevice::ReadWrite));
             // Overwrites the first two bytes, so the size stays the same. The time is moved two
             // seconds ahead, since only the modification time can show this change.
             other.write("AS");
             // A moment later than the read began: within one tick of the
             // file system's clock no time tells such a write.
             ASSERT_TRUE(other.setFileTime(QDateTime::currentDateTime().addSecs(2), QFileDevice::FileModificationTime));
         },
         "AS read"},
        {"another file put in its place", [](const QString &file) { writeBehindTheDocument(file, "theirs"); },
         "theirs"},
    };
    const struct
    {
        const char *name;
        bool reverted;
    } reads[] = {{"open", false}, {"revert", true}};
    // Every round removes the file so the next one starts from it again.
    const QString file = path("growing.csv");
    // The same explanation must appear on activation and again on save.
    const QString question = "It was written to while Tabwright was reading it, so the table may not hold all that "
                             "the file holds now. Revert reads the file again. Save Anyway writes the table over the "
                             "file, and what was written to it is lost. Cancel leaves both as they are; saving asks again.";
    for (const auto &change : changes) {
        for (const auto &read : reads) {
            SCOPED_TRACE(std::string(change.name) + ", " + read.name);
            QFile::remove(file);
            // For revert, the document is opened before the hook is set, so only the revert's read
            // changes the file.
            auto document = read.reverted ? openDocument("growing.csv", "as read") : std::make_unique<TextDocument>();
            // For open, the file is written directly so that the one open below is the read that
            // meets the change.
            if (!read.reverted) {
                QFile fresh(file);
                ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
                fresh.write("as read");
            }
            bool changed = false;
            // The hook runs inside readFromFile after the bytes are taken.
            document->duringRead = [&] {
                // std::exchange returns false only the first time, so the file is changed once
                // even if reading happens again.
                if (!std::exchange(changed, true))
                    change.change(file);
            };
            Error error;
            ASSERT_TRUE(read.reverted ? document->revertToContentsOfFile(file, "CSVDoc", &error)
                                      : document->openFile(file, "CSVDoc", &error));
            ASSERT_TRUE(changed);
            EXPECT_EQ(document->text, "as read");
            EXPECT_TRUE(document->fileChangedOnDisk());
            EXPECT_TRUE(document->fileChangedDuringRead());

            QWidget window;
            document->addWindow(&window);
            window.show();
            window.activateWindow();
            // The question comes from the window becoming active, so the test waits for it instead
            // of expecting it at once.
            ASSERT_TRUE(TestSupport::waitFor([] { return TestSupport::shownWindow<QMessageBox>() != nullptr; }));
            QMessageBox *asked = TestSupport::shownWindow<QMessageBox>();
            EXPECT_EQ(asked->text(), "The file “growing.csv” has been changed by another application.");
            EXPECT_EQ(asked->informativeText(), question);
            click(asked, QMessageBox::Cancel);

            // Saving asks again; Cancel writes nothing.
            bool didSave = true;
            document->saveDocument([&](bool saved) { didSave = saved; });
            asked = TestSupport::shownWindow<QMessageBox>();
            ASSERT_NE(asked, nullptr);
            EXPECT_EQ(asked->informativeText(), question);
            click(asked, QMessageBox::Cancel);
            EXPECT_FALSE(didSave);
            EXPECT_EQ(TestSupport::fileContents(file), change.after);

            // Revert reads what the file holds now, and the two agree again.
            document->saveDocument();
            // Reset (Revert) rereads the file. Both changed flags clear because document and file
            // agree again.
            click(TestSupport::shownWindow<QMessageBox>(), QMessageBox::Reset);
            EXPECT_EQ(document->text, change.after);
            EXPECT_FALSE(document->fileChangedOnDisk());
            EXPECT_FALSE(document->fileChangedDuringRead());
            document->removeWindow(&window);
        }
    }
}

// A file open in two windows under two names (a hard link, a symbolic
// link): the watcher tells one of the names, and both documents read the
// change: another program's write, or a save from the other window.
TEST_F(DocumentSaving, AFileOpenUnderTwoNamesIsReadAgainByBothWhenItChanges)
{
    // One file open under two names, linked hard or symbolically, in two documents. A change by
    // another program or by either document's save must be reread by both, and a second change
    // must reach both again.
    const struct
    {
        const char *name;
        bool symbolic;
        // Changes the file, which `first` (the file's own name) and
        // `second` (its other name) have open.
        std::function<void(const QString &file, TextDocument &first, TextDocument &second)> change;
        const char *text;
    } cases[] = {
        {"hard link, written in place by another program", false,
         [](const QString &file, TextDocument &, TextDocument &) {
             QFile other(file);
             ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
             other.write("theirs");
         },
         "theirs"},
        {"symbolic link, replaced by another program", true,
         [](const QString &file, TextDocument &, TextDocument &) { writeBehindTheDocument(file, "theirs"); }, "theirs"},
        {"hard link, saved from the first window", false,
         [](const QString &, TextDocument &first, TextDocument &) {
             first.setText("ours");
             endTurn();
             first.saveDocument();
         },
         "ours"},
        {"symbolic link, saved from the window of the link", true,
         [](const QString &, TextDocument &, TextDocument &second) {
             second.setText("ours");
             endTurn();
             second.saveDocument();
         },
         "ours"},
    };
    // Each round removes both names so the link can be made fresh.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("named-twice.csv");
        const QString other = path("other-name.csv");
        QFile::remove(file);
        QFile::remove(other);
        auto first = openDocument("named-twice.csv", "before");
        const QByteArray from = QFile::encodeName(file);
        const QByteArray to = QFile::encodeName(other);
        // ::symlink and ::link return 0 on success. The hard link shares the file, while the
        // symbolic link only names it.
        ASSERT_EQ(c.symbolic ? ::symlink(from.constData(), to.constData()) : ::link(from.constData(), to.constData()), 0);
        auto second = std::make_unique<TextDocument>();
        Error error;
        ASSERT_TRUE(second->openFile(other, "CSVDoc", &error));
        c.change(file, *first, *second);
        // Waits up to ten seconds for both documents to show the new text, since the rereads
        // arrive through the watcher.
        EXPECT_TRUE(TestSupport::waitFor([&] { return first->text == c.text && second->text == c.text; }, 10000))
            << "first \"" << first->text.toStdString() << "\", second \"" << second->text.toStdString() << "\"";
        EXPECT_FALSE(first->isDocumentEdited());
        EXPECT_FALSE(second->isDocumentEdited());
        // And again: the watch of both names outlives the change.
        QFile again(file);
        // Appending in place is a second change, which checks that watching survives a replacement
        // by rename.
        ASSERT_TRUE(again.open(QIODevice::Append));
        again.write(", again");
        again.close();
        const QString twice = QString::fromLatin1(c.text) + QStringLiteral(", again");
        EXPECT_TRUE(TestSupport::waitFor([&] { return first->text == twice && second->text == twice; }, 10000))
            << "first \"" << first->text.toStdString() << "\", second \"" << second->text.toStdString() << "\"";
    }
}

// A bad_alloc thrown while writing becomes an error message and is not passed on. The file keeps
// "before" and the document stays edited.
TEST_F(DocumentSaving, RunningOutOfMemoryWhileWritingKeepsTheFile)
{
    auto document = openDocument("memory.csv", "before");
    document->setText("after, and longer");
    endTurn();
    document->throwWhileWriting = true;
    Error error;
    // The exception is caught inside the save, so the test sees false instead of a throw.
    EXPECT_FALSE(document->saveToPath(document->filePath(), "CSVDoc", &error));
    EXPECT_EQ(error.localizedDescription(),
              "Tabwright ran out of memory while saving “memory.csv”. The file on disk has not been changed.");
    EXPECT_EQ(TestSupport::fileContents(path("memory.csv")), "before");
    EXPECT_TRUE(document->isDocumentEdited());
}

// Saves tried from inside a read are all refused with the same message, both over the file and as
// a copy, for an open and for a revert.
TEST_F(DocumentSaving, NothingSavesTheDocumentWhileItIsRead)
{
    const struct {
        const char *name;
        bool opened;
    } cases[] = {{"revert", true}, {"open", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // In the open case the document is not opened first, so the open below is its only read.
        auto document = c.opened ? openDocument("reading.csv", "on disk") : std::make_unique<TextDocument>();
        // The path and date are set by hand so the document already names the file that the open
        // then reads.
        if (!c.opened) {
            document->setFilePath(path("reading.csv"));
            document->setFileModificationDate(QFileInfo(path("reading.csv")).lastModified());
        }
        document->setText("edited");
        endTurn();
        std::vector<std::pair<bool, QString>> triedSaves;
        // Records each attempt's result and message so the test can check them after the read
        // returns.
        const auto trySave = [&](const std::function<bool(Error *)> &save) {
            Error error;
            const bool saved = save(&error);
            triedSaves.emplace_back(saved, error.localizedDescription());
        };
        // Both attempts run inside readFromFile, so isReadingFile is true for them.
        document->duringRead = [&] {
            trySave([&](Error *e) { return document->saveToPath(path("reading.csv"), "CSVDoc", e); });
            trySave([&](Error *e) { return document->saveACopy(path("copy.csv"), "CSVDoc", e); });
        };
        Error error;
        ASSERT_TRUE(c.opened ? document->revertToContentsOfFile(path("reading.csv"), "CSVDoc", &error)
                             : document->openFile(path("reading.csv"), "CSVDoc", &error));
        // The hook is cleared at once, so no later read repeats the attempts.
        document->duringRead = {};
        ASSERT_EQ(triedSaves.size(), 2u);
        for (const auto &[saved, message] : triedSaves) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(message, "“reading.csv” is being read from its file; it can be saved once the read is over.");
        }
        EXPECT_EQ(TestSupport::fileContents(path("reading.csv")), "on disk");
        EXPECT_FALSE(QFile::exists(path("copy.csv")));
        EXPECT_EQ(document->text, "on disk");
        EXPECT_FALSE(document->isReadingFile());
    }
}

// After open, the document's name is made to lead somewhere else: a link to a missing file, a link
// to another file, or nothing at all. A save must ask and name where it would write; Cancel and a
// cancelled Save As write nothing. The chosen answer writes there, and later saves go there
// without asking.
TEST_F(DocumentSaving, ASaveWhoseNameLeadsElsewhereNowAsksAndNamesWhere)
{
    // What another user with the right to the folder may do after the file
    // was opened.
    const struct {
        const char *name;
        // Takes the document's path and a path in another folder.
        std::function<void(const QString &file, const QString &target)> change;
        const char *title;
        const char *message; // %1: where the name leads now, %3: the folder
        const char *saveLabel;
        bool targetExistsBefore;
    } cases[] = {
        {"a link to a missing file",
         [](const QString &file, const QString &target) {
             QFile::remove(file);
             QFile::link(target, file);
         },
         "“doc.csv” is no longer the file you opened.",
         "Its name is now a link to “%1”, which was not there when you opened it and does not exist: Save There "
         "would make that file. Save As… lets you choose another place.",
         "Save There", false},
        {"a link to another file",
         [](const QString &file, const QString &target) {
             QFile::remove(file);
             QFile::link(target, file);
         },
         "“doc.csv” is no longer the file you opened.",
         "Its name is now a link to “%1”, which was not there when you opened it. Save There writes your table over "
         "that file; Save As… lets you choose another place.",
         "Save There", true},
        {"gone", [](const QString &file, const QString &) { QFile::remove(file); },
         "The file “doc.csv” is no longer there.",
         "It was moved, renamed or deleted since you opened it: nothing in the folder “%3” has its name now. Save "
         "Again writes your table there as a new file; Save As… lets you choose another place.",
         "Save Again", false},
    };
    // A separate temporary folder keeps the target apart from the document's folder.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir other;
        const QString target = QDir(other.path()).filePath("theirs.csv");
        if (c.targetExistsBefore) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("their table");
        }
        auto document = openDocument("doc.csv", "ours before");
        QWidget window;
        window.show();
        document->addWindow(&window);
        document->setText("our edit");
        endTurn();
        // The change happens after the edit, while the document still holds the state it had when
        // opened.
        c.change(path("doc.csv"), target);
        // The target's bytes before the save (empty if absent), compared after each cancel.
        const QByteArray targetBefore = TestSupport::fileContents(target);

        // Cancel writes nowhere.
        bool didSave = true;
        document->saveDocument([&](bool saved) { didSave = saved; });
        auto *question = TestSupport::shownWindow<QMessageBox>();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->text(), c.title);
        // %1 becomes the target and %3 the document's folder, both in native separators as the
        // message shows them.
        EXPECT_EQ(question->informativeText(), QString(c.message)
                                                    .replace("%1", QDir::toNativeSeparators(target))
                                                    .replace("%3", QDir::toNativeSeparators(folder.path())));
        EXPECT_EQ(buttonTitle(question, QMessageBox::Save), c.saveLabel);
        // Cancel is the default, so pressing Return writes nowhere.
        EXPECT_EQ(question->defaultButton(), question->button(QMessageBox::Cancel));
        checkScreenshot(question, QStringLiteral("name-leads-elsewhere-%1.png").arg(QString(c.name).replace(' ', '-')));
        click(question, QMessageBox::Cancel);
        EXPECT_FALSE(didSave);
        EXPECT_EQ(TestSupport::fileContents(target), targetBefore);
        EXPECT_EQ(QFile::exists(target), c.targetExistsBefore);
        EXPECT_TRUE(document->isDocumentEdited());

        // Save As offers the panel; its cancel writes nowhere either.
        document->saveDocument([&](bool saved) { didSave = saved; });
        // QMessageBox::SaveAll is the Save As… button, which opens the save panel.
        click(TestSupport::shownWindow<QMessageBox>(), QMessageBox::SaveAll);
        auto *panel = TestSupport::shownWindow<QFileDialog>();
        ASSERT_NE(panel, nullptr);
        panel->reject();
        EXPECT_FALSE(didSave);
        EXPECT_EQ(TestSupport::fileContents(target), targetBefore);

        // The answer writes where the question said; later saves go there
        // without asking.
        document->saveDocument([&](bool saved) { didSave = saved; });
        click(TestSupport::shownWindow<QMessageBox>(), QMessageBox::Save);
        EXPECT_TRUE(didSave);
        // For "gone" the save recreates the file at its old path. For the link cases it writes
        // through the link into the target.
        const QString written = QString(c.name) == "gone" ? path("doc.csv") : target;
        EXPECT_EQ(TestSupport::fileContents(written), "our edit");
        document->setText("our second edit");
        endTurn();
        // No question this time: the answer given above still holds.
        document->saveDocument([&](bool saved) { didSave = saved; });
        EXPECT_EQ(TestSupport::shownWindow<QMessageBox>(), nullptr);
        EXPECT_EQ(TestSupport::fileContents(written), "our second edit");
        document->removeWindow(&window);
        // The name may still be a link. Opening it for writing in the next round would go through
        // the link into a target, so it is removed first.
        QFile::remove(path("doc.csv"));
    }
}

// An unedited document whose name now links elsewhere is neither reread from the link nor asked
// about when its file is checked.
TEST_F(DocumentSaving, AQuietReloadNeverFollowsALinkPutInTheFilesPlace)
{
    auto document = openDocument("watched.csv", "ours");
    const QString target = path("theirs.csv");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("their table");
    }
    QFile::remove(path("watched.csv"));
    ASSERT_TRUE(QFile::link(target, path("watched.csv")));
    // The state is LeadsElsewhere, not a plain change, which is why no quiet reload follows.
    EXPECT_EQ(document->fileStateOnDisk(), Document::FileState::LeadsElsewhere);
    // checkFileOnDisk leaves the text "ours" and shows no question.
    document->checkFileOnDisk();
    EXPECT_EQ(document->text, "ours");
    EXPECT_EQ(TestSupport::shownWindow<QMessageBox>(), nullptr);
}

// A replacement file owned by another user is not reread quietly, even without edits. A save asks,
// naming the other owner.
TEST_F(DocumentSaving, AFileOfAnotherOwnerPutInItsPlaceIsNeverTakenQuietly)
{
    // Only root may give a file another owner, so other users skip the test.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file another owner needs root";
    auto document = openDocument("shared.csv", "ours");
    QWidget window;
    window.show();
    document->addWindow(&window);
    writeBehindTheDocument(path("shared.csv"), "their table");
    // A group of gid_t(-1) leaves the file's group as it is; only the owner changes.
    ASSERT_EQ(::chown(QFile::encodeName(path("shared.csv")).constData(), 65534, gid_t(-1)), 0);

    // Not read quietly, although nothing was edited: asked about instead.
    document->checkFileOnDisk();
    // No quiet reload: the text stays "ours".
    EXPECT_EQ(document->text, "ours");
    bool didSave = true;
    document->saveDocument([&](bool saved) { didSave = saved; });
    auto *question = TestSupport::shownWindow<QMessageBox>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "The file “shared.csv” has been changed by another application.");
    // The informative text leads with the new owner, not with the generic change explanation.
    EXPECT_TRUE(question->informativeText().startsWith("Another file has taken its place, owned by "))
        << question->informativeText().toStdString();
    checkScreenshot(question, "replaced-by-another-owner.png");
    click(question, QMessageBox::Cancel);
    EXPECT_FALSE(didSave);
    EXPECT_EQ(TestSupport::fileContents(path("shared.csv")), "their table");
    document->removeWindow(&window);
}
