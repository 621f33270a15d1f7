// libFuzzer target for the clipboard archive reader, which takes data any
// program may put on the clipboard. The bytes are read as a rows archive, as
// a columns archive and as text. Every row made must stand at the place of
// the source row it was made of and hold the fields of that row: text is
// held to a plain splitter written here, an archive to Qt's own CBOR reader.
// Whatever was read is then written by the clipboard writer and read again,
// and must come back the same.
#include "tabwright/application/Commands/Pasteboard/CSVPasteboardReader.h"

#include "tabwright/application/Document/CSVRow.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Rows = QList<QStringList>;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

CSVRowPointer makeRow(qsizetype, std::span<const QStringView> fields)
{
    QStringList copies;
    for (QStringView field : fields)
        copies.append(field.toString());
    return CSVRow::rowWithFields(copies);
}

// Archives are decoded in pieces on several threads: each row made carries
// the index it was made for as a last field, which must be its place.
CSVPasteboardReader::RowFactory pieceFactory(qsizetype)
{
    return [](qsizetype index, std::span<const QStringView> fields) {
        CSVRowPointer row = makeRow(index, fields);
        row->appendField(QString::number(index));
        return row;
    };
}

// The fields of the rows, each row checked for its place.
Rows fieldsInPlace(const CSVRowArray &rows)
{
    Rows result;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QStringList fields = rows.at(i)->fields();
        if (fields.isEmpty() || fields.takeLast() != QString::number(i))
            fail("a row out of its place");
        result.append(fields);
    }
    return result;
}

// The rows of UTF-8 text by the reader's rules: a mark at the start is not
// text; lines end at U+000A to U+000D, U+0085, U+2028 and U+2029 and empty
// ones are none; fields end at TAB; a broken sequence becomes U+FFFD within
// its own field. None of these characters has a byte that can continue a
// sequence, so the bytes can be split before they are decoded.
Rows textRows(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const auto lineBreakAt = [&](qsizetype i) -> qsizetype {
        const auto b = quint8(bytes[i]);
        if (b >= 0x0A && b <= 0x0D)
            return 1;
        if (bytes.mid(i, 2) == "\xC2\x85")
            return 2;
        if (bytes.mid(i, 3) == "\xE2\x80\xA8" || bytes.mid(i, 3) == "\xE2\x80\xA9")
            return 3;
        return 0;
    };
    Rows rows;
    QByteArray line;
    const auto endLine = [&] {
        if (line.isEmpty())
            return;
        QStringList fields;
        for (const QByteArray &field : line.split('\t'))
            fields.append(QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless
                                                                   | QStringDecoder::Flag::ConvertInitialBom)(field));
        rows.append(fields);
        line.clear();
    };
    for (qsizetype i = 0; i < bytes.size();) {
        if (const qsizetype length = lineBreakAt(i)) {
            endLine();
            i += length;
        } else {
            line += bytes[i++];
        }
    }
    endLine();
    return rows;
}

// An archive as Qt's CBOR reader sees it: its columns (none for a rows
// archive) and rows. Nothing where Qt finds a broken UTF-8 text, which the
// reader takes as U+FFFD; any other failure is one.
struct QtArchive
{
    QList<CSVColumnDescription> columns;
    Rows rows;
};

std::optional<QtArchive> readByQt(const QByteArray &bytes)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error == QCborError::InvalidUtf8String)
        return std::nullopt;
    if (error.error != QCborError::NoError || !value.isMap())
        fail("an archive taken is none to Qt");
    QtArchive archive;
    const QCborMap map = value.toMap();
    for (const QCborValue &column : map.value(QLatin1StringView("columns")).toArray()) {
        CSVColumnDescription description;
        description.name = column[QLatin1StringView("name")].toString();
        description.width = column[QLatin1StringView("width")].toDouble();
        description.contentAlignment = column[QLatin1StringView("contentAlignment")].toInteger();
        archive.columns.append(description);
    }
    for (const QCborValue &row : map.value(QLatin1StringView("rows")).toArray()) {
        QStringList fields;
        for (const QCborValue &field : row.toArray())
            fields.append(field.toString());
        archive.rows.append(fields);
    }
    return archive;
}

bool sameColumns(const QList<CSVColumnDescription> &a, const QList<CSVColumnDescription> &b);

void checkAgainstQt(const QByteArray &bytes, const Rows &rows, const QList<CSVColumnDescription> &columns = {})
{
    const std::optional<QtArchive> expected = readByQt(bytes);
    if (!expected)
        return;
    if (expected->rows != rows)
        fail("an archive's fields differ from what Qt reads in it");
    if (!sameColumns(expected->columns, columns))
        fail("an archive's columns differ from what Qt reads in it");
}

bool sameWidth(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || a == b;
}

bool sameColumns(const QList<CSVColumnDescription> &a, const QList<CSVColumnDescription> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || !sameWidth(a[i].width, b[i].width)
            || a[i].contentAlignment != b[i].contentAlignment)
            return false;
    }
    return true;
}

void writeRows(CSVPasteboardWriter &writer, const Rows &rows)
{
    for (const QStringList &row : rows) {
        std::vector<QStringView> views(row.begin(), row.end());
        writer.appendRow(views);
    }
}

bool breaksText(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\t' || (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Whether text carries the rows: no field holds a TAB or a line break, no
// row is written as a blank line (none or one empty field), and the text
// does not begin with a mark.
bool textCarries(const Rows &rows)
{
    if (!rows.isEmpty() && rows.first().value(0).startsWith(QChar(0xFEFF)))
        return false;
    for (const QStringList &row : rows) {
        if (row.isEmpty() || row == QStringList{QString()})
            return false;
        for (const QString &field : row) {
            if (std::any_of(field.begin(), field.end(), breaksText))
                return false;
        }
    }
    return true;
}

// Rows written as a rows archive, and as text where text carries them, come
// back the same.
void checkRoundTrip(const Rows &rows)
{
    CSVPasteboardWriter writer;
    writeRows(writer, rows);
    const std::optional<CSVRowArray> again = CSVPasteboardReader::rowsFromRowsArchive(writer.archive(), pieceFactory);
    if (!again || fieldsInPlace(*again) != rows)
        fail("rows written as an archive read back otherwise");
    if (!textCarries(rows))
        return;
    const std::optional<CSVRowArray> fromText = CSVPasteboardReader::rowsFromText(writer.text(), pieceFactory);
    if (!fromText || fieldsInPlace(*fromText) != rows)
        fail("rows written as text read back otherwise");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<CSVRowArray> rows = CSVPasteboardReader::rowsFromRowsArchive(bytes, pieceFactory)) {
        const Rows fields = fieldsInPlace(*rows);
        checkAgainstQt(bytes, fields);
        checkRoundTrip(fields);
    }
    if (auto archive = CSVPasteboardReader::ColumnsArchive::fromData(bytes)) {
        if (archive->columns().isEmpty() || archive->columns().size() > CSVPasteboardFormat::MaximumColumnCount)
            fail("column count out of bounds");
        const std::optional<CSVRowArray> rows = archive->rows(pieceFactory);
        if (!rows || rows->size() != archive->rowCount())
            fail("a checked archive gave other rows");
        const Rows fields = fieldsInPlace(*rows);
        for (const QStringList &row : fields) {
            if (row.size() != archive->columns().size())
                fail("a row without one field per column");
        }
        checkAgainstQt(bytes, fields, archive->columns());
        CSVPasteboardWriter writer(archive->columns());
        writeRows(writer, fields);
        const auto again = CSVPasteboardReader::ColumnsArchive::fromData(writer.archive());
        if (!again || !sameColumns(again->columns(), archive->columns()))
            fail("columns written as an archive read back otherwise");
        const std::optional<CSVRowArray> rowsAgain = again->rows(pieceFactory);
        if (!rowsAgain || fieldsInPlace(*rowsAgain) != fields)
            fail("rows of columns written as an archive read back otherwise");
    }
    if (const std::optional<CSVRowArray> rows = CSVPasteboardReader::rowsFromText(bytes, pieceFactory)) {
        const Rows fields = fieldsInPlace(*rows);
        if (fields != textRows(bytes))
            fail("text read into other fields than its lines and TABs hold");
        checkRoundTrip(fields);
    }
    return 0;
}
