// Backing out of an alert loses nothing: on every alert of the document
// window whose buttons include one that drops, overwrites or discards data,
// Escape and the window's close button give the answer that keeps it.
#include "OpenedFile.h"

#include "tabwright/platform/StringEncodings.h"

#include <QCloseEvent>
#include <QFile>
#include <QWindow>

#include <functional>

using namespace tabwright;

using OpenedFileSupport::OpenedFile;

namespace {

// How the user backs out.
enum class BackOut { Escape, CloseButton };

// Escape goes through the key path of the alert's window and the close button through a close
// event sent straight to it; the event loop then turns so the alert's answer is handled.
void backOut(QMessageBox *alert, BackOut how)
{
    if (how == BackOut::Escape) {
        // The key goes to the window's focus, as the keyboard's does.
        QTest::keyClick(alert->windowHandle(), Qt::Key_Escape);
    } else {
        // What the window manager sends for the title bar's close button.
        QCloseEvent close;
        QCoreApplication::sendEvent(alert->windowHandle(), &close);
    }
    QApplication::processEvents();
}

QString firstCell(const OpenedFile &file)
{
    // value(0) gives an empty pointer when there are no rows, so a document with no rows yields an
    // empty string instead of a read past the end.
    return file.document->rowArrays().value(0) ? file.document->rowArrays().at(0)->field(0) : QString();
}

void editFirstCell(OpenedFile &file)
{
    // The edit goes through clicks and typed keys, so the document's undo and edited state come
    // about as they do for a user.
    file.clickCell(0, 0);
    file.typeText(QStringLiteral("Z"));
    file.press(Qt::Key_Return);
    // An assertion failing here returns only from this helper; the case that called it goes on to
    // its own checks.
    ASSERT_EQ(firstCell(file), QStringLiteral("Z"));
    // The edit counts once its undo group closes, as the event loop turns.
    ASSERT_TRUE(TestSupport::waitFor([&file] { return file.document->isDocumentEdited(); }, 3000));
}


// The edit typed before the alert is still there, unsaved.
void keepsTheEdit(OpenedFile &file, const QByteArray &contents)
{
    EXPECT_TRUE(file.window->isVisible());
    EXPECT_TRUE(file.document->isDocumentEdited());
    EXPECT_EQ(firstCell(file), QStringLiteral("Z"));
    EXPECT_EQ(TestSupport::fileContents(file.path), contents);
}

// One alert to back out of: the file contents to open, how the alert is raised, the text it must
// show, and what must still hold afterwards.
struct AlertCase
{
    const char *name;
    QByteArray contents;
    // Brings the alert up (some come as the file opens); empty for those.
    std::function<void(OpenedFile &)> raise;
    // The title of the alert expected.
    QString title;
    // Gets the contents the file was opened with, so it can compare them with what is on disk
    // after backing out.
    std::function<void(OpenedFile &, const QByteArray &contents)> keeps;
};

// These contents open without any alert, so the cases using them raise their own.
const QByteArray kPlain = "a,b\nc,d\n";

// Cases with an empty raise get their alert while the file opens; cases with an empty title accept
// whatever text the alert shows.
std::vector<AlertCase> cases()
{
    return {
        {"a line read as a comment (Continue drops it on the next save)", "#note\na,b\nc,d\n", {},
         localizedString(QStringLiteral("LSACommentLineTitle")).arg(QStringLiteral("backout.csv")),
         [](OpenedFile &file, const QByteArray &contents) {
             EXPECT_FALSE(file.document->isEditable()) << "the safe answer is Open Read-Only";
             EXPECT_EQ(TestSupport::fileContents(file.path), contents);
         }},
        {"ragged rows (Fix It pads them)", "a,b\nc\n", {}, localizedString(QStringLiteral("LSADataErrorTitle")),
         [](OpenedFile &file, const QByteArray &) {
             EXPECT_FALSE(file.document->isEditable());
             EXPECT_FALSE(file.document->isDocumentEdited());
             // Row 1 still has its single field: backing out of Fix It did not pad it.
             EXPECT_EQ(file.document->rowArrays().at(1)->size(), 1);
         }},
        {"reopen with another encoding (discards the changes)", kPlain,
         [](OpenedFile &file) {
             editFirstCell(file);
             file.document->reopenWithEncoding(StringEncodings::ISOLatin1);
         },
         localizedString(QStringLiteral("LSAReopenDiscardChangesTitle")).arg(QStringLiteral("backout.csv")),
         keepsTheEdit},
        {"close with changes (Don't Save discards them)", kPlain,
         [](OpenedFile &file) {
             editFirstCell(file);
             // The close command is run by name; the unsaved edit makes the window ask before
             // closing.
             file.choose(QStringLiteral("performClose"));
         },
         {}, keepsTheEdit},
        {"revert (discards the changes)", kPlain,
         [](OpenedFile &file) {
             editFirstCell(file);
             file.choose(QStringLiteral("revertDocumentToSaved"));
         },
         {}, keepsTheEdit},
        {"file changed on disk (Save Anyway overwrites it, Revert discards the changes)", kPlain,
         [](OpenedFile &file) {
             editFirstCell(file);
             // The file is changed behind the document's back, so the save that follows finds it
             // changed on disk.
             QFile changed(file.path);
             ASSERT_TRUE(changed.open(QIODevice::Append));
             changed.write("e,f\n");
             changed.close();
             file.choose(QStringLiteral("saveDocument"));
         },
         {},
         [](OpenedFile &file, const QByteArray &contents) {
             EXPECT_TRUE(file.document->isDocumentEdited());
             EXPECT_EQ(firstCell(file), QStringLiteral("Z"));
             // The appended line is still on disk, so the file was neither overwritten nor
             // reverted.
             EXPECT_EQ(TestSupport::fileContents(file.path), contents + "e,f\n");
         }},
        {"remove the selected rows", kPlain,
         [](OpenedFile &file) {
             file.window->selectRowIndexes(IndexSet(0), false);
             file.choose(QStringLiteral("removeSelectedRows"));
         },
         localizedString(QStringLiteral("LSARemoveRowsEntryTitle")),
         [](OpenedFile &file, const QByteArray &) {
             // Both rows remain and the document is not marked edited.
             EXPECT_EQ(file.document->rowArrays().size(), 2);
             EXPECT_FALSE(file.document->isDocumentEdited());
         }},
        {"remove the selected columns", kPlain,
         [](OpenedFile &file) {
             file.clickHeader(1);
             file.choose(QStringLiteral("removeSelectedColumns"));
         },
         localizedString(QStringLiteral("LSARemoveColumnsEntryTitle")),
         [](OpenedFile &file, const QByteArray &) {
             // All three columns remain after backing out.
             EXPECT_EQ(file.window->tableModel()->columnCount(), 2);
             EXPECT_FALSE(file.document->isDocumentEdited());
         }},
    };
}

} // namespace

TEST(AlertBackOut, EscapeAndTheCloseButtonGiveTheAnswerThatKeepsTheData)
{
    // Every case runs once per way of backing out, each time on a freshly opened file.
    for (const AlertCase &c : cases()) {
        for (const BackOut how : {BackOut::Escape, BackOut::CloseButton}) {
            SCOPED_TRACE(std::string(c.name) + (how == BackOut::Escape ? ", Escape" : ", close button"));
            OpenedFile file(QStringLiteral("backout.csv"), c.contents);
            ASSERT_TRUE(file.document);
            if (c.raise)
                c.raise(file);
            QMessageBox *alert = TestSupport::waitForAlert();
            ASSERT_TRUE(alert);
            // Only cases that name a title compare it with the alert's text.
            if (!c.title.isEmpty())
                EXPECT_EQ(alert->text(), c.title);
            backOut(alert, how);
            EXPECT_TRUE(TestSupport::waitFor([] { return TestSupport::visibleAlert() == nullptr; }, 2000))
                << "the alert is gone";
            c.keeps(file, c.contents);
        }
    }
}
