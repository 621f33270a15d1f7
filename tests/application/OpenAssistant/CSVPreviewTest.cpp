/*
 * These tests cover the preview shown before a file is opened. A CSVPreviewSource holds a byte
 * head of the file, capped at a byte limit. CSVPreviewReader parses that head with options for
 * separator, trimming, header row and encoding into a CSVPreview: rows, column count, detected
 * line end and an encoding-error flag. CSVPreviewModel then presents that preview as a table.
 * Files are written to the scratch directory through TestSupport, and each case checks one rule:
 * the row cap, blank lines, settings, line ends, unreadable files, encoding warnings, cuts on
 * whole characters, bounds on huge input, and how the model titles and shows cells.
 */
#include "tabwright/application/OpenAssistant/CSVPreviewModel.h"
#include "tabwright/application/OpenAssistant/CSVPreviewReader.h"
#include "tabwright/application/OpenAssistant/CSVPreviewSource.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// Each line is "row N,b,c" with N counting from 1, so every row has three fields and its first
// field names its line.
QByteArray numberedLines(int count, const QByteArray &lineEnd = "\n")
{
    QByteArray bytes;
    for (int line = 1; line <= count; ++line)
        bytes += "row " + QByteArray::number(line) + ",b,c" + lineEnd;
    return bytes;
}

// Reads with the source's default byte limit, which is much larger than any small test file.
CSVPreview previewOf(const QString &path, CSVPreviewOptions options = {})
{
    return CSVPreviewReader::readPreview(CSVPreviewSource(path), options);
}

CSVPreviewOptions withHeader()
{
    CSVPreviewOptions options;
    options.firstRowIsHeader = true;
    return options;
}

} // namespace

// ---------------------------------------------------------------------------
// Rows

TEST(CSVPreviewReader, StopsAfterFiftyOneRows)
{
    // Two hundred lines, far more than the preview keeps.
    const QString path = TestSupport::writeScratchFile("200-lines.csv", numberedLines(200));

    const CSVPreview plain = previewOf(path);
    ASSERT_EQ(plain.rows.size(), 51);
    EXPECT_EQ(plain.rows.last().first(), "row 51");
    EXPECT_FALSE(plain.firstRow.has_value());
    EXPECT_EQ(plain.numberOfColumns, 3);

    // A header row moves the first line into firstRow, so 50 rows remain. Together with the
    // header, that is the same 51 lines read.
    const CSVPreview headed = previewOf(path, withHeader());
    ASSERT_EQ(headed.rows.size(), 50);
    ASSERT_TRUE(headed.firstRow.has_value());
    EXPECT_EQ(headed.firstRow->first(), "row 1");
    EXPECT_EQ(headed.rows.first().first(), "row 2");
}

TEST(CSVPreviewReader, BlankLinesAreNoRowsAndDoNotCountTowardsTheLimit)
{
    QByteArray bytes;
    // Sixty lines, each followed by an empty line. Since the 51st row is still "r51", the empty
    // lines were neither kept nor counted.
    for (int line = 1; line <= 60; ++line)
        bytes += "r" + QByteArray::number(line) + "\n\n";
    const CSVPreview preview = previewOf(TestSupport::writeScratchFile("blank-lines.csv", bytes));
    ASSERT_EQ(preview.rows.size(), 51);
    EXPECT_EQ(preview.rows.at(50), QStringList{"r51"});
}

TEST(CSVPreviewReader, SettingsChangeTheRows)
{
    // The first line mixes ';', ',' and spaces, so each separator splits it differently. No
    // separator there is a tab, which leaves the whole line as one field.
    const QString path = TestSupport::writeScratchFile("semicolons.csv", " a ; b ;c,d\n1;2;3\n");
    struct Case
    {
        const char *name;
        BRTCSVSeparatorType separator;
        bool trim;
        QStringList firstRow;
        qsizetype columns;
    } cases[] = {
        {"comma", BRTCSVSeparatorComma, false, {" a ; b ;c", "d"}, 2},
        {"semicolon", BRTCSVSeparatorSemicolon, false, {" a ", " b ", "c,d"}, 3},
        {"semicolon, trimmed", BRTCSVSeparatorSemicolon, true, {"a", "b", "c,d"}, 3},
        {"tab", BRTCSVSeparatorTab, false, {" a ; b ;c,d"}, 1},
    };
    for (const Case &c : cases) {
        CSVPreviewOptions options;
        options.separatorType = c.separator;
        options.trimSpaces = c.trim;
        const CSVPreview preview = previewOf(path, options);
        ASSERT_EQ(preview.rows.size(), 2) << c.name;
        EXPECT_EQ(preview.rows.first(), c.firstRow) << c.name;
        EXPECT_EQ(preview.numberOfColumns, c.columns) << c.name;
    }
}

TEST(CSVPreviewReader, DetectsTheLineEnd)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        BRTCSVLineEndType lineEnd;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", BRTCSVLineEndCRLF},
        {"LF", "a\nb\n", BRTCSVLineEndLF},
        {"CR", "a\rb\r", BRTCSVLineEndCR},
        {"none", "a,b", NotFound},
        {"empty", "", NotFound},
    };
    for (const Case &c : cases) {
        const CSVPreview preview = previewOf(TestSupport::writeScratchFile("line-end.csv", c.bytes));
        EXPECT_EQ(preview.detectedLineEnd, c.lineEnd) << c.name;
    }
}

TEST(CSVPreviewReader, FileThatCannotBeReadGivesAnEmptyPreview)
{
    // Nothing is written at this path, so opening it fails and every field of the preview keeps
    // its empty value.
    const CSVPreview preview = previewOf(TestSupport::scratchDirectory() + "/no such file.csv");
    EXPECT_TRUE(preview.rows.isEmpty());
    EXPECT_EQ(preview.numberOfColumns, 0);
    EXPECT_FALSE(preview.encodingErrorOccured);
    EXPECT_EQ(preview.detectedLineEnd, NotFound);
}

// ---------------------------------------------------------------------------
// Encodings

TEST(CSVPreviewReader, UndecodableBytesRaiseTheWarning)
{
    // "Grüße" in Windows Latin 1: not UTF-8.
    const QString path = TestSupport::writeScratchFile("latin1.csv", "name,city\nGr\xFC\xDF" "e,K\xF6ln\n");
    CSVPreviewOptions utf8;
    const CSVPreview asUtf8 = previewOf(path, utf8);
    EXPECT_TRUE(asUtf8.encodingErrorOccured);
    // The header line is plain ASCII, so it decodes intact even though a later line raised the
    // warning.
    EXPECT_EQ(asUtf8.rows.first(), (QStringList{"name", "city"}));

    CSVPreviewOptions latin1;
    // Every byte has a character in Windows code page 1252, so the same bytes read without a
    // warning.
    latin1.encoding = StringEncodings::WindowsCP1252;
    const CSVPreview asLatin1 = previewOf(path, latin1);
    EXPECT_FALSE(asLatin1.encodingErrorOccured);
    ASSERT_EQ(asLatin1.rows.size(), 2);
    EXPECT_EQ(asLatin1.rows.at(1), (QStringList{QStringLiteral("Grüße"), QStringLiteral("Köln")}));
}

// Bad bytes that the reader has already decoded ahead of the previewed rows
// still warn: the user learns that the encoding does not fit before opening.
TEST(CSVPreviewReader, UndecodableBytesJustAfterThePreviewedRowsStillWarn)
{
    const QString path = TestSupport::writeScratchFile("late-error.csv", numberedLines(60) + "\xFF\xFE\xFD\n");
    const CSVPreview preview = previewOf(path);
    EXPECT_EQ(preview.rows.size(), 51);
    EXPECT_TRUE(preview.encodingErrorOccured);
}

TEST(CSVPreviewSource, CutsTheHeadAfterTheLastWholeCharacter)
{
    // 'é' is two bytes in UTF-8 and 'a' two bytes in UTF-16: a limit of 5
    // bytes ends inside the third character either way.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        StringEncoding encoding;
        qsizetype keptBytes;
    } cases[] = {
        {"UTF-8", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", StringEncodings::UTF8, 4},
        {"UTF-16 little-endian", QByteArray("a\0b\0c\0d\0", 8), StringEncodings::UTF16LittleEndian, 4},
        {"single-byte", "abcdefgh", StringEncodings::WindowsCP1252, 5},
    };
    for (const Case &c : cases) {
        // With a 5-byte limit: UTF-8 keeps two 2-byte 'é' (4 bytes), UTF-16 keeps two 2-byte units
        // (4 bytes), and a single-byte encoding keeps all 5 bytes.
        const CSVPreviewSource source(TestSupport::writeScratchFile("cut.csv", c.bytes), 5);
        EXPECT_TRUE(source.isTruncated()) << c.name;
        EXPECT_EQ(source.headForEncoding(c.encoding), c.bytes.left(c.keptBytes)) << c.name;
    }

    // At 3 bytes the file is under the limit and not truncated. A dangling lead byte is then the
    // file's own content and stays, so decoding can report it.
    const CSVPreviewSource whole(TestSupport::writeScratchFile("whole.csv", "\xC3\xA9\xC3"), 5);
    EXPECT_FALSE(whole.isTruncated());
    EXPECT_EQ(whole.headForEncoding(StringEncodings::UTF8), "\xC3\xA9\xC3") << "a file's own last bytes stay";
}

TEST(CSVPreviewReader, CharacterCutByTheHeadLimitRaisesNoWarning)
{
    QByteArray bytes;
    // The file is three times the default head so the 999-byte limit truly truncates it. 999 is
    // 142 full 7-byte groups (994 bytes) plus 5 bytes: "é", "," and two of the three bytes of "€".
    while (bytes.size() < 3 * CSVPreviewSource::DefaultByteLimit)
        bytes += "\xC3\xA9,\xE2\x82\xAC\n"; // "é,€": seven bytes, so 999 ends inside a "€"
    const CSVPreview preview =
        CSVPreviewReader::readPreview(CSVPreviewSource(TestSupport::writeScratchFile("cut-char.csv", bytes), 999),
                                      CSVPreviewOptions());
    // The partial "€" is dropped before decoding, so the cut itself is not mistaken for bad input.
    EXPECT_FALSE(preview.encodingErrorOccured);
    EXPECT_EQ(preview.rows.first(), (QStringList{QStringLiteral("é"), QStringLiteral("€")}));
}

// ---------------------------------------------------------------------------
// Bounds: a preview costs the same whatever the file holds

TEST(CSVPreviewReader, UnclosedQuoteInAHugeFileIsReadOnlyAsFarAsTheHead)
{
    const QString path = TestSupport::scratchDirectory() + "/unclosed-quote.csv";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("id,text\n1,\"never closed ");
        // Separators and line breaks, but no quote that would close the field.
        const QByteArray block = QByteArray(1 << 20, 'x') + ",\r\n";
        for (int megabyte = 0; megabyte < 100; ++megabyte)
            ASSERT_EQ(file.write(block), block.size());
    }
    // Only the head is read and parsed (the time it takes is measured in
    // bench/open_preview_bench).
    const CSVPreviewSource source(path);
    EXPECT_TRUE(source.isTruncated());
    // Truncated exactly at the default limit, however large the file.
    EXPECT_EQ(source.head().size(), CSVPreviewSource::DefaultByteLimit);
    const CSVPreview preview = CSVPreviewReader::readPreview(source, {});
    ASSERT_EQ(preview.rows.size(), 2);
    EXPECT_EQ(preview.rows.at(1).at(0), "1");
    // The field is cut to FieldLengthLimit characters instead of running through the whole head.
    EXPECT_EQ(preview.rows.at(1).at(1).size(), CSVPreviewReader::FieldLengthLimit);
    EXPECT_TRUE(preview.rows.at(1).at(1).startsWith("\"never closed xxx")); // an unclosed quote stays
    QFile::remove(path);
}

TEST(CSVPreviewReader, KeepsTheFirstFieldsOfAnEndlessRow)
{
    // A file of nothing but commas, four heads long. It has no line end, so it is one row, and its
    // column count stops at FieldLimit.
    const QByteArray fields(4 * CSVPreviewSource::DefaultByteLimit, ',');
    const CSVPreview preview = previewOf(TestSupport::writeScratchFile("endless-row.csv", fields));
    ASSERT_EQ(preview.rows.size(), 1);
    EXPECT_EQ(preview.numberOfColumns, CSVPreviewReader::FieldLimit);
}

TEST(CSVPreviewReader, FieldPrefixNeverSplitsASurrogatePair)
{
    // U+1F600 is two code units; one begins at the last place kept.
    QString field(CSVPreviewReader::FieldLengthLimit - 1, u'a');
    field += QString::fromUcs4(U"\U0001F600 and more");
    const CSVPreview preview = previewOf(TestSupport::writeScratchFile("emoji.csv", field.toUtf8()));
    EXPECT_EQ(preview.rows.first().first(), QString(CSVPreviewReader::FieldLengthLimit - 1, u'a'));
}

// ---------------------------------------------------------------------------
// The preview table

TEST(CSVPreviewModel, TitlesColumnsByTheHeaderRowOrByNumber)
{
    // Built directly, with no file, so only the model's own rules are tested.
    CSVPreview preview;
    preview.rows = {{"1", "2", "3"}};
    preview.numberOfColumns = 3;
    CSVPreviewModel model;
    model.setPreview(preview);
    // With no firstRow, columns are titled by number starting at 1.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "1");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "3");

    preview.firstRow = QStringList{QString(300, u'a'), QString(256, u'b'), QString(257, u'c')};
    // Four columns but only three header fields, so the fourth title falls back to its number.
    preview.numberOfColumns = 4;
    model.setPreview(preview);
    struct Case
    {
        int column;
        QString title;
    } cases[] = {
        {0, QString(100, u'a')},   // 257 characters or more: cut to 100
        {1, QString(256, u'b')},   // up to 256: whole
        {2, QString(100, u'c')},
        {3, "4"},                  // beyond a short header row: numbered
    };
    for (const Case &c : cases)
        EXPECT_EQ(model.headerData(c.column, Qt::Horizontal).toString(), c.title) << c.column;
}

TEST(CSVPreviewModel, ShowsShortRowsAndLineBreaks)
{
    CSVPreview preview;
    preview.rows = {{"a", "b\r\nc"}, {"d"}};
    preview.numberOfColumns = 2;
    CSVPreviewModel model;
    model.setPreview(preview);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 2);
    // A "\r\n" pair is displayed as a single ↵ so that the cell stays on one line.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("b\u21B5c"));
    // Column 1 lies past the end of the one-field row, so the display shows the localized
    // placeholder rather than an empty string.
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), localizedString("LSUndefinedContent"));
    // Editable columns that take no value: an editor opens on the field,
    // and what it ends with changes nothing.
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    // The edit role returns the field's raw text with its line break, not the displayed arrow.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toString(), QStringLiteral("b\r\nc"));
    EXPECT_EQ(model.data(model.index(1, 1), Qt::EditRole).toString(), QString()) << "beyond the row's end";
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x"), Qt::EditRole));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("a"));
}
