#include "tabwright/application/Document/CSVRow.h"

#include "tabwright/platform/AddressSpaceReserve.h"
#include "tabwright/application/Document/CSVArenaPoisoning.h"
#include "tabwright/application/Document/CSVBulkMemory.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#include <sys/mman.h>

using namespace tabwright;

namespace {

constexpr qsizetype kLargestLength = std::numeric_limits<quint32>::max();

quint32 checkedLength(qsizetype length)
{
    if (length < 0 || length > kLargestLength)
        throw std::length_error("CSVRow: row too long");
    return quint32(length);
}

// Field counts stay below 2^30, as block capacities count them in 30 bits.
quint32 checkedFieldCount(qsizetype count)
{
    if (count < 0 || count >= (qsizetype(1) << 30))
        throw std::length_error("CSVRow: too many fields");
    return quint32(count);
}

} // namespace

// ---------------------------------------------------------------------------
// Arena

// A chunk is one huge page, aligned to its size, so a row finds its chunk
// from its own address. The header counts the rows in it plus one while an
// arena still fills it.
struct CSVRowArena::Chunk
{
    std::atomic<qint64> references{1};
};

namespace {

constexpr size_t kChunkSize = size_t(2) << 20;
constexpr size_t kChunkHeaderSize = 16;
static_assert(sizeof(std::atomic<qint64>) <= kChunkHeaderSize);
// Rows larger than this go to the heap, so that a chunk is never mostly empty.
constexpr size_t kLargestArenaRow = 64 * 1024;
std::atomic<qint64> liveChunks{0};

void unmapChunk(void *chunk)
{
    // A later mapping at this address must not inherit the marks.
    CSVArenaPoisoning::unpoison(chunk, kChunkSize);
    munmap(chunk, kChunkSize);
    liveChunks.fetch_sub(1, std::memory_order_relaxed);
}

// `count` chunks back to back; each is unmapped on its own later.
char *mapAlignedChunks(size_t count)
{
    // Map one chunk more and keep the aligned middle.
    const size_t size = count * kChunkSize;
    void *mapped = mmap(nullptr, size + kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const quintptr start = reinterpret_cast<quintptr>(mapped);
    const quintptr aligned = (start + kChunkSize - 1) & ~quintptr(kChunkSize - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const quintptr tail = aligned + size;
    const quintptr mappedEnd = start + size + kChunkSize;
    if (mappedEnd > tail)
        munmap(reinterpret_cast<void *>(tail), mappedEnd - tail);
    char *chunks = reinterpret_cast<char *>(aligned);
    madvise(chunks, size, MADV_HUGEPAGE);
    CSVArenaPoisoning::poison(chunks, size);
    liveChunks.fetch_add(qint64(count), std::memory_order_relaxed);
    return chunks;
}

} // namespace

void *CSVRowArena::allocate(size_t bytes)
{
    const size_t taken = roundedSize(bytes) + CSVArenaPoisoning::kGapBytes;
    if (taken > kLargestArenaRow)
        return nullptr;
    if (!m_chunk || size_t(m_end - m_next) < taken) {
        releaseCurrentChunk();
        if (m_preparedUsed == m_prepared.size())
            mapNextChunks();
        if (m_preparedUsed == m_prepared.size())
            return nullptr;
        char *memory = m_prepared[m_preparedUsed++];
        CSVArenaPoisoning::unpoison(memory, kChunkHeaderSize);
        m_chunk = new (memory) Chunk;
        m_next = static_cast<char *>(memory) + kChunkHeaderSize;
        m_end = static_cast<char *>(memory) + kChunkSize;
    }
    void *row = m_next;
    m_next += taken;
    CSVArenaPoisoning::unpoison(row, bytes);
    m_chunk->references.fetch_add(1, std::memory_order_relaxed);
    return row;
}

CSVRowArenaReserve::CSVRowArenaReserve(size_t bytes)
{
    if (bytes == 0)
        return;
    size_t count = bytes / kChunkSize + 1;
    while (count > 1 && !AddressSpaceReserve::allows((count + 1) * kChunkSize))
        count /= 2;
    if (!AddressSpaceReserve::allows((count + 1) * kChunkSize))
        return;
    m_chunks = mapAlignedChunks(count);
    m_count = m_chunks ? count : 0;
}

CSVRowArenaReserve::~CSVRowArenaReserve()
{
    for (size_t i = std::min(m_taken.load(), m_count); i < m_count; ++i)
        unmapChunk(m_chunks + i * kChunkSize);
}

char *CSVRowArenaReserve::take()
{
    if (m_taken.load(std::memory_order_relaxed) >= m_count)
        return nullptr;
    const size_t index = m_taken.fetch_add(1, std::memory_order_relaxed);
    return index < m_count ? m_chunks + index * kChunkSize : nullptr;
}

void CSVRowArena::mapNextChunks()
{
    if (m_reserve) {
        if (char *chunk = m_reserve->take()) {
            m_prepared.erase(m_prepared.begin(), m_prepared.begin() + qsizetype(m_preparedUsed));
            m_preparedUsed = 0;
            m_prepared.push_back(chunk);
            return;
        }
    }
    // Each mapping takes the process's lock on its address space, which
    // every page fault and allocation of the other threads waits for (the
    // interface thread drawing the progress window too, and for long where
    // the holder is put aside on a busy machine): a growing run of chunks
    // at a time, up to 32 MB, not one by one.
    constexpr size_t kMostChunksAtOnce = 16;
    size_t count = std::min(m_nextMappingChunks, kMostChunksAtOnce);
    // Nor does the heap take the rows into the reserve.
    while (count > 1 && !AddressSpaceReserve::allows((count + 1) * kChunkSize))
        count /= 2;
    AddressSpaceReserve::check((count + 1) * kChunkSize);
    char *chunks = mapAlignedChunks(count);
    if (!chunks)
        return;
    m_nextMappingChunks = 2 * count;
    m_prepared.erase(m_prepared.begin(), m_prepared.begin() + qsizetype(m_preparedUsed));
    m_preparedUsed = 0;
    for (size_t i = 0; i < count; ++i)
        m_prepared.push_back(chunks + i * kChunkSize);
}

void CSVRowArena::prepare(size_t bytes)
{
    // Small amounts are not worth the threads; huge ones are capped.
    constexpr size_t kFewestChunks = 8;
    constexpr size_t kMostChunks = 1024;
    const size_t count = std::min(bytes / kChunkSize + 1, kMostChunks);
    if (count < kFewestChunks || !AddressSpaceReserve::allows((count + 1) * kChunkSize))
        return;
    char *chunks = mapAlignedChunks(count);
    if (!chunks)
        return;
    CSVBulkMemory::populate(chunks, count * kChunkSize);
    for (size_t i = 0; i < count; ++i)
        m_prepared.push_back(chunks + i * kChunkSize);
}

void CSVRowArena::release()
{
    // Nothing more goes into the chunk being filled: hand the unused rest of
    // its huge page back, or each reader that ends part way into a chunk
    // (one per piece of a parallel read) keeps up to a whole chunk idle.
    constexpr size_t kPage = 4096;
    constexpr size_t kWorthTrimming = size_t(64) << 10;
    if (m_chunk) {
        char *unused = reinterpret_cast<char *>((reinterpret_cast<quintptr>(m_next) + kPage - 1) & ~quintptr(kPage - 1));
        if (unused < m_end && size_t(m_end - unused) >= kWorthTrimming)
            madvise(unused, size_t(m_end - unused), MADV_DONTNEED);
    }
    releaseCurrentChunk();
    for (size_t i = m_preparedUsed; i < m_prepared.size(); ++i)
        unmapChunk(m_prepared[i]);
    m_prepared.clear();
    m_preparedUsed = 0;
    m_nextMappingChunks = 1;
}

void CSVRowArena::releaseCurrentChunk()
{
    if (!m_chunk)
        return;
    Chunk *chunk = m_chunk;
    m_chunk = nullptr;
    m_next = m_end = nullptr;
    if (chunk->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        unmapChunk(chunk);
}

void CSVRowArena::deallocate(void *row, size_t bytes)
{
    CSVArenaPoisoning::poison(row, bytes);
    auto *chunk = reinterpret_cast<Chunk *>(reinterpret_cast<quintptr>(row) & ~quintptr(kChunkSize - 1));
    if (chunk->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        unmapChunk(chunk);
}

qint64 CSVRowArena::liveChunkCount()
{
    return liveChunks.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Row

namespace {

// Calls `work` with the ends of `block` as an array of their width.
template <typename Block, typename Work>
void withEnds(Block *block, Work &&work)
{
    if (block->narrowEnds())
        work(reinterpret_cast<quint16 *>(block->data()));
    else
        work(reinterpret_cast<quint32 *>(block->data()));
}

// The inline data of a row must be able to hold the address of an external
// block; the spare room goes to the text.
quint32 textCapacityHoldingAnAddress(quint32 endCapacity, quint32 textCapacity)
{
    constexpr size_t kAddress = sizeof(void *);
    while (size_t(endCapacity) * (textCapacity <= 0xFFFF ? 2 : 4) + size_t(textCapacity) * 2 < kAddress)
        ++textCapacity;
    return textCapacity;
}

} // namespace

static_assert(sizeof(CSVRow) == 20, "the row header is packed: every byte of it is paid a million times");

CSVRow::CSVRow(quint32 endCapacity, quint32 textCapacity, bool inArena)
    : m_inline{endCapacity, inArena ? 1u : 0u, 0u, textCapacity}
{
}

CSVRow::~CSVRow()
{
    if (m_inline.hasExternal)
        freeExternalBlock(block());
}

void CSVRow::freeExternalBlock(Block *block)
{
    if (block->inArena)
        CSVRowArena::deallocate(block, sizeof(Block) + Block::dataBytes(block->endCapacity, block->textCapacity));
    else
        ::operator delete(block);
}

void CSVRow::operator delete(CSVRow *row, std::destroying_delete_t)
{
    const bool inArena = row->m_inline.inArena;
    const size_t bytes = sizeof(CSVRow) + Block::dataBytes(row->m_inline.endCapacity, row->m_inline.textCapacity);
    row->~CSVRow();
    if (inArena)
        CSVRowArena::deallocate(row, bytes);
    else
        std::free(row);
}

CSVRow *CSVRow::allocate(qsizetype fieldCount, qsizetype textLength, qsizetype spareFields, CSVRowArena *arena)
{
    const quint32 endCapacity = checkedFieldCount(fieldCount + spareFields);
    const quint32 textCapacity = textCapacityHoldingAnAddress(endCapacity, checkedLength(textLength));
    const size_t bytes = sizeof(CSVRow) + Block::dataBytes(endCapacity, textCapacity);
    if (void *memory = arena ? arena->allocate(bytes) : nullptr)
        return new (memory) CSVRow(endCapacity, textCapacity, true);
    // From malloc, not operator new: a builder hands a long row its text
    // buffer, allocated so (see CSVRowBuilder::makeRow()).
    AddressSpaceReserve::check(bytes);
    void *memory = std::malloc(bytes);
    if (!memory)
        throw std::bad_alloc();
    return new (memory) CSVRow(endCapacity, textCapacity, false);
}

void CSVRow::setEnds(const quint32 *ends, qsizetype count)
{
    withEnds(block(), [&](auto *to) {
        using End = std::remove_pointer_t<decltype(to)>;
        for (qsizetype i = 0; i < count; ++i)
            to[i] = End(ends[i]);
    });
}

CSVRowPointer CSVRow::rowWithFields(const QStringList &fields)
{
    CSVRowBuilder builder;
    for (const QString &field : fields)
        builder.appendField(field);
    return builder.makeRow();
}

CSVRowPointer CSVRow::rowWithFields(std::initializer_list<QStringView> fields)
{
    CSVRowBuilder builder;
    for (QStringView field : fields)
        builder.appendField(field);
    return builder.makeRow();
}

CSVRowPointer CSVRow::rowWithEmptyFields(qsizetype count)
{
    CSVRow *row = allocate(0, 0, 1);
    row->padToSize(count);
    return CSVRowPointer(row);
}

CSVRowPointer CSVRow::mutableCopy() const
{
    const quint32 length = textLength();
    CSVRow *row = allocate(m_count, length, 1);
    const Block *from = block();
    withEnds(row->block(), [&](auto *to) {
        using End = std::remove_pointer_t<decltype(to)>;
        for (quint32 i = 0; i < m_count; ++i)
            to[i] = End(from->endAt(i));
    });
    std::copy_n(from->text(), length, row->block()->text());
    row->m_count = m_count;
    row->m_emptyTail = m_emptyTail;
    return CSVRowPointer(row);
}

QString CSVRow::field(qsizetype index) const
{
    if (index < 0 || index >= size())
        return QString();
    return at(index).toString();
}

QStringList CSVRow::fields() const
{
    QStringList list;
    list.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        list.append(at(i).toString());
    return list;
}

bool CSVRow::hasSameFields(const CSVRow &other) const
{
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        if (at(i) != other.at(i))
            return false;
    }
    return true;
}

void CSVRow::setField(qsizetype index, QStringView value, CSVRowArena *arena)
{
    Q_ASSERT(index >= 0);
    const qsizetype count = m_count;
    const qsizetype total = std::max(size(), index + 1);
    if (index >= count && value.isEmpty()) {
        // An empty field at or past the stored end joins the empty tail.
        m_emptyTail = checkedFieldCount(total) - m_count;
        return;
    }
    // A value taken from this very row would be overwritten while copied.
    Block *fields = block();
    const char16_t *chars = fields->text();
    if (!value.isEmpty() && value.utf16() >= chars && value.utf16() < chars + fields->textCapacity) {
        const QString copy = value.toString();
        setField(index, copy, arena);
        return;
    }

    // Writing into the empty tail stores it up to `index`; the rest stays a count.
    const qsizetype newCount = std::max(count, index + 1);
    const quint32 newTail = quint32(total - newCount);
    const qsizetype oldTextLength = textLength();
    const qsizetype start = index < count ? fieldStart(index) : oldTextLength;
    const qsizetype oldEnd = index < count ? fields->endAt(index) : oldTextLength;
    const qsizetype newTextLength = oldTextLength - (oldEnd - start) + value.size();
    checkedLength(newTextLength);
    if (newCount > qsizetype(fields->endCapacity) || newTextLength > qsizetype(fields->textCapacity)) {
        rebuildWithField(newCount, index, value, arena);
        m_emptyTail = newTail;
        return;
    }

    char16_t *buffer = fields->text();
    const qsizetype delta = value.size() - (oldEnd - start);
    std::memmove(buffer + start + value.size(), buffer + oldEnd, (oldTextLength - oldEnd) * sizeof(char16_t));
    std::copy_n(value.utf16(), value.size(), buffer + start);
    // The text fits the block, so every end fits its width.
    withEnds(fields, [&](auto *fieldEnds) {
        using End = std::remove_pointer_t<decltype(fieldEnds)>;
        for (qsizetype i = count; i < index; ++i)
            fieldEnds[i] = End(oldTextLength);
        if (index < count) {
            for (qsizetype i = index; i < count; ++i)
                fieldEnds[i] = End(fieldEnds[i] + delta);
        } else {
            fieldEnds[index] = End(oldTextLength + value.size());
        }
    });
    m_count = quint32(newCount);
    m_emptyTail = newTail;
}

void CSVRow::rebuildWithField(qsizetype fieldCount, qsizetype index, QStringView value, CSVRowArena *arena)
{
    const qsizetype count = m_count;
    const Block *old = block();
    const qsizetype oldTextLength = textLength();
    const qsizetype start = index < count ? fieldStart(index) : oldTextLength;
    const qsizetype oldEnd = index < count ? old->endAt(index) : oldTextLength;
    const qsizetype newTextLength = oldTextLength - (oldEnd - start) + value.size();
    // Room to spare, so that a series of edits does not rebuild every time;
    // a bulk write touches each row once, and every byte spared there is
    // paid for a million times.
    const quint32 endCapacity = checkedFieldCount(fieldCount + (arena ? 0 : 2));
    const quint32 textCapacity = checkedLength(newTextLength + (arena ? 0 : newTextLength / 8 + 8));
    const size_t bytes = sizeof(Block) + Block::dataBytes(endCapacity, textCapacity);
    void *arenaMemory = arena ? arena->allocate(bytes) : nullptr;
    auto *external = arenaMemory ? new (arenaMemory) Block{endCapacity, 1u, 0u, textCapacity}
                                 : new (::operator new(bytes)) Block{endCapacity, 0u, 0u, textCapacity};

    // The text before the field, the value, the text after it; the ends
    // after the field move by the change in length. The new block's ends
    // may be of another width than the old one's.
    const char16_t *oldText = old->text();
    char16_t *newText = external->text();
    std::copy_n(oldText, start, newText);
    std::copy_n(value.utf16(), value.size(), newText + start);
    std::copy_n(oldText + oldEnd, oldTextLength - oldEnd, newText + start + value.size());
    const qsizetype delta = value.size() - (oldEnd - start);
    withEnds(external, [&](auto *newEnds) {
        using End = std::remove_pointer_t<decltype(newEnds)>;
        for (qsizetype i = 0; i < std::min(index, count); ++i)
            newEnds[i] = End(old->endAt(i));
        for (qsizetype i = count; i < index; ++i)
            newEnds[i] = End(oldTextLength);
        newEnds[index] = End(start + value.size());
        for (qsizetype i = index + 1; i < count; ++i)
            newEnds[i] = End(old->endAt(i) + delta);
    });
    if (m_inline.hasExternal)
        freeExternalBlock(block());
    std::memcpy(m_inline.data(), &external, sizeof external);
    m_inline.hasExternal = 1;
    m_count = quint32(fieldCount);
}

void CSVRow::appendField(QStringView value)
{
    setField(size(), value);
}

void CSVRow::padToSize(qsizetype count)
{
    if (count > size())
        m_emptyTail = checkedFieldCount(count) - m_count;
}

void CSVRow::truncate(qsizetype count)
{
    if (count < 0 || count >= size())
        return;
    if (count > qsizetype(m_count)) {
        m_emptyTail = quint32(count - m_count);
        return;
    }
    // The text beyond the new last end simply becomes free capacity.
    m_count = quint32(count);
    m_emptyTail = 0;
}

qsizetype CSVRow::arenaBytesForWrite(qsizetype index, qsizetype length) const
{
    const qsizetype count = m_count;
    if (index >= count && length == 0)
        return 0;
    const Block *fields = block();
    const qsizetype fieldCount = std::max(count, index + 1);
    const qsizetype oldLength = index < count ? fields->endAt(index) - fieldStart(index) : 0;
    const qsizetype newTextLength = textLength() - oldLength + length;
    if (fieldCount <= qsizetype(fields->endCapacity) && newTextLength <= qsizetype(fields->textCapacity))
        return 0;
    const qsizetype bytes = sizeof(Block) + Block::dataBytes(quint32(fieldCount), quint32(newTextLength));
    return CSVRowArena::roundedSize(bytes);
}

qsizetype CSVRow::allocatedBytes() const
{
    qsizetype bytes = sizeof(CSVRow) + Block::dataBytes(m_inline.endCapacity, m_inline.textCapacity);
    if (m_inline.hasExternal)
        bytes += sizeof(Block) + Block::dataBytes(block()->endCapacity, block()->textCapacity);
    return bytes;
}

namespace {

// A line at least this long becomes its row in place of the builder's text
// buffer, which a long field may have brought along whole.
constexpr qsizetype kRowInPlaceUnits = 65536;
static_assert(kRowInPlaceUnits > 0xFFFF, "rows made in place have wide ends");

} // namespace

void CSVRowBuilder::clear()
{
    // A long line's memory is not kept for the short ones after it.
    if (m_text.size() >= kRowInPlaceUnits)
        m_text.release();
    m_text.clear();
    m_ends.clear();
}

void CSVRowBuilder::appendField(QStringView field)
{
    m_text.append(field);
    m_ends.push_back(checkedLength(m_text.size()));
}

void CSVRowBuilder::appendField(BRTCSVTextBuffer &field)
{
    if (field.size() < kRowInPlaceUnits || field.size() <= m_text.size()) {
        appendField(field.view());
        return;
    }
    // The long text stays where it is; what the line held so far goes in
    // front of it.
    BRTCSVTextBuffer before = std::exchange(m_text, std::move(field));
    m_text.prepend(before.view());
    m_ends.push_back(checkedLength(m_text.size()));
}

CSVRowPointer CSVRowBuilder::makeRow(qsizetype spareFields)
{
    const qsizetype length = m_text.size();
    if (length >= kRowInPlaceUnits) {
        // The row takes the text's memory: its header and ends go in front
        // of the text, which is never held twice.
        const quint32 endCapacity = checkedFieldCount(fieldCount() + spareFields);
        const quint32 textCapacity = checkedLength(length);
        const size_t headerBytes =
            sizeof(CSVRow) + CSVRow::Block::dataBytes(endCapacity, textCapacity) - size_t(textCapacity) * sizeof(char16_t);
        auto *row = new (m_text.releaseInto(headerBytes)) CSVRow(endCapacity, textCapacity, false);
        row->setEnds(m_ends.data(), fieldCount());
        row->m_count = quint32(m_ends.size());
        return CSVRowPointer(row);
    }
    CSVRow *row = CSVRow::allocate(fieldCount(), length, spareFields, m_usesArena ? &m_arena : nullptr);
    row->setEnds(m_ends.data(), fieldCount());
    std::copy_n(m_text.data(), length, reinterpret_cast<QChar *>(row->block()->text()));
    row->m_count = quint32(m_ends.size());
    return CSVRowPointer(row);
}

CSVRowPointer CSVRowBuilder::makeRowOfFields(std::span<const QStringView> fields, qsizetype spareFields)
{
    qsizetype length = 0;
    for (QStringView field : fields)
        length += field.size();
    CSVRow *row = CSVRow::allocate(qsizetype(fields.size()), length, spareFields, m_usesArena ? &m_arena : nullptr);
    char16_t *text = row->block()->text();
    withEnds(row->block(), [&](auto *ends) {
        using End = std::remove_pointer_t<decltype(ends)>;
        quint32 end = 0;
        for (QStringView field : fields) {
            std::copy_n(field.utf16(), field.size(), text + end);
            end += quint32(field.size());
            *ends++ = End(end);
        }
    });
    row->m_count = quint32(fields.size());
    return CSVRowPointer(row);
}
