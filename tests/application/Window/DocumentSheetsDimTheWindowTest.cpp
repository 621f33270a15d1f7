// The sheets a document begins over its own window (the rows of different
// lengths, the lines read as comments, a read that stopped early, Reopen
// with Encoding over unsaved changes) dim that window while they show, and
// the dimming is gone before the answer is acted on.
#include "OpenedFile.h"

#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/UndoManager.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tabwright;

namespace {

using OpenedFileSupport::OpenedFile;

bool isDimmed(QWidget *window)
{
    return BRTSheetPresentation::sharedSheetPresentation()->presentationViewForWindow(window) != nullptr;
}

} // namespace

TEST(DocumentSheetsDimTheWindow, WhileTheSheetShowsAndNoLongerOnceAnswered)
{
    const QString name = QStringLiteral("sheets.csv");
    QByteArray partlyLatin1 = "name,city\n";
    partlyLatin1 += "caf\xe9,Z\xfcrich\n";
    const struct Case
    {
        const char *name;
        QByteArray contents;
        // What the user does once the window is open (nothing: the sheet of
        // the read comes by itself).
        std::function<void(OpenedFile &)> then;
        QString title;
        const char *answerKey;
        std::function<bool(const OpenedFile &)> answered; // what the answer did
    } cases[] = {
        {"rows of different lengths, repaired", "a,b,c\n1,2\n", {}, localizedString(QStringLiteral("LSADataErrorTitle")),
         "LSAOpenFixIt",
         [](const OpenedFile &f) { return f.document->rowArrays().at(1)->fields() == QStringList{"1", "2", ""}; }},
        {"rows of different lengths, read-only", "a,b,c\n1,2\n", {},
         localizedString(QStringLiteral("LSADataErrorTitle")), "LSAOpenReadOnly",
         [](const OpenedFile &f) { return !f.document->isEditable(); }},
        {"lines read as comments", "a,b\n#c,d\n", {}, localizedString(QStringLiteral("LSACommentLineTitle")).arg(name),
         "LSACommentLinesReadOnly", [](const OpenedFile &f) { return !f.document->isEditable(); }},
        {"a read that stopped early", partlyLatin1,
         [](OpenedFile &f) {
             // Read as UTF-8, the Latin-1 bytes end the read.
             if (!f.document->readIsIncomplete())
                 f.document->reopenWithEncoding(StringEncodings::UTF8);
         },
         localizedString(QStringLiteral("LSAIncompleteReadTitle")).arg(name), "LSAIncompleteReadOK",
         [](const OpenedFile &f) { return f.document->readIsIncomplete(); }},
        {"reopening over unsaved changes", "a,b\n1,2\n",
         [](OpenedFile &f) {
             f.document->setStringValueToRowArrayWithColumn(QStringLiteral("x"), f.document->rowArrays().at(1), 0);
             f.document->undoManager()->closeEventGroup();
             f.document->reopenWithEncoding(StringEncodings::ISOLatin1);
         },
         localizedString(QStringLiteral("LSAReopenDiscardChangesTitle")).arg(name), "LSAReopenDiscardChanges",
         [](const OpenedFile &f) { return f.document->rowArrays().at(1)->field(0) == QStringLiteral("1"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenedFile f(name, c.contents);
        ASSERT_TRUE(f.window);
        if (c.then)
            c.then(f);
        QMessageBox *alert = TestSupport::waitForAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->text(), c.title);
        EXPECT_TRUE(isDimmed(f.window)) << "the window is dimmed under the sheet";
        f.answerAlert(c.answerKey);
        EXPECT_TRUE(c.answered(f)) << "the answer was acted on";
        EXPECT_TRUE(TestSupport::waitFor([&f] { return !isDimmed(f.window); }, 10000)) << "the dimming goes";
    }
}
