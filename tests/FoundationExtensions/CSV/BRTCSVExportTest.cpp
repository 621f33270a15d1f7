/*
 * Tests BRTCSVExport, which quotes fields, joins them with a separator and line end, encodes the
 * text in a chosen string encoding and writes it to a QIODevice. The `written` helper sets up a
 * writer over a QBuffer and returns the bytes. RecordingDevice counts writes and can be made to
 * fail them. quotedThenConverted builds reference bytes from the writer's own escapeString and a
 * single conversion of the whole text. The randomized tests require every encoding, piece size and
 * failure point to match that reference byte for byte, or a prefix of it.
 */
#include "tabwright/FoundationExtensions/CSV/BRTCSVExport.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/TextEncoder.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Writes `rows` with the given settings and answers the bytes.
QByteArray written(const QList<QStringList> &rows, BRTCSVSeparatorType separator = BRTCSVSeparatorComma,
                   BRTCSVLineEndType lineEnd = BRTCSVLineEndLF, StringEncoding encoding = StringEncodings::UTF8,
                   bool forceQuotes = false, qsizetype pieceSize = BRTCSVExport::DefaultPieceSize,
                   bool backslashEscapes = true)
{
    QBuffer buffer;
    // The buffer must be open for writing before the writer gets it. A buffer that was never
    // opened fails with a write error, as checked further down.
    buffer.open(QIODevice::WriteOnly);
    BRTCSVExport writer(&buffer);
    writer.setPieceSize(pieceSize);
    writer.setSeparatorType(separator);
    writer.setLineEndType(lineEnd);
    writer.setEncoding(encoding);
    writer.setForceQuotes(forceQuotes);
    writer.setBackslashEscapes(backslashEscapes);
    Error error;
    EXPECT_TRUE(writer.writeRows(rows, &error)) << error.localizedDescription().toStdString();
    return buffer.data();
}

// A device that counts the writes it gets and can be told to fail them.
class RecordingDevice : public QIODevice
{
public:
    // The device opens itself write-only and unbuffered, so each write the writer makes reaches
    // writeData and is counted.
    explicit RecordingDevice(bool failing = false) : m_failing(failing) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    int writes = 0;
    int failingFromWrite = -1; // the 1-based write from which on all fail
    QByteArray bytes;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        ++writes;
        // Returning -1 is how QIODevice reports a failed write. The error string set here
        // reappears in the writer's error message.
        if (m_failing || (failingFromWrite > 0 && writes >= failingFromWrite)) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        bytes.append(data, length);
        return length;
    }

private:
    bool m_failing;
};

} // namespace

TEST(BRTCSVExport, StartsWithCommaAndCarriageReturn)
{
    // A default writer has no device, encoding 0, and separator and line-end types of 0. Those
    // types give "," and a lone "\r".
    BRTCSVExport writer;
    EXPECT_EQ(writer.filehandle(), nullptr);
    EXPECT_EQ(writer.encoding(), 0u);
    EXPECT_EQ(writer.separatorType(), 0);
    EXPECT_EQ(writer.lineEndType(), 0);
    EXPECT_FALSE(writer.forceQuotes());
    EXPECT_EQ(writer.delimiterString(), QStringLiteral(","));
    EXPECT_EQ(writer.lineEndString(), QStringLiteral("\r"));
}

TEST(BRTCSVExport, QuotesFieldsThatWouldNotReadBack)
{
    struct Case { QString field; QString written; bool firstField; };
    const Case cases[] = {
        {"abc", "abc", false},
        {"", "", false},
        {"a\"b", "\"a\"\"b\"", false},
        {"\"", "\"\"\"\"", false},
        {"\"a,b\"", "\"\"\"a,b\"\"\"", false},
        {"a,b", "\"a,b\"", false},
        {"a;b", "\"a;b\"", false},
        {"a\tb", "\"a\tb\"", false},
        {"a b", "\"a b\"", false},
        {"a\nb", "\"a\nb\"", false},
        // Every line break the reader knows, a lone CR included.
        {"a\rb", "\"a\rb\"", false},
        {"a\vb", "\"a\vb\"", false},
        {"a\fb", "\"a\fb\"", false},
        {QString::fromUtf16(u"a\u0085b"), QString::fromUtf16(u"\"a\u0085b\""), false},
        {QString::fromUtf16(u"a\u2028b"), QString::fromUtf16(u"\"a\u2028b\""), false},
        {QString::fromUtf16(u"a\u2029b"), QString::fromUtf16(u"\"a\u2029b\""), false},
        // A leading "#" only matters where it would start a comment line.
        {"#note", "\"#note\"", true},
        {"#note", "#note", false},
        {"a#", "a#", true},
        // Left alone: backslashes, other white space, other text.
        {"a\\b", "a\\b", false},
        {QString::fromUtf16(u"a\u00a0b"), QString::fromUtf16(u"a\u00a0b"), false},
        {QString::fromUtf16(u"中文"), QString::fromUtf16(u"中文"), false},
    };
    BRTCSVExport writer;
    for (const Case &c : cases)
        EXPECT_EQ(writer.escapeString(c.field, c.firstField), c.written) << c.field.toStdString();
}

// JSON in a cell, a quote after a backslash, a path: where a backslash
// escapes, a quote it takes is written once (doubled, it would close the
// quotes); where it escapes nothing, every quote is doubled, as RFC 4180 has
// it. A field that ends in an escape is refused, with its row and field.
TEST(BRTCSVExport, EachDialectSpellsWhatItsReaderReadsBack)
{
    struct Case { QString field; QString escaping; QString plain; };
    const Case cases[] = {
        {"{\"k\":\"v\\\"w\"}", "\"{\"\"k\"\":\"\"v\\\"w\"\"}\"", "\"{\"\"k\"\":\"\"v\\\"\"w\"\"}\""},
        {"a\\\"b", "\"a\\\"b\"", "\"a\\\"\"b\""},
        {"\\\"\"", "\"\\\"\"\"\"", "\"\\\"\"\"\"\""},
        {"\\\\\"", "\"\\\\\"\"\"", "\"\\\\\"\"\""},
        {"C:\\temp", "C:\\temp", "C:\\temp"},
        // A quote after a prepend character is none to the escaping reader.
        {QStringLiteral("\u0600\"x"), QStringLiteral("\"\u0600\"x\""), QStringLiteral("\"\u0600\"\"x\"")},
    };
    for (const Case &c : cases) {
        BRTCSVExport writer;
        EXPECT_EQ(writer.escapeString(c.field), c.escaping) << c.field.toStdString();
        // Turning backslash escapes off switches the same writer to the plain spelling, in which
        // every quote is doubled.
        writer.setBackslashEscapes(false);
        EXPECT_EQ(writer.escapeString(c.field), c.plain) << c.field.toStdString();
    }

    const QList<QStringList> rows = {{"a", "b"}, {"C:\\temp\\", "one"}};
    // With backslash escapes off, a trailing backslash is ordinary text and is written unquoted.
    EXPECT_EQ(written(rows, BRTCSVSeparatorComma, BRTCSVLineEndLF, StringEncodings::UTF8, false,
                      BRTCSVExport::DefaultPieceSize, false),
              QByteArray("a,b\nC:\\temp\\,one\n"));
    // With the default backslash escapes, a field ending in a lone backslash cannot be written, in
    // UTF-8 and UTF-16 alike. The row and field indexes in the error are zero-based, so the second
    // row's first field is 1 and 0. A doubled trailing backslash is accepted.
    for (const StringEncoding encoding : {StringEncodings::UTF8, StringEncodings::UTF16}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        BRTCSVExport writer(&buffer);
        writer.setEncoding(encoding);
        Error error;
        EXPECT_FALSE(writer.writeRows(rows, &error));
        EXPECT_EQ(error.code(), BRTCSVExportUnwritableFieldError);
        EXPECT_EQ(error.userInfo().value(BRTCSVExportRowIndexKey).toLongLong(), 1);
        EXPECT_EQ(error.userInfo().value(BRTCSVExportFieldIndexKey).toLongLong(), 0);
        EXPECT_FALSE(writer.canWriteField(QStringLiteral("C:\\temp\\"), false));
        EXPECT_TRUE(writer.canWriteField(QStringLiteral("C:\\temp\\\\"), false));
    }
}

TEST(BRTCSVExport, ForceQuotesQuotesEveryField)
{
    BRTCSVExport writer;
    writer.setForceQuotes(true);
    // With force quotes even an empty field is quoted. The empty row `{}` below is still just a
    // line end, which gives the final "\n\n".
    EXPECT_EQ(writer.escapeString(""), QStringLiteral("\"\""));
    EXPECT_EQ(writer.escapeString("abc"), QStringLiteral("\"abc\""));
    EXPECT_EQ(writer.escapeString("a\"b"), QStringLiteral("\"a\"\"b\""));

    EXPECT_EQ(written({{"a", "", "b c"}, {}}, BRTCSVSeparatorComma, BRTCSVLineEndLF, StringEncodings::UTF8, true),
              QByteArray("\"a\",\"\",\"b c\"\n\n"));
}

TEST(BRTCSVExport, SeparatorAndLineEndTypes)
{
    struct Case { BRTCSVSeparatorType separator; BRTCSVLineEndType lineEnd; QByteArray bytes; };
    const Case cases[] = {
        {BRTCSVSeparatorComma, BRTCSVLineEndCRLF, "a,,b\r\n\r\n\"x;y\",\"p\tq\"\r\n"},
        {BRTCSVSeparatorSemicolon, BRTCSVLineEndCR, "a;;b\r\r\"x;y\";\"p\tq\"\r"},
        {BRTCSVSeparatorTab, BRTCSVLineEndLF, "a\t\tb\n\n\"x;y\"\t\"p\tq\"\n"},
        // Unknown types fall back to "," and CR LF.
        {7, 9, "a,,b\r\n\r\n\"x;y\",\"p\tq\"\r\n"},
        {NotFound, NotFound, "a,,b\r\n\r\n\"x;y\",\"p\tq\"\r\n"},
    };
    const QList<QStringList> rows = {{"a", "", "b"}, {}, {"x;y", "p\tq"}};
    for (const Case &c : cases)
        EXPECT_EQ(written(rows, c.separator, c.lineEnd), c.bytes) << c.separator << " " << c.lineEnd;

    // Writing no rows produces no bytes at all in UTF-8, not even a line end.
    EXPECT_EQ(written({}), QByteArray());
}

// A row of one empty field is written as a pair of quotes: as an empty
// line it would read back as a blank line, which is no row. An empty row (a
// table without columns) is still a line end alone, two empty fields are
// still a delimiter. The same in every encoding and on every path: lines
// joined as text, UTF-8 as bytes, large UTF-8 in pieces.
TEST(BRTCSVExport, ARowOfOneEmptyFieldIsWrittenAsAPairOfQuotes)
{
    const QList<QStringList> rows = {{"a"}, {""}, {"b"}, {}, {"", ""}, {""}};
    const QString text = QStringLiteral("a\r\n\"\"\r\nb\r\n\r\n,\r\n\"\"\r\n");
    const StringEncoding encodings[] = {StringEncodings::UTF8, StringEncodings::UTF16, StringEncodings::ISOLatin1,
                                        StringEncodings::WindowsCP1252};
    for (StringEncoding encoding : encodings) {
        TextEncoder encoder(encoding);
        // The expected bytes come from encoding the text in one step. The second call uses a piece
        // size of 1, the smallest possible, to force the piece path to give the same bytes.
        QByteArray expected;
        ASSERT_TRUE(encoder.encode(text, expected, true));
        EXPECT_EQ(written(rows, BRTCSVSeparatorComma, BRTCSVLineEndCRLF, encoding), expected) << encoding;
        EXPECT_EQ(written(rows, BRTCSVSeparatorComma, BRTCSVLineEndCRLF, encoding, false, 1), expected) << encoding;
    }
    // With force quotes, escapeString already writes the empty field as a pair of quotes. The
    // lone-field rule must not add a second pair.
    EXPECT_EQ(written({{""}}, BRTCSVSeparatorTab, BRTCSVLineEndLF, StringEncodings::UTF8, true), QByteArray("\"\"\n"));

    // One line at a time, as well.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BRTCSVExport writer(&buffer);
    writer.setEncoding(StringEncodings::UTF8);
    // A single row written through writeRow uses the default lone CR as its line end.
    ASSERT_TRUE(writer.writeRow(QStringList{QString()}));
    EXPECT_EQ(buffer.data(), QByteArray("\"\"\r"));
}

TEST(BRTCSVExport, WritesAnyRangeOfRows)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BRTCSVExport writer(&buffer);
    writer.setEncoding(StringEncodings::UTF8);
    writer.setLineEndType(BRTCSVLineEndLF);

    // Rows can be shared pointers to string lists or lists of QVariant values. Numbers are written
    // as text ("2.5"), and "x y" is quoted because of its space.
    std::vector<std::shared_ptr<QStringList>> shared = {std::make_shared<QStringList>(QStringList{"a", "b"})};
    ASSERT_TRUE(writer.writeRows(shared));
    const QList<QVariantList> values = {{1, 2.5, QStringLiteral("x y")}};
    ASSERT_TRUE(writer.writeRows(values));
    EXPECT_EQ(buffer.data(), QByteArray("a,b\n1,2.5,\"x y\"\n"));
}

TEST(BRTCSVExport, UnicodeFormsCarryOneByteOrderMark)
{
    struct Case { StringEncoding encoding; QByteArray mark; QStringConverter::Encoding payload; };
    const Case cases[] = {
        {StringEncodings::UTF16, QByteArray("\xff\xfe", 2), QStringConverter::Utf16LE},
        {StringEncodings::UTF32, QByteArray("\xff\xfe\0\0", 4), QStringConverter::Utf32LE},
        {StringEncodings::UTF16BigEndian, QByteArray(), QStringConverter::Utf16BE},
        {StringEncodings::UTF8, QByteArray(), QStringConverter::Utf8},
    };
    const QList<QStringList> rows = {{"Name", "Stadt"}, {"Jürgen", "Köln"}, {"李", "北京"}, {"😀", ""}};
    const QString text = QString::fromUtf8("Name,Stadt\r\nJürgen,Köln\r\n李,北京\r\n😀,\r\n");
    for (const Case &c : cases) {
        const QByteArray bytes = written(rows, BRTCSVSeparatorComma, BRTCSVLineEndCRLF, c.encoding);
        // UTF-16 and UTF-32 start with a little-endian byte order mark. Big-endian UTF-16 and
        // UTF-8 start with no mark.
        ASSERT_TRUE(bytes.startsWith(c.mark)) << c.encoding;
        QStringDecoder decoder(c.payload, QStringConverter::Flag::Stateless);
        // The mark is cut off, and the rest is decoded in the byte order the mark announced.
        const QString payload = decoder(bytes.mid(c.mark.size()));
        EXPECT_FALSE(decoder.hasError());
        EXPECT_EQ(payload, text) << c.encoding; // no mark before any later line
    }
}

TEST(BRTCSVExport, UnrepresentableRowIsAnErrorNamingRowAndEncoding)
{
    RecordingDevice device;
    BRTCSVExport writer(&device);
    writer.setEncoding(StringEncodings::MacOSRoman);
    Error error;
    EXPECT_FALSE(writer.writeRows({{"a"}, {"b", QStringLiteral("中")}, {"c"}}, &error));
    EXPECT_EQ(error.domain(), QStringLiteral("net.brightmoor.net"));
    EXPECT_EQ(error.code(), BRTCSVExportUnencodableRowError);
    // The message counts rows from 1, while the row index in userInfo counts from 0, so the second
    // row appears as "Row 2" in the text and as 1 in the index.
    EXPECT_EQ(error.localizedDescription(),
              QStringLiteral("Row 2 cannot be saved in the encoding “Western (Mac OS Roman)”: it holds the "
                             "character “中” (U+4E2D), which that encoding cannot represent."));
    EXPECT_EQ(error.userInfo().value(BRTCSVExportRowIndexKey).toLongLong(), 1);
    EXPECT_EQ(error.userInfo().value(BRTCSVExportEncodingKey).toULongLong(), StringEncodings::MacOSRoman);
    // It stopped there: no later row reached the device.
    EXPECT_FALSE(device.bytes.contains('c'));

    Error encodeError;
    // encodeString reports the same error code and returns empty bytes. A character the encoding
    // does have comes back as its single byte.
    EXPECT_TRUE(writer.encodeString(QStringLiteral("中"), &encodeError).isEmpty());
    EXPECT_EQ(encodeError.code(), BRTCSVExportUnencodableRowError);
    EXPECT_EQ(writer.encodeString(QStringLiteral("é")), QByteArray("\x8e"));
}

TEST(BRTCSVExport, FailedSaveLeavesTheOldFileAsItWas)
{
    const QByteArray original("old,contents\n");
    const QString path = TestSupport::writeScratchFile("export-keep.csv", original);
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    BRTCSVExport writer(&file);
    writer.setEncoding(StringEncodings::MacOSRoman);
    EXPECT_FALSE(writer.writeRows({{"new"}, {QStringLiteral("中")}}));
    // QSaveFile writes to a temporary file. After cancelWriting, commit fails and the original
    // file is never replaced.
    file.cancelWriting();
    EXPECT_FALSE(file.commit());

    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), original);
}

TEST(BRTCSVExport, DeviceAndEncodingFailuresAreErrors)
{
    RecordingDevice failing(true);
    BRTCSVExport writer(&failing);
    writer.setEncoding(StringEncodings::UTF8);
    Error error;
    // Three kinds of device trouble all give a write error: a device that refuses writes, a buffer
    // that was never opened, and a device destroyed after it was handed over.
    EXPECT_FALSE(writer.writeRows({{"a", "b"}}, &error));
    EXPECT_EQ(error.code(), BRTCSVExportWriteError);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("The file could not be written: No space left on device"));

    QBuffer closed;
    writer.setFilehandle(&closed);
    EXPECT_FALSE(writer.writeRows({{"a"}}, &error));
    EXPECT_EQ(error.code(), BRTCSVExportWriteError);

    {
        auto gone = std::make_unique<QBuffer>();
        gone->open(QIODevice::WriteOnly);
        writer.setFilehandle(gone.get());
    }
    // After the buffer is destroyed the writer reads back a null device, and writing then reports
    // an error.
    EXPECT_EQ(writer.filehandle(), nullptr);
    EXPECT_FALSE(writer.writeRows({{"a"}}, &error));
    EXPECT_EQ(error.code(), BRTCSVExportWriteError);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writer.setFilehandle(&buffer);
    writer.setEncoding(0x80000001ULL); // Mac Japanese: no converter here
    // An encoding with no converter is refused before any byte is written, so the buffer stays
    // empty.
    EXPECT_FALSE(writer.writeRows({{"a"}}, &error));
    EXPECT_EQ(error.code(), BRTCSVExportUnsupportedEncodingError);
    EXPECT_TRUE(buffer.data().isEmpty());
}

TEST(BRTCSVExport, BuffersWritesToTheDevice)
{
    RecordingDevice device;
    BRTCSVExport writer(&device);
    writer.setEncoding(StringEncodings::UTF8);
    QList<QStringList> rows(20000, QStringList{"alpha", "beta", "gamma delta"});
    ASSERT_TRUE(writer.writeRows(rows));
    // The byte count shows that every row reached the device. The number of writes shows they were
    // gathered into large writes, at most one per 64 KiB plus one.
    EXPECT_EQ(device.bytes.size(), 20000 * 26);
    EXPECT_LE(device.writes, device.bytes.size() / (64 * 1024) + 1);

    // A large write goes in pieces, each written whole.
    device.writes = 0;
    writer.setPieceSize(64 * 1024);
    ASSERT_TRUE(writer.writeRows(rows));
    // With 64 KiB pieces, the device gets at most about two writes per piece.
    EXPECT_LE(device.writes, 2 * 20000 * 26 / (64 * 1024) + 1);
}

TEST(BRTCSVExport, SingleRowsContinueOneStream)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    BRTCSVExport writer(&buffer);
    writer.setEncoding(StringEncodings::UTF16);
    ASSERT_TRUE(writer.writeRow(QStringList{"a", "b"}));
    EXPECT_EQ(buffer.data().size(), 2 + 8); // mark, "a,b" and CR, handed over at once
    // The second row continues the same stream with no second mark: 2 mark bytes plus "a,b\r" and
    // "c\r" at 2 bytes per character, 14 bytes in all.
    ASSERT_TRUE(writer.writeRow(QStringList{"c"}));
    EXPECT_EQ(buffer.data(), QByteArray("\xff\xfe" "a\0,\0b\0\r\0c\0\r\0", 14));
}

namespace {

// Rows as the writer's own quoting rule and one converter for the whole text
// make them: what every encoding's output must equal byte for byte, however
// the writer gets there.
QByteArray quotedThenConverted(const QList<QStringList> &rows, BRTCSVSeparatorType separator,
                               BRTCSVLineEndType lineEnd, StringEncoding encoding, bool forceQuotes,
                               bool backslashEscapes)
{
    // The reference quoter is a separate writer with the same quoting settings, so the reference
    // follows any change to escapeString.
    BRTCSVExport rule;
    rule.setForceQuotes(forceQuotes);
    rule.setBackslashEscapes(backslashEscapes);
    // The mapping from types to separator and line end mirrors the writer's own: any other value
    // gives comma and CR LF.
    const QString delimiter = separator == BRTCSVSeparatorSemicolon ? ";" : separator == BRTCSVSeparatorTab ? "\t" : ",";
    const QString lineEndText = lineEnd == BRTCSVLineEndCR ? "\r" : lineEnd == BRTCSVLineEndLF ? "\n" : "\r\n";
    QString text;
    for (const QStringList &row : rows) {
        for (qsizetype f = 0; f < row.size(); ++f)
            text += (f ? delimiter : QString()) + rule.escapeString(row[f], f == 0);
        // A lone empty field is quoted, or it would read back as a blank line.
        if (row.size() == 1 && row.first().isEmpty() && !forceQuotes)
            text += QStringLiteral("\"\"");
        text += lineEndText;
    }
    TextEncoder encoder(encoding);
    QByteArray expected;
    EXPECT_TRUE(encoder.encode(text, expected, true));
    return expected;
}

// `rowCount` rows of up to six fields of up to six random pieces: text that
// needs quotes, doubled quotes, every kind of line break and non-ASCII text;
// none ends in an escape no spelling keeps.
QList<QStringList> randomRows(std::mt19937 &random, int rowCount)
{
    // The pieces cover every cause of quoting: separators, space, quotes, "#", each line break, a
    // combining mark, and non-ASCII text including a character outside the BMP.
    static const QString alphabet[] = {"a", "Z", "7", ",", ";", "\t", " ", "\"", "\"\"", "#", "\\", "\r", "\n", "\r\n",
                                       "\x0B", "é", "ß", "€", "中", "😀", "\u2028", "\u0301", "'",
                                       "abcdefghijKLMNOPqrstuvwxyz0123456789!?"};
    // Counts from 0 to 6 also produce empty rows and empty fields, including the lone empty field
    // that needs a pair of quotes.
    std::uniform_int_distribution<int> count(0, 6);
    std::uniform_int_distribution<int> pick(0, std::size(alphabet) - 1);
    QList<QStringList> rows;
    for (int r = 0; r < rowCount; ++r) {
        QStringList row;
        for (int f = count(random); f > 0; --f) {
            QString field;
            for (int n = count(random); n > 0; --n)
                field += alphabet[pick(random)];
            // A field the default writer would refuse gets an "x" appended, so writeRows never
            // stops on it. With backslash escapes on, the default writer is the stricter setting,
            // since plain mode accepts a trailing backslash.
            if (!BRTCSVExport().canWriteField(field, row.isEmpty()))
                field += u'x';
            row << field;
        }
        rows << row;
    }
    return rows;
}

} // namespace

TEST(BRTCSVExport, RandomDocumentsMatchQuotingThenOneConversion)
{
    const StringEncoding encodings[] = {StringEncodings::UTF8, StringEncodings::UTF16, StringEncodings::UTF16BigEndian,
                                        StringEncodings::UTF32, StringEncodings::GB18030};
    // A fixed seed makes every round reproducible.
    std::mt19937 random(1217);
    std::uniform_int_distribution<int> count(1, 7);
    for (int round = 0; round < 300; ++round) {
        const QList<QStringList> rows = randomRows(random, count(random));
        // Separator round % 3 and line end (round / 3) % 3 cover all nine pairs. Force quotes is
        // used every seventh round, and backslash escapes on even rounds.
        const auto separator = BRTCSVSeparatorType(round % 3);
        const auto lineEnd = BRTCSVLineEndType((round / 3) % 3);
        const bool forceQuotes = round % 7 == 0;
        const bool backslashEscapes = round % 2 == 0;
        for (StringEncoding encoding : encodings) {
            ASSERT_EQ(written(rows, separator, lineEnd, encoding, forceQuotes, BRTCSVExport::DefaultPieceSize,
                              backslashEscapes),
                      quotedThenConverted(rows, separator, lineEnd, encoding, forceQuotes, backslashEscapes))
                << "round " << round << " encoding " << encoding;
        }
    }
}

// Large UTF-8 documents are formatted in pieces on every core: the pieces
// join in order, to the same bytes, however small they are.
TEST(BRTCSVExport, LargeUtf8DocumentsInPiecesMatchQuotingThenOneConversion)
{
    std::mt19937 random(1701);
    const qsizetype pieceSizes[] = {1, 700, 16 * 1024};
    for (int round = 0; round < 3; ++round) {
        // Each of the three rounds uses a different piece size (1, 700 and 16 KiB) along with a
        // different separator and line end, so small and large pieces are both joined back in
        // order.
        const QList<QStringList> rows = randomRows(random, 20000 + round);
        const auto separator = BRTCSVSeparatorType(round);
        const auto lineEnd = BRTCSVLineEndType(2 - round);
        const bool forceQuotes = round == 1;
        const bool backslashEscapes = round != 2;
        ASSERT_EQ(written(rows, separator, lineEnd, StringEncodings::UTF8, forceQuotes, pieceSizes[round],
                          backslashEscapes),
                  quotedThenConverted(rows, separator, lineEnd, StringEncodings::UTF8, forceQuotes, backslashEscapes))
            << "round " << round;
    }
}

TEST(BRTCSVExport, LoneSurrogateStopsTheRowInUtf8)
{
    RecordingDevice device;
    BRTCSVExport writer(&device);
    writer.setEncoding(StringEncodings::UTF8);
    Error error;
    // A lone high surrogate cannot be encoded in UTF-8. The error names the offending character
    // and row index 1, and row "c" is never written.
    EXPECT_FALSE(writer.writeRows({{"a"}, {"b", QString(QChar(0xD800)) + "x"}, {"c"}}, &error));
    EXPECT_EQ(error.code(), BRTCSVExportUnencodableRowError);
    EXPECT_EQ(error.userInfo().value(BRTCSVExportRowIndexKey).toLongLong(), 1);
    EXPECT_EQ(error.userInfo().value(BRTCSVExportCharacterKey).toString(), QString(QChar(0xD800)));
    EXPECT_FALSE(device.bytes.contains('c'));
}

TEST(BRTCSVExport, LoneSurrogateFarIntoALargeUtf8DocumentStopsThere)
{
    std::mt19937 random(99);
    QList<QStringList> rows = randomRows(random, 40000);
    // The broken row is placed near the start, in the middle and at the last row, with 4096-sized
    // pieces. The device must then hold exactly the reference bytes of the rows before it: every
    // earlier piece is written, and nothing from the broken row or after it.
    for (const qsizetype failing : {qsizetype(5), qsizetype(12345), qsizetype(39999)}) {
        QList<QStringList> broken = rows;
        broken[failing] = QStringList{"x", QString(QChar(0xDC00)) + "y"};
        RecordingDevice device;
        BRTCSVExport writer(&device);
        writer.setEncoding(StringEncodings::UTF8);
        writer.setPieceSize(4096);
        Error error;
        EXPECT_FALSE(writer.writeRows(broken, &error));
        EXPECT_EQ(error.code(), BRTCSVExportUnencodableRowError);
        EXPECT_EQ(error.userInfo().value(BRTCSVExportRowIndexKey).toLongLong(), failing);
        EXPECT_EQ(error.userInfo().value(BRTCSVExportCharacterKey).toString(), QString(QChar(0xDC00)));
        // The rows before it, and nothing after.
        EXPECT_EQ(device.bytes, quotedThenConverted(rows.mid(0, failing), BRTCSVSeparatorComma, BRTCSVLineEndCRLF,
                                                    StringEncodings::UTF8, false, true));
    }
}

TEST(BRTCSVExport, LargeUtf8WriteStopsAtTheFirstFailedWrite)
{
    std::mt19937 random(4);
    const QList<QStringList> rows = randomRows(random, 30000);
    RecordingDevice device;
    // Worked example: writes 1 to 4 succeed and write 5 fails. The writer must stop after that
    // fifth attempt, and the bytes it managed to write must be a prefix of the full reference
    // output.
    device.failingFromWrite = 5;
    BRTCSVExport writer(&device);
    writer.setEncoding(StringEncodings::UTF8);
    writer.setPieceSize(2048);
    Error error;
    EXPECT_FALSE(writer.writeRows(rows, &error));
    EXPECT_EQ(error.code(), BRTCSVExportWriteError);
    EXPECT_EQ(device.writes, 5);
    EXPECT_TRUE(quotedThenConverted(rows, BRTCSVSeparatorComma, BRTCSVLineEndCRLF, StringEncodings::UTF8, false, true)
                    .startsWith(device.bytes));
    // More than 4 KiB shows that the four successful writes carried real data before the failure.
    EXPECT_GT(device.bytes.size(), 4 * 1024);
}
