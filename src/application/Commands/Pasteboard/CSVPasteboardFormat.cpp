#include "tabwright/application/Commands/Pasteboard/CSVPasteboardFormat.h"

#include "tabwright/FoundationExtensions/Strings/AsciiText.h"
#include "tabwright/application/Document/CSVTableColumn.h"
#include "tabwright/platform/HugePages.h"
#include "tabwright/platform/ParallelTasks.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QtEndian>
#include <QMimeData>
#include <QStringEncoder>
#include <QThread>

#include <atomic>
#include <cstring>
#include <utility>

using namespace tabwright;

using namespace CSVPasteboardFormat;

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

qsizetype cborHeadLength(quint64 value)
{
    return value < 24 ? 1 : value <= 0xff ? 2 : value <= 0xffff ? 3 : value <= 0xffffffffu ? 5 : 9;
}

char *writeCborHead(char *out, CborMajorType major, quint64 value)
{
    const quint8 type = quint8(major << 5);
    if (value < 24) {
        *out++ = char(type | value);
        return out;
    }
    const int argumentBytes = int(cborHeadLength(value)) - 1;
    *out++ = char(type | (argumentBytes == 1 ? 24 : argumentBytes == 2 ? 25 : argumentBytes == 4 ? 26 : 27));
    for (int shift = 8 * (argumentBytes - 1); shift >= 0; shift -= 8)
        *out++ = char(value >> shift);
    return out;
}

// The exact UTF-8 length of `text` as the encoder writes it: a broken
// surrogate becomes U+FFFD (3 bytes). ASCII and text without surrogates are
// counted without branches, so that it vectorises.
qsizetype utf8Length(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    if (AsciiText::isAscii(units, size))
        return size;
    qsizetype length = size;
    qsizetype surrogates = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        length += qsizetype(unit >= 0x80) + qsizetype(unit >= 0x800);
        surrogates += qsizetype((unit & 0xf800) == 0xd800);
    }
    if (surrogates == 0)
        return length;
    // Each surrogate was counted as 3 bytes; a pair takes 4 together.
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (QChar::isHighSurrogate(units[i]) && QChar::isLowSurrogate(units[i + 1])) {
            length -= 2;
            ++i;
        }
    }
    return length;
}

// The bytes a row takes in the text and in the archive.
struct RowBytes
{
    qsizetype text = 0;
    qsizetype archive = 0;
};

RowBytes bytesOfRow(std::span<const QStringView> fields)
{
    // Separators and the line's end; the row's head.
    RowBytes bytes{fields.empty() ? 1 : qsizetype(fields.size()), cborHeadLength(fields.size())};
    for (QStringView field : fields) {
        const qsizetype length = utf8Length(field);
        bytes.text += length;
        bytes.archive += cborHeadLength(quint64(length)) + length;
    }
    return bytes;
}

// Writes a row into exactly the room bytesOfRow() measured for it at `text`
// and `archive`, and moves both past it.
void writeRow(std::span<const QStringView> fields, char *&text, char *&archive, QStringEncoder &encoder)
{
    archive = writeCborHead(archive, CborArray, quint64(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        const QStringView field = fields[i];
        const qsizetype size = field.size();
        qsizetype length = size;
        if (AsciiText::isAscii(field.utf16(), size)) {
            // Most fields: as many bytes as units, narrowed into both.
            AsciiText::narrow(field.utf16(), size, text);
        } else {
            // Encoded once into the text; the archive copies the bytes.
            length = utf8Length(field);
            if (encoder.appendToBuffer(text, field) != text + length)
                ProgrammerError::raise(InternalInconsistencyException,
                                       QStringLiteral("-[CSVPasteboardWriter appendRow:]: a field took other bytes than measured"));
        }
        archive = writeCborHead(archive, CborText, quint64(length));
        std::memcpy(archive, text, size_t(length));
        archive += length;
        text += length;
        *text++ = i + 1 < fields.size() ? '\t' : '\n';
    }
    if (fields.empty())
        *text++ = '\n';
}

} // namespace

// A byte buffer filled from the front: grows geometrically and only when
// full, so the many small appends of a copy cost no reallocation each.
// Memory reserved but never written is never touched (nor paid for). A
// large buffer should be reserved at its final size: growing it moves it.
class CSVPasteboardWriter::ByteBuffer
{
public:
    char *room(qsizetype bytes)
    {
        if (bytes > spare())
            grow(std::max(m_used + bytes, 2 * m_bytes.size() + 4096));
        return m_bytes.data() + m_used;
    }
    qsizetype spare() const { return m_bytes.size() - m_used; }
    // Ends what was written into room() at `end`.
    void commit(const char *end) { m_used = end - m_bytes.constData(); }
    void reserve(qsizetype bytes)
    {
        if (bytes > m_bytes.size())
            grow(bytes);
    }
    void appendByte(char byte)
    {
        char *out = room(1);
        *out = byte;
        commit(out + 1);
    }
    void appendCborHead(CborMajorType major, quint64 value)
    {
        commit(writeCborHead(room(cborHeadLength(value)), major, value));
    }
    void appendCborText(const char *utf8, qsizetype length)
    {
        char *out = writeCborHead(room(cborHeadLength(quint64(length)) + length), CborText, quint64(length));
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
    void grow(qsizetype bytes)
    {
        m_bytes.resize(bytes);
        HugePages::adviseInside(m_bytes.data(), size_t(m_bytes.size()));
    }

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

void CSVPasteboardWriter::measureRow(std::span<const QStringView> fields)
{
    const RowBytes bytes = bytesOfRow(fields);
    m_measuredText += bytes.text;
    m_measuredArchive += bytes.archive;
}

void CSVPasteboardWriter::checkRow(const char *method, qsizetype fieldCount) const
{
    if (m_finished)
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("-[CSVPasteboardWriter %1]: the data was already taken").arg(QLatin1String(method)));
    if (m_columnCount >= 0 && fieldCount != m_columnCount)
        ProgrammerError::raise(InvalidArgumentException, QStringLiteral("-[CSVPasteboardWriter %1]: %2 fields for %3 columns")
                                                             .arg(QLatin1String(method))
                                                             .arg(fieldCount)
                                                             .arg(m_columnCount));
}

void CSVPasteboardWriter::appendRow(std::span<const QStringView> fields)
{
    checkRow("appendRow:", qsizetype(fields.size()));
    if (m_measuredText > 0) {
        // The break that ends the archive is the last byte.
        m_text->reserve(m_text->size() + m_measuredText);
        m_archive->reserve(m_archive->size() + m_measuredArchive + 1);
        m_measuredText = m_measuredArchive = 0;
    }
    const RowBytes bytes = bytesOfRow(fields);
    char *text = m_text->room(bytes.text);
    char *archive = m_archive->room(bytes.archive);
    writeRow(fields, text, archive, m_encoder);
    m_text->commit(text);
    m_archive->commit(archive);
}

void CSVPasteboardWriter::appendRows(qsizetype count, const RowFields &fieldsOf)
{
    checkRow("appendRows:", m_columnCount);
    // Pieces of rows, about four per core, so that a core that got a slow
    // piece is not waited for long.
    constexpr qsizetype kSmallestPiece = 1024;
    const qsizetype pieceRows = std::max(kSmallestPiece, count / (4 * std::max(1, QThread::idealThreadCount())));
    const int pieces = int((count + pieceRows - 1) / pieceRows);
    const auto rowsOf = [&](int piece) {
        return std::pair(piece * pieceRows, std::min(count, (piece + 1) * pieceRows));
    };

    // Measured first, so that both buffers are made once at their size and
    // each piece knows where its bytes go.
    std::vector<RowBytes> sizes(static_cast<size_t>(pieces));
    std::atomic<qsizetype> wrongFieldCount{-1};
    ParallelTasks::runRethrowingFirstError(pieces, [&](int piece) {
        std::vector<QStringView> scratch;
        // Counted here and stored once: the pieces' sizes share cache lines,
        // which the threads would otherwise take from each other every row.
        RowBytes size;
        for (auto [row, end] = rowsOf(piece); row < end; ++row) {
            const std::span<const QStringView> fields = fieldsOf(row, scratch);
            if (m_columnCount >= 0 && qsizetype(fields.size()) != m_columnCount) {
                wrongFieldCount = qsizetype(fields.size());
                return;
            }
            const RowBytes bytes = bytesOfRow(fields);
            size.text += bytes.text;
            size.archive += bytes.archive;
        }
        sizes[size_t(piece)] = size;
    });
    if (wrongFieldCount >= 0)
        checkRow("appendRows:", wrongFieldCount);
    RowBytes total;
    std::vector<RowBytes> starts;
    for (const RowBytes &size : sizes) {
        starts.push_back(total);
        total.text += size.text;
        total.archive += size.archive;
    }
    // The break that ends the archive is the last byte.
    m_archive->reserve(m_archive->size() + total.archive + 1);
    char *const text = m_text->room(total.text);
    char *const archive = m_archive->room(total.archive);

    ParallelTasks::runRethrowingFirstError(pieces, [&](int piece) {
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        std::vector<QStringView> scratch;
        char *pieceText = text + starts[size_t(piece)].text;
        char *pieceArchive = archive + starts[size_t(piece)].archive;
        for (auto [row, end] = rowsOf(piece); row < end; ++row)
            writeRow(fieldsOf(row, scratch), pieceText, pieceArchive, encoder);
        const RowBytes &size = sizes[size_t(piece)];
        if (pieceText != text + starts[size_t(piece)].text + size.text
            || pieceArchive != archive + starts[size_t(piece)].archive + size.archive)
            ProgrammerError::raise(InternalInconsistencyException,
                                   QStringLiteral("-[CSVPasteboardWriter appendRows:]: the rows changed while copied"));
    });
    m_text->commit(text + total.text);
    m_archive->commit(archive + total.archive);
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
