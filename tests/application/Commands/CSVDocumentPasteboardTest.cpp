/*
 * Tests copy, cut and paste of rows and columns between CSV documents and the system clipboard
 * through the CSVDocumentPasteboard functions. Each Fixture builds a document from lists of
 * fields, with a RecordingDocumentDisplay that keeps row and column selections and logs display
 * calls; the functions read those selections, write tab-separated text together with private row
 * or column archives, and on paste insert new rows or columns as one undo step. The tests check
 * visible column order against storage order, padding of short rows, growth of the table for
 * longer rows, refusal of damaged or oversized data with one alert, and the PasteProblem reported
 * for each refusal.
 */
#include "tabwright/application/Commands/Pasteboard/CSVDocumentPasteboard.h"

#include "../Document/RecordingDocumentDisplay.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Commands/Pasteboard/CSVPasteboardFormat.h"
#include "tabwright/application/Commands/Pasteboard/CSVPasteboardReader.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"
#include "tabwright/platform/UndoManager.h"

#include <QCborArray>
#include <QCborMap>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <random>

using namespace tabwright;

using namespace CSVPasteboardFormat;
namespace Pasteboard = CSVDocumentPasteboard;

namespace {

using Rows = QList<QStringList>;

// A document of the given rows (columns titled "1", "2", ...) with a
// display that keeps a selection.
struct Fixture
{
    // Builds the rows exactly as given, short ones included, so tests can check how short rows are
    // read.
    explicit Fixture(const Rows &rows)
    {
        CSVRowArray made;
        for (const QStringList &fields : rows)
            made.append(CSVRow::rowWithFields(fields));
        document = CSVDocument::initWithRowsWithPresetError(made, CSVImportExportPreset(), nullptr);
        display = std::make_unique<RecordingDocumentDisplay>(document.get());
    }
    // Clears the document's display first: members are destroyed in reverse order, so the display
    // goes before the document while the document could still refer to it.
    ~Fixture() { document->setDisplay(nullptr); }

    // Fields in storage order, unaffected by how columns are shown.
    Rows rows() const
    {
        Rows fields;
        for (const CSVRowPointer &row : document->rowArrays())
            fields.append(row->fields());
        return fields;
    }
    // The shown fields of every row, in visible column order.
    Rows shownRows() const
    {
        Rows fields;
        for (const CSVRowPointer &row : document->rowArrays()) {
            QStringList shown;
            for (const CSVTableColumnPointer &column : document->tableColumns())
                shown.append(row->field(column->storageIndex()));
            fields.append(shown);
        }
        return fields;
    }
    QStringList titles() const
    {
        QStringList titles;
        for (const CSVTableColumnPointer &column : document->tableColumns())
            titles.append(column->title());
        return titles;
    }
    void selectRows(std::initializer_list<qint64> rows)
    {
        // Replaces the selection rather than adding to it.
        display->rowSelection = IndexSet();
        for (qint64 row : rows)
            display->rowSelection.addIndex(row);
    }
    void selectColumns(std::initializer_list<qint64> columns)
    {
        display->columnSelection = IndexSet();
        for (qint64 column : columns)
            display->columnSelection.addIndex(column);
    }
    // Every paste and cut below is judged by what one undo or redo does here.
    UndoManager &undo() { return *document->undoManager(); }
    // Ends the current undo step, as the end of an event would.
    void endStep() { undo().closeEventGroup(); }

    std::unique_ptr<CSVDocument> document;
    std::unique_ptr<RecordingDocumentDisplay> display;
};

QClipboard *clipboard()
{
    return QGuiApplication::clipboard();
}

// QClipboard takes ownership of the QMimeData, which is why callers create it with new and never
// delete it.
void setClipboard(QMimeData *data)
{
    clipboard()->setMimeData(data);
}

QMimeData *textData(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

QString undoName(const char *key)
{
    return localizedString(QLatin1String(key));
}

// Three full rows of three fields, used as source and as a target that must stay unchanged.
const Rows kSource = {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}};

} // namespace

// ---------------------------------------------------------------------------
// Copy

TEST(DocumentPasteboardTest, CopiedRowsFollowTheVisibleColumnOrder)
{
    Fixture source(Rows{{"a1", "b1", "c1"}, {"a2", "b2"}, {"a3", "b3", "c3"}});
    source.document->moveTableColumnFromIndexToIndex(2, 0); // shown: c a b
    source.selectRows({0, 1});
    // Writes the selected rows as text and as a row archive.
    Pasteboard::writeSelectedRowsToPasteboard(*source.document);

    // The short row reads empty beyond its end; the last line ends with LF.
    EXPECT_EQ(clipboard()->text(), "c1\ta1\tb1\n\ta2\tb2\n");
    // The archive lists each row's fields in visible order, with the short row padded to the
    // column count.
    const auto archived = KeyedArchive::unarchivedRootObject(clipboard()->mimeData()->data(TabwrightRowsPBoardType));
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->value("rows").toArray(), (QCborArray{QCborArray{"c1", "a1", "b1"}, QCborArray{"", "a2", "b2"}}));

    // Pasted into a table shown in another order, field q lands in visible column q.
    Fixture target(Rows{{"x", "y", "z"}});
    target.document->moveTableColumnFromIndexToIndex(0, 2); // shown: y z x
    ASSERT_TRUE(Pasteboard::insertRowsFromPasteboard(*target.document));
    // Shown order y z x over storage x y z, so the row shown as c1 a1 b1 is stored as b1 c1 a1.
    EXPECT_EQ(target.shownRows(), Rows({{"y", "z", "x"}, {"c1", "a1", "b1"}, {"", "a2", "b2"}}));
    EXPECT_EQ(target.rows().at(1), QStringList({"b1", "c1", "a1"}));
}

TEST(DocumentPasteboardTest, CopiedColumnsCarryAllRowsAndTheirLook)
{
    Fixture source(kSource);
    // Column 3 gets a width and alignment and column 1 a new title, so the archive's descriptions
    // can be checked.
    source.document->tableColumns().at(2)->setWidth(75);
    source.document->tableColumns().at(2)->setContentAlignment(CSVTableColumn::CenterAlignment);
    source.document->tableColumnSetTitle(source.document->tableColumns().at(0), "First");
    // A filter hides rows; column copies take every row anyway.
    source.document->setFilteredRowArrays(CSVRowArray{source.document->rowArrays().at(1)});
    // Selected as 2 then 0, yet the text comes out in column order, first column then third.
    source.selectColumns({2, 0});
    Pasteboard::writeSelectedColumnsToPasteboard(*source.document);

    EXPECT_EQ(clipboard()->text(), "a1\tc1\na2\tc2\na3\tc3\n");
    EXPECT_TRUE(Pasteboard::isColumnsDataOnPasteboardAvailable());
    // Text is there too, but rows are not offered over column data.
    EXPECT_FALSE(Pasteboard::isRowsDataOnPasteboardAvailable());
    const auto archive =
        CSVPasteboardReader::ColumnsArchive::fromData(clipboard()->mimeData()->data(TabwrightColumnsPBoardType));
    ASSERT_TRUE(archive);
    // Each description is title, width and alignment; the untouched first column keeps a width of
    // 200 and alignment 0.
    EXPECT_EQ(archive->columns(),
              QList<CSVColumnDescription>({{"First", 200, 0}, {"3", 75, CSVTableColumn::CenterAlignment}}));
}

TEST(DocumentPasteboardTest, RowsGoToOtherProgramsAsTabSeparatedText)
{
    Fixture source(Rows{{"Müller", "3,5"}, {"", "x"}});
    source.selectRows({0, 1});
    Pasteboard::copy(*source.document);
    // TabularTextType carries the same text as plain text, with the non-ASCII field and the comma
    // passed unchanged.
    EXPECT_EQ(clipboard()->mimeData()->data(TabularTextType), "Müller\t3,5\n\tx\n");
    EXPECT_EQ(clipboard()->text(), "Müller\t3,5\n\tx\n");
}

TEST(DocumentPasteboardTest, CopiesOfShortRowsPasteBackWithEmptyFields)
{
    const Rows ragged = {{"a1", "b1", "c1"}, {"a2"}, {}, {"a4", "b4"}};
    // Row copies keep all three fields per row; column copies keep only the two selected, and both
    // pad short and empty rows to full length.
    const struct
    {
        const char *name;
        std::function<void(Fixture &)> select;
        Rows newDocument;
        Rows pastedIntoXYZ; // the shown fields of a one-row document after a paste
    } cases[] = {
        {"rows", [](Fixture &source) { source.selectRows({0, 1, 2, 3}); },
         {{"a1", "b1", "c1"}, {"a2", "", ""}, {"", "", ""}, {"a4", "b4", ""}},
         {{"x", "y", "z"}, {"a1", "b1", "c1"}, {"a2", "", ""}, {"", "", ""}, {"a4", "b4", ""}}},
        {"columns", [](Fixture &source) { source.selectColumns({2, 1}); },
         {{"b1", "c1"}, {"", ""}, {"", ""}, {"b4", ""}},
         {{"x", "y", "z", "b1", "c1"}, {"", "", "", "", ""}, {"", "", "", "", ""}, {"", "", "", "b4", ""}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture source(ragged);
        c.select(source);
        Pasteboard::copy(*source.document);
        // Builds a new document from whatever the clipboard holds, here the copy just made.
        std::unique_ptr<CSVDocument> copy = Pasteboard::initWithDataFromGeneralPasteboard();
        Rows rows;
        for (const CSVRowPointer &row : copy->rowArrays())
            rows.append(row->fields());
        EXPECT_EQ(rows, c.newDocument);

        Fixture target(Rows{{"x", "y", "z"}});
        // Rows go below "x y z"; columns go to its right, and the target gains rows to hold the
        // longer copy.
        Pasteboard::paste(*target.document);
        EXPECT_EQ(target.shownRows(), c.pastedIntoXYZ);
    }
}

// ---------------------------------------------------------------------------
// Paste rows

TEST(DocumentPasteboardTest, RowsRoundTripBetweenDocuments)
{
    Fixture source(kSource);
    source.selectRows({0, 2});
    Pasteboard::copy(*source.document);

    Fixture target(Rows{{"t", "u", "v"}});
    // validatePaste must accept copied rows before paste is tried.
    ASSERT_TRUE(Pasteboard::validatePaste(*target.document));
    Pasteboard::paste(*target.document);
    // Closes the step so undoActionName names the finished paste.
    target.endStep();
    EXPECT_EQ(target.rows(), Rows({{"t", "u", "v"}, {"a1", "b1", "c1"}, {"a3", "b3", "c3"}}));
    EXPECT_EQ(target.undo().undoActionName(), undoName("LSUDPasteRows"));
    // Pasted rows are new rows, not the source's.
    EXPECT_NE(target.document->rowArrays().at(1), source.document->rowArrays().at(0));

    // One undo removes both pasted rows, and redo brings both back.
    target.undo().undo();
    EXPECT_EQ(target.rows(), Rows({{"t", "u", "v"}}));
    target.undo().redo();
    EXPECT_EQ(target.rows().size(), 3);
}

TEST(DocumentPasteboardTest, RandomRowsAndColumnsPasteBackExactly)
{
    // Empty fields, non-ASCII text, line breaks, tabs and a field larger
    // than an arena chunk must come back unit for unit.
    std::mt19937 random(29);
    const QString pieces[] = {QStringLiteral("x"), QStringLiteral("é"), QStringLiteral("\u6f22"), QStringLiteral("\U0001F600"),
                              QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\t"), QStringLiteral("\u2028")};
    Rows rows;
    for (int r = 0; r < 200; ++r) {
        QStringList fields;
        for (int f = 0; f < 5; ++f) {
            QString text;
            // Between none and five pieces per field, so some fields are empty.
            for (unsigned n = random() % 6; n > 0; --n)
                text += pieces[random() % std::size(pieces)];
            fields.append(text);
        }
        rows.append(fields);
    }
    rows[57][3] = QString(1500000, u'h');

    Fixture source(rows);
    // The range starts at 0 and covers every row.
    source.display->rowSelection = IndexSet(IndexRange{0, rows.size()});
    Pasteboard::copy(*source.document);
    Fixture target(Rows{{"t", "u", "v", "w", "z"}});
    Pasteboard::paste(*target.document);
    const Rows withTarget = Rows({{"t", "u", "v", "w", "z"}}) + rows;
    // Equality holds only if tabs and line breaks inside fields come back as content and are not
    // read as separators.
    EXPECT_EQ(target.rows(), withTarget);

    // Clears the row selection so the next copy takes the two selected columns.
    source.display->rowSelection = IndexSet();
    source.selectColumns({1, 3});
    Pasteboard::copy(*source.document);
    Fixture columnsTarget(Rows{{"p", "q"}, {"r"}});
    Pasteboard::paste(*columnsTarget.document);
    Rows expected;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // The target's old fields padded to two, then the pasted pair; rows beyond the target's
        // two get empty old fields.
        const QStringList old = r == 0 ? QStringList{"p", "q"} : r == 1 ? QStringList{"r", ""} : QStringList{"", ""};
        expected.append(old + QStringList{rows[r][1], rows[r][3]});
    }
    EXPECT_EQ(columnsTarget.rows(), expected);
}

TEST(DocumentPasteboardTest, PasteOntoSelectedRowsReplacesThemInOneStep)
{
    Rows rows;
    for (int i = 0; i < 8; ++i)
        rows.append({QStringLiteral("r%1").arg(i)});
    Fixture target(rows);
    const CSVRowArray before = target.document->rowArrays();
    // Two lines of text, so two rows to paste.
    setClipboard(textData("p\nq\n"));
    // The three selected rows are replaced by the two pasted ones, at their place.
    target.selectRows({3, 4, 5});
    ASSERT_TRUE(Pasteboard::insertRowsFromPasteboard(*target.document));
    target.endStep();
    EXPECT_EQ(target.rows(), Rows({{"r0"}, {"r1"}, {"r2"}, {"p"}, {"q"}, {"r6"}, {"r7"}}));

    target.undo().undo();
    EXPECT_EQ(target.document->rowArrays(), before); // the very rows, in order
    // Removing the selection and inserting the rows were one step, so nothing else is left to
    // undo.
    EXPECT_FALSE(target.undo().canUndo());
}

TEST(DocumentPasteboardTest, TextFromOtherProgramsFitsTheColumns)
{
    const struct
    {
        const char *name;
        QString text;
        Rows added;
    } cases[] = {
        {"missing fields empty", "only\n", {{"only", ""}}},
        {"CR LF lines, no empty rows", "x\r\ny\r\n", {{"x", ""}, {"y", ""}}},
        {"Unicode line breaks", QString::fromUtf16(u"1\u20282\u00853"), {{"1", ""}, {"2", ""}, {"3", ""}}},
        {"a line of one TAB", "\t", {{"", ""}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture target(Rows{{"h1", "h2"}});
        setClipboard(textData(c.text));
        EXPECT_TRUE(Pasteboard::isRowsDataOnPasteboardAvailable());
        ASSERT_TRUE(Pasteboard::insertRowsFromPasteboard(*target.document));
        // mid(1) skips the header row the target started with.
        EXPECT_EQ(target.rows().mid(1), c.added);
    }
}

// Rows longer than the table: the document gains the columns they need, in
// the paste's undo step, whether they come as text or from another document.
TEST(DocumentPasteboardTest, LongerRowsAddTheColumnsTheyNeedInThePastesStep)
{
    Fixture wide(Rows{{"1", "2", "3", "4", "5", "6", "7", "8", "9"}});
    wide.selectRows({0});
    // The nine-field row's archive, taken once and reused by the second source.
    const std::unique_ptr<QMimeData> archive = Pasteboard::mimeDataForSelectedRows(*wide.document);
    const struct
    {
        const char *name;
        std::function<QMimeData *()> data;
    } sources[] = {
        {"text", [] { return textData("1\t2\t3\t4\t5\t6\t7\t8\t9\nshort\n"); }},
        {"rows of another document", [&archive] {
             auto *data = new QMimeData;
             data->setData(TabwrightRowsPBoardType, archive->data(TabwrightRowsPBoardType));
             return data;
         }},
    };
    for (const auto &source : sources) {
        SCOPED_TRACE(source.name);
        // Four storage columns, one of them removed: the pasted fields fill
        // the three shown, and six new columns take storage indexes 4 to 9.
        Fixture target(Rows{{"a", "b", "c", "d"}, {"e", "f", "g", "h"}});
        // Removing the fourth shown column leaves storage index 3 in every row, so the new columns
        // take indexes after it.
        target.document->removeTableColumn(target.document->tableColumns().at(3));
        target.endStep();
        const CSVRowArray before = target.document->rowArrays();
        setClipboard(source.data());
        Pasteboard::paste(*target.document);
        target.endStep();
        // Titles follow storage index plus one, so "4" is missing where the removed column was.
        EXPECT_EQ(target.titles(), QStringList({"1", "2", "3", "5", "6", "7", "8", "9", "10"}));
        // numberOfColumns counts storage columns, the removed one included.
        EXPECT_EQ(target.document->numberOfColumns(), 10);
        // Row 2 is the first pasted row, shown in full across the nine visible columns.
        EXPECT_EQ(target.shownRows().at(2), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
        EXPECT_EQ(target.shownRows().at(0), QStringList({"a", "b", "c", "", "", "", "", "", ""}));
        EXPECT_EQ(target.rows().at(0).size(), 10);
        // Only the text source has a fourth row ("short"), which must also be padded to ten
        // fields.
        if (target.rows().size() > 3)
            EXPECT_EQ(target.rows().at(3).size(), 10);
        EXPECT_EQ(target.undo().undoActionName(), undoName("LSUDPasteRows"));

        // One undo takes back the rows and the columns; redo brings both.
        target.undo().undo();
        EXPECT_EQ(target.document->rowArrays(), before);
        EXPECT_EQ(target.titles(), QStringList({"1", "2", "3"}));
        target.undo().redo();
        EXPECT_EQ(target.titles().size(), 9);
        EXPECT_EQ(target.shownRows().at(2).last(), "9");
    }
}

TEST(DocumentPasteboardTest, TabularTextIsPreferredOverPlainText)
{
    Fixture target(Rows{{"h"}});
    auto *data = new QMimeData;
    data->setText("plain");
    data->setData(TabularTextType, "tabular");
    setClipboard(data);
    Pasteboard::paste(*target.document);
    // Only the tabular text is pasted; the plain text beside it is ignored.
    EXPECT_EQ(target.rows(), Rows({{"h"}, {"tabular"}}));
}

TEST(DocumentPasteboardTest, APasteWithoutRowsChangesNothing)
{
    const struct
    {
        const char *name;
        std::function<QMimeData *()> data;
    } cases[] = {
        {"only line breaks", [] { return textData("\n\r\n\u2029"); }},
        {"empty text", [] { return textData(""); }},
        {"no usable type", [] {
             auto *data = new QMimeData;
             data->setData("image/png", "x");
             return data;
         }},
        {"an empty rows archive", [] {
             auto *data = new QMimeData;
             data->setData(TabwrightRowsPBoardType, KeyedArchive::archivedDataWithRootObject({{"rows", QCborArray()}}));
             return data;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture target(kSource);
        target.selectRows({1});
        setClipboard(c.data());
        // Each case is refused with no undo step and with the row selection unchanged.
        EXPECT_FALSE(Pasteboard::insertRowsFromPasteboard(*target.document));
        EXPECT_EQ(target.rows(), kSource);
        EXPECT_FALSE(target.undo().canUndo());
        EXPECT_EQ(target.display->rowSelection, IndexSet(1));
    }
}

TEST(DocumentPasteboardTest, HostileArchivesAreIgnoredOrLeftForTheText)
{
    // Well-formed, but its rows hold two fields while only one column is described.
    const QByteArray wrongRowLength = KeyedArchive::archivedDataWithRootObject(
        {{"columns", QCborArray{QCborMap{{"name", "A"}, {"width", 10}, {"contentAlignment", 0}}}},
         {"rows", QCborArray{QCborArray{"a", "b"}, QCborArray{"c", "d"}}}});
    // Two raw byte sequences that the archive reader must reject.
    const QByteArray hugeCount = QByteArray::fromHex("a164726f77739bffffffffffffffff");
    const QByteArray truncated = QByteArray::fromHex("a164726f7773818263");

    // Column data that fails its checks is ignored whole.
    for (const QByteArray &bytes : {wrongRowLength, hugeCount, truncated}) {
        Fixture target(kSource);
        auto *data = new QMimeData;
        data->setData(TabwrightColumnsPBoardType, bytes);
        setClipboard(data);
        // The column insert refuses it; paste then tries it too and raises exactly one alert.
        EXPECT_FALSE(Pasteboard::insertColumnsFromPasteboard(*target.document));
        Pasteboard::paste(*target.document);
        EXPECT_EQ(TestSupport::closeAlerts(), 1) << "the user learns why";
        EXPECT_EQ(target.rows(), kSource);
        EXPECT_EQ(target.document->tableColumns().size(), 3);
        EXPECT_FALSE(target.undo().canUndo());
    }
    // A broken rows archive counts as absent: the text beside it is pasted.
    for (const QByteArray &bytes : {hugeCount, truncated}) {
        Fixture target(Rows{{"h"}});
        auto *data = new QMimeData;
        data->setData(TabwrightRowsPBoardType, bytes);
        setClipboard(data);
        // The broken archive alone leaves nothing to paste.
        EXPECT_FALSE(Pasteboard::insertRowsFromPasteboard(*target.document));
        data = new QMimeData;
        data->setData(TabwrightRowsPBoardType, bytes);
        data->setText("from text");
        setClipboard(data);
        // With text beside the broken archive, the text is used.
        EXPECT_TRUE(Pasteboard::insertRowsFromPasteboard(*target.document));
        EXPECT_EQ(target.rows(), Rows({{"h"}, {"from text"}}));
    }
}

TEST(DocumentPasteboardTest, ABrokenRowFarIntoALargeArchiveFailsThePasteWhole)
{
    Rows rows;
    // Enough rows that the archive is decoded in several pieces before reaching the damage.
    for (int r = 0; r < 20000; ++r)
        rows.append({QString::number(r), "some text", "naïve"});
    Fixture source(rows);
    source.display->rowSelection = IndexSet(IndexRange{0, rows.size()});
    Pasteboard::copy(*source.document);
    QByteArray archive = clipboard()->mimeData()->data(TabwrightRowsPBoardType);
    // Finds a spot far into the archive and overwrites one byte there, so the damage is met only
    // after most rows were read.
    const qsizetype marker = archive.indexOf(QByteArray("\x65") + "19000");
    ASSERT_GT(marker, 0);
    archive[marker] = char(0xfc); // a reserved head

    Fixture target(kSource);
    auto *data = new QMimeData;
    data->setData(TabwrightRowsPBoardType, archive);
    setClipboard(data);
    Pasteboard::paste(*target.document);
    EXPECT_EQ(TestSupport::closeAlerts(), 1) << "the user learns why";
    // None of the rows read before the damage were inserted, and no undo step was made.
    EXPECT_EQ(target.rows(), kSource);
    EXPECT_FALSE(target.undo().canUndo());
}

TEST(DocumentPasteboardTest, PastesThatWouldMakeTooManyFieldsAreRefused)
{
    // Two bytes per line of one TAB, a whole row of fields each.
    Fixture wide({QStringList(1024, "f")});
    // One line more than the field limit allows at 1024 fields per row.
    const qint64 lines = MaximumPastedFieldCount / 1024 + 1;
    setClipboard(textData(QString("\t\n").repeated(lines)));
    EXPECT_FALSE(Pasteboard::insertRowsFromPasteboard(*wide.document));
    EXPECT_EQ(wide.rows().size(), 1);
    // The same from an archive of one-field rows, decoded in pieces: the
    // last piece's rows are the ones too many.
    QMimeData archive;
    archive.setData(TabwrightRowsPBoardType,
                    QByteArray::fromHex("a164726f77739f") + QByteArray::fromHex("8160").repeated(lines) + QByteArray("\xff"));
    // The PasteProblem out-parameter names the reason for the refusal.
    Pasteboard::PasteProblem problem = Pasteboard::PasteProblem::None;
    EXPECT_FALSE(Pasteboard::insertRowsFromMimeData(*wide.document, archive, &problem));
    EXPECT_EQ(problem, Pasteboard::PasteProblem::TooLarge);
    EXPECT_EQ(wide.rows().size(), 1);

    // Many column descriptions, whose empty fields would go into every row.
    QCborArray columns;
    // MaximumColumnCount descriptions with no rows.
    for (qsizetype i = 0; i < MaximumColumnCount; ++i)
        columns.append(QCborMap{{"name", "A"}, {"width", 10}, {"contentAlignment", 0}});
    auto *data = new QMimeData;
    data->setData(TabwrightColumnsPBoardType,
                  KeyedArchive::archivedDataWithRootObject({{"columns", columns}, {"rows", QCborArray()}}));
    setClipboard(data);
    // Enough rows that padding each with the described columns passes the field limit.
    Fixture tall(Rows(MaximumPastedFieldCount / MaximumColumnCount + 1, {"r"}));
    EXPECT_FALSE(Pasteboard::insertColumnsFromPasteboard(*tall.document));
    // Neither columns nor fields were added to the existing row.
    EXPECT_EQ(tall.document->tableColumns().size(), 1);
    EXPECT_EQ(tall.document->rowArrays().first()->size(), 1);
}

TEST(DocumentPasteboardTest, ReadOnlyDocumentsAreNotPastedInto)
{
    Fixture target(kSource);
    // A read-only document refuses paste, and cut as well, though a row is selected.
    target.document->setIsEditable(false);
    setClipboard(textData("x\ty\n"));
    EXPECT_FALSE(Pasteboard::validatePaste(*target.document));
    EXPECT_FALSE(Pasteboard::insertRowsFromPasteboard(*target.document));
    target.selectRows({0});
    EXPECT_FALSE(Pasteboard::validateCopyOrCut(*target.document));
    Pasteboard::cut(*target.document);
    // The refused cut left every row in place.
    EXPECT_EQ(target.rows(), kSource);
}

// ---------------------------------------------------------------------------
// Paste columns

TEST(DocumentPasteboardTest, ColumnsPasteAfterTheLastColumnWithTheirLook)
{
    Fixture source(Rows{{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}, {"a4", "b4", "c4"}});
    // A fractional width, which must arrive exactly.
    source.document->tableColumns().at(2)->setWidth(64.5);
    source.document->tableColumns().at(2)->setContentAlignment(CSVTableColumn::RightAlignment);
    source.selectColumns({0, 2});
    Pasteboard::copy(*source.document);

    Fixture target(Rows{{"x", "y"}, {"z", "w"}});
    const CSVRowArray before = target.document->rowArrays();
    ASSERT_TRUE(Pasteboard::validatePaste(*target.document));
    Pasteboard::paste(*target.document);
    target.endStep();
    // Pasted columns keep their titles, so "1" appears twice; the last column's identifier is "3",
    // its storage index.
    EXPECT_EQ(target.titles(), QStringList({"1", "2", "1", "3"}));
    EXPECT_EQ(target.document->tableColumns().at(3)->identifier(), "3");
    EXPECT_EQ(target.document->tableColumns().at(3)->width(), 64.5);
    EXPECT_EQ(target.document->tableColumns().at(3)->contentAlignment(), CSVTableColumn::RightAlignment);
    EXPECT_EQ(target.document->numberOfColumns(), 4);
    // The shorter document gained rows.
    EXPECT_EQ(target.rows(), Rows({{"x", "y", "a1", "c1"}, {"z", "w", "a2", "c2"}, {"", "", "a3", "c3"}, {"", "", "a4", "c4"}}));
    EXPECT_EQ(target.undo().undoActionName(), undoName("LSUDPasteColumns"));

    target.undo().undo();
    EXPECT_EQ(target.titles(), QStringList({"1", "2"}));
    EXPECT_EQ(target.document->rowArrays(), before);
    EXPECT_EQ(target.shownRows(), Rows({{"x", "y"}, {"z", "w"}}));
    // Columns and the added rows form one step, so one undo leaves nothing more to undo.
    EXPECT_FALSE(target.undo().canUndo());
    target.undo().redo();
    EXPECT_EQ(target.shownRows(), Rows({{"x", "y", "a1", "c1"}, {"z", "w", "a2", "c2"}, {"", "", "a3", "c3"}, {"", "", "a4", "c4"}}));
}

TEST(DocumentPasteboardTest, ShortRowsGetTheNewFieldsAtTheNewStorageIndexes)
{
    Fixture source(Rows{{"n"}});
    source.selectColumns({0});
    Pasteboard::copy(*source.document);

    Fixture target(Rows{{"x", "y", "z"}, {"u"}, {"p", "q", "r"}});
    Pasteboard::paste(*target.document);
    target.endStep();
    EXPECT_EQ(target.document->tableColumns().at(3)->identifier(), "3");
    // The short row "u" is padded so "n"'s column sits at storage index 3; rows past the copy's
    // one row get an empty field there.
    EXPECT_EQ(target.rows(), Rows({{"x", "y", "z", "n"}, {"u", "", "", ""}, {"p", "q", "r", ""}}));
}

TEST(DocumentPasteboardTest, ColumnsPastedOverASelectedColumnTakeItsPlace)
{
    Fixture source(kSource);
    source.selectColumns({1});
    Pasteboard::copy(*source.document);

    Fixture target(Rows{{"x", "y", "z"}, {"u", "v", "w"}, {"p", "q", "r"}, {"s", "t", "o"}});
    // The selected target column is replaced in place; its fourth row gets an empty field, since
    // the source had three rows.
    target.selectColumns({1});
    Pasteboard::paste(*target.document);
    target.endStep();
    EXPECT_EQ(target.titles(), QStringList({"1", "2", "3"}));
    EXPECT_EQ(target.shownRows(), Rows({{"x", "b1", "z"}, {"u", "b2", "w"}, {"p", "b3", "r"}, {"s", "", "o"}}));
    target.undo().undo();
    // One undo brings back the replaced column with its old fields.
    EXPECT_EQ(target.shownRows(), Rows({{"x", "y", "z"}, {"u", "v", "w"}, {"p", "q", "r"}, {"s", "t", "o"}}));
}

TEST(DocumentPasteboardTest, ManyColumnsArePastedAndSelectedInOneStep)
{
    // One display change, one selection and one menu rebuild for the whole
    // paste: a step per column took minutes for 16,384 of them.
    constexpr int Count = 2000;
    QStringList wide;
    for (int c = 0; c < Count; ++c)
        wide.append(QString::number(c));
    Fixture source(Rows{wide});
    source.display->columnSelection = IndexSet(IndexRange{0, Count});
    Pasteboard::copy(*source.document);

    Fixture target(Rows{{"x", "y"}});
    // Clears the log so only the paste's display calls are counted.
    target.display->clearLog();
    Pasteboard::paste(*target.document);
    target.endStep();
    EXPECT_EQ(target.document->tableColumns().size(), Count + 2);
    // A single columnsInserted call for all columns, starting at the target's old column count.
    EXPECT_EQ(target.display->calls("column"), QStringList{QStringLiteral("columnsInserted(2,%1)").arg(Count)});
    EXPECT_EQ(target.display->calls("selectColumns").size(), 1);
    // The pasted columns end up selected: a range starting at 2, Count long.
    EXPECT_EQ(target.display->columnSelection, IndexSet(IndexRange{2, Count}));
    EXPECT_EQ(target.display->calls("searchMenu").size(), 1);
    EXPECT_EQ(target.document->tableColumns().at(Count + 1)->identifier(), QString::number(Count + 1));

    target.display->clearLog();
    target.undo().undo();
    EXPECT_EQ(target.titles(), QStringList({"1", "2"}));
    EXPECT_FALSE(target.undo().canUndo()) << "one step";
    // Undo also removes them in one display call.
    EXPECT_EQ(target.display->calls("column"), QStringList{QStringLiteral("columnsRemoved(2,%1)").arg(Count)});
    target.undo().redo();
    EXPECT_EQ(target.document->tableColumns().size(), Count + 2);
}

TEST(DocumentPasteboardTest, ColumnsCutAnywhereComeBackInTheirPlaces)
{
    const Rows wide{{"a", "b", "c", "d", "e", "f"}};
    const struct
    {
        std::initializer_list<qint64> cut;
        QStringList left;
        QStringList removals;
    } cases[] = {
        {{0, 1}, {"3", "4", "5", "6"}, {"columnsRemoved(0,2)"}},
        {{1, 3, 4}, {"1", "3", "6"}, {"columnsRemoved(3,2)", "columnRemoved(1)"}},
        {{0, 2, 5}, {"2", "4", "5"}, {"columnRemoved(5)", "columnRemoved(2)", "columnRemoved(0)"}},
    };
    for (const auto &c : cases) {
        Fixture source(wide);
        source.selectColumns(c.cut);
        source.display->clearLog();
        Pasteboard::cut(*source.document);
        source.endStep();
        EXPECT_EQ(source.titles(), c.left);
        EXPECT_EQ(source.display->calls("column"), c.removals);
        source.undo().undo();
        EXPECT_EQ(source.titles(), QStringList({"1", "2", "3", "4", "5", "6"}));
        // The whole cut, however many runs, is one undo step.
        EXPECT_FALSE(source.undo().canUndo());
        source.undo().redo();
        EXPECT_EQ(source.titles(), c.left);
    }
}

// ---------------------------------------------------------------------------
// Cut

TEST(DocumentPasteboardTest, CutRowsCopiesThenRemovesThem)
{
    Fixture source(kSource);
    source.selectRows({0, 2});
    ASSERT_TRUE(Pasteboard::validateCopyOrCut(*source.document));
    Pasteboard::cut(*source.document);
    source.endStep();
    EXPECT_EQ(source.rows(), Rows({{"a2", "b2", "c2"}}));
    EXPECT_EQ(source.undo().undoActionName(), undoName("LSUDCutRows"));
    // Cut copies the rows as text before removing them.
    EXPECT_EQ(clipboard()->text(), "a1\tb1\tc1\na3\tb3\tc3\n");
    source.undo().undo();
    EXPECT_EQ(source.rows(), kSource);
}

TEST(DocumentPasteboardTest, CutColumnsCopiesThenRemovesThem)
{
    Fixture source(kSource);
    source.selectColumns({0, 1});
    Pasteboard::cut(*source.document);
    source.endStep();
    EXPECT_EQ(source.titles(), QStringList({"3"}));
    EXPECT_EQ(source.undo().undoActionName(), undoName("LSUDCutColumns"));
    // The cut columns stay on the clipboard as column data.
    EXPECT_TRUE(Pasteboard::isColumnsDataOnPasteboardAvailable());
    source.undo().undo();
    EXPECT_EQ(source.titles(), QStringList({"1", "2", "3"}));
}

// ---------------------------------------------------------------------------
// New document

TEST(DocumentPasteboardTest, NewDocumentFromUnequalTextLinesIsPaddedAndChanged)
{
    // Lines of unequal length, with an empty line that yields no row.
    setClipboard(textData("a\tb\tc\nd\n\ne\tf\n"));
    std::unique_ptr<CSVDocument> document = Pasteboard::initWithDataFromGeneralPasteboard();
    ASSERT_TRUE(document);
    // The longest line sets three columns; shorter ones are padded.
    EXPECT_EQ(document->numberOfColumns(), 3);
    Rows rows;
    for (const CSVRowPointer &row : document->rowArrays())
        rows.append(row->fields());
    EXPECT_EQ(rows, Rows({{"a", "b", "c"}, {"d", "", ""}, {"e", "f", ""}}));
    EXPECT_EQ(document->tableColumns().size(), 3);
    // A document made from the clipboard counts as edited from the start.
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST(DocumentPasteboardTest, NewDocumentFromColumnsTakesTheirLook)
{
    Fixture source(kSource);
    source.document->tableColumns().at(1)->setWidth(33);
    source.document->tableColumns().at(1)->setContentAlignment(CSVTableColumn::CenterAlignment);
    source.selectColumns({1, 2});
    Pasteboard::copy(*source.document);

    std::unique_ptr<CSVDocument> document = Pasteboard::initWithDataFromGeneralPasteboard();
    ASSERT_EQ(document->tableColumns().size(), 2);
    // The new document takes the source column's title, width and alignment.
    EXPECT_EQ(document->tableColumns().at(0)->title(), "2");
    EXPECT_EQ(document->tableColumns().at(0)->width(), 33);
    EXPECT_EQ(document->tableColumns().at(0)->contentAlignment(), CSVTableColumn::CenterAlignment);
    EXPECT_EQ(document->rowArrays().size(), 3);
    EXPECT_EQ(document->rowArrays().at(2)->fields(), QStringList({"b3", "c3"}));
    EXPECT_TRUE(document->isDocumentEdited());
}

TEST(DocumentPasteboardTest, NewDocumentFromRowsOrNothing)
{
    Fixture source(kSource);
    source.selectRows({1});
    Pasteboard::copy(*source.document);
    // problem starts as Damaged so the check shows the call sets it to None.
    Pasteboard::PasteProblem problem = Pasteboard::PasteProblem::Damaged;
    std::unique_ptr<CSVDocument> fromRows = Pasteboard::initWithDataFromGeneralPasteboard(&problem);
    ASSERT_EQ(fromRows->rowArrays().size(), 1);
    EXPECT_EQ(fromRows->rowArrays().at(0)->fields(), kSource.at(1));
    EXPECT_EQ(problem, Pasteboard::PasteProblem::None);

    clipboard()->clear();
    // An empty clipboard still yields a document, empty, with the reason NothingToPaste.
    std::unique_ptr<CSVDocument> empty = Pasteboard::initWithDataFromGeneralPasteboard(&problem);
    EXPECT_EQ(problem, Pasteboard::PasteProblem::NothingToPaste);
    EXPECT_TRUE(empty->rowArrays().isEmpty());
    EXPECT_EQ(empty->numberOfColumns(), 0);
    EXPECT_TRUE(empty->tableColumns().isEmpty());
    EXPECT_TRUE(empty->isDocumentEdited());

    // A damaged columns archive with no text beside it: the new document is
    // empty and the reason is the damage.
    auto *damaged = new QMimeData;
    damaged->setData(TabwrightColumnsPBoardType, QByteArray::fromHex("a164726f7773818263"));
    clipboard()->setMimeData(damaged);
    std::unique_ptr<CSVDocument> fromDamage = Pasteboard::initWithDataFromGeneralPasteboard(&problem);
    EXPECT_TRUE(fromDamage->rowArrays().isEmpty());
    EXPECT_EQ(problem, Pasteboard::PasteProblem::Damaged);
}

TEST(DocumentPasteboardTest, ARefusedPasteIsStoppedWhileScanningAndSaysWhy)
{
    // One line of tabs a hundred megabytes long.
    const QByteArray hundredMegabytes(100 * 1024 * 1024, '\t');
    // Line breaks only, so no rows at all.
    const QByteArray lineBreaks(1024 * 1024, '\n');
    // Well formed archives that hold more than a paste takes: they are not
    // damaged, and are not called so.
    QCborArray columns;
    // One description more than MaximumColumnCount.
    for (qsizetype i = 0; i <= MaximumColumnCount; ++i)
        columns.append(QCborMap{{"name", "A"}, {"width", 10}, {"contentAlignment", 0}});
    const QByteArray tooManyColumns =
        KeyedArchive::archivedDataWithRootObject({{"columns", columns}, {"rows", QCborArray()}});
    // { "rows": [[ "" x (MaximumPastedRowLength + 1) ]] }
    const QByteArray rowTooLong = QByteArray::fromHex("a164726f7773819a")
                                  + QByteArray::fromHex(QByteArray::number(quint32(MaximumPastedRowLength + 1), 16)
                                                            .rightJustified(8, '0'))
                                  + QByteArray(MaximumPastedRowLength + 1, char(0x60));
    const struct
    {
        const char *name;
        QString type;
        QByteArray bytes;
        Pasteboard::PasteProblem problem;
        const char *messageKey;
    } cases[] = {
        // One row of a hundred million fields: refused at the row's limit.
        {"tabs", StringType, hundredMegabytes, Pasteboard::PasteProblem::TooLarge, "LSAPasteTooLargeMsg"},
        {"line breaks", StringType, lineBreaks, Pasteboard::PasteProblem::NothingToPaste, "LSAPasteNothingMsg"},
        {"damaged columns", TabwrightColumnsPBoardType, QByteArray::fromHex("a164726f7773818263"),
         Pasteboard::PasteProblem::Damaged, "LSAPasteDamagedMsg"},
        {"too many copied columns", TabwrightColumnsPBoardType, tooManyColumns, Pasteboard::PasteProblem::TooLarge,
         "LSAPasteTooLargeMsg"},
        {"a copied row too long", TabwrightRowsPBoardType, rowTooLong, Pasteboard::PasteProblem::TooLarge,
         "LSAPasteTooLargeMsg"},
        // Offered, but none came: what Qt answers when the program holding
        // the clipboard does not hand a very large text over in time.
        {"text not handed over", StringType, QByteArray(), Pasteboard::PasteProblem::NotHandedOver,
         "LSAPasteNotHandedOverMsg"},
        {"tab-separated text not handed over", TabularTextType, QByteArray(), Pasteboard::PasteProblem::NotHandedOver,
         "LSAPasteNotHandedOverMsg"},
        {"copied rows not handed over", TabwrightRowsPBoardType, QByteArray(), Pasteboard::PasteProblem::NotHandedOver,
         "LSAPasteNotHandedOverMsg"},
        {"copied columns not handed over", TabwrightColumnsPBoardType, QByteArray(),
         Pasteboard::PasteProblem::NotHandedOver, "LSAPasteNotHandedOverMsg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture target(kSource);
        // A fresh QMimeData each time, because the clipboard takes ownership of what it is given.
        const auto data = [&c] {
            auto *made = new QMimeData;
            made->setData(c.type, c.bytes);
            return made;
        };
        Pasteboard::PasteProblem problem = Pasteboard::PasteProblem::None;
        // Kept in a unique_ptr, since this one is not handed to the clipboard.
        std::unique_ptr<QMimeData> direct(data());
        // Column data goes to the column insert and everything else to the row insert; each must
        // report the case's problem.
        if (c.type == TabwrightColumnsPBoardType)
            EXPECT_FALSE(Pasteboard::insertColumnsFromMimeData(*target.document, *direct, &problem));
        else
            EXPECT_FALSE(Pasteboard::insertRowsFromMimeData(*target.document, *direct, &problem));
        EXPECT_EQ(problem, c.problem);

        setClipboard(data());
        Pasteboard::paste(*target.document);
        EXPECT_EQ(target.rows(), kSource);
        QString shown;
        // Finds the visible alert to read its informative text.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *alert = qobject_cast<QMessageBox *>(widget); alert && alert->isVisible())
                shown = alert->informativeText();
        }
        // The alert's text must begin like the localized message for the case.
        EXPECT_TRUE(shown.startsWith(localizedString(c.messageKey).left(20))) << shown.toStdString();
        // Exactly one alert per refused paste.
        EXPECT_EQ(TestSupport::closeAlerts(), 1);

        // A new document from the clipboard is empty for the same reason.
        setClipboard(data());
        problem = Pasteboard::PasteProblem::None;
        std::unique_ptr<CSVDocument> made = Pasteboard::initWithDataFromGeneralPasteboard(&problem);
        // The new document is empty and reports the same problem as the paste.
        EXPECT_TRUE(made->rowArrays().isEmpty());
        EXPECT_EQ(problem, c.problem);
    }
}
