#include "tabwright/application/Commands/Pasteboard/CSVPasteboardReader.h"

#include "tabwright/FoundationExtensions/Strings/AsciiText.h"
#include "tabwright/application/Document/CSVTableColumn.h"
#include "tabwright/platform/ParallelTasks.h"
#include "tabwright/application/Commands/Pasteboard/StrictCborReader.h"

#include <QMimeData>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QThread>

#include <atomic>
#include <bit>
#include <cmath>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace CSVPasteboardFormat;

namespace {

using Container = StrictCborReader::Container;

// Decodes UTF-8 as a field's text: a broken sequence becomes U+FFFD within
// its own field, and a leading U+FEFF is text like any other (a field must
// come back as it was copied).
QStringDecoder fieldDecoder()
{
    return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
}

// The fields of one source row in UTF-16, back to back in one buffer kept
// for the whole decoding: ASCII fields are widened eight bytes a step, the
// others go through the decoder.
class Utf16Fields
{
public:
    void clear()
    {
        m_size = 0;
        m_ends.clear();
    }

    // False, taking nothing, once the row has MaximumPastedRowLength fields.
    [[nodiscard]] bool append(QByteArrayView utf8)
    {
        if (qsizetype(m_ends.size()) >= MaximumPastedRowLength)
            return false;
        // UTF-16 never needs more code units than UTF-8 has bytes.
        if (m_size + utf8.size() > qsizetype(m_text.size()))
            m_text.resize(std::max<size_t>(size_t(m_size + utf8.size()), 2 * m_text.size()));
        char16_t *const out = m_text.data() + m_size;
        if (AsciiText::isAscii(utf8.data(), utf8.size())) {
            AsciiText::widen(utf8.data(), utf8.size(), out);
            m_size += utf8.size();
        } else {
            QChar *const end = m_decoder.appendToBuffer(reinterpret_cast<QChar *>(out), utf8);
            m_size = reinterpret_cast<char16_t *>(end) - m_text.data();
        }
        m_ends.push_back(m_size);
        return true;
    }

    std::span<const QStringView> views()
    {
        m_views.clear();
        qsizetype start = 0;
        for (qsizetype end : m_ends) {
            m_views.emplace_back(m_text.data() + start, end - start);
            start = end;
        }
        return m_views;
    }

private:
    QStringDecoder m_decoder = fieldDecoder();
    std::vector<char16_t> m_text; // m_size of them in use
    qsizetype m_size = 0;
    std::vector<qsizetype> m_ends;
    std::vector<QStringView> m_views;
};

// Widths beyond this are not a column anyone made.
constexpr double kLargestWidth = 100000;

// Length rules for scanRows.
constexpr qsizetype kAnyRowLength = -2;
constexpr qsizetype kFirstRowsLength = -1;

using Piece = CSVPasteboardReader::ColumnsArchive::Piece;

// An archive's rows are cut into pieces of at least this many bytes, about
// four per core, so that a core that got a slow piece is not waited for long.
qsizetype pieceBytesFor(qsizetype archiveBytes)
{
    constexpr qsizetype kSmallestPiece = 64 * 1024;
    return std::max(kSmallestPiece, archiveBytes / (4 * std::max(1, QThread::idealThreadCount())));
}

// One row: an array of at most MaximumPastedRowLength text strings, each
// handed to `field` as UTF-8 (false from it refuses the row); `count` gets
// how many there were.
template<typename Field>
bool readRow(StrictCborReader &reader, qsizetype &count, Field &&field)
{
    Container row;
    if (!reader.enterArray(row))
        return false;
    count = 0;
    QByteArrayView utf8;
    while (reader.nextEntry(row)) {
        if (!reader.readText(utf8))
            return false;
        if (count == MaximumPastedRowLength)
            return reader.failForSize();
        if (!field(utf8))
            return reader.fail();
        ++count;
    }
    return reader.ok();
}

// Checks an array of rows, each an array of text strings, without decoding
// any field. With `rowLength` at 0 or more every row must have that many
// fields; at kFirstRowsLength the first row sets it; at kAnyRowLength rows
// may differ. Counts the rows that passed into `rowCount` and notes where a
// piece of about `pieceBytes` begins, so that the rows before a failure are
// still known.
bool scanRows(StrictCborReader &reader, qsizetype &rowLength, qsizetype pieceBytes, qsizetype &rowCount,
              std::vector<Piece> &pieces)
{
    Container array;
    if (!reader.enterArray(array))
        return false;
    qsizetype nextPiece = reader.offset();
    while (reader.nextEntry(array)) {
        const qsizetype start = reader.offset();
        qsizetype count = 0;
        if (!readRow(reader, count, [](QByteArrayView) { return true; }))
            return false;
        if (rowLength == kFirstRowsLength)
            rowLength = count;
        if (rowLength >= 0 && count != rowLength)
            return reader.fail();
        if (start >= nextPiece) {
            pieces.push_back({start, rowCount});
            nextPiece = start + pieceBytes;
        }
        ++rowCount;
    }
    return reader.ok();
}

// Decodes the rows [first, end), which a scan passed, from the reader's
// place on into their places in `rows`; false when the factory stopped or
// `stop` was set.
bool decodeRows(StrictCborReader &reader, qsizetype first, qsizetype end, const CSVPasteboardReader::RowFactory &makeRow,
                CSVRowPointer *rows, const std::atomic<bool> &stop)
{
    Utf16Fields fields;
    for (qsizetype index = first; index < end; ++index) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        fields.clear();
        qsizetype count = 0;
        if (!readRow(reader, count, [&fields](QByteArrayView utf8) { return fields.append(utf8); }))
            return false;
        rows[index] = makeRow(index, fields.views());
        if (!rows[index])
            return false;
    }
    return true;
}

// The `rowCount` rows of `count` pieces of `dataBytes` of data, decoded on
// several threads, each into its place by decodePiece(piece, makeRow,
// places, stop) (false when it stopped); nothing when a piece stopped or the
// data was not `complete` (its rows are made all the same, as decoding in
// one pass would have made them before it failed). Each thread takes the
// next piece left and makes its rows with a factory of its own, made there
// for its share of the data. A failure to allocate or the like reaches the
// caller once every thread has stopped.
template<typename DecodePiece>
std::optional<CSVRowArray> decodeInPieces(qsizetype dataBytes, qsizetype rowCount, int count, bool complete,
                                          const CSVPasteboardReader::RowFactories &factories, DecodePiece decodePiece)
{
    const int threads = std::min(count, std::max(1, QThread::idealThreadCount()));
    const qsizetype share = dataBytes / std::max(threads, 1) + pieceBytesFor(dataBytes);
    // Each thread makes its factory, which readies its memory there: the
    // threads fill fresh pages at once, each ahead of its own decoding
    // (threads that map pages as they go wait on each other in the system).
    std::vector<CSVPasteboardReader::RowFactory> makers(static_cast<size_t>(threads));
    // Each row takes at least one byte of the data: a pointer per row is
    // bounded by the data's own size.
    CSVRowArray rows(rowCount);
    CSVRowPointer *const places = rows.data();
    std::atomic<int> nextPiece{0};
    std::atomic<bool> stop{false};
    // The factories go (and let go of their memory, and count their last
    // rows) before the caller looks at what they made, however this ends.
    const auto releaseFactories = qScopeGuard([&makers] { makers.clear(); });
    ParallelTasks::runRethrowingFirstError(threads, [&](int thread) {
        try {
            const CSVPasteboardReader::RowFactory &makeRow = makers[size_t(thread)] = factories(share);
            for (int piece = nextPiece++; piece < count && !stop; piece = nextPiece++) {
                if (!decodePiece(piece, makeRow, places, stop))
                    stop = true;
            }
        } catch (...) {
            stop = true;
            throw;
        }
    });
    if (stop || !complete)
        return std::nullopt;
    return rows;
}

// The `rowCount` rows a scan of an archive passed, decoded in its pieces.
std::optional<CSVRowArray> decodePieces(QByteArrayView data, qsizetype rowCount, const std::vector<Piece> &pieces,
                                        bool complete, const CSVPasteboardReader::RowFactories &factories)
{
    return decodeInPieces(data.size(), rowCount, int(pieces.size()), complete, factories,
                          [&](int piece, const CSVPasteboardReader::RowFactory &makeRow, CSVRowPointer *places,
                              const std::atomic<bool> &stop) {
                              const Piece &start = pieces[size_t(piece)];
                              const qsizetype end = size_t(piece) + 1 < pieces.size() ? pieces[size_t(piece) + 1].firstRow : rowCount;
                              StrictCborReader reader(data, start.offset);
                              return decodeRows(reader, start.firstRow, end, makeRow, places, stop);
                          });
}

bool readColumnDescription(StrictCborReader &reader, CSVColumnDescription &column)
{
    Container map;
    if (!reader.enterMap(map))
        return false;
    bool hasName = false;
    bool hasWidth = false;
    bool hasAlignment = false;
    QByteArrayView key;
    while (reader.nextEntry(map)) {
        if (!reader.readText(key))
            return false;
        if (key == NameKey && !hasName) {
            QByteArrayView name;
            if (!reader.readText(name))
                return false;
            column.name = fieldDecoder().decode(name);
            hasName = true;
        } else if (key == WidthKey && !hasWidth) {
            if (!reader.readDouble(column.width))
                return false;
            if (!std::isfinite(column.width) || column.width < 0 || column.width > kLargestWidth)
                return reader.fail();
            hasWidth = true;
        } else if (key == ContentAlignmentKey && !hasAlignment) {
            quint64 alignment = 0;
            if (!reader.readUnsigned(alignment))
                return false;
            if (alignment > CSVTableColumn::CenterAlignment)
                return reader.fail();
            column.contentAlignment = qint64(alignment);
            hasAlignment = true;
        } else {
            return reader.fail();
        }
    }
    return reader.ok() && ((hasName && hasWidth && hasAlignment) || reader.fail());
}

bool readColumnDescriptions(StrictCborReader &reader, QList<CSVColumnDescription> &columns)
{
    Container array;
    if (!reader.enterArray(array))
        return false;
    while (reader.nextEntry(array)) {
        if (columns.size() == MaximumColumnCount)
            return reader.failForSize();
        CSVColumnDescription column;
        if (!readColumnDescription(reader, column))
            return false;
        columns.append(column);
    }
    return reader.ok() && (!columns.isEmpty() || reader.fail());
}

// The length of the line break at `bytes` (U+000A to U+000D, U+0085,
// U+2028, U+2029 in UTF-8), or 0. The lead bytes C2 and E2 are never
// continuation bytes, so a match is always a whole character.
qsizetype lineBreakLength(const quint8 *bytes, qsizetype available)
{
    if (bytes[0] >= '\n' && bytes[0] <= '\r')
        return 1;
    if (bytes[0] == 0xc2 && available >= 2 && bytes[1] == 0x85)
        return 2;
    if (bytes[0] == 0xe2 && available >= 3 && bytes[1] == 0x80 && (bytes[2] == 0xa8 || bytes[2] == 0xa9))
        return 3;
    return 0;
}

// The first byte from `start` on that may end a field or a line: TAB, LF to
// CR, or the lead byte of the other line breaks (the bytes below TAB come
// along, rarely); `length` when there is none. Sixteen bytes a step.
qsizetype nextBreakCandidate(const quint8 *bytes, qsizetype start, qsizetype length)
{
    qsizetype i = start;
#ifdef __SSE2__
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i leadC2 = _mm_set1_epi8(char(0xc2));
    const __m128i leadE2 = _mm_set1_epi8(char(0xe2));
    for (; i + 16 <= length; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(chunk, carriageReturn), chunk);
        const __m128i leads = _mm_or_si128(_mm_cmpeq_epi8(chunk, leadC2), _mm_cmpeq_epi8(chunk, leadE2));
        const int found = _mm_movemask_epi8(_mm_or_si128(controls, leads));
        if (found)
            return i + std::countr_zero(unsigned(found));
    }
#endif
    for (; i < length; ++i) {
        if (bytes[i] <= '\r' || bytes[i] == 0xc2 || bytes[i] == 0xe2)
            return i;
    }
    return length;
}

// Walks the lines of text from `start` to `end` (which ends the text or
// follows a line break): field(start, end) for every field a TAB ends, then
// line(start, end) with the last field of every line that is not empty.
// False as soon as either answers false.
template<typename Field, typename Line>
bool forEachLine(const quint8 *bytes, qsizetype start, qsizetype end, Field field, Line line)
{
    qsizetype lineStart = start;
    qsizetype fieldStart = start;
    for (qsizetype i = nextBreakCandidate(bytes, start, end); i < end; i = nextBreakCandidate(bytes, i + 1, end)) {
        if (bytes[i] == '\t') {
            if (!field(fieldStart, i))
                return false;
            fieldStart = i + 1;
            continue;
        }
        const qsizetype breakLength = lineBreakLength(bytes + i, end - i);
        if (breakLength == 0)
            continue;
        // Empty lines make no row.
        if (i > lineStart && !line(fieldStart, i))
            return false;
        i += breakLength - 1;
        lineStart = fieldStart = i + 1;
    }
    return end == lineStart || line(fieldStart, end);
}

// Where pieces of about `pieceBytes` of text begin: each just after a line
// break. A break is known by its own bytes alone (no byte inside one can
// start another), so a piece reads its lines as reading the whole text
// would.
std::vector<qsizetype> linePieceStarts(const quint8 *bytes, qsizetype length, qsizetype pieceBytes)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype i = nextBreakCandidate(bytes, pieceBytes, length); i < length;) {
        const qsizetype breakLength = bytes[i] == '\t' ? 0 : lineBreakLength(bytes + i, length - i);
        if (breakLength == 0) {
            i = nextBreakCandidate(bytes, i + 1, length);
            continue;
        }
        if (i + breakLength >= length)
            break;
        starts.push_back(i + breakLength);
        i = nextBreakCandidate(bytes, i + breakLength + pieceBytes, length);
    }
    return starts;
}

void noteRefusal(const StrictCborReader &reader, CSVPasteboardReader::Refusal *refusal)
{
    if (refusal)
        *refusal = reader.refusedForSize() ? CSVPasteboardReader::Refusal::TooLarge : CSVPasteboardReader::Refusal::Damaged;
}

} // namespace

std::optional<CSVRowArray> CSVPasteboardReader::rowsFromRowsArchive(QByteArrayView data, const RowFactories &factories,
                                                                    Refusal *refusal)
{
    StrictCborReader reader(data);
    Container root;
    if (!reader.enterMap(root))
        return std::nullopt;
    qsizetype rowCount = 0;
    std::vector<Piece> pieces;
    bool hasRows = false;
    bool passed = true;
    QByteArrayView key;
    while (passed && reader.nextEntry(root)) {
        if (!reader.readText(key) || key != RowsKey || hasRows) {
            passed = false;
            break;
        }
        qsizetype anyLength = kAnyRowLength;
        passed = scanRows(reader, anyLength, pieceBytesFor(data.size()), rowCount, pieces);
        hasRows = true;
    }
    const bool complete = passed && reader.ok() && hasRows && reader.isAtEnd();
    if (!complete)
        noteRefusal(reader, refusal);
    return decodePieces(data, rowCount, pieces, complete, factories);
}

std::optional<CSVPasteboardReader::ColumnsArchive> CSVPasteboardReader::ColumnsArchive::fromData(const QByteArray &data,
                                                                                                 Refusal *refusal)
{
    StrictCborReader reader(data);
    const auto refuse = [&reader, refusal]() -> std::optional<ColumnsArchive> {
        noteRefusal(reader, refusal);
        return std::nullopt;
    };
    Container root;
    if (!reader.enterMap(root))
        return refuse();
    ColumnsArchive archive;
    archive.m_data = data;
    bool hasColumns = false;
    bool hasRows = false;
    // The rows may come before the columns: then they must agree among
    // themselves now and with the columns at the end.
    qsizetype rowLength = kFirstRowsLength;
    QByteArrayView key;
    while (reader.nextEntry(root)) {
        if (!reader.readText(key))
            return refuse();
        if (key == ColumnsKey && !hasColumns) {
            if (!readColumnDescriptions(reader, archive.m_columns))
                return refuse();
            if (rowLength >= 0 && rowLength != archive.m_columns.size())
                return refuse();
            rowLength = archive.m_columns.size();
            hasColumns = true;
        } else if (key == RowsKey && !hasRows) {
            if (!scanRows(reader, rowLength, pieceBytesFor(data.size()), archive.m_rowCount, archive.m_pieces))
                return refuse();
            hasRows = true;
        } else {
            return refuse();
        }
    }
    if (!reader.ok() || !hasColumns || !hasRows || !reader.isAtEnd())
        return refuse();
    return archive;
}

std::optional<CSVRowArray> CSVPasteboardReader::ColumnsArchive::rows(const RowFactories &factories) const
{
    return decodePieces(m_data, m_rowCount, m_pieces, true, factories);
}

std::optional<CSVRowArray> CSVPasteboardReader::rowsFromText(QByteArrayView utf8, const RowFactories &factories)
{
    // A leading U+FEFF is the first field's, as in the rows' own form: the
    // pasteboard holds text, not a file with a byte order mark.
    const auto *const bytes = reinterpret_cast<const quint8 *>(utf8.data());
    // Lines are counted first, so that each piece knows the index of its
    // first row.
    const std::vector<qsizetype> starts = linePieceStarts(bytes, utf8.size(), pieceBytesFor(utf8.size()));
    const int count = int(starts.size());
    const auto endOf = [&](int piece) { return size_t(piece) + 1 < starts.size() ? starts[size_t(piece) + 1] : utf8.size(); };
    std::vector<qsizetype> firstRows(starts.size() + 1, 0);
    ParallelTasks::runRethrowingFirstError(count, [&](int piece) {
        qsizetype lines = 0;
        forEachLine(bytes, starts[size_t(piece)], endOf(piece), [](qsizetype, qsizetype) { return true; },
                    [&lines](qsizetype, qsizetype) {
                        ++lines;
                        return true;
                    });
        firstRows[size_t(piece) + 1] = lines;
    });
    for (size_t piece = 1; piece < firstRows.size(); ++piece)
        firstRows[piece] += firstRows[piece - 1];

    return decodeInPieces(utf8.size(), firstRows.back(), count, true, factories,
                          [&](int piece, const RowFactory &makeRow, CSVRowPointer *places, const std::atomic<bool> &stop) {
                              Utf16Fields fields;
                              qsizetype index = firstRows[size_t(piece)];
                              const auto field = [&](qsizetype start, qsizetype end) {
                                  return fields.append(utf8.sliced(start, end - start));
                              };
                              return forEachLine(bytes, starts[size_t(piece)], endOf(piece), field,
                                                 [&](qsizetype start, qsizetype end) {
                                                     if (stop.load(std::memory_order_relaxed) || !field(start, end))
                                                         return false;
                                                     places[index] = makeRow(index, fields.views());
                                                     fields.clear();
                                                     return bool(places[index++]);
                                                 });
                          });
}

QByteArray CSVPasteboardReader::textOfMimeData(const QMimeData &data)
{
    if (data.hasFormat(TabularTextType))
        return data.data(TabularTextType);
    // Qt answers text it holds in another form (Latin-1 from the system,
    // a string set in this process) as UTF-8 too.
    if (data.hasFormat(StringType))
        return data.data(StringType);
    if (data.hasText())
        return data.text().toUtf8();
    return {};
}
