// libFuzzer target for the clipboard archive reader, which takes data any
// program may put on the clipboard. The bytes are read as a rows archive, as
// a columns archive and as text. Every row made must stand at the place of
// the source row it was made of; the fields of text must be those of a plain
// splitter written here. Every archive taken is held to Qt's own CBOR reader
// (a broken UTF-8 text in it read as the reader reads it, with U+FFFD), and
// whatever was read is written by the clipboard writer and read again from
// its clipboard data, and must come back the same.
#include "tabwright/application/Commands/Pasteboard/CSVPasteboardReader.h"

#include "tabwright/application/Document/CSVRow.h"

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QMimeData>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace CSVPasteboardFormat;
using Rows = QList<QStringList>;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Archives are decoded in pieces on several threads: each row made carries
// the index it was made for as a last field, which must be its place.
CSVPasteboardReader::RowFactory pieceFactory(qsizetype)
{
    return [](qsizetype index, std::span<const QStringView> fields) {
        QStringList copies;
        copies.reserve(qsizetype(fields.size()) + 1);
        for (QStringView field : fields)
            copies.append(field.toString());
        copies.append(QString::number(index));
        return CSVRow::rowWithFields(copies);
    };
}

// The fields of the rows, each row checked for its place.
Rows fieldsInPlace(const CSVRowArray &rows)
{
    Rows result;
    result.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QStringList fields = rows.at(i)->fields();
        if (fields.isEmpty() || fields.takeLast() != QString::number(i))
            fail("a row out of its place");
        result.append(fields);
    }
    return result;
}

// The length of the line break at `i` of UTF-8 text: U+000A to U+000D,
// U+0085, U+2028 and U+2029; 0 when none starts there.
qsizetype lineBreakAt(const QByteArray &bytes, qsizetype i)
{
    const auto at = [&](qsizetype k) { return k < bytes.size() ? quint8(bytes[k]) : 0; };
    const quint8 b = at(i);
    if (b >= 0x0A && b <= 0x0D)
        return 1;
    if (b == 0xC2 && at(i + 1) == 0x85)
        return 2;
    if (b == 0xE2 && at(i + 1) == 0x80 && (at(i + 2) == 0xA8 || at(i + 2) == 0xA9))
        return 3;
    return 0;
}

// The rows of UTF-8 text by the reader's rules: a mark at the start is the
// first field's, as a copy wrote it; lines end at a line break and empty
// ones are none; fields end at TAB; a broken sequence becomes U+FFFD within
// its own field. None of these characters has a byte that can continue a
// sequence, so the bytes can be split before they are decoded.
Rows textRows(const QByteArray &text)
{
    Rows rows;
    const auto addLine = [&](qsizetype start, qsizetype end) {
        if (end == start)
            return;
        QStringList fields;
        for (qsizetype fieldStart = start;;) {
            qsizetype fieldEnd = fieldStart;
            while (fieldEnd < end && text[fieldEnd] != '\t')
                ++fieldEnd;
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            fields.append(decoder(QByteArrayView(text).sliced(fieldStart, fieldEnd - fieldStart)));
            if (fieldEnd == end)
                break;
            fieldStart = fieldEnd + 1;
        }
        rows.append(fields);
    };
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (const qsizetype length = lineBreakAt(text, i)) {
            addLine(lineStart, i);
            i += length;
            lineStart = i;
        } else {
            ++i;
        }
    }
    addLine(lineStart, text.size());
    return rows;
}

// The head of a CBOR item of major type `major` with argument `value`.
void appendHead(QByteArray &out, quint8 major, quint64 value)
{
    const quint8 type = quint8(major << 5);
    if (value < 24) {
        out += char(type | value);
        return;
    }
    int bytes = value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFF ? 4 : 8;
    out += char(type | (bytes == 1 ? 24 : bytes == 2 ? 25 : bytes == 4 ? 26 : 27));
    for (int i = bytes - 1; i >= 0; --i)
        out += char(value >> (8 * i));
}

// Copies the item the reader stands on into `out`, each text in it decoded
// with U+FFFD for a broken sequence and written again as valid UTF-8; every
// other item as it was, containers as ones of indefinite length. False
// where the bytes end or break off.
bool copyWithTextsRepaired(QCborStreamReader &reader, const QByteArray &bytes, QByteArray &out, int depth)
{
    if (depth > 1024)
        return false;
    switch (reader.type()) {
    case QCborStreamReader::Array:
    case QCborStreamReader::Map: {
        const bool map = reader.isMap();
        out += char(map ? 0xBF : 0x9F);
        if (!reader.enterContainer())
            return false;
        while (reader.hasNext()) {
            if (!copyWithTextsRepaired(reader, bytes, out, depth + 1)
                || (map && !copyWithTextsRepaired(reader, bytes, out, depth + 1)))
                return false;
        }
        out += char(0xFF);
        return reader.lastError() == QCborError::NoError && reader.leaveContainer();
    }
    case QCborStreamReader::String: {
        QByteArray text;
        for (;;) {
            char chunk[4096];
            const auto read = reader.readStringChunk(chunk, sizeof chunk);
            if (read.status == QCborStreamReader::EndOfString)
                break;
            if (read.status != QCborStreamReader::Ok)
                return false;
            text.append(chunk, read.data);
        }
        const QByteArray repaired = QString::fromUtf8(text).toUtf8();
        appendHead(out, 3, quint64(repaired.size()));
        out += repaired;
        return true;
    }
    case QCborStreamReader::Tag: {
        const qint64 begin = reader.currentOffset();
        if (!reader.next())
            return false;
        out += bytes.mid(begin, reader.currentOffset() - begin);
        return copyWithTextsRepaired(reader, bytes, out, depth);
    }
    case QCborStreamReader::Invalid:
        return false;
    default: {
        const qint64 begin = reader.currentOffset();
        if (!reader.next())
            return false;
        out += bytes.mid(begin, reader.currentOffset() - begin);
        return true;
    }
    }
}

// An archive as Qt's CBOR reader sees it: its columns (none for a rows
// archive) and rows. A broken UTF-8 text, which Qt refuses, is read as the
// reader takes it, as U+FFFD; any other failure is one.
struct QtArchive
{
    QList<CSVColumnDescription> columns;
    Rows rows;
};

QtArchive readByQt(const QByteArray &bytes)
{
    QCborParserError error;
    QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error == QCborError::InvalidUtf8String) {
        QCborStreamReader reader(bytes);
        QByteArray repaired;
        if (!copyWithTextsRepaired(reader, bytes, repaired, 0))
            fail("an archive taken cannot be walked");
        value = QCborValue::fromCbor(repaired, &error);
    }
    if (error.error != QCborError::NoError || !value.isMap())
        fail("an archive taken is none to Qt");
    QtArchive archive;
    const QCborMap map = value.toMap();
    for (const QCborValue &column : map.value(ColumnsKey).toArray()) {
        CSVColumnDescription description;
        description.name = column[NameKey].toString();
        description.width = column[WidthKey].toDouble();
        description.contentAlignment = column[ContentAlignmentKey].toInteger();
        archive.columns.append(description);
    }
    for (const QCborValue &row : map.value(RowsKey).toArray()) {
        QStringList fields;
        for (const QCborValue &field : row.toArray())
            fields.append(field.toString());
        archive.rows.append(fields);
    }
    return archive;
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

// A text as Qt's CBOR reader answers it: without one leading U+FEFF, which
// it drops (the reader keeps it: a field comes back as it was copied).
QString asQtReadsIt(QString text)
{
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

void checkAgainstQt(const QByteArray &bytes, Rows rows, QList<CSVColumnDescription> columns = {})
{
    const QtArchive expected = readByQt(bytes);
    for (QStringList &row : rows) {
        for (QString &field : row)
            field = asQtReadsIt(field);
    }
    for (CSVColumnDescription &column : columns)
        column.name = asQtReadsIt(column.name);
    if (expected.rows != rows)
        fail("an archive's fields differ from what Qt reads in it");
    if (!sameColumns(expected.columns, columns))
        fail("an archive's columns differ from what Qt reads in it");
}

// The clipboard data of the rows, as a copy writes it.
std::unique_ptr<QMimeData> written(CSVPasteboardWriter &&writer, const Rows &rows)
{
    std::vector<QStringView> views;
    for (const QStringList &row : rows) {
        views.assign(row.begin(), row.end());
        writer.appendRow(views);
    }
    auto data = writer.takeMimeData();
    if (data->data(TabularTextType) != data->data(StringType))
        fail("the two text types hold other text");
    return data;
}

bool breaksText(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\t' || (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Whether text carries the rows: no field holds a TAB or a line break, and
// no row is written as a blank line (none or one empty field).
bool textCarries(const Rows &rows)
{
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

// Text written by a copy, where it carries the rows, reads back the same.
void checkTextRoundTrip(const QMimeData &data, const Rows &rows)
{
    if (!textCarries(rows))
        return;
    const std::optional<CSVRowArray> fromText =
        CSVPasteboardReader::rowsFromText(CSVPasteboardReader::textOfMimeData(data), pieceFactory);
    if (!fromText || fieldsInPlace(*fromText) != rows)
        fail("rows written as text read back otherwise");
}

// Rows written as a rows archive, and as text, come back the same.
void checkRoundTrip(const Rows &rows)
{
    const std::unique_ptr<QMimeData> data = written(CSVPasteboardWriter(), rows);
    const QByteArray archive = data->data(TabwrightRowsPBoardType);
    checkAgainstQt(archive, rows);
    const std::optional<CSVRowArray> again = CSVPasteboardReader::rowsFromRowsArchive(archive, pieceFactory);
    if (!again || fieldsInPlace(*again) != rows)
        fail("rows written as an archive read back otherwise");
    checkTextRoundTrip(*data, rows);
}

void checkColumnsRoundTrip(const QList<CSVColumnDescription> &columns, const Rows &rows)
{
    const std::unique_ptr<QMimeData> data = written(CSVPasteboardWriter(columns), rows);
    const QByteArray archive = data->data(TabwrightColumnsPBoardType);
    checkAgainstQt(archive, rows, columns);
    const auto again = CSVPasteboardReader::ColumnsArchive::fromData(archive);
    if (!again || !sameColumns(again->columns(), columns))
        fail("columns written as an archive read back otherwise");
    const std::optional<CSVRowArray> rowsAgain = again->rows(pieceFactory);
    if (!rowsAgain || fieldsInPlace(*rowsAgain) != rows)
        fail("rows of columns written as an archive read back otherwise");
    checkTextRoundTrip(*data, rows);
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
        if (archive->columns().isEmpty() || archive->columns().size() > MaximumColumnCount)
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
        checkColumnsRoundTrip(archive->columns(), fields);
    }
    if (const std::optional<CSVRowArray> rows = CSVPasteboardReader::rowsFromText(bytes, pieceFactory)) {
        const Rows fields = fieldsInPlace(*rows);
        if (fields != textRows(bytes))
            fail("text read into other fields than its lines and TABs hold");
        checkRoundTrip(fields);
    }
    return 0;
}
