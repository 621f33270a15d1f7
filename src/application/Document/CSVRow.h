// One row of a document: an ordered list of text fields, identified by the
// object's address (undo records, the filtered view and selections find a
// row by identity, never by content). Shared through CSVRowPointer, an
// intrusive reference; a row lives as long as someone holds it.
//
// How it is stored: a row is a single allocation holding a 20-byte header,
// the end offset of every field (16 bits wide where the text room is under
// 64 Ki units, else 32) and all field text back to back in UTF-16, so a
// million-row file costs little more than its text. A change that no
// longer fits moves the fields into a second block, with room to spare for a
// single edit and sized exactly, from an arena, for a bulk write; the row
// object itself never moves, so its identity survives every edit.
// Reading past the end gives the empty text; writing past the end first pads
// the row with empty fields. Empty fields at the end that were added by
// padding are kept as a count and stored only once a later field is written,
// so padding every row of a table for new columns touches no field storage.
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVTextBuffer.h"
#include "tabwright/application/Document/CSVArenaPoisoning.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <utility>
#include <vector>

class CSVRow;
class CSVRowArena;
using CSVRowPointer = QExplicitlySharedDataPointer<CSVRow>;
// An ordered list of rows. Copies share the list (copy on write) and never
// copy the rows themselves.
using CSVRowArray = QList<CSVRowPointer>;

class CSVRow : public QSharedData
{
public:
    static CSVRowPointer rowWithFields(const QStringList &fields);
    static CSVRowPointer rowWithFields(std::initializer_list<QStringView> fields);
    // `count` empty fields.
    static CSVRowPointer rowWithEmptyFields(qsizetype count);
    // A new row object with the same fields.
    CSVRowPointer mutableCopy() const;

    CSVRow(const CSVRow &) = delete;
    CSVRow &operator=(const CSVRow &) = delete;
    ~CSVRow();
    // Frees the row where it was allocated (the heap or a reading arena).
    static void operator delete(CSVRow *row, std::destroying_delete_t);

    qsizetype size() const { return qsizetype(m_count) + m_emptyTail; }
    bool isEmpty() const { return size() == 0; }
    // Field `index`, which must be below size(); valid until the row changes.
    inline QStringView at(qsizetype index) const;
    // Field `index`, or the empty text beyond the row's end.
    QString field(qsizetype index) const;
    QStringList fields() const;
    bool hasSameFields(const CSVRow &other) const;

    // Replaces field `index`, appending empty fields first when the row is
    // shorter than index + 1. A new block the write needs comes from `arena`
    // when one is given (bulk writes), else from the heap.
    void setField(qsizetype index, QStringView value, CSVRowArena *arena = nullptr);
    void appendField(QStringView value = {});
    // Appends empty fields until the row has `count` of them.
    void padToSize(qsizetype count);
    // Drops the fields from `count` on.
    void truncate(qsizetype count);

    // Heap bytes held by this row (both blocks); for measurements.
    qsizetype allocatedBytes() const;
    // The bytes of the new block that writing `length` characters into
    // field `index` of a bulk write would take, or 0 when the write fits.
    qsizetype arenaBytesForWrite(qsizetype index, qsizetype length) const;

private:
    // Capacities of a block; its ends and then its text follow it in memory.
    // A block whose text fits in 16 bits keeps its ends in 16 bits, which
    // for the usual short row saves a tenth of its size.
    struct Block
    {
        quint32 endCapacity : 30;
        quint32 inArena : 1;     // the row (for the inline block) or the block was allocated in an arena
        quint32 hasExternal : 1; // inline block only: the fields moved to a block whose address the inline data holds
        quint32 textCapacity;

        bool narrowEnds() const { return textCapacity <= 0xFFFF; }
        const char *data() const { return reinterpret_cast<const char *>(this + 1); }
        char *data() { return reinterpret_cast<char *>(this + 1); }
        quint32 endAt(qsizetype index) const
        {
            return narrowEnds() ? reinterpret_cast<const quint16 *>(data())[index]
                                : reinterpret_cast<const quint32 *>(data())[index];
        }
        const char16_t *text() const
        {
            return reinterpret_cast<const char16_t *>(data() + endCapacity * (narrowEnds() ? 2 : 4));
        }
        char16_t *text() { return const_cast<char16_t *>(std::as_const(*this).text()); }
        // The bytes of ends and text a block of these capacities holds.
        static size_t dataBytes(quint32 endCapacity, quint32 textCapacity)
        {
            return size_t(endCapacity) * (textCapacity <= 0xFFFF ? 2 : 4) + size_t(textCapacity) * sizeof(char16_t);
        }
    };

    friend class CSVRowBuilder;
    CSVRow(quint32 endCapacity, quint32 textCapacity, bool inArena);
    // Allocates from `arena` when given and the row fits there.
    static CSVRow *allocate(qsizetype fieldCount, qsizetype textLength, qsizetype spareFields,
                            CSVRowArena *arena = nullptr);

    // The block in use: the inline one, or the external one whose address
    // sits in the (then unused) inline data.
    const Block *block() const
    {
        if (!m_inline.hasExternal)
            return &m_inline;
        Block *external;
        std::memcpy(&external, m_inline.data(), sizeof external);
        return external;
    }
    Block *block() { return const_cast<Block *>(std::as_const(*this).block()); }
    const char16_t *text() const { return block()->text(); }
    quint32 fieldStart(qsizetype index) const { return index == 0 ? 0 : block()->endAt(index - 1); }
    quint32 textLength() const { return m_count == 0 ? 0 : block()->endAt(m_count - 1); }
    // Writes the first `count` ends of the block in use from `ends`.
    void setEnds(const quint32 *ends, qsizetype count);
    // Rebuilds the fields as `fieldCount` stored fields of which `index`
    // holds `value` (fields beyond the old stored end are empty).
    void rebuildWithField(qsizetype fieldCount, qsizetype index, QStringView value, CSVRowArena *arena);
    static void freeExternalBlock(Block *block);

    quint32 m_count = 0;     // fields stored in the block in use
    quint32 m_emptyTail = 0; // empty fields after them, not stored
    Block m_inline;          // must stay last: the inline data follows it
};

inline QStringView CSVRow::at(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < size());
    // A field of the empty tail reads as empty, not null, like a stored one.
    static constexpr char16_t emptyText[1] = {0};
    if (index >= qsizetype(m_count))
        return QStringView(emptyText, qsizetype(0));
    const Block *fields = block();
    const char *data = fields->data();
    const char16_t *text = fields->text();
    if (fields->narrowEnds()) {
        const auto *ends = reinterpret_cast<const quint16 *>(data);
        const quint32 start = index == 0 ? 0 : ends[index - 1];
        return QStringView(text + start, qsizetype(ends[index] - start));
    }
    const auto *ends = reinterpret_cast<const quint32 *>(data);
    const quint32 start = index == 0 ? 0 : ends[index - 1];
    return QStringView(text + start, qsizetype(ends[index] - start));
}

// Chunks for the rows of one read on several threads, mapped in one go
// before the threads start: no reading thread then maps memory, which takes
// the process's lock on its address space that the page faults of all the
// other threads wait for. The threads take chunks in turn; those none took
// are unmapped with the reserve.
class CSVRowArenaReserve
{
public:
    // About `bytes` of chunks, fewer (or none) where the address space has
    // no room for them.
    explicit CSVRowArenaReserve(size_t bytes);
    ~CSVRowArenaReserve();
    CSVRowArenaReserve(const CSVRowArenaReserve &) = delete;
    CSVRowArenaReserve &operator=(const CSVRowArenaReserve &) = delete;

    // A chunk, or null once all are taken. From any thread.
    char *take();
    size_t chunkCount() const { return m_count; }

private:
    char *m_chunks = nullptr;
    size_t m_count = 0;
    std::atomic<size_t> m_taken{0};
};

// Hands out memory for the rows of one read (or the blocks of one bulk
// write) from large chunks, one huge page each, instead of one heap
// allocation per row: reading a big file then costs a fraction of the page
// faults and no per-row heap overhead. A chunk counts the pieces living in it
// and is returned to the system when the last one is freed (from any
// thread). One thread allocates from an arena.
class CSVRowArena
{
public:
    CSVRowArena() = default;
    CSVRowArena(const CSVRowArena &) = delete;
    CSVRowArena &operator=(const CSVRowArena &) = delete;
    ~CSVRowArena() { release(); }

    // Memory for one row of `bytes`, or null when the row is too large for a
    // chunk or no chunk can be had (the caller then uses the heap).
    void *allocate(size_t bytes);
    // Maps chunks for about `bytes` of rows ahead and faults them in from
    // several threads: on a large bulk write, filling fresh memory costs
    // more than the copying itself. Chunks left unused go with release().
    void prepare(size_t bytes);
    // Lets go of the chunk being filled (its rows keep it alive) and of the
    // prepared chunks not used.
    void release();
    // New chunks come from `reserve` (borrowed; null: none) while it has any.
    void drawFrom(CSVRowArenaReserve *reserve) { m_reserve = reserve; }
    // Frees the memory of a row (or block) of `bytes` allocated here.
    static void deallocate(void *row, size_t bytes);
    // Chunks alive in the process; for measurements and tests.
    static qint64 liveChunkCount();
    // The bytes an allocation of `bytes` takes: rows and blocks hold nothing
    // wider than 32 bits, so 4-byte alignment is all they need (8 in
    // sanitizer builds, see CSVArenaPoisoning.h).
    static constexpr size_t roundedSize(size_t bytes) { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }

private:
    struct Chunk;
    void releaseCurrentChunk();
    static constexpr size_t kAlignment = CSVArenaPoisoning::kAlignment;

    Chunk *m_chunk = nullptr;
    char *m_next = nullptr;
    char *m_end = nullptr;
    void mapNextChunks();
    std::vector<char *> m_prepared;   // mapped ahead, not filled yet
    size_t m_preparedUsed = 0;
    size_t m_nextMappingChunks = 1;
    CSVRowArenaReserve *m_reserve = nullptr;
};

// Collects the fields of one line and makes a row of exactly their size.
// Keeps its buffers between lines, so reading a file allocates once per row.
// A long line becomes its row where its text lies (the row's header and
// field ends are put in front of it), so its text is never held twice.
class CSVRowBuilder
{
public:
    // With `usesArena`, rows come from large chunks (for reading whole
    // files); else each row is a heap allocation of its own.
    explicit CSVRowBuilder(bool usesArena = false) : m_usesArena(usesArena) {}

    void clear();
    void appendField(QStringView field);
    // The same for a field the reader collected in a buffer of its own: a
    // long one is taken over (leaving `field` empty) instead of copied.
    void appendField(BRTCSVTextBuffer &field);
    qsizetype fieldCount() const { return qsizetype(m_ends.size()); }
    // Exactly one field of length 0: what a blank line reads as.
    bool isBlankLine() const { return m_ends.size() == 1 && m_text.isEmpty(); }
    // A new row of the collected fields, with room for `spareFields` more.
    // None by default: the text room is exact, so storing a further field
    // takes a new block anyway, and empty ones are only counted.
    CSVRowPointer makeRow(qsizetype spareFields = 0);
    // A new row of `fields`, laid out as collecting them and calling
    // makeRow() would, but copied once, straight into the row (the
    // collected fields are neither used nor changed).
    CSVRowPointer makeRowOfFields(std::span<const QStringView> fields, qsizetype spareFields = 0);
    // Lets go of the arena chunk being filled (after a read).
    void releaseArena() { m_arena.release(); }
    // With an arena, its new chunks come from `reserve` while it has any.
    void drawArenaFrom(CSVRowArenaReserve *reserve) { m_arena.drawFrom(reserve); }
    // With an arena, maps and faults in about `bytes` of rows ahead, on
    // several threads (see CSVRowArena::prepare).
    void prepareArena(size_t bytes)
    {
        if (m_usesArena)
            m_arena.prepare(bytes);
    }

private:
    BRTCSVTextBuffer m_text;
    std::vector<quint32> m_ends;
    CSVRowArena m_arena;
    bool m_usesArena;
};
