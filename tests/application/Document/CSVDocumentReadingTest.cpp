/*
 * Exercises CSVDocument's reading paths against real scratch files: opening with a preset, header
 * and column-count handling, the mismatch, comment-line and incomplete-read sheets, cancelling,
 * stored and detected presets, revert and reopen, inserting rows from another file, writing, and
 * reads of files that grow while they are read. Small helpers turn documents into nested string
 * lists, build comma-separated presets and press alert buttons by their localized title.
 * ReadsOnAPoolThread and AppendAtFirstProgressReport change process-wide CSVReadProgress settings
 * for their lifetime and put them back on destruction, so each must be scoped to the reads it
 * should affect. Tests that raise sheets wait for the alert, press a button, then close what is
 * left.
 */
#include "tabwright/application/Document/CSVDocument.h"
#include "ScreenPress.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/application/Document/CSVReadProgress.h"
#include "tabwright/application/RestorableStore/CSVRestorableDBManager.h"
#include "tabwright/application/RestorableStore/CSVRestorableRecord.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/NotificationCenter.h"
#include "ProcessMemory.h"
#include "RecordingDocumentDisplay.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/TextEncoder.h"
#include "TestSupport.h"
#include "tabwright/platform/UndoManager.h"

#include <QApplication>
#include <QBuffer>
#include <QCborMap>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace tabwright;

namespace {

// Copies the fields of each row, in order, so whole tables compare with one EXPECT_EQ; an empty
// row array gives an empty list.
QList<QStringList> contentsOf(const CSVRowArray &rows)
{
    QList<QStringList> contents;
    for (const CSVRowPointer &row : rows)
        contents.append(row->fields());
    return contents;
}

// Titles come in display order from tableColumns(), which differs from storage order once a column
// is moved or removed (see the writing test).
QStringList titlesOf(const CSVDocument &document)
{
    QStringList titles;
    for (const CSVTableColumnPointer &column : document.tableColumns())
        titles.append(column->title());
    return titles;
}

// Identifiers are the columns' storage indices as strings, so a removed column leaves a gap, e.g.
// {"0", "2", "3"}.
QStringList identifiersOf(const CSVDocument &document)
{
    QStringList identifiers;
    for (const CSVTableColumnPointer &column : document.tableColumns())
        identifiers.append(column->identifier());
    return identifiers;
}

// Every test preset uses the comma separator; only the header switch and the encoding vary, with
// UTF-8 by default.
CSVImportExportPreset presetWith(bool header, StringEncoding encoding = StringEncodings::UTF8)
{
    CSVImportExportPreset preset;
    preset.setStringEncoding(encoding);
    preset.setSeparatorType(BRTCSVSeparatorComma);
    preset.setFirstRowIsHeader(header);
    return preset;
}

// Writes the bytes to a scratch file named `name` and opens it with presetWith(header, encoding).
// A failed open is recorded as a non-fatal failure carrying the error's description and returns
// null, so callers still ASSERT_TRUE before using the document.
std::unique_ptr<CSVDocument> open(const QString &name, const QByteArray &bytes, bool header = false,
                                  StringEncoding encoding = StringEncodings::UTF8)
{
    const QString path = TestSupport::writeScratchFile(name, bytes);
    Error error;
    auto document = CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType,
                                                                           presetWith(header, encoding), &error);
    EXPECT_TRUE(document) << error.localizedDescription().toStdString();
    return document;
}

// Only the first button whose text equals the localized title is clicked. Processing events
// afterwards lets the document's response to the sheet run before the test checks it. With no
// match the test fails non-fatally and nothing is clicked.
void pressButton(QMessageBox *alert, const QString &titleKey)
{
    for (QAbstractButton *button : alert->buttons()) {
        if (button->text() == localizedString(titleKey)) {
            ScreenPress::click(button);
            QApplication::processEvents();
            return;
        }
    }
    ADD_FAILURE() << "no button " << titleKey.toStdString();
}

class ReadingTest : public ::testing::Test
{
protected:
    // Closes any alert still open, so a test that failed before its own closeAlerts leaves no
    // sheet for the next test's waitForAlert to find.
    void TearDown() override { TestSupport::closeAlerts(); }
};

// With `on`, every read, however small, runs on a pool thread as a large one
// does (the progress window stays away for the time a test takes).
class ReadsOnAPoolThread
{
public:
    // The current timing is saved whatever `on` is, so the destructor always restores it; with
    // `on` false the object changes nothing.
    explicit ReadsOnAPoolThread(bool on) : m_saved(CSVReadProgress::timing())
    {
        if (on)
            CSVReadProgress::setTiming({0, 600000});
    }
    ~ReadsOnAPoolThread() { CSVReadProgress::setTiming(m_saved); }

private:
    // Timing in force before construction, put back by the destructor.
    CSVReadProgress::Timing m_saved;
};

} // namespace

TEST_F(ReadingTest, NewDocumentHasOneRowOfFourEmptyFields)
{
    CSVDocument document;
    // A default-constructed document starts with one row of four empty fields, columns titled from
    // 1 and identified from 0, no filter, and presets that are only initialized.
    EXPECT_EQ(contentsOf(document.rowArrays()), QList<QStringList>({{"", "", "", ""}}));
    EXPECT_EQ(document.numberOfColumns(), 4);
    EXPECT_EQ(titlesOf(document), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(identifiersOf(document), QStringList({"0", "1", "2", "3"}));
    EXPECT_EQ(document.displayMode(), CSVDisplayModeAllRows);
    EXPECT_FALSE(document.filteredRowArrays().has_value());
    EXPECT_TRUE(document.isEditable());
    EXPECT_FALSE(document.columnMismatch());
    EXPECT_TRUE(document.importPreset()->onlyInitilized());
    EXPECT_TRUE(document.exportPreset()->onlyInitilized());
    // NotFound in each piece of find/replace state, with an empty string and a null identifier, is
    // the state before any search has run.
    EXPECT_EQ(document.findReplaceMode(), NotFound);
    EXPECT_EQ(document.findReplaceRow(), NotFound);
    EXPECT_EQ(document.findReplaceString(), "");
    EXPECT_TRUE(document.findReplaceColumnFoundIdentifier().isNull());
    EXPECT_TRUE(CSVDocument::autosavesInPlace());
}

TEST_F(ReadingTest, RowsColumnsHeaderAndMismatch)
{
    // Each case gives the bytes and the header switch, then the expected rows, column count,
    // mismatch flag and titles.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool header;
        QList<QStringList> rows;
        qint64 columns;
        bool mismatch;
        QStringList titles;
    };
    // Worked case: "a,b,c\n1,2\n\n4,5,6\n" drops the blank line, keeps the short row {"1","2"} and
    // takes the width 3 from the longest row, so mismatch is true. With a header, the header
    // counts towards the width: "h1\n1,2\n" gives width 2 and titles {"h1","2"}, the second title
    // falling back to its number. Empty input and input of only line breaks both give no rows,
    // zero columns and a mismatch.
    const Case cases[] = {
        {"equal rows", "a,b,c\n1,2,3\n", false, {{"a", "b", "c"}, {"1", "2", "3"}}, 3, false, {"1", "2", "3"}},
        {"blank line dropped, short row", "a,b,c\n1,2\n\n4,5,6\n", false,
         {{"a", "b", "c"}, {"1", "2"}, {"4", "5", "6"}}, 3, true, {"1", "2", "3"}},
        {"blank last line dropped", "a,b\n\n", false, {{"a", "b"}}, 2, false, {"1", "2"}},
        {"two empty fields make a row", "a,b\n,\n", false, {{"a", "b"}, {"", ""}}, 2, false, {"1", "2"}},
        {"empty file", "", false, {}, 0, true, {}},
        {"only line breaks", "\n\r\n\n\r", false, {}, 0, true, {}},
        {"header only", "x,y", true, {}, 2, false, {"x", "y"}},
        {"header longer than every row", "h1,h2,h3\n1,2\n3,4\n", true, {{"1", "2"}, {"3", "4"}}, 3, true,
         {"h1", "h2", "h3"}},
        {"header shorter than the rows", "h1\n1,2\n", true, {{"1", "2"}}, 2, true, {"h1", "2"}},
        {"quoted line break", "\"a\nb\",c\n", false, {{"a\nb", "c"}}, 2, false, {"1", "2"}},
    };
    // The header row, the lengths and the columns are worked out on the
    // reading thread when the read runs on one.
    for (const bool onPool : {false, true}) {
        // Lives for one pass of the outer loop, so the second pass runs with the pool timing and
        // the saved timing is back before the test ends.
        const ReadsOnAPoolThread reads(onPool);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onPool ? ", on a pool thread" : ""));
            auto document = open(QStringLiteral("rows.csv"), c.bytes, c.header);
            ASSERT_TRUE(document);
            EXPECT_EQ(contentsOf(document->rowArrays()), c.rows);
            EXPECT_EQ(document->numberOfColumns(), c.columns);
            EXPECT_EQ(document->columnMismatch(), c.mismatch);
            EXPECT_EQ(titlesOf(*document), c.titles);
            // firstRowArray is set exactly when the preset marks the first row as a header, even
            // when that row is the whole file ("header only").
            EXPECT_EQ(bool(document->firstRowArray()), c.header);
            EXPECT_TRUE(document->isEditable());
            EXPECT_FALSE(document->isDocumentEdited());
            EXPECT_EQ(QFileInfo(document->filePath()).fileName(), "rows.csv");
        }
    }
}

TEST_F(ReadingTest, FixRowsPadsShortRowsWithoutUndo)
{
    auto document = open(QStringLiteral("fix.csv"), "a,b,c\n1,2\n4,5,6\n");
    ASSERT_TRUE(document);
    // The row pointer is taken before the repair to show that fixRows pads the same row object in
    // place instead of replacing it.
    const CSVRowPointer shortRow = document->rowArrays().at(1);
    document->fixRows();
    EXPECT_EQ(document->rowArrays().at(1), shortRow);
    EXPECT_EQ(shortRow->fields(), QStringList({"1", "2", ""}));
    EXPECT_EQ(document->rowArrays().at(0)->fields(), QStringList({"a", "b", "c"}));
    // Closing the event group makes any pending registration count for canUndo; canUndo staying
    // false shows fixRows registered nothing.
    document->undoManager()->closeEventGroup();
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST_F(ReadingTest, MismatchSheetRepairsOrOpensReadOnly)
{
    for (const bool repair : {true, false}) {
        SCOPED_TRACE(repair ? "fix it" : "read-only");
        auto document = open(QStringLiteral("mismatch.csv"), "a,b,c\n1,2\n");
        ASSERT_TRUE(document);
        RecordingDocumentDisplay display(document.get());
        // For "a,b,c\n1,2\n" windowDidLoad raises the data-error sheet, which the display attached
        // above lets it show.
        document->windowDidLoad();
        QMessageBox *alert = TestSupport::waitForAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->text(), localizedString(QStringLiteral("LSADataErrorTitle")));
        EXPECT_EQ(alert->informativeText(), localizedString(QStringLiteral("LSADataErrorMsg")));
        // Fix It pads the short row and marks the document edited; Open Read-Only leaves the row
        // short and the document not editable.
        pressButton(alert, repair ? QStringLiteral("LSAOpenFixIt") : QStringLiteral("LSAOpenReadOnly"));
        if (repair) {
            EXPECT_EQ(document->rowArrays().at(1)->fields(), QStringList({"1", "2", ""}));
            EXPECT_TRUE(document->isDocumentEdited());
            EXPECT_TRUE(document->isEditable());
        } else {
            EXPECT_EQ(document->rowArrays().at(1)->fields(), QStringList({"1", "2"}));
            EXPECT_FALSE(document->isEditable());
            EXPECT_TRUE(document->isReadOnly());
            // A re-read does not make it editable again.
            ASSERT_TRUE(document->revertToContentsOfFile(document->filePath(), CSVDocument::DocumentType, nullptr));
            EXPECT_FALSE(document->isEditable());
        }
        // Closed before the next pass, so the second pass's waitForAlert finds its own sheet.
        TestSupport::closeAlerts();
    }
}

TEST_F(ReadingTest, CommentLinesAreCountedAndTheSheetGuardsTheFile)
{
    // The two lines starting with '#' are counted as comment lines and not read as rows, leaving
    // "id,name" and "3,third".
    const QByteArray bytes = "id,name\n#1,first\n#2,second\n3,third\n";
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "continue");
        auto document = open(QStringLiteral("comments.csv"), bytes);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->commentLineCount(), 2u);
        EXPECT_EQ(document->rowArrays().size(), 2);
        RecordingDocumentDisplay display(document.get());
        document->windowDidLoad();
        QMessageBox *alert = TestSupport::waitForAlert();
        ASSERT_TRUE(alert);
        // The sheet's title takes the file name and the comment-line count as its two arguments.
        EXPECT_EQ(alert->text(), localizedString(QStringLiteral("LSACommentLinesTitle")).arg("comments.csv", "2"));
        pressButton(alert, readOnly ? QStringLiteral("LSACommentLinesReadOnly") : QStringLiteral("LSACommentLinesContinue"));
        EXPECT_EQ(document->isEditable(), !readOnly);
        Error error;
        // Saving fails for the read-only choice and succeeds for Continue.
        const bool saved = document->saveToPath(document->filePath(), CSVDocument::DocumentType, &error);
        EXPECT_EQ(saved, !readOnly);
        // Read-only keeps the file whole; Continue was the user's choice to
        // write the table without its comment lines.
        EXPECT_EQ(TestSupport::fileContents(document->filePath()).replace("\r\n", "\n"),
                  readOnly ? bytes : QByteArray("id,name\n3,third\n"));
        TestSupport::closeAlerts();
    }
}

TEST_F(ReadingTest, IncompleteReadOpensReadOnlyWithAnAlertAndCannotBeSavedOver)
{
    // "caf\xe9" is Latin-1, not UTF-8: the reader stops at the bad bytes.
    QByteArray bytes = "name,city\n";
    // Two thousand ordinary rows come before the bad bytes, so part of the file has been read when
    // the reader stops.
    for (int i = 0; i < 2000; ++i)
        bytes += "row" + QByteArray::number(i) + ",city\n";
    bytes += "caf\xe9,Z\xfcrich\n";
    auto document = open(QStringLiteral("latin1.csv"), bytes);
    ASSERT_TRUE(document);
    // A read that stops early still gives a document, marked incomplete and read-only.
    EXPECT_TRUE(document->readIsIncomplete());
    EXPECT_FALSE(document->isEditable());
    EXPECT_TRUE(document->isReadOnly());

    RecordingDocumentDisplay display(document.get());
    document->windowDidLoad();
    QMessageBox *alert = TestSupport::waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), localizedString(QStringLiteral("LSAIncompleteReadTitle")).arg("latin1.csv"));
    alert->accept();
    TestSupport::closeAlerts();

    Error error;
    // The save fails and the bytes on disk stay exactly those written, including the rows the
    // incomplete read never reached.
    EXPECT_FALSE(document->saveToPath(document->filePath(), CSVDocument::DocumentType, &error));
    QFile file(document->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);

    // Read with the right encoding, the document is whole and editable again.
    document->reopenWithEncoding(StringEncodings::ISOLatin1);
    EXPECT_FALSE(document->readIsIncomplete());
    EXPECT_TRUE(document->isEditable());
    EXPECT_FALSE(document->isReadOnly());
    EXPECT_EQ(document->rowArrays().last()->fields(), QStringList({"café", "Zürich"}));
    EXPECT_EQ(document->importPreset()->stringEncoding(), StringEncodings::ISOLatin1);
    EXPECT_EQ(document->exportPreset()->stringEncoding(), StringEncodings::ISOLatin1);
}

TEST_F(ReadingTest, FileThatCannotBeOpenedGivesNoDocument)
{
    Error error;
    // The path names a file that was never written, so no document is made and the error comes
    // from Document's domain with a description.
    auto document = CSVDocument::initWithContentsOfURLOfTypeWithPresetError(
        TestSupport::scratchDirectory() + "/missing.csv", CSVDocument::DocumentType, presetWith(false), &error);
    EXPECT_FALSE(document);
    EXPECT_EQ(error.domain(), Document::ErrorDomain);
    EXPECT_FALSE(error.localizedDescription().isEmpty());
}

namespace {

// Cancels its own parse at the start of the third line.
class CancellingDocument : public CSVDocument
{
public:
    void parserDidStartLine(BRTCSVParser *parser, quint64 line) override
    {
        if (line == 3)
            parser->cancelParsing();
        CSVDocument::parserDidStartLine(parser, line);
    }
};

} // namespace

TEST_F(ReadingTest, CancelledReadKeepsItsRowsAndStaysEditable)
{
    const QString path = TestSupport::writeScratchFile("cancel.csv", "a,b\nc,d\ne,f\ng,h\n");
    CancellingDocument document;
    // Only the separator of the default import preset is set before calling readFromFile directly,
    // bypassing the stored-preset lookup of openFile.
    document.importPreset()->setSeparatorType(BRTCSVSeparatorComma);
    ASSERT_TRUE(document.readFromFile(path, CSVDocument::DocumentType, nullptr));
    EXPECT_EQ(contentsOf(document.rowArrays()), QList<QStringList>({{"a", "b"}, {"c", "d"}}));
    // A cancelled read is not an incomplete one: the rows kept stay editable.
    EXPECT_FALSE(document.readIsIncomplete());
    EXPECT_TRUE(document.isEditable());
}

TEST_F(ReadingTest, FreshPresetTakesTheStoredPresetElseDetection)
{
    const QString stored = TestSupport::writeScratchFile("stored.csv", "a;b\n1;2\n");
    CSVImportExportPreset written;
    written.setSeparatorType(BRTCSVSeparatorTab);
    written.setFirstRowIsHeader(true);
    // The shared store is process-wide; the record is keyed by the file's absolute URL, so it
    // applies to stored.csv only.
    CSVRestorableDBManager *store = CSVRestorableDBManager::sharedRestorableDBManager();
    ASSERT_TRUE(store);
    // With the stored tab separator "a;b" and "1;2" are single fields, and the stored header
    // switch takes "a;b" as the header, leaving one row {"1;2"}.
    store->setDataForURL(CSVRestorableRecord::archivedRecordWithExportPreset(written),
                         QUrl::fromLocalFile(QFileInfo(stored).absoluteFilePath()));
    CSVDocument fromStore;
    ASSERT_TRUE(fromStore.openFile(stored, CSVDocument::DocumentType, nullptr));
    EXPECT_EQ(fromStore.importPreset()->separatorType(), BRTCSVSeparatorTab);
    EXPECT_TRUE(fromStore.exportPreset()->firstRowIsHeader());
    EXPECT_EQ(contentsOf(fromStore.rowArrays()), QList<QStringList>({{"1;2"}}));

    const QString detected = TestSupport::writeScratchFile("detected.csv", "a;b\n1;2\n");
    QString guessedFor;
    // Stands in for encoding detection of detected.csv, which has no stored record; it remembers
    // the path it was asked about and answers Latin-1.
    CSVDocument::setEncodingForFileFunction([&guessedFor](const QString &path) {
        guessedFor = path;
        return StringEncodings::ISOLatin1;
    });
    CSVDocument fromDetection;
    ASSERT_TRUE(fromDetection.openFile(detected, CSVDocument::DocumentType, nullptr));
    // An empty function puts normal detection back for the tests that follow.
    CSVDocument::setEncodingForFileFunction({});
    EXPECT_EQ(guessedFor, detected);
    for (const auto &preset : {fromDetection.importPreset(), fromDetection.exportPreset()}) {
        // The semicolon separator is detected from the content, and both presets take it and the
        // hook's encoding.
        EXPECT_EQ(preset->separatorType(), BRTCSVSeparatorSemicolon);
        EXPECT_EQ(preset->stringEncoding(), StringEncodings::ISOLatin1);
    }
    EXPECT_EQ(contentsOf(fromDetection.rowArrays()), QList<QStringList>({{"a", "b"}, {"1", "2"}}));
}

TEST_F(ReadingTest, AStoredRecordGivesTheReadingAndTheWritingPresetEachItsOwn)
{
    // A record whose two entries differ (a store another program or an
    // earlier version wrote): the file is read with its "ImportPreset" and
    // saved with its "ExportPreset".
    const QString path = TestSupport::writeScratchFile("two-presets.csv", "a\tb\n1\t2\n");
    CSVImportExportPreset reading;
    reading.setSeparatorType(BRTCSVSeparatorTab);
    CSVImportExportPreset writing;
    writing.setSeparatorType(BRTCSVSeparatorSemicolon);
    writing.setStringEncoding(StringEncodings::UTF16);
    writing.setLineEndingType(BRTCSVLineEndLF);
    // A hand-built map whose two entries differ, archived the same way the store expects a record.
    const QCborMap record{{QStringLiteral("ImportPreset"), reading.archived()},
                          {QStringLiteral("ExportPreset"), writing.archived()}};
    CSVRestorableDBManager *store = CSVRestorableDBManager::sharedRestorableDBManager();
    ASSERT_TRUE(store);
    store->setDataForURL(KeyedArchive::archivedDataWithRootObject(record),
                         QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));

    CSVDocument document;
    ASSERT_TRUE(document.openFile(path, CSVDocument::DocumentType, nullptr));
    EXPECT_EQ(contentsOf(document.rowArrays()), QList<QStringList>({{"a", "b"}, {"1", "2"}}));
    EXPECT_EQ(document.importPreset()->separatorType(), BRTCSVSeparatorTab);
    // The reading preset's encoding was never set, so it stays UTF-8, while the writing preset
    // keeps its own UTF-16 and LF.
    EXPECT_EQ(document.importPreset()->stringEncoding(), StringEncodings::UTF8);
    EXPECT_EQ(document.exportPreset()->separatorType(), BRTCSVSeparatorSemicolon);
    EXPECT_EQ(document.exportPreset()->stringEncoding(), StringEncodings::UTF16);
    EXPECT_EQ(document.exportPreset()->lineEndingType(), BRTCSVLineEndLF);
}

TEST_F(ReadingTest, InitWithRowsKeepsTheRowObjects)
{
    const CSVRowArray rows{CSVRow::rowWithFields(QStringList{"a"}), CSVRow::rowWithFields(QStringList{"b", "c"})};
    CSVImportExportPreset preset = presetWith(true);
    preset.setTrimSpaces(true);
    // The preset asks for a header and trimmed spaces; the null error pointer means no error is
    // wanted back.
    auto document = CSVDocument::initWithRowsWithPresetError(rows, preset, nullptr);
    ASSERT_TRUE(document);
    // The document holds the very row objects passed in, compared as pointers.
    EXPECT_EQ(document->rowArrays().at(0), rows.at(0));
    // The width comes from the longest row, and rows of one and two fields still give no mismatch
    // here.
    EXPECT_EQ(document->numberOfColumns(), 2);
    EXPECT_FALSE(document->columnMismatch());
    // The header switch is cleared on the import preset, and trimming is kept on import but not on
    // export.
    EXPECT_FALSE(document->importPreset()->firstRowIsHeader());
    EXPECT_TRUE(document->importPreset()->trimSpaces());
    EXPECT_FALSE(document->exportPreset()->trimSpaces());
    EXPECT_TRUE(document->filePath().isEmpty());
}

// `""` alone on a line is a row of one empty field, which a saved row of one
// empty field is written as; a blank line is none. Alike in every encoding,
// on one thread and in pieces on several (a large UTF-8 file).
TEST_F(ReadingTest, ALineOfOneQuotedEmptyFieldIsARowAndABlankLineIsNone)
{
    // Traced: "a", then `""` gives a row of one empty field, the blank CRLF line gives none, "b",
    // `""`, two blank LF lines give none, and the final `""` without a line break still makes a
    // row: five rows in all.
    const QString text = QStringLiteral("a\r\n\"\"\r\n\r\nb\r\n\"\"\r\n\n\n\"\"");
    const QList<QStringList> rows = {{"a"}, {""}, {"b"}, {""}, {""}};
    for (const StringEncoding encoding : {StringEncodings::UTF8, StringEncodings::UTF16, StringEncodings::ISOLatin1,
                                          StringEncodings::WindowsCP1252}) {
        QByteArray bytes;
        ASSERT_TRUE(TextEncoder(encoding).encode(text, bytes, true));
        auto document = open(QStringLiteral("lone-empty-field.csv"), bytes, false, encoding);
        ASSERT_TRUE(document);
        EXPECT_EQ(contentsOf(document->rowArrays()), rows) << encoding;
        EXPECT_FALSE(document->columnMismatch());
    }

    // Large enough to be read in pieces: the rows are those of a read on
    // one thread (the same file in Windows Latin 1, which is never cut).
    QByteArray large;
    qsizetype expectedRows = 0;
    // Builds at least 10 MiB, one line per row number: a multiple of 97 writes `""` and counts a
    // row, any other multiple of 89 writes a blank line and counts none, the rest write "r<n>".
    // Row 0 is a multiple of 97, so the first row is one empty field; 8633 = 97 × 89 takes the
    // `""` branch because the 97 test comes first.
    for (int row = 0; large.size() < (10 << 20); ++row) {
        large += row % 97 == 0 ? QByteArray("\"\"\n") : row % 89 == 0 ? QByteArray("\n") : "r" + QByteArray::number(row) + "\n";
        expectedRows += row % 97 == 0 || row % 89 != 0 ? 1 : 0;
    }
    auto inPieces = open(QStringLiteral("lone-empty-fields-large.csv"), large);
    // The same bytes read as Windows CP1252 give the single-thread result that the UTF-8 read in
    // pieces must equal.
    auto onOneThread = open(QStringLiteral("lone-empty-fields-large.csv"), large, false, StringEncodings::WindowsCP1252);
    ASSERT_TRUE(inPieces && onOneThread);
    EXPECT_EQ(inPieces->rowArrays().size(), expectedRows);
    EXPECT_EQ(contentsOf(inPieces->rowArrays()), contentsOf(onOneThread->rowArrays()));
    EXPECT_EQ(inPieces->rowArrays().at(0)->fields(), QStringList{""});
}

TEST_F(ReadingTest, RevertForgetsHistoryAndLeavesTheFilteredView)
{
    auto document = open(QStringLiteral("revert.csv"), "a,b\nc,d\n");
    ASSERT_TRUE(document);
    RecordingDocumentDisplay display(document.get());
    const CSVRowPointer first = document->rowArrays().at(0);
    // An undoable edit, a search string and a filtered view set up the state that revert is
    // expected to clear.
    document->setStringValueToRowArrayWithColumn("changed", first, 0);
    document->undoManager()->closeEventGroup();
    display.searchString = "c";
    document->setFilteredRowArrays(CSVRowArray{document->rowArrays().at(1)});
    document->setDisplayMode(CSVDisplayModeFilteredRows);

    // Reverting re-reads the file, drops the undo history and the edited mark, ends the filter and
    // empties the display's search string.
    ASSERT_TRUE(document->revertToContentsOfFile(document->filePath(), CSVDocument::DocumentType, nullptr));
    EXPECT_EQ(contentsOf(document->rowArrays()), QList<QStringList>({{"a", "b"}, {"c", "d"}}));
    EXPECT_FALSE(document->undoManager()->canUndo());
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->filteredRowArrays().has_value());
    EXPECT_EQ(document->displayMode(), CSVDisplayModeAllRows);
    EXPECT_EQ(display.searchString, "");

    // The duplicate view ends too.
    document->setFilteredRowArrays(CSVRowArray{document->rowArrays().at(0)});
    // A duplicate-rows view with a filtered array ends on revert the same way.
    document->setDisplayMode(CSVDisplayModeDuplicateRows);
    ASSERT_TRUE(document->revertToContentsOfFile(document->filePath(), CSVDocument::DocumentType, nullptr));
    EXPECT_FALSE(document->filteredRowArrays().has_value());
    EXPECT_EQ(document->displayMode(), CSVDisplayModeAllRows);
}

TEST_F(ReadingTest, ReopenOfAnEditedDocumentAsksFirst)
{
    for (const bool discard : {false, true}) {
        SCOPED_TRACE(discard ? "discard" : "cancel");
        auto document = open(QStringLiteral("reopen.csv"), "caf\xc3\xa9\n");
        ASSERT_TRUE(document);
        // An edit makes the document dirty, so the reopen below asks before discarding it.
        document->setStringValueToRowArrayWithColumn("edit", document->rowArrays().at(0), 0);
        document->undoManager()->closeEventGroup();
        ASSERT_TRUE(document->isDocumentEdited());
        // On an edited document reopenWithEncoding raises a sheet instead of re-reading at once.
        document->reopenWithEncoding(StringEncodings::ISOLatin1);
        QMessageBox *alert = TestSupport::waitForAlert();
        ASSERT_TRUE(alert);
        pressButton(alert, discard ? QStringLiteral("LSAReopenDiscardChanges") : QStringLiteral("LSAReopenCancel"));
        // Discard re-reads the file as Latin-1 and clears edit and undo; Cancel keeps the edit and
        // its undo.
        if (discard) {
            EXPECT_EQ(document->rowArrays().at(0)->field(0), QString::fromUtf8("caf\xc3\x83\xc2\xa9"));
            EXPECT_FALSE(document->isDocumentEdited());
            EXPECT_FALSE(document->undoManager()->canUndo());
        } else {
            EXPECT_EQ(document->rowArrays().at(0)->field(0), "edit");
            EXPECT_TRUE(document->undoManager()->canUndo());
        }
        TestSupport::closeAlerts();
    }
}

// The fields of inserted rows go to the shown columns in their order (a
// removed column takes none), the rest to new columns after the last
// storage index; every row is padded to the new width.
TEST_F(ReadingTest, InsertedRowsFillTheShownColumnsThenNewOnes)
{
    // Four columns with storage indices 0 to 3; removing the column at display index 1 leaves
    // storage 0, 2 and 3 shown.
    auto document = open(QStringLiteral("base.csv"), "a,b,c,d\ne,f,g,h\n");
    ASSERT_TRUE(document);
    RecordingDocumentDisplay display(document.get());
    document->removeTableColumn(document->tableColumns().at(1));
    document->undoManager()->closeEventGroup();
    const QString other = TestSupport::writeScratchFile("longer.csv", "1,2,3,4,5,6\n7,8,9,10,11,12\n");

    // The preset marks a header, but both rows of longer.csv are inserted.
    document->insertRowsFromURLWithPreset(other, presetWith(true));
    document->undoManager()->closeEventGroup();
    // The header switch is not applied to inserted rows.
    ASSERT_EQ(document->rowArrays().size(), 4);
    EXPECT_EQ(document->rowArrays().at(0)->fields(), QStringList({"a", "b", "c", "d", "", "", ""}));
    // Worked: "1,2,3,4,5,6" puts 1, 2, 3 into storage 0, 2, 3, leaves the removed storage 1 empty
    // and puts 4, 5, 6 into new columns 4, 5, 6, so the row is 7 fields wide; the original rows
    // are padded from 4 to 7.
    EXPECT_EQ(document->rowArrays().at(2)->fields(), QStringList({"1", "", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(document->numberOfColumns(), 7);
    EXPECT_EQ(identifiersOf(*document), QStringList({"0", "2", "3", "4", "5", "6"}));
    // Titles follow the identifiers plus one, as for numbered columns in a new document.
    EXPECT_EQ(titlesOf(*document), QStringList({"1", "3", "4", "5", "6", "7"}));
    EXPECT_FALSE(document->columnMismatch()) << "nothing is left to repair";
    // After padding no row is short, so no mismatch sheet appears within the wait.
    EXPECT_EQ(TestSupport::waitForAlert(300), nullptr);

    // One undo removes both inserted rows and the three added columns; redo brings them back.
    document->undoManager()->undo();
    EXPECT_EQ(document->rowArrays().size(), 2);
    EXPECT_EQ(identifiersOf(*document), QStringList({"0", "2", "3"}));
    document->undoManager()->redo();
    EXPECT_EQ(document->rowArrays().size(), 4);
    EXPECT_EQ(identifiersOf(*document), QStringList({"0", "2", "3", "4", "5", "6"}));
}

// Into a document left without rows, an empty file still raises the sheet,
// worded for the inserted rows.
TEST_F(ReadingTest, InsertingNoRowsIntoAnEmptyDocumentRaisesTheSheet)
{
    CSVDocument document;
    // Removing the only row leaves an empty document with its four columns.
    document.removeCSVRow(document.rowArrays().at(0));
    // The file holds only a line break, so no rows are read and the mismatch flag is set.
    document.insertRowsFromURLWithPreset(TestSupport::writeScratchFile("nothing.csv", "\n"), presetWith(false));
    EXPECT_TRUE(document.columnMismatch());
    QMessageBox *alert = TestSupport::waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), localizedString(QStringLiteral("LSAImportDataErrorTitle")));
    TestSupport::closeAlerts();
}

TEST_F(ReadingTest, InsertingEqualRowsRaisesNoSheetAndAFailedReadInsertsNothing)
{
    auto document = open(QStringLiteral("equal.csv"), "a,b\nc,d\n");
    ASSERT_TRUE(document);
    // Two-field rows into a two-column document are appended with no mismatch and no sheet within
    // the wait.
    document->insertRowsFromURLWithPreset(TestSupport::writeScratchFile("more.csv", "e,f\n"), presetWith(false));
    EXPECT_EQ(document->rowArrays().size(), 3);
    EXPECT_FALSE(document->columnMismatch());
    EXPECT_EQ(TestSupport::waitForAlert(2000), nullptr);

    // The bytes after "x,y" do not decode as UTF-8, so the read fails and no row of this file is
    // inserted, not even "x,y".
    document->insertRowsFromURLWithPreset(TestSupport::writeScratchFile("bad.csv", "x,y\n\xff\xfe\xfd,z\n"),
                                          presetWith(false));
    EXPECT_EQ(document->rowArrays().size(), 3);
    QMessageBox *alert = TestSupport::waitForAlert();
    ASSERT_TRUE(alert);
    // The title names the target document, not the file being inserted.
    EXPECT_EQ(alert->text(), localizedString(QStringLiteral("LSAInsertReadErrorTitle")).arg("equal.csv"));
}

TEST_F(ReadingTest, InsertingAFileThatDoesNotOpenNamesTheFile)
{
    auto document = open(QStringLiteral("target.csv"), "a,b\n");
    ASSERT_TRUE(document);
    // No file is written at this path, so the read cannot start and no row is inserted.
    document->insertRowsFromURLWithPreset(TestSupport::scratchDirectory() + "/absent.csv", presetWith(false));
    EXPECT_EQ(document->rowArrays().size(), 1);
    QMessageBox *alert = TestSupport::waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), localizedString(QStringLiteral("LSAInsertReadErrorTitle")).arg("target.csv"));
    // A file that does not open gets a message naming it, not the advice to read it with another
    // encoding.
    EXPECT_TRUE(alert->informativeText().contains("absent.csv")) << alert->informativeText().toStdString();
    const QString encodingAdvice = localizedString(QStringLiteral("LSAInsertReadErrorMsg"))
                                       .arg(StringEncodings::displayName(StringEncodings::UTF8));
    EXPECT_NE(alert->informativeText(), encodingAdvice);
}

TEST_F(ReadingTest, WritingTakesVisibleColumnsInOrderAndShortRowsAsEmpty)
{
    auto document = open(QStringLiteral("write.csv"), "a,b,c\n1,2\n");
    ASSERT_TRUE(document);
    // Storage order a,b,c becomes display order c,a,b after moving display index 2 to 0; removing
    // display index 2 then drops b.
    document->moveTableColumnFromIndexToIndex(2, 0);
    document->removeTableColumn(document->tableColumns().at(2)); // storage index 1
    CSVImportExportPreset preset = presetWith(true);
    preset.setLineEndingType(BRTCSVLineEndLF);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The header line is written from the shown titles "3" and "1"; row "a,b,c" gives "c,a", and
    // the short row "1,2" has no storage index 2, so that field is written empty: ",1".
    ASSERT_TRUE(document->writeToDeviceWithExportPreset(buffer, preset, nullptr));
    EXPECT_EQ(buffer.data(), "3,1\nc,a\n,1\n");
}

TEST_F(ReadingTest, InsertingShorterRowsNeverLowersTheColumnCount)
{
    CSVDocument document;
    document.removeCSVRow(document.rowArrays().at(0));
    // Two fields into four columns: the width stays 4 and the row is padded with two empty fields.
    document.insertRowsFromURLWithPreset(TestSupport::writeScratchFile("two.csv", "a,b\n"), presetWith(false));
    EXPECT_EQ(document.numberOfColumns(), 4);
    EXPECT_EQ(document.tableColumns().size(), 4);
    EXPECT_EQ(document.rowArrays().at(0)->fields(), QStringList({"a", "b", "", ""}));
}

TEST_F(ReadingTest, PreferenceAndRuleChangesReloadTheTable)
{
    CSVDocument document;
    RecordingDocumentDisplay display(&document);
    // Each notification makes the display reload once, so the log holds exactly two reloads.
    NotificationCenter::defaultCenter()->postNotificationName(CSVDocument::PrefsChangedNotification);
    NotificationCenter::defaultCenter()->postNotificationName(CSVRulesManagerRulesDidChanged);
    EXPECT_EQ(display.log, QStringList({"reloadData", "reloadData"}));
}

TEST_F(ReadingTest, ResetsForgetFindResultsAndTheSearch)
{
    auto document = open(QStringLiteral("reset.csv"), "a,b\nc,d\n");
    ASSERT_TRUE(document);
    RecordingDocumentDisplay display(document.get());
    document->setFindReplaceRow(1);
    document->setFindReplaceColumnFoundIdentifier("0");
    // With an empty search field resetSearchField returns without touching the find state or the
    // display.
    document->resetSearchField(); // an empty field changes nothing
    EXPECT_TRUE(display.log.isEmpty());
    EXPECT_EQ(document->findReplaceRow(), 1);

    display.searchString = "c";
    document->setFilteredRowArrays(CSVRowArray{document->rowArrays().at(1)});
    document->setDisplayMode(CSVDisplayModeFilteredRows);
    // A row selection is set to show that the reset clears it as well.
    display.rowSelection = IndexSet(0);
    document->resetSearchField();
    EXPECT_EQ(display.searchString, "");
    EXPECT_FALSE(document->filteredRowArrays().has_value());
    EXPECT_EQ(document->findReplaceRow(), NotFound);
    EXPECT_TRUE(document->findReplaceColumnFoundIdentifier().isNull());
    EXPECT_TRUE(display.rowSelection.isEmpty());
    EXPECT_TRUE(display.log.contains("removeMarkers"));
    // Marking column NotFound is how the display is told that no column is marked.
    EXPECT_TRUE(display.log.contains(QStringLiteral("markColumn(%1)").arg(NotFound)));
}

TEST_F(ReadingTest, AnUnchangedFileIsSavedBackWithItsOwnLineEnding)
{
    // The assistant's preview ends inside a first line longer than it, so it
    // hands over no line ending; a restored document has none either.
    const QByteArray bytes = QByteArray(1100 * 1024, 'x') + ",b\n1,2\n3,4\n";
    const QString path = TestSupport::writeScratchFile("long-first-line.csv", bytes);
    CSVImportExportPreset fromAssistant = presetWith(false);
    // NotFound as line ending means none was chosen, so the document must take it from the file.
    fromAssistant.setLineEndingType(NotFound);
    Error error;
    auto opened = CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType,
                                                                         fromAssistant, &error);
    ASSERT_TRUE(opened);
    CSVDocument restored;
    ASSERT_TRUE(restored.openFile(path, CSVDocument::DocumentType, nullptr));
    for (CSVDocument *document : {opened.get(), &restored}) {
        // Both documents take LF from the file itself, and the copy they save matches the original
        // byte for byte.
        EXPECT_EQ(document->exportPreset()->lineEndingType(), BRTCSVLineEndLF);
        // An empty scratch file is created first; saveACopy writes over it.
        const QString copy = TestSupport::writeScratchFile("long-first-line-copy.csv", "");
        ASSERT_TRUE(document->saveACopy(copy, CSVDocument::DocumentType, &error));
        EXPECT_TRUE(TestSupport::fileContents(copy) == bytes);
    }
}

TEST_F(ReadingTest, AStoredEncodingWithoutAConverterIsIgnored)
{
    const QString path = TestSupport::writeScratchFile("foreign-encoding.csv", "a,b\n1,2\n");
    CSVImportExportPreset written;
    // After opening, the import preset's encoding is one StringEncodings::info knows, and the file
    // reads normally and stays editable.
    written.setStringEncoding(0x7fff1234);
    CSVRestorableDBManager *store = CSVRestorableDBManager::sharedRestorableDBManager();
    ASSERT_TRUE(store);
    store->setDataForURL(CSVRestorableRecord::archivedRecordWithExportPreset(written),
                         QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    CSVDocument document;
    ASSERT_TRUE(document.openFile(path, CSVDocument::DocumentType, nullptr));
    EXPECT_TRUE(StringEncodings::info(document.importPreset()->stringEncoding()));
    EXPECT_TRUE(document.isEditable());
    EXPECT_EQ(contentsOf(document.rowArrays()), QList<QStringList>({{"a", "b"}, {"1", "2"}}));
}

TEST_F(ReadingTest, AVeryLongFieldIsHeldOnce)
{
    if (ProcessMemory::kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers hold memory of their own";
    // One line: a quoted field of 48 MB with doubled quotes, then a short one.
    QByteArray block(1 << 20, 'x');
    // Two adjacent quotes inside each 1 MiB block form a doubled quote in the quoted field, which
    // reads as one character.
    block[100] = block[101] = '"';
    QByteArray bytes = "\"";
    for (int i = 0; i < 48; ++i)
        bytes += block;
    bytes += "\",end\n";
    const QString path = TestSupport::writeScratchFile("long-field.csv", bytes);
    const qint64 fileBytes = bytes.size();
    // The input buffers are freed before the measured read, so they do not add to the resident
    // memory.
    bytes.clear();
    bytes.squeeze();
    block.clear();
    block.squeeze();

    // In a child of its own, where the peak of the resident memory is the
    // read's alone. Held once, its text takes twice the file (two bytes a
    // character); reading it used to hold four copies at once.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!ProcessMemory::resetPeakResident()) {
                std::fprintf(stderr, "peak cannot be measured\n");
                std::_Exit(0);
            }
            const quint64 before = ProcessMemory::statusBytes("VmRSS");
            Error error;
            const auto document = CSVDocument::initWithContentsOfURLOfTypeWithPresetError(
                path, CSVDocument::DocumentType, presetWith(false), &error);
            const quint64 growth = ProcessMemory::statusBytes("VmHWM") - before;
            const bool whole = document && document->rowArrays().size() == 1
                               && document->rowArrays().first()->field(0).size() == (48 << 20) - 48
                               && document->rowArrays().first()->field(1) == "end";
            std::fprintf(stderr, "%s, peak %.2f times the file\n", whole ? "read whole" : "not read",
                         double(growth) / double(fileBytes));
            std::fflush(stderr);
            std::_Exit(whole && growth <= quint64(3 * fileBytes) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "read whole|peak cannot be measured");
}

namespace {

// A table large enough to be read on a pool thread, in pieces when it is
// UTF-8, and what another program appends to it.
constexpr int kGrowingFileRows = 300000;
constexpr int kAppendedRows = 1000;

// Each row is "row N,some text of the row,and a third field\n"; 300,000 of them exceed the 8 MiB
// the test asserts.
QByteArray growingTable()
{
    QByteArray bytes;
    for (int row = 0; row < kGrowingFileRows; ++row)
        bytes += "row " + QByteArray::number(row) + ",some text of the row,and a third field\n";
    return bytes;
}

// An ASSERT_TRUE here returns from this helper only; the calling test then fails on its own check
// that the append happened.
void appendRows(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    for (int row = 0; row < kAppendedRows; ++row)
        file.write("appended " + QByteArray::number(row) + ",x,y\n");
}

// Every row written here ends in one '\n', so the count equals the number of rows on disk.
qsizetype lineCount(const QString &path)
{
    return TestSupport::fileContents(path).count('\n');
}

// Appends rows at the first progress report of the reads made while it
// lives, as a program still writing the file would.
class AppendAtFirstProgressReport
{
public:
    explicit AppendAtFirstProgressReport(const QString &path)
    {
        // exchange lets only the first report append, even when reports keep coming during the
        // same or later reads.
        CSVReadProgress::setProgressHook([this, path](qint64) {
            if (!m_appended.exchange(true))
                appendRows(path);
        });
    }
    // Clearing the hook stops appends in reads made after this object is gone.
    ~AppendAtFirstProgressReport() { CSVReadProgress::setProgressHook({}); }
    bool appended() const { return m_appended.load(); }

private:
    // Atomic because the hook sets it on whichever thread reports progress while the test reads
    // it.
    std::atomic<bool> m_appended{false};
};

} // namespace

// Rows appended while the file is read (a log, an export still being
// written) are never lost at the next save: whichever reader read the file,
// the document counts it as changed on disk and a save asks first.
TEST_F(ReadingTest, AFileAppendedToWhileItIsReadIsChangedOnDiskAndASaveAsks)
{
    const ReadsOnAPoolThread onAPoolThread(true);
    const QByteArray table = growingTable();
    ASSERT_GE(table.size(), 8 << 20) << "large enough to be read in pieces";
    const auto openAs = [](const QString &path, StringEncoding encoding) {
        Error error;
        auto document = CSVDocument::initWithContentsOfURLOfTypeWithPresetError(
            path, CSVDocument::DocumentType, presetWith(false, encoding), &error);
        EXPECT_TRUE(document) << error.localizedDescription().toStdString();
        return document;
    };
    const struct
    {
        const char *name;
        // Reads the file at `path` with the append armed by `arm`.
        std::function<std::unique_ptr<CSVDocument>(const QString &path, const std::function<void()> &arm)> read;
    } cases[] = {
        {"opened, read in pieces",
         [&](const QString &path, const std::function<void()> &arm) {
             // Armed before the open, so the first progress report of this read appends the rows.
             arm();
             return openAs(path, StringEncodings::UTF8);
         }},
        {"opened, read on one thread",
         [&](const QString &path, const std::function<void()> &arm) {
             arm();
             // Latin-1 is the encoding read on one thread, per the case name.
             return openAs(path, StringEncodings::ISOLatin1);
         }},
        {"read again after a change on disk",
         [&](const QString &path, const std::function<void()> &arm) {
             auto document = openAs(path, StringEncodings::UTF8);
             // Another program saves the file anew, as editors do.
             QSaveFile file(path);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(TestSupport::fileContents(path));
             EXPECT_TRUE(file.commit());
             arm();
             document->checkFileOnDisk();
             return document;
         }},
        {"reopened with an encoding",
         [&](const QString &path, const std::function<void()> &arm) {
             auto document = openAs(path, StringEncodings::ISOLatin1);
             arm();
             // Arming comes after the Latin-1 open, so only the UTF-8 re-read sees the append.
             document->reopenWithEncoding(StringEncodings::UTF8);
             return document;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TestSupport::writeScratchFile("growing.csv", table);
        // Optional so that each case's arm constructs it at the point just before the read it must
        // catch.
        std::optional<AppendAtFirstProgressReport> append;
        auto document = c.read(path, [&] { append.emplace(path); });
        ASSERT_TRUE(document);
        // Fatal when no progress report came, since the flags below would then mean nothing.
        ASSERT_TRUE(append->appended());
        // Removing the hook before the save keeps later reads from appending again.
        append.reset();
        EXPECT_TRUE(document->fileChangedDuringRead());
        EXPECT_TRUE(document->fileChangedOnDisk());

        document->setStringValueToRowArrayWithColumn("typed", document->rowArrays().at(0), 1);
        document->undoManager()->closeEventGroup();
        // After an edit the save asks first, naming the file; Cancel leaves the file untouched.
        document->saveDocument();
        QMessageBox *asked = TestSupport::waitForAlert();
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->text(), "The file “growing.csv” has been changed by another application.");
        EXPECT_TRUE(asked->informativeText().startsWith("It was written to while Tabwright was reading it"))
            << asked->informativeText().toStdString();
        TestSupport::clickAlertButton(asked, QMessageBox::Cancel);
        // 300,000 + 1,000 = 301,000 lines: the appended rows survive the cancelled save.
        EXPECT_EQ(lineCount(path), kGrowingFileRows + kAppendedRows);
        TestSupport::closeAlerts();
    }
}

// Rows inserted from a file appended to while it is read would stop short,
// or in the middle of a row: none are inserted, and Read Again inserts
// what the file holds then.
TEST_F(ReadingTest, AFileAppendedToWhileItsRowsAreInsertedIsOfferedToBeReadAgain)
{
    const ReadsOnAPoolThread onAPoolThread(true);
    // The space in the name shows up in the offer's text as given.
    auto document = open(QStringLiteral("takes rows.csv"), "a,b,c\n");
    ASSERT_TRUE(document);
    const QString path = TestSupport::writeScratchFile("growing.csv", growingTable());
    {
        // The braces end the hook before the offer is answered, so Read Again does not append a
        // second time.
        const AppendAtFirstProgressReport append(path);
        document->insertRowsFromURLWithPreset(path, presetWith(false));
        ASSERT_TRUE(append.appended());
    }
    // Nothing was inserted, leaving the document's one original row.
    EXPECT_EQ(document->rowArrays().size(), 1);
    QMessageBox *offer = TestSupport::waitForAlert();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->text(), "The rows of “growing.csv” were not inserted into “takes rows.csv”.");
    pressButton(offer, QStringLiteral("LSAInsertChangedReadAgain"));
    // Read Again inserts what the file holds now: 1 + 300,000 + 1,000 = 301,001 rows, the last
    // being "appended 999".
    EXPECT_EQ(document->rowArrays().size(), 1 + kGrowingFileRows + kAppendedRows);
    EXPECT_EQ(document->rowArrays().last()->fields(), QStringList({"appended 999", "x", "y"}));
}
