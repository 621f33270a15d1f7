#include "CSVPasteboardFormat.h"

#include "CSVTableColumn.h"
#include "ProgrammerError.h"

#include <QCborStreamReader>
#include <QtEndian>
#include <QMimeData>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>
#include <cstring>
#include <vector>

using namespace CSVPasteboardFormat;

namespace {

const QLatin1StringView RowsKey("rows");
const QLatin1StringView ColumnsKey("columns");
const QLatin1StringView NameKey("name");
const QLatin1StringView WidthKey("width");
const QLatin1StringView ContentAlignmentKey("contentAlignment");

// Widths beyond this are not a column anyone made.
constexpr double kLargestWidth = 100000;

} // namespace

// ---------------------------------------------------------------------------
// Column descriptions

CSVColumnDescription CSVColumnDescription::ofColumn(const CSVTableColumn &column)
{
    return {column.title(), column.width(), column.contentAlignment()};
}

QVariantMap CSVColumnDescription::variantMap() const
{
    return {{NameKey, name}, {WidthKey, width}, {ContentAlignmentKey, contentAlignment}};
}

// ---------------------------------------------------------------------------
// Writer

namespace {

// CBOR item heads (RFC 8949): the major type and its argument, shortest form.
enum CborMajorType : quint8 { CborUnsigned = 0, CborText = 3, CborArray = 4, CborMap = 5 };
constexpr char kCborIndefiniteArray = char(0x9f);
constexpr char kCborBreak = char(0xff);
constexpr char kCborDouble = char(0xfb);

// The largest head: one byte and a 64-bit argument.
constexpr qsizetype kLargestCborHead = 9;

char *writeCborHead(char *out, CborMajorType major, quint64 value)
{
    const quint8 type = quint8(major << 5);
    if (value < 24) {
        *out++ = char(type | value);
        return out;
    }
    const int argumentBytes = value <= 0xff ? 1 : value <= 0xffff ? 2 : value <= 0xffffffffu ? 4 : 8;
    *out++ = char(type | (argumentBytes == 1 ? 24 : argumentBytes == 2 ? 25 : argumentBytes == 4 ? 26 : 27));
    for (int shift = 8 * (argumentBytes - 1); shift >= 0; shift -= 8)
        *out++ = char(value >> shift);
    return out;
}

// UTF-8 length of valid UTF-16 (a broken surrogate comes out longer; the
// buffers then grow as they go).
qsizetype utf8Length(QStringView text)
{
    const char16_t *units = text.utf16();
    qsizetype length = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (units[i] >= 0x80)
            length += units[i] >= 0x800 && !QChar::isSurrogate(units[i]) ? 2 : 1;
    }
    return length;
}

} // namespace

// A byte buffer filled from the front: grows geometrically and only when
// full, so the many small appends of a copy cost no reallocation each.
// Memory reserved but never written is never touched (nor paid for).
class CSVPasteboardWriter::ByteBuffer
{
public:
    char *room(qsizetype bytes)
    {
        if (m_used + bytes > m_bytes.size())
            m_bytes.resize(std::max(m_used + bytes, 2 * m_bytes.size() + 4096));
        return m_bytes.data() + m_used;
    }
    void commit(const char *end) { m_used = end - m_bytes.constData(); }
    void reserve(qsizetype bytes)
    {
        if (bytes > m_bytes.size())
            m_bytes.resize(bytes);
    }
    void appendByte(char byte)
    {
        char *out = room(1);
        *out = byte;
        commit(out + 1);
    }
    void appendCborHead(CborMajorType major, quint64 value) { commit(writeCborHead(room(kLargestCborHead), major, value)); }
    void appendCborText(const char *utf8, qsizetype length)
    {
        char *out = writeCborHead(room(kLargestCborHead + length), CborText, quint64(length));
        std::memcpy(out, utf8, size_t(length));
        commit(out + length);
    }
    void appendCborText(QLatin1StringView text) { appendCborText(text.data(), text.size()); }
    void appendCborDouble(double value)
    {
        char *out = room(9);
        *out = kCborDouble;
        qToBigEndian(value, out + 1);
        commit(out + 9);
    }
    const char *data() const { return m_bytes.constData(); }
    qsizetype size() const { return m_used; }
    // Sets the size to what was written; the spare capacity stays unused.
    QByteArray bytes()
    {
        m_bytes.resize(m_used);
        return m_bytes;
    }

private:
    QByteArray m_bytes; // size(): the room made so far
    qsizetype m_used = 0;
};

CSVPasteboardWriter::CSVPasteboardWriter()
    : m_archive(std::make_unique<ByteBuffer>())
    , m_text(std::make_unique<ByteBuffer>())
    , m_type(TabwrightRowsPBoardType)
{
    m_archive->appendCborHead(CborMap, 1);
    m_archive->appendCborText(RowsKey);
    m_archive->appendByte(kCborIndefiniteArray);
}

CSVPasteboardWriter::CSVPasteboardWriter(const QList<CSVColumnDescription> &columns)
    : m_archive(std::make_unique<ByteBuffer>())
    , m_text(std::make_unique<ByteBuffer>())
    , m_type(TabwrightColumnsPBoardType)
    , m_columnCount(columns.size())
{
    m_archive->appendCborHead(CborMap, 2);
    m_archive->appendCborText(ColumnsKey);
    m_archive->appendCborHead(CborArray, quint64(columns.size()));
    for (const CSVColumnDescription &column : columns) {
        m_archive->appendCborHead(CborMap, 3);
        m_archive->appendCborText(NameKey);
        const QByteArray name = column.name.toUtf8();
        m_archive->appendCborText(name.constData(), name.size());
        m_archive->appendCborText(WidthKey);
        m_archive->appendCborDouble(column.width);
        m_archive->appendCborText(ContentAlignmentKey);
        m_archive->appendCborHead(CborUnsigned, quint64(std::max<qint64>(column.contentAlignment, 0)));
    }
    m_archive->appendCborText(RowsKey);
    m_archive->appendByte(kCborIndefiniteArray);
}

CSVPasteboardWriter::~CSVPasteboardWriter() = default;

qsizetype CSVPasteboardWriter::textLengthOfField(QStringView field)
{
    return utf8Length(field);
}

void CSVPasteboardWriter::reserve(qsizetype textLength, qsizetype fieldCount, qsizetype rowCount)
{
    // Separators: one byte per field. Archive heads: one or two bytes per
    // field of ordinary length; what does not fit makes the buffer grow.
    m_text->reserve(m_text->size() + textLength + fieldCount + 1);
    m_archive->reserve(m_archive->size() + textLength + 2 * fieldCount + kLargestCborHead * rowCount + 1);
}

void CSVPasteboardWriter::appendRow(std::span<const QStringView> fields)
{
    if (m_finished)
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("-[CSVPasteboardWriter appendRow:]: the data was already taken"));
    if (m_columnCount >= 0 && qsizetype(fields.size()) != m_columnCount)
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("-[CSVPasteboardWriter appendRow:]: %1 fields for %2 columns")
                                   .arg(fields.size())
                                   .arg(m_columnCount));
    m_archive->appendCborHead(CborArray, quint64(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        const QStringView field = fields[i];
        // Encoded once, straight into the text; the archive copies the bytes.
        char *start = m_text->room(m_encoder.requiredSpace(field.size()) + 1);
        char *end = m_encoder.appendToBuffer(start, field);
        *end = i + 1 < fields.size() ? '\t' : '\n';
        m_text->commit(end + 1);
        m_archive->appendCborText(start, end - start);
    }
    if (fields.empty())
        m_text->appendByte('\n');
}

std::unique_ptr<QMimeData> CSVPasteboardWriter::takeMimeData()
{
    if (!m_finished) {
        m_archive->appendByte(kCborBreak);
        m_finished = true;
    }
    auto data = std::make_unique<QMimeData>();
    data->setData(m_type, m_archive->bytes());
    // Both text types share one buffer.
    const QByteArray text = m_text->bytes();
    data->setData(TabularTextType, text);
    data->setData(StringType, text);
    return data;
}

QByteArray CSVPasteboardWriter::archive() const
{
    return QByteArray(m_archive->data(), m_archive->size());
}

QByteArray CSVPasteboardWriter::text() const
{
    return QByteArray(m_text->data(), m_text->size());
}

// ---------------------------------------------------------------------------
// Reader

namespace {

// Walks an archive with every check the reader needs: the kind of each
// item, container lengths no larger than the bytes left (each item takes at
// least one byte), strings read chunk by chunk into our own buffer after
// their size was checked against the bytes left. The first failure sticks.
class ArchiveCursor
{
public:
    explicit ArchiveCursor(const QByteArray &data) : m_reader(data), m_size(data.size()) {}

    bool ok() const { return m_ok && m_reader.lastError() == QCborError::NoError; }
    bool fail()
    {
        m_ok = false;
        return false;
    }

    bool enterArray() { return enterContainer(m_reader.isArray(), 1); }
    bool enterMap() { return enterContainer(m_reader.isMap(), 2); }
    bool hasNext() { return ok() && m_reader.hasNext(); }
    bool leave() { return ok() && (m_reader.leaveContainer() || fail()) && ok(); }
    // After the root: nothing may follow it.
    bool isAtEnd() const { return ok() && m_reader.currentOffset() == m_size; }

    // The UTF-8 bytes of a text string, in place of `utf8`'s contents.
    bool readText(QByteArray &utf8)
    {
        if (!ok() || !m_reader.isString())
            return fail();
        utf8.truncate(0);
        for (;;) {
            qsizetype chunk = m_reader.currentStringChunkSize();
            if (!ok())
                return fail();
            chunk = std::max<qsizetype>(chunk, 0); // -1 without an error: no more chunks
            if (chunk > remaining())
                return fail();
            const qsizetype old = utf8.size();
            utf8.resize(old + chunk);
            char none = 0;
            const auto result = m_reader.readStringChunk(chunk ? utf8.data() + old : &none, chunk);
            if (result.status == QCborStreamReader::Error || !ok())
                return fail();
            if (result.status == QCborStreamReader::EndOfString) {
                utf8.resize(old);
                return true;
            }
            utf8.resize(old + result.data);
        }
    }

    // A key of a map: a text string.
    bool readKey(QByteArray &key) { return readText(key); }

    bool readDouble(double &value)
    {
        if (!ok())
            return false;
        if (m_reader.isDouble())
            value = m_reader.toDouble();
        else if (m_reader.isFloat())
            value = m_reader.toFloat();
        else if (m_reader.isFloat16())
            value = m_reader.toFloat16();
        else if (m_reader.isInteger())
            value = double(m_reader.toInteger());
        else
            return fail();
        return (m_reader.next() || fail()) && ok();
    }

    bool readUnsigned(quint64 &value)
    {
        if (!ok() || !m_reader.isUnsignedInteger())
            return fail();
        value = m_reader.toUnsignedInteger();
        return (m_reader.next() || fail()) && ok();
    }

private:
    qint64 remaining() const { return m_size - m_reader.currentOffset(); }

    bool enterContainer(bool isWanted, quint64 bytesPerEntry)
    {
        if (!ok() || !isWanted)
            return fail();
        if (m_reader.isLengthKnown() && m_reader.length() > quint64(remaining()) / bytesPerEntry)
            return fail();
        return (m_reader.enterContainer() || fail()) && ok();
    }

    mutable QCborStreamReader m_reader; // lastError() is not const
    qint64 m_size;
    bool m_ok = true;
};

// The fields of one source row, collected back to back in one buffer that
// lives for the whole decoding.
class FieldCollector
{
public:
    void clear()
    {
        m_text.truncate(0);
        m_ends.clear();
    }
    void appendUtf8(const QByteArray &utf8)
    {
        // UTF-16 never needs more code units than UTF-8 has bytes.
        const qsizetype start = m_text.size();
        m_text.resize(start + utf8.size());
        QChar *end = m_decoder.appendToBuffer(m_text.data() + start, utf8);
        m_text.resize(end - m_text.constData());
        m_ends.push_back(m_text.size());
    }
    qsizetype count() const { return qsizetype(m_ends.size()); }
    std::span<const QStringView> fields()
    {
        m_views.clear();
        qsizetype start = 0;
        for (qsizetype end : m_ends) {
            m_views.push_back(QStringView(m_text).sliced(start, end - start));
            start = end;
        }
        return m_views;
    }

private:
    // Stateless: a broken sequence becomes U+FFFD within its own field.
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    QString m_text;
    std::vector<qsizetype> m_ends;
    std::vector<QStringView> m_views;
};

// An array of rows, each an array of text strings. With `rowLength` at 0 or
// more every row must have that many fields; at -1 the first row sets it and
// the others must follow; at -2 rows may differ.
bool readRows(ArchiveCursor &cursor, const CSVPasteboardReader::RowFactory &makeRow, CSVRowArray &rows,
              qsizetype &rowLength)
{
    if (!cursor.enterArray())
        return false;
    FieldCollector collector;
    QByteArray utf8;
    while (cursor.hasNext()) {
        if (!cursor.enterArray())
            return false;
        collector.clear();
        while (cursor.hasNext()) {
            if (!cursor.readText(utf8))
                return false;
            collector.appendUtf8(utf8);
        }
        if (!cursor.leave())
            return false;
        if (rowLength == -1)
            rowLength = collector.count();
        if (rowLength >= 0 && collector.count() != rowLength)
            return cursor.fail();
        CSVRowPointer row = makeRow(collector.fields());
        if (!row)
            return cursor.fail();
        rows.append(std::move(row));
    }
    return cursor.leave();
}

bool readColumnDescription(ArchiveCursor &cursor, CSVColumnDescription &column)
{
    if (!cursor.enterMap())
        return false;
    bool hasName = false;
    bool hasWidth = false;
    bool hasAlignment = false;
    QByteArray key;
    QByteArray utf8;
    while (cursor.hasNext()) {
        if (!cursor.readKey(key))
            return false;
        if (key == NameKey && !hasName) {
            if (!cursor.readText(utf8))
                return false;
            column.name = QString::fromUtf8(utf8);
            hasName = true;
        } else if (key == WidthKey && !hasWidth) {
            if (!cursor.readDouble(column.width))
                return false;
            if (!std::isfinite(column.width) || column.width < 0 || column.width > kLargestWidth)
                return cursor.fail();
            hasWidth = true;
        } else if (key == ContentAlignmentKey && !hasAlignment) {
            quint64 alignment = 0;
            if (!cursor.readUnsigned(alignment))
                return false;
            if (alignment > CSVTableColumn::CenterAlignment)
                return cursor.fail();
            column.contentAlignment = qint64(alignment);
            hasAlignment = true;
        } else {
            return cursor.fail();
        }
    }
    if (!hasName || !hasWidth || !hasAlignment)
        return cursor.fail();
    return cursor.leave();
}

bool readColumnDescriptions(ArchiveCursor &cursor, QList<CSVColumnDescription> &columns)
{
    if (!cursor.enterArray())
        return false;
    while (cursor.hasNext()) {
        if (columns.size() == MaximumColumnCount)
            return cursor.fail();
        CSVColumnDescription column;
        if (!readColumnDescription(cursor, column))
            return false;
        columns.append(column);
    }
    return cursor.leave() && (!columns.isEmpty() || cursor.fail());
}

CSVRowPointer rowOfFields(CSVRowBuilder &builder, std::span<const QStringView> fields)
{
    builder.clear();
    for (QStringView field : fields)
        builder.appendField(field);
    return builder.makeRow();
}

} // namespace

std::optional<CSVRowArray> CSVPasteboardReader::rowsFromRowsArchive(const QByteArray &data, const RowFactory &makeRow)
{
    ArchiveCursor cursor(data);
    if (!cursor.enterMap())
        return std::nullopt;
    CSVRowArray rows;
    bool hasRows = false;
    QByteArray key;
    while (cursor.hasNext()) {
        if (!cursor.readKey(key) || key != RowsKey || hasRows)
            return std::nullopt;
        qsizetype anyLength = -2;
        if (!readRows(cursor, makeRow, rows, anyLength))
            return std::nullopt;
        hasRows = true;
    }
    if (!cursor.leave() || !hasRows || !cursor.isAtEnd())
        return std::nullopt;
    return rows;
}

std::optional<CSVPasteboardReader::ColumnsArchive> CSVPasteboardReader::columnsFromColumnsArchive(const QByteArray &data)
{
    ArchiveCursor cursor(data);
    if (!cursor.enterMap())
        return std::nullopt;
    ColumnsArchive archive;
    bool hasColumns = false;
    bool hasRows = false;
    // The rows may come before the columns: then they must agree among
    // themselves now and with the columns at the end.
    qsizetype rowLength = -1;
    CSVRowBuilder builder(true);
    const RowFactory makeRow = [&builder](std::span<const QStringView> fields) { return rowOfFields(builder, fields); };
    QByteArray key;
    while (cursor.hasNext()) {
        if (!cursor.readKey(key))
            return std::nullopt;
        if (key == ColumnsKey && !hasColumns) {
            if (!readColumnDescriptions(cursor, archive.columns))
                return std::nullopt;
            if (rowLength >= 0 && rowLength != archive.columns.size())
                return std::nullopt;
            rowLength = archive.columns.size();
            hasColumns = true;
        } else if (key == RowsKey && !hasRows) {
            if (!readRows(cursor, makeRow, archive.rows, rowLength))
                return std::nullopt;
            hasRows = true;
        } else {
            return std::nullopt;
        }
    }
    builder.releaseArena();
    if (!cursor.leave() || !hasColumns || !hasRows || !cursor.isAtEnd())
        return std::nullopt;
    return archive;
}

std::optional<CSVRowArray> CSVPasteboardReader::rowsFromText(QStringView text, const RowFactory &makeRow)
{
    CSVRowArray rows;
    std::vector<QStringView> fields;
    const char16_t *const characters = text.utf16();
    const qsizetype length = text.size();
    qsizetype lineStart = 0;
    qsizetype fieldStart = 0;
    const auto endLine = [&](qsizetype end) {
        if (end == lineStart)
            return true; // empty lines make no row
        fields.push_back(text.sliced(fieldStart, end - fieldStart));
        CSVRowPointer row = makeRow(fields);
        fields.clear();
        if (!row)
            return false;
        rows.append(std::move(row));
        return true;
    };
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = characters[i];
        if (c > u'\r' && c != u'\x85' && c != u'\u2028' && c != u'\u2029')
            continue;
        if (c == u'\t') {
            fields.push_back(text.sliced(fieldStart, i - fieldStart));
            fieldStart = i + 1;
            continue;
        }
        if (c < u'\n')
            continue;
        if (!endLine(i))
            return std::nullopt;
        lineStart = fieldStart = i + 1;
    }
    if (!endLine(length))
        return std::nullopt;
    return rows;
}

QString CSVPasteboardReader::textOfMimeData(const QMimeData &data)
{
    if (data.hasFormat(TabularTextType))
        return QString::fromUtf8(data.data(TabularTextType));
    if (data.hasText())
        return data.text();
    return {};
}
