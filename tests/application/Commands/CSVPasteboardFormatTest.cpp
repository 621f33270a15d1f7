#include "Pasteboard/CSVPasteboardFormat.h"
#include "Pasteboard/CSVPasteboardReader.h"

#include "KeyedArchive.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QMimeData>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CSVPasteboardFormat;

namespace {

using Rows = QList<QStringList>;

Rows fieldsOf(const CSVRowArray &rows)
{
    Rows fields;
    for (const CSVRowPointer &row : rows)
        fields.append(row->fields());
    return fields;
}

CSVPasteboardReader::RowFactory plainRows()
{
    return [](std::span<const QStringView> fields) {
        QStringList list;
        for (QStringView field : fields)
            list.append(field.toString());
        return CSVRow::rowWithFields(list);
    };
}

std::unique_ptr<QMimeData> writtenRows(const Rows &rows)
{
    CSVPasteboardWriter writer;
    for (const QStringList &row : rows) {
        std::vector<QStringView> fields(row.begin(), row.end());
        writer.appendRow(fields);
    }
    return writer.takeMimeData();
}

const QList<CSVColumnDescription> kTwoColumns = {{"Name", 120.5, 0}, {"Größe", 80, 1}};

QByteArray writtenColumns(const QList<CSVColumnDescription> &columns, const Rows &rows)
{
    CSVPasteboardWriter writer(columns);
    for (const QStringList &row : rows) {
        std::vector<QStringView> fields(row.begin(), row.end());
        writer.appendRow(fields);
    }
    return writer.takeMimeData()->data(TabwrightColumnsPBoardType);
}

// An array as one value: QCborArray{QCborArray{...}} would be a copy.
QCborValue list(std::initializer_list<QCborValue> values)
{
    return QCborArray(values);
}

QCborMap column(const QCborValue &name, const QCborValue &width, const QCborValue &alignment)
{
    return QCborMap{{"name", name}, {"width", width}, {"contentAlignment", alignment}};
}

QByteArray archive(const QCborMap &root)
{
    return KeyedArchive::archivedDataWithRootObject(root);
}

} // namespace

TEST(PasteboardFormatTest, RowsGoOutAsArchiveAndTabSeparatedTextInOneBuffer)
{
    const Rows rows = {{"a", "b"}, {"", "c"}, {"naïve café", "東京"}, {"tab\there", "two\nlines"}};
    const std::unique_ptr<QMimeData> data = writtenRows(rows);

    EXPECT_EQ(data->formats(), QStringList({TabwrightRowsPBoardType, TabularTextType, StringType}));
    // Fields are written as they are: inner TABs and line breaks are not escaped.
    const QByteArray text = "a\tb\n\tc\nnaïve café\t東京\ntab\there\ttwo\nlines\n";
    EXPECT_EQ(data->data(TabularTextType), text);
    EXPECT_EQ(data->text(), QString::fromUtf8(text));
    // The two text types hold the very same buffer, not two copies.
    EXPECT_EQ(data->data(TabularTextType).constData(), data->data(StringType).constData());

    const auto decoded = CSVPasteboardReader::rowsFromRowsArchive(data->data(TabwrightRowsPBoardType), plainRows());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(fieldsOf(*decoded), rows);
}

TEST(PasteboardFormatTest, ArchivesAreKeyedArchives)
{
    const std::optional<QCborMap> rows = KeyedArchive::unarchivedRootObject(
        writtenRows({{"x", "y"}})->data(TabwrightRowsPBoardType));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->toCborValue(), QCborMap({{"rows", QCborArray{list({"x", "y"})}}}));

    const std::optional<QCborMap> columns =
        KeyedArchive::unarchivedRootObject(writtenColumns(kTwoColumns, {{"1", "2"}}));
    ASSERT_TRUE(columns);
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
    for (qsizetype length = 0; length < valid.size(); length += 3)
        cases.append({"truncated", valid.left(length)});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CSVPasteboardReader::ColumnsArchive::fromData(c.data));
    }
}

TEST(PasteboardFormatTest, ARowFactoryCanStopTheDecoding)
{
    int made = 0;
    const CSVPasteboardReader::RowFactory twoAtMost = [&made](std::span<const QStringView>) {
        return ++made > 2 ? CSVRowPointer() : CSVRow::rowWithEmptyFields(1);
    };
    EXPECT_FALSE(CSVPasteboardReader::rowsFromText("a\nb\nc\n", twoAtMost));
    made = 0;
    EXPECT_FALSE(CSVPasteboardReader::rowsFromRowsArchive(writtenRows({{"a"}, {"b"}, {"c"}})->data(TabwrightRowsPBoardType),
                                                          twoAtMost));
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
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const auto rows = CSVPasteboardReader::rowsFromText(QString::fromUtf16(c.text).toUtf8(), plainRows());
        ASSERT_TRUE(rows);
        EXPECT_EQ(fieldsOf(*rows), c.rows);
    }
}

TEST(PasteboardFormatTest, TextComesFromTabularTextBeforePlainText)
{
    QMimeData both;
    both.setData(TabularTextType, "tab\tseparated\n");
    both.setText("plain");
    EXPECT_EQ(CSVPasteboardReader::textOfMimeData(both), "tab\tseparated\n");
    QMimeData plain;
    plain.setText("plain");
    EXPECT_EQ(CSVPasteboardReader::textOfMimeData(plain), "plain");
    EXPECT_TRUE(CSVPasteboardReader::textOfMimeData(QMimeData()).isNull());
}
