/*
 * Checks the pasteboard format for rows of text fields. CSVPasteboardWriter turns rows, optionally
 * with column descriptions, into mime data that holds a keyed CBOR archive and tab-separated UTF-8
 * text. CSVPasteboardReader turns an archive or text back into rows through row factories supplied
 * by the caller. The helpers at the top build writer output, hand-made archives, and slow
 * reference decoders that read the same archives through Qt's CBOR values. The tests compare the
 * reader with those decoders and with line-by-line or one-by-one readings, on valid, hostile and
 * randomly damaged input, so that work done in pieces must give exactly the result of a single
 * pass.
 */
#include "tabwright/application/Commands/Pasteboard/CSVPasteboardFormat.h"
#include "tabwright/application/Commands/Pasteboard/CSVPasteboardReader.h"

#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QMimeData>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>

using namespace CSVPasteboardFormat;

namespace {

using Rows = QList<QStringList>;

// Flattens decoded rows into plain string lists so they can be compared with expected Rows, and
// printed, through EXPECT_EQ.
Rows fieldsOf(const CSVRowArray &rows)
{
    Rows fields;
    for (const CSVRowPointer &row : rows)
        fields.append(row->fields());
    return fields;
}

// A row factory that ignores the index and copies each field view into an owned QString, so the
// row does not depend on the memory the views point into.
CSVRowPointer plainRow(qsizetype, std::span<const QStringView> fields)
{
    QStringList list;
    for (QStringView field : fields)
        list.append(field.toString());
    return CSVRow::rowWithFields(list);
}

// The same factory for every piece of an archive.
CSVPasteboardReader::RowFactories everyPiece(CSVPasteboardReader::RowFactory factory)
{
    // The lambda receives the piece number and discards it, returning the one captured factory for
    // whatever piece asks.
    return [factory](qsizetype) { return factory; };
}

CSVPasteboardReader::RowFactories plainRows()
{
    return everyPiece(plainRow);
}

// Rows whose last field is the index they were made for.
CSVPasteboardReader::RowFactories indexedRows()
{
    // The appended index lets a test check that each row was built with the index of its own
    // source row, wherever the reader split its work.
    return everyPiece([](qsizetype index, std::span<const QStringView> fields) {
        CSVRowPointer row = plainRow(index, fields);
        row->appendField(QString::number(index));
        return row;
    });
}

// Builds a writer without column descriptions, so the mime data carries the rows archive and the
// two text types but no columns archive. The views refer to the strings in `rows`, which outlive
// each appendRow call.
std::unique_ptr<QMimeData> writtenRows(const Rows &rows)
{
    CSVPasteboardWriter writer;
    for (const QStringList &row : rows) {
        std::vector<QStringView> fields(row.begin(), row.end());
        writer.appendRow(fields);
    }
    return writer.takeMimeData();
}

// The fractional width and the non-ASCII name test double encoding and UTF-8 in descriptions. The
// integral 80 is later matched against 80.0, which shows that the writer stores widths as doubles.
const QList<CSVColumnDescription> kTwoColumns = {{"Name", 120.5, 0}, {"Größe", 80, 1}};

QByteArray writtenColumns(const QList<CSVColumnDescription> &columns, const Rows &rows)
{
    CSVPasteboardWriter writer(columns);
    for (const QStringList &row : rows) {
        std::vector<QStringView> fields(row.begin(), row.end());
        writer.appendRow(fields);
    }
    // Only the columns archive is kept. QMimeData::data returns its QByteArray by value, so the
    // result stays valid after the temporary mime data is destroyed.
    return writer.takeMimeData()->data(TabwrightColumnsPBoardType);
}

// An array as one value: QCborArray{QCborArray{...}} would be a copy.
QCborValue list(std::initializer_list<QCborValue> values)
{
    return QCborArray(values);
}

QCborMap column(const QCborValue &name, const QCborValue &width, const QCborValue &alignment)
{
    // Takes QCborValues rather than typed arguments, so hostile cases can put a number in the name
    // or text in the width.
    return QCborMap{{"name", name}, {"width", width}, {"contentAlignment", alignment}};
}

QByteArray archive(const QCborMap &root)
{
    return KeyedArchive::archivedDataWithRootObject(root);
}

// The rows of a CBOR value by the format's rules (an array of arrays of
// text, each `length` long unless it is -1), read through Qt's own CBOR
// values: the slow, plainly right reference the reader must agree with.
std::optional<Rows> referenceRows(const QCborValue &value, qsizetype length)
{
    // A `length` of -1 lets rows differ in length. With a length of 2, a single row of one field
    // makes the whole value refused, not just that row.
    if (!value.isArray())
        return std::nullopt;
    Rows rows;
    for (const QCborValue &row : value.toArray()) {
        if (!row.isArray() || (length >= 0 && row.toArray().size() != length))
            return std::nullopt;
        QStringList fields;
        for (const QCborValue &field : row.toArray()) {
            // Any field that is not a text string refuses the value. This includes byte strings,
            // numbers and tagged values, as the hostile rows cases expect.
            if (!field.isString())
                return std::nullopt;
            fields.append(field.toString());
        }
        rows.append(fields);
    }
    return rows;
}

std::optional<Rows> referenceRowsArchive(const QByteArray &data)
{
    const std::optional<QCborMap> root = KeyedArchive::unarchivedRootObject(data);
    // The root must hold exactly one key, "rows". An extra key refuses the archive, matching the
    // "an extra key" case.
    if (!root || root->size() != 1 || !root->contains(QLatin1String("rows")))
        return std::nullopt;
    return referenceRows(root->value(QLatin1String("rows")), -1);
}

struct ReferenceColumns
{
    QList<CSVColumnDescription> columns;
    Rows rows;
};

std::optional<ReferenceColumns> referenceColumnsArchive(const QByteArray &data)
{
    const std::optional<QCborMap> root = KeyedArchive::unarchivedRootObject(data);
    // Exactly the two keys "columns" and "rows" are allowed, in any order.
    if (!root || root->size() != 2 || !root->contains(QLatin1String("columns")) || !root->contains(QLatin1String("rows")))
        return std::nullopt;
    const QCborValue columns = root->value(QLatin1String("columns"));
    // Between one and MaximumColumnCount descriptions are accepted. An empty array or one entry
    // too many refuses the archive.
    if (!columns.isArray() || columns.toArray().isEmpty() || columns.toArray().size() > MaximumColumnCount)
        return std::nullopt;
    ReferenceColumns reference;
    for (const QCborValue &value : columns.toArray()) {
        // toMap is taken before the isMap check. A non-map gives an empty map here, which the size
        // check that follows refuses anyway.
        const QCborMap column = value.toMap();
        const QCborValue name = column.value(QLatin1String("name"));
        const QCborValue width = column.value(QLatin1String("width"));
        const QCborValue alignment = column.value(QLatin1String("contentAlignment"));
        if (!value.isMap() || column.size() != 3 || !name.isString() || !(width.isDouble() || width.isInteger())
            || !alignment.isInteger())
            return std::nullopt;
        const double widthValue = width.toDouble();
        // Widths must be finite and within 0 to 100000. Alignments must be 0, 1 or 2, so the cases
        // with 3, -1, NaN or infinity are refused.
        if (!std::isfinite(widthValue) || widthValue < 0 || widthValue > 100000 || alignment.toInteger() < 0
            || alignment.toInteger() > 2)
            return std::nullopt;
        reference.columns.append({name.toString(), widthValue, alignment.toInteger()});
    }
    // Every row must have one field per column, so rows of different lengths, or rows that do not
    // match the column count, refuse the whole archive.
    std::optional<Rows> rows = referenceRows(root->value(QLatin1String("rows")), reference.columns.size());
    if (!rows)
        return std::nullopt;
    reference.rows = *rows;
    return reference;
}

// Used where the reader accepted data that the reference refused. The reader turns broken UTF-8
// into U+FFFD, so finding that character accounts for the disagreement.
bool holdsReplacementCharacter(const Rows &rows)
{
    for (const QStringList &row : rows) {
        for (const QString &field : row) {
            if (field.contains(QChar::ReplacementCharacter))
                return true;
        }
    }
    return false;
}

// Damages a copy of `data`: one to three bytes flipped or overwritten, and
// now and then the end cut off.
QByteArray damaged(QByteArray data, std::mt19937 &random)
{
    // Makes one to three changes, because random() % 3 gives 0, 1 or 2.
    const int changes = 1 + int(random() % 3);
    for (int i = 0; i < changes; ++i) {
        // `data` must not be empty, since the position is taken modulo its size.
        char &byte = data[qsizetype(random() % quint32(data.size()))];
        // On one branch a single bit of the byte is flipped; on the other the byte is overwritten
        // with a random value.
        byte = random() % 2 ? char(byte ^ (1 << (random() % 8))) : char(random());
    }
    // About one call in four cuts the data. The new length lies in [0, size), so at least the last
    // byte is removed.
    if (random() % 4 == 0)
        data.truncate(qsizetype(random() % quint32(data.size())));
    return data;
}

} // namespace

TEST(PasteboardFormatTest, RowsGoOutAsArchiveAndTabSeparatedTextInOneBuffer)
{
    const Rows rows = {{"a", "b"}, {"", "c"}, {"naïve café", "東京"}, {"tab\there", "two\nlines"}};
    const std::unique_ptr<QMimeData> data = writtenRows(rows);

    // The order is significant: the rows archive comes first, then the tabular text, then plain
    // text.
    EXPECT_EQ(data->formats(), QStringList({TabwrightRowsPBoardType, TabularTextType, StringType}));
    // Fields are written as they are: inner TABs and line breaks are not escaped.
    const QByteArray text = "a\tb\n\tc\nnaïve café\t東京\ntab\there\ttwo\nlines\n";
    EXPECT_EQ(data->data(TabularTextType), text);
    EXPECT_EQ(data->text(), QString::fromUtf8(text));
    // The two text types hold the very same buffer, not two copies.
    EXPECT_EQ(data->data(TabularTextType).constData(), data->data(StringType).constData());

    // The rows archive alone must give back every field exactly, including TABs and line breaks
    // that the text form leaves ambiguous.
    const auto decoded = CSVPasteboardReader::rowsFromRowsArchive(data->data(TabwrightRowsPBoardType), plainRows());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(fieldsOf(*decoded), rows);
}

TEST(PasteboardFormatTest, ArchivesAreKeyedArchives)
{
    const std::optional<QCborMap> rows = KeyedArchive::unarchivedRootObject(
        writtenRows({{"x", "y"}})->data(TabwrightRowsPBoardType));
    ASSERT_TRUE(rows);
    // The rows archive root is a map whose single "rows" key holds one array of text per row.
    EXPECT_EQ(rows->toCborValue(), QCborMap({{"rows", QCborArray{list({"x", "y"})}}}));

    const std::optional<QCborMap> columns =
        KeyedArchive::unarchivedRootObject(writtenColumns(kTwoColumns, {{"1", "2"}}));
    ASSERT_TRUE(columns);
    // The columns archive puts the descriptions, as maps with name, width and contentAlignment,
    // beside the rows. The integer width 80 of kTwoColumns appears as 80.0.
    EXPECT_EQ(columns->toCborValue(),
              QCborMap({{"columns", QCborArray{column("Name", 120.5, 0), column("Größe", 80.0, 1)}},
                        {"rows", QCborArray{list({"1", "2"})}}}));
}

TEST(PasteboardFormatTest, ColumnsArchiveRoundTrips)
{
    const Rows rows = {{"a", "1"}, {"b", ""}};
    const auto decoded = CSVPasteboardReader::ColumnsArchive::fromData(writtenColumns(kTwoColumns, rows));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->columns(), kTwoColumns);
    EXPECT_EQ(decoded->rowCount(), rows.size());
    EXPECT_EQ(fieldsOf(*decoded->rows(plainRows())), rows);
}

TEST(PasteboardFormatTest, ReadsWhatOtherCborWritersMayProduce)
{
    // Indefinite-length containers, a text string sent in chunks, keys in
    // another order, an integral width.
    const QByteArray chunked = QByteArray::fromHex("a1" "64726f7773" "9f" "9f" "7f" "6161" "62c3bc" "ff" "60" "ff" "ff");
    const auto rows = CSVPasteboardReader::rowsFromRowsArchive(chunked, plainRows());
    ASSERT_TRUE(rows);
    EXPECT_EQ(fieldsOf(*rows), Rows({{"aü", ""}}));

    // Here "rows" comes before "columns", and the description keys are in reverse order. The width
    // 90 is an integer, not a double.
    const QByteArray reordered = archive(QCborMap{
        {"rows", QCborArray{list({"v"})}},
        {"columns", QCborArray{QCborMap{{"contentAlignment", 2}, {"width", 90}, {"name", "C"}}}}});
    const auto columns = CSVPasteboardReader::ColumnsArchive::fromData(reordered);
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->columns(), QList<CSVColumnDescription>({{"C", 90, 2}}));
    EXPECT_EQ(fieldsOf(*columns->rows(plainRows())), Rows({{"v"}}));
}

TEST(PasteboardFormatTest, HostileRowsArchivesAreRefused)
{
    const QByteArray valid = writtenRows({{"one", "two"}, {"three"}})->data(TabwrightRowsPBoardType);
    struct Case
    {
        const char *name;
        QByteArray data;
    };
    QList<Case> cases = {
        {"no bytes", {}},
        {"not CBOR", "hello"},
        {"root is an array", archive(QCborMap()).replace(0, 1, "\x80")},
        {"no rows key", archive(QCborMap{{"other", QCborArray()}})},
        {"an extra key", archive(QCborMap{{"rows", QCborArray()}, {"x", 1}})},
        {"rows is a map", archive(QCborMap{{"rows", QCborMap()}})},
        {"a row is a string", archive(QCborMap{{"rows", QCborArray{"ab"}}})},
        {"a field is a number", archive(QCborMap{{"rows", QCborArray{list({"a", 5})}}})},
        {"a field is a byte string", archive(QCborMap{{"rows", QCborArray{list({QByteArray("a")})}}})},
        {"a field is tagged", archive(QCborMap{{"rows", QCborArray{list({QCborValue(QCborTag(32), "a")})}}})},
        // Counts and sizes far beyond the bytes there are.
        {"huge row count", QByteArray::fromHex("a164726f77739bffffffffffffffff")},
        {"huge field count", QByteArray::fromHex("a164726f7773819b7fffffffffffffff")},
        {"huge string", QByteArray::fromHex("a164726f777381817b000000100000000061")},
        {"huge string chunk", QByteArray::fromHex("a164726f777381817f7b0000001000000000ff")},
        {"trailing bytes", valid + '\0'},
        {"a second root", valid + valid},
    };
    // Every truncation of a valid archive.
    for (qsizetype length = 0; length < valid.size(); ++length)
        cases.append({"truncated", valid.left(length)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The hex dump makes a failing case reproducible from the test output.
        SCOPED_TRACE(c.data.toHex().toStdString());
        EXPECT_FALSE(CSVPasteboardReader::rowsFromRowsArchive(c.data, plainRows()));
    }
}

TEST(PasteboardFormatTest, HostileColumnsArchivesAreRefused)
{
    const QCborMap good = column("A", 100, 0);
    const QByteArray valid = writtenColumns(kTwoColumns, {{"a", "b"}, {"c", "d"}});
    const auto withColumns = [](const QCborArray &columns, const QCborArray &rows) {
        return archive(QCborMap{{"columns", columns}, {"rows", rows}});
    };
    QCborArray tooMany;
    // The loop's `<=` makes MaximumColumnCount + 1 descriptions, one more than allowed.
    for (qsizetype i = 0; i <= MaximumColumnCount; ++i)
        tooMany.append(good);
    struct Case
    {
        const char *name;
        QByteArray data;
    };
    QList<Case> cases = {
        {"no columns key", archive(QCborMap{{"rows", QCborArray()}})},
        {"no rows key", archive(QCborMap{{"columns", QCborArray{good}}})},
        {"no column", withColumns({}, {})},
        {"more columns than allowed", withColumns(tooMany, {})},
        {"a row longer than the columns", withColumns({good}, {list({"a", "b"})})},
        {"a row shorter than the columns", withColumns({good, good}, {list({"a"})})},
        {"rows first, of another length",
         archive(QCborMap{{"rows", QCborArray{list({"a", "b"})}}, {"columns", QCborArray{good}}})},
        {"rows of different lengths", withColumns({good}, {list({"a"}), list({})})},
        {"a description without name", withColumns({QCborMap{{"width", 1}, {"contentAlignment", 0}}}, {})},
        {"a name that is a number", withColumns({column(7, 100, 0)}, {})},
        {"a width that is text", withColumns({column("A", "wide", 0)}, {})},
        {"a width that is not a number", withColumns({column("A", std::nan(""), 0)}, {})},
        {"an endless width", withColumns({column("A", std::numeric_limits<double>::infinity(), 0)}, {})},
        {"a negative width", withColumns({column("A", -5, 0)}, {})},
        {"alignment 3", withColumns({column("A", 100, 3)}, {})},
        {"a negative alignment", withColumns({column("A", 100, -1)}, {})},
        {"an unknown description key", withColumns({QCborMap{{"name", "A"}, {"width", 1}, {"contentAlignment", 0}, {"x", 1}}}, {})},
        {"huge column count", QByteArray::fromHex("a267636f6c756d6e739bffffffffffffffff")},
    };
    // Adds every third prefix of a valid columns archive, from zero bytes upward.
    for (qsizetype length = 0; length < valid.size(); length += 3)
        cases.append({"truncated", valid.left(length)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CSVPasteboardReader::ColumnsArchive::fromData(c.data));
    }
}

TEST(PasteboardFormatTest, ARowFactoryCanStopTheDecoding)
{
    // The counter is atomic so that it stays correct even if the reader calls the factory from
    // more than one thread.
    std::atomic<int> made = 0;
    const CSVPasteboardReader::RowFactory twoAtMost = [&made](qsizetype, std::span<const QStringView>) {
        // The first two calls make a row and the third returns a null row. Both inputs have three
        // rows, so each read must fail as a whole rather than return two rows.
        return ++made > 2 ? CSVRowPointer() : CSVRow::rowWithEmptyFields(1);
    };
    EXPECT_FALSE(CSVPasteboardReader::rowsFromText("a\nb\nc\n", everyPiece(twoAtMost)));
    // The counter is reset so the archive read also starts with two rows allowed.
    made = 0;
    EXPECT_FALSE(CSVPasteboardReader::rowsFromRowsArchive(writtenRows({{"a"}, {"b"}, {"c"}})->data(TabwrightRowsPBoardType),
                                                          everyPiece(twoAtMost)));
}

TEST(PasteboardFormatTest, LargeArchivesDecodeInPiecesInOrder)
{
    // Enough rows for many pieces, with rows far larger than a piece (and
    // than an arena chunk) at the start, side by side in the middle, and at
    // the end; every row must be made from its own source row.
    std::mt19937 random(17);
    const QString texts[] = {QString(), "x", "naïve", "\u6f22\U0001F600", "two\nlines", "a\tb", "0123456789abcdef"};
    Rows rows;
    for (int r = 0; r < 30000; ++r)
        rows.append({texts[random() % std::size(texts)], texts[random() % std::size(texts)], QString::number(r)});
    // Rows 0, 14000, 14001 and 29999 get a second field of 300000 + r 'h' characters: one at each
    // end and two adjacent rows in the middle.
    for (int r : {0, 14000, 14001, 29999})
        rows[r][1] = QString(300000 + r, u'h');
    // The expected output is the source rows with each row's own index appended, as indexedRows()
    // adds it.
    Rows indexed = rows;
    for (qsizetype r = 0; r < indexed.size(); ++r)
        indexed[r].append(QString::number(r));
    const auto withIndex = indexedRows();

    const QByteArray archive = writtenRows(rows)->data(TabwrightRowsPBoardType);
    const auto decoded = CSVPasteboardReader::rowsFromRowsArchive(archive, withIndex);
    ASSERT_TRUE(decoded);
    // EXPECT_TRUE on `==` keeps gtest from printing 30000 rows if the comparison fails.
    EXPECT_TRUE(fieldsOf(*decoded) == indexed);
    // Three descriptions are given because every source row has three fields.
    const auto columns = CSVPasteboardReader::ColumnsArchive::fromData(writtenColumns({{"A", 1, 0}, {"B", 2, 1}, {"C", 3, 2}}, rows));
    ASSERT_TRUE(columns);
    const auto columnRows = columns->rows(withIndex);
    ASSERT_TRUE(columnRows);
    EXPECT_TRUE(fieldsOf(*columnRows) == indexed);

    // A broken row far into the data fails the whole archive; the rows
    // before it are made as a reading in one pass would have made them
    // (so a factory's limit decides as it would there), none after it.
    QByteArray damaged = archive;
    // The counts expected below show that the damaged byte falls in row 25000: rows 0 through
    // 24999 are made, and none later.
    const qsizetype marker = damaged.indexOf(QByteArray("\x65") + "25000");
    ASSERT_GT(marker, 0);
    damaged[marker] = char(0xfc); // a reserved head
    std::atomic<qsizetype> made = 0;
    std::atomic<qsizetype> highest = -1;
    const auto counted = everyPiece([&](qsizetype index, std::span<const QStringView> fields) {
        ++made;
        // Raises `highest` to `index` when `index` is larger. A failed exchange reloads `seen`,
        // and the loop ends once `highest` is at least `index`.
        for (qsizetype seen = highest; seen < index && !highest.compare_exchange_weak(seen, index);) {
        }
        return plainRow(index, fields);
    });
    EXPECT_FALSE(CSVPasteboardReader::rowsFromRowsArchive(damaged, counted));
    // Exactly 25000 rows made, with 24999 the highest index, means no factory call happened for
    // the broken row or for any row after it.
    EXPECT_EQ(made.load(), 25000);
    EXPECT_EQ(highest.load(), 24999);
}

TEST(PasteboardFormatTest, TextSplitsIntoLinesAndTabs)
{
    const struct
    {
        const char16_t *text;
        Rows rows;
    } cases[] = {
        {u"a\tb\tc", {{"a", "b", "c"}}},
        {u"x\r\ny\r\n", {{"x"}, {"y"}}},
        {u"\n\r\n\n", {}},
        {u"", {}},
        {u"\t", {{"", ""}}},
        {u"a\t\tb\n", {{"a", "", "b"}}},
        {u"1\u000b2\u000c3\r4\u00855\u20286\u20297", {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}}},
        {u"keeps \u0001 and \u0008", {{QString::fromUtf16(u"keeps \u0001 and \u0008")}}},
        {u"last line without break\tx", {{"last line without break", "x"}}},
        // U+FEFF is a character of its field, at the start of the text too.
        {u"\ufeffa\tb\n\ufeffc", {{QChar(0xfeff) + QString("a"), "b"}, {QChar(0xfeff) + QString("c")}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        // rowsFromText takes UTF-8 bytes, so each UTF-16 case is converted first.
        const auto rows = CSVPasteboardReader::rowsFromText(QStringView(c.text).toUtf8(), plainRows());
        ASSERT_TRUE(rows);
        EXPECT_EQ(fieldsOf(*rows), c.rows);
    }
}

TEST(PasteboardFormatTest, LargeTextIsReadInPiecesAsLineByLine)
{
    // Every kind of line break (also CR LF, which may be cut between its
    // two bytes, and the multi-byte ones), empty lines, TABs, broken UTF-8
    // and a line far longer than a piece, in enough text for many pieces.
    std::mt19937 random(31);
    // Besides whole line breaks, the parts include lone lead bytes and a cut sequence followed by
    // LF. These force the reader to settle broken UTF-8 next to a break.
    const QByteArray parts[] = {"a", "naïve", "\t", "\t", "\n", "\r", "\r\n", "\v", "\f", "\xc2\x85", "\xe2\x80\xa8",
                                "\xe2\x80\xa9", "\xc2", "\xe2\x80", "\xe2\x80\x0a", "0123456789"};
    // The text opens with a UTF-8 byte order mark, which must stay in the first field.
    QByteArray text = "\xef\xbb\xbf";
    while (text.size() < 1000000) {
        text += parts[random() % std::size(parts)];
        // No part is longer than 10 bytes, so the size enters the window from 500000 to 500100
        // exactly once. That is when the one 300000-byte line is inserted.
        if (text.size() > 500000 && text.size() < 500100)
            text += QByteArray(300000, 'L');
    }
    const auto withIndex = indexedRows();
    const auto whole = CSVPasteboardReader::rowsFromText(text, withIndex);
    ASSERT_TRUE(whole);

    // The same lines read one by one: the text cut after each line break.
    Rows expected;
    qsizetype lineStart = 0; // the U+FEFF opening the text is the first field's
    // Reads a slice on its own and numbers its rows by how many rows have been collected so far.
    // This gives the same indexes that a single pass over the whole text hands out.
    const auto readLine = [&](qsizetype end) {
        const auto rows = CSVPasteboardReader::rowsFromText(text.sliced(lineStart, end - lineStart), plainRows());
        ASSERT_TRUE(rows);
        // Each row is copied by value so that `<<` can append the index without touching the
        // decoded rows.
        for (QStringList fields : fieldsOf(*rows))
            expected.append(fields << QString::number(expected.size()));
    };
    for (qsizetype i = lineStart; i < text.size(); ++i) {
        const quint8 byte = quint8(text[i]);
        const qsizetype rest = text.size() - i;
        // Bytes 0x0a to 0x0d are one-byte breaks. CR LF is therefore split into CR and LF, and the
        // empty line between them makes no row, just as in the whole reading.
        qsizetype length = byte >= '\n' && byte <= '\r' ? 1 : 0;
        // The `rest` checks keep the look-ahead for NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR
        // inside the text. Masking with 0xfe accepts both of the last two.
        if (byte == 0xc2 && rest >= 2 && quint8(text[i + 1]) == 0x85)
            length = 2;
        if (byte == 0xe2 && rest >= 3 && quint8(text[i + 1]) == 0x80 && (quint8(text[i + 2]) & 0xfe) == 0xa8)
            length = 3;
        if (length > 0) {
            readLine(i + length);
            lineStart = i + length;
            i += length - 1;
        }
    }
    // Reads the text after the last break, which may be an unterminated final line.
    readLine(text.size());
    // More than 10000 rows ensures the whole reading was split into many pieces.
    EXPECT_GT(expected.size(), 10000);
    EXPECT_TRUE(fieldsOf(*whole) == expected);
}

TEST(PasteboardFormatTest, BrokenUtf8InTextStaysInItsField)
{
    const QString replaced(QChar::ReplacementCharacter);
    const struct
    {
        const char *name;
        QByteArray text;
        Rows rows;
    } cases[] = {
        {"a stray byte and a cut sequence", "a\xff\tb\xe2\nc", {{"a" + replaced, "b" + replaced}, {"c"}}},
        {"a cut sequence before a break", "x\xe2\x80\xe2\x80\xa8y", {{"x" + replaced + replaced}, {"y"}}},
        {"an overlong U+0085 is no break", "p\xe0\x82\x85q", {{QString::fromUtf8("p\xe0\x82\x85q")}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = CSVPasteboardReader::rowsFromText(c.text, plainRows());
        ASSERT_TRUE(rows);
        EXPECT_EQ(fieldsOf(*rows), c.rows);
    }
}

TEST(PasteboardFormatTest, TextComesFromTabularTextBeforePlainText)
{
    QMimeData both;
    both.setData(TabularTextType, "tab\tseparated\n");
    both.setText("plain");
    // When both types are present, the tabular text type wins over plain text.
    EXPECT_EQ(CSVPasteboardReader::textOfMimeData(both), "tab\tseparated\n");
    QMimeData plain;
    plain.setText("plain");
    EXPECT_EQ(CSVPasteboardReader::textOfMimeData(plain), "plain");
    // Mime data with neither type gives a null result rather than an empty one.
    EXPECT_TRUE(CSVPasteboardReader::textOfMimeData(QMimeData()).isNull());
}

TEST(PasteboardFormatTest, FieldsRoundTripExactly)
{
    const QString astral = QString::fromUtf16(u"\U0001F600");
    const QChar byteOrderMark(0xfeff);
    // Fields of 1 to 20 characters with one "é" at each place: every way a
    // character can fall into a step of eight or its tail.
    QStringList oneOtherEach;
    // Lengths 1 to 20 with the é at each position give 210 fields.
    for (int length = 1; length <= 20; ++length) {
        for (int at = 0; at < length; ++at)
            oneOtherEach.append(QString(length, 'a').replace(at, 1, u'é'));
    }
    const struct
    {
        const char *name;
        Rows rows;
        Rows expected; // when not the rows themselves
    } cases[] = {
        {"empty fields", {{"", ""}, {"", "x"}}, {}},
        {"non-ASCII after ASCII and alone", {{"naïve", "東京", astral, "a" + astral}}, {}},
        {"non-ASCII past the first words",
         {{QString(17, 'a') + u'ü', "abcdefgh" + QString(u'é') + "ijklmnopq", "abc" + QString(u'é') + "defg", QString(9, 'z') + astral + "yyyyyyyyy"}},
         {}},
        {"a leading byte order mark", {{byteOrderMark + QString("x"), QString(byteOrderMark)}}, {}},
        {"string heads of every length",
         {{QString(23, 'a'), QString(24, 'b'), QString(255, 'c'), QString(256, u'ü'), QString(70000, 'e')}},
         {}},
        {"one other character at every place", {oneOtherEach, QStringList(oneOtherEach.size(), "ascii only")}, {}},
        {"separators inside fields", {{"a\tb", "c\nd", "\r\n"}}, {}},
        {"a row head of two bytes", {QStringList(300, "x")}, {}},
        {"broken surrogates", {{QString(QChar(0xd800)) + "x", QString(QChar(0xdc00)), "y" + QString(QChar(0xd83d))}},
         {{QString(QChar::ReplacementCharacter) + "x", QString(QChar::ReplacementCharacter),
           "y" + QString(QChar::ReplacementCharacter)}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty `expected` means the rows must come back unchanged.
        const Rows expected = c.expected.isEmpty() ? c.rows : c.expected;
        // One description per field of the first row; every row within a case has that same
        // length.
        const QList<CSVColumnDescription> columns(c.rows.first().size(), {"C", 100, 0});
        // As a copy writes them (measured first), and without measuring:
        // the same bytes.
        CSVPasteboardWriter measured(columns);
        CSVPasteboardWriter unmeasured(columns);
        for (const QStringList &row : c.rows)
            measured.measureRow(std::vector<QStringView>(row.begin(), row.end()));
        QByteArray text;
        for (const QStringList &row : c.rows) {
            const std::vector<QStringView> fields(row.begin(), row.end());
            measured.appendRow(fields);
            unmeasured.appendRow(fields);
        }
        for (const QStringList &row : expected)
            text += row.join('\t').toUtf8() + '\n';
        EXPECT_EQ(measured.text(), text);
        EXPECT_EQ(measured.archive(), unmeasured.archive());

        const auto decoded = CSVPasteboardReader::ColumnsArchive::fromData(measured.takeMimeData()->data(TabwrightColumnsPBoardType));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(fieldsOf(*decoded->rows(plainRows())), expected);
        // The same rows also go through a writer without columns, and must decode to the same
        // result.
        const auto rows = CSVPasteboardReader::rowsFromRowsArchive(writtenRows(c.rows)->data(TabwrightRowsPBoardType), plainRows());
        ASSERT_TRUE(rows);
        EXPECT_EQ(fieldsOf(*rows), expected);
    }
}

TEST(PasteboardFormatTest, RowsWrittenInPiecesAreTheBytesOfRowsWrittenOneByOne)
{
    // Enough rows for many pieces: empty rows and fields, non-ASCII text,
    // broken surrogates and fields longer than a piece's other rows.
    std::mt19937 random(23);
    const QString texts[] = {QString(), "plain", "naïve café", "\u6f22\U0001F600", QString(QChar(0xd800)) + "x",
                             "y" + QString(QChar(0xdc00)), "tab\there", "0123456789abcdef0123"};
    Rows rows;
    for (int r = 0; r < 20000; ++r) {
        QStringList fields;
        for (unsigned f = random() % 5; f > 0; --f)
            fields.append(texts[random() % std::size(texts)]);
        rows.append(fields);
    }
    rows[4000] = QStringList{QString(200000, u'ü'), "x"};
    rows[4001] = QStringList{QString(300000, 'a')};
    // Shadows the file's fieldsOf. It fills the caller's scratch vector and returns a span into
    // it, which stays valid until the next call.
    const auto fieldsOf = [&rows](qsizetype row, std::vector<QStringView> &scratch) -> std::span<const QStringView> {
        scratch.assign(rows.at(row).begin(), rows.at(row).end());
        return scratch;
    };

    CSVPasteboardWriter oneByOne;
    for (const QStringList &row : rows)
        oneByOne.appendRow(std::vector<QStringView>(row.begin(), row.end()));
    CSVPasteboardWriter inPieces;
    // One row is appended first, so appendRows must continue a writer that already holds data.
    inPieces.appendRow(std::vector<QStringView>{u"first"});
    inPieces.appendRows(rows.size(), fieldsOf);
    EXPECT_TRUE(inPieces.text() == "first\n" + oneByOne.text());
    // The archives start alike: the map's head, its key and the rows' head.
    const qsizetype start = 7;
    // archive() is the archive without its final byte, which the mime data adds, as the columns
    // check below shows. chopped(1) removes that byte from the finished one-row archive.
    const QByteArray first = writtenRows({{"first"}})->data(TabwrightRowsPBoardType).chopped(1);
    EXPECT_TRUE(inPieces.archive() == first + oneByOne.archive().sliced(start));

    // A copy of columns: every row must have a field per column, checked
    // before anything is written.
    Rows even;
    for (const QStringList &row : rows)
        even.append({row.value(0), row.value(1)});
    CSVPasteboardWriter columns(kTwoColumns);
    columns.appendRows(even.size(), [&even](qsizetype row, std::vector<QStringView> &scratch) -> std::span<const QStringView> {
        scratch.assign(even.at(row).begin(), even.at(row).end());
        return scratch;
    });
    EXPECT_TRUE(columns.archive() + "\xff" == writtenColumns(kTwoColumns, even));
    CSVPasteboardWriter refused(kTwoColumns);
    // Some source rows have fewer or more than two fields, so the call throws. The empty text
    // shows that the check ran before any row was written.
    EXPECT_THROW(refused.appendRows(rows.size(), fieldsOf), ProgrammerError);
    EXPECT_TRUE(refused.text().isEmpty());
}

TEST(PasteboardFormatTest, DamagedArchivesAgreeWithAPlainCborReading)
{
    // Fields of every UTF-8 length, rows of several lengths; written by us
    // (indefinite arrays) and by Qt's CBOR writer (counted arrays).
    const Rows rows = {{"a", "naïve café", "東京"}, {"", QString(30, 'x')}, {"z"}};
    // A second set of rows, all of equal length, for the columns archives.
    const Rows even = {{"a", "naïve café"}, {"", QString(30, 'x')}, {"東京", "z"}};
    const QList<CSVColumnDescription> columns = {{"Name", 120.5, 0}, {"Größe", 80, 2}};
    QCborArray rowsValue;
    for (const QStringList &row : even)
        rowsValue.append(QCborArray::fromStringList(row));
    // One payload comes from our writer and one from Qt's CBOR writer, so damage hits both kinds
    // of array encoding.
    const QByteArray rowsPayloads[] = {
        writtenRows(rows)->data(TabwrightRowsPBoardType),
        archive(QCborMap{{"rows", QCborArray{QCborArray::fromStringList(rows.at(0)), QCborArray::fromStringList(rows.at(1)),
                                             QCborArray::fromStringList(rows.at(2))}}}),
    };
    const QByteArray columnsPayloads[] = {
        writtenColumns(columns, even),
        archive(QCborMap{{"columns", QCborArray{column("Name", 120.5, 0), column("Größe", QCborValue(80), 2)}},
                         {"rows", rowsValue}}),
    };

    std::mt19937 random(20261214);
    // No reading may make more fields than the data has bytes.
    std::atomic<qsizetype> made = 0;
    const auto counted = everyPiece([&made](qsizetype index, std::span<const QStringView> fields) {
        made += qsizetype(fields.size());
        return plainRow(index, fields);
    });
    for (int trial = 0; trial < 3000; ++trial) {
        const QByteArray data = damaged(rowsPayloads[trial % 2], random);
        SCOPED_TRACE(data.toHex().toStdString());
        made = 0;
        const auto decoded = CSVPasteboardReader::rowsFromRowsArchive(data, counted);
        EXPECT_LE(made.load(), data.size());
        const std::optional<Rows> reference = referenceRowsArchive(data);
        // When the reference accepts, the reader must accept and agree exactly. When only the
        // reader accepts, the difference must come from broken UTF-8 read as U+FFFD.
        if (reference) {
            ASSERT_TRUE(decoded);
            EXPECT_EQ(fieldsOf(*decoded), *reference);
        } else if (decoded) {
            // Qt refuses broken UTF-8, which we read as U+FFFD.
            EXPECT_TRUE(holdsReplacementCharacter(fieldsOf(*decoded)));
        }
    }
    for (int trial = 0; trial < 3000; ++trial) {
        const QByteArray data = damaged(columnsPayloads[trial % 2], random);
        SCOPED_TRACE(data.toHex().toStdString());
        const auto decoded = CSVPasteboardReader::ColumnsArchive::fromData(data);
        made = 0;
        // Rows are decoded only when the archive itself was accepted. Otherwise nothing is made
        // and `made` stays 0.
        const std::optional<CSVRowArray> decodedRows = decoded ? decoded->rows(counted) : std::nullopt;
        EXPECT_LE(made.load(), data.size());
        const std::optional<ReferenceColumns> reference = referenceColumnsArchive(data);
        if (reference) {
            ASSERT_TRUE(decoded && decodedRows);
            EXPECT_EQ(decoded->columns(), reference->columns);
            EXPECT_EQ(decoded->rowCount(), reference->rows.size());
            EXPECT_EQ(fieldsOf(*decodedRows), reference->rows);
        } else if (decoded) {
            ASSERT_TRUE(decodedRows);
            for (const CSVRowPointer &row : *decodedRows)
                EXPECT_EQ(row->size(), decoded->columns().size());
            bool brokenName = false;
            for (const CSVColumnDescription &description : decoded->columns())
                brokenName = brokenName || description.name.contains(QChar::ReplacementCharacter);
            EXPECT_TRUE(brokenName || holdsReplacementCharacter(fieldsOf(*decodedRows)));
        }
    }
}
