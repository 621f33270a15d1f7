#include "CSVPasteboardReader.h"

#include "AsciiText.h"
#include "CSVTableColumn.h"
#include "StrictCborReader.h"

#include <QMimeData>
#include <QStringDecoder>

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

// Length rules for readRows.
constexpr qsizetype kAnyRowLength = -2;
constexpr qsizetype kFirstRowsLength = -1;

// An array of rows, each an array of text strings. With `rowLength` at 0 or
// more every row must have that many fields; at kFirstRowsLength the first
// row sets it; at kAnyRowLength rows may differ. Without `makeRow` the rows
// are only checked and counted; with it each becomes a row of `rows`.
bool readRows(StrictCborReader &reader, qsizetype &rowLength, const CSVPasteboardReader::RowFactory *makeRow,
              CSVRowArray &rows, qsizetype &rowCount)
{
    Container array;
    if (!reader.enterArray(array))
        return false;
    Utf16Fields fields;
    QByteArrayView utf8;
    while (reader.nextEntry(array)) {
        Container row;
        if (!reader.enterArray(row))
            return false;
        fields.clear();
        qsizetype count = 0;
        while (reader.nextEntry(row)) {
            if (!reader.readText(utf8))
                return false;
            if (makeRow && !fields.append(utf8))
                return reader.fail();
            ++count;
        }
        if (!reader.ok())
            return false;
        if (rowLength == kFirstRowsLength)
            rowLength = count;
        if (rowLength >= 0 && count != rowLength)
            return reader.fail();
        ++rowCount;
        if (makeRow) {
            CSVRowPointer made = (*makeRow)(fields.views());
            if (!made)
                return reader.fail();
            rows.append(std::move(made));
        }
    }
    return reader.ok();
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
            return reader.fail();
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

} // namespace

std::optional<CSVRowArray> CSVPasteboardReader::rowsFromRowsArchive(QByteArrayView data, const RowFactory &makeRow)
{
    StrictCborReader reader(data);
    Container root;
    if (!reader.enterMap(root))
        return std::nullopt;
    CSVRowArray rows;
    bool hasRows = false;
    QByteArrayView key;
    while (reader.nextEntry(root)) {
        if (!reader.readText(key) || key != RowsKey || hasRows)
            return std::nullopt;
        qsizetype anyLength = kAnyRowLength;
        qsizetype count = 0;
        if (!readRows(reader, anyLength, &makeRow, rows, count))
            return std::nullopt;
        hasRows = true;
    }
    if (!reader.ok() || !hasRows || !reader.isAtEnd())
        return std::nullopt;
    return rows;
}

std::optional<CSVPasteboardReader::ColumnsArchive> CSVPasteboardReader::ColumnsArchive::fromData(const QByteArray &data)
{
    StrictCborReader reader(data);
    Container root;
    if (!reader.enterMap(root))
        return std::nullopt;
    ColumnsArchive archive;
    archive.m_data = data;
    bool hasColumns = false;
    bool hasRows = false;
    // The rows may come before the columns: then they must agree among
    // themselves now and with the columns at the end.
    qsizetype rowLength = kFirstRowsLength;
    CSVRowArray none;
    QByteArrayView key;
    while (reader.nextEntry(root)) {
        if (!reader.readText(key))
            return std::nullopt;
        if (key == ColumnsKey && !hasColumns) {
            if (!readColumnDescriptions(reader, archive.m_columns))
                return std::nullopt;
            if (rowLength >= 0 && rowLength != archive.m_columns.size())
                return std::nullopt;
            rowLength = archive.m_columns.size();
            hasColumns = true;
        } else if (key == RowsKey && !hasRows) {
            archive.m_rowsOffset = reader.offset();
            if (!readRows(reader, rowLength, nullptr, none, archive.m_rowCount))
                return std::nullopt;
            hasRows = true;
        } else {
            return std::nullopt;
        }
    }
    if (!reader.ok() || !hasColumns || !hasRows || !reader.isAtEnd())
        return std::nullopt;
    return archive;
}

std::optional<CSVRowArray> CSVPasteboardReader::ColumnsArchive::rows(const RowFactory &makeRow) const
{
    StrictCborReader reader(m_data, m_rowsOffset);
    qsizetype rowLength = m_columns.size();
    CSVRowArray rows;
    rows.reserve(m_rowCount);
    qsizetype count = 0;
    if (!readRows(reader, rowLength, &makeRow, rows, count))
        return std::nullopt;
    return rows;
}

std::optional<CSVRowArray> CSVPasteboardReader::rowsFromText(QByteArrayView utf8, const RowFactory &makeRow)
{
    if (utf8.startsWith("\xef\xbb\xbf"))
        utf8 = utf8.sliced(3);
    CSVRowArray rows;
    Utf16Fields fields;
    const auto *const bytes = reinterpret_cast<const quint8 *>(utf8.data());
    const qsizetype length = utf8.size();
    qsizetype lineStart = 0;
    qsizetype fieldStart = 0;
    const auto endLine = [&](qsizetype end) {
        if (end == lineStart)
            return true; // empty lines make no row
        if (!fields.append(utf8.sliced(fieldStart, end - fieldStart)))
            return false;
        CSVRowPointer row = makeRow(fields.views());
        fields.clear();
        if (!row)
            return false;
        rows.append(std::move(row));
        return true;
    };
    for (qsizetype i = nextBreakCandidate(bytes, 0, length); i < length; i = nextBreakCandidate(bytes, i + 1, length)) {
        if (bytes[i] == '\t') {
            if (!fields.append(utf8.sliced(fieldStart, i - fieldStart)))
                return std::nullopt;
            fieldStart = i + 1;
            continue;
        }
        const qsizetype breakLength = lineBreakLength(bytes + i, length - i);
        if (breakLength == 0)
            continue;
        if (!endLine(i))
            return std::nullopt;
        i += breakLength - 1;
        lineStart = fieldStart = i + 1;
    }
    if (!endLine(length))
        return std::nullopt;
    return rows;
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
