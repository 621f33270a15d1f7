// A growable run of UTF-16 units in memory of its own, in which the reader
// collects a field's text, and which a delegate that keeps the text may take
// over whole instead of copying it: a field of a gigabyte then exists once.
// Growing goes through the system's realloc, which remaps large blocks
// instead of copying them, so a growing buffer never holds two copies
// either. The text may begin past the start of the memory (units dropped
// from the front cost nothing). Move-only; owns its memory, allocated with
// std::malloc.
#pragma once

#include <QChar>
#include <QStringView>

#include <cstddef>
#include <cstring>

class BRTCSVTextBuffer
{
public:
    BRTCSVTextBuffer() = default;
    BRTCSVTextBuffer(BRTCSVTextBuffer &&other) noexcept;
    BRTCSVTextBuffer &operator=(BRTCSVTextBuffer &&other) noexcept;
    BRTCSVTextBuffer(const BRTCSVTextBuffer &) = delete;
    BRTCSVTextBuffer &operator=(const BRTCSVTextBuffer &) = delete;
    ~BRTCSVTextBuffer() { release(); }

    const QChar *data() const { return reinterpret_cast<const QChar *>(m_memory + m_offset); }
    char16_t *units() { return m_memory + m_offset; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    char16_t back() const { return m_memory[m_offset + m_size - 1]; }
    QStringView view() const { return QStringView(data(), m_size); }

    // Empties the text and keeps the memory.
    void clear()
    {
        m_offset = 0;
        m_size = 0;
    }
    void truncate(qsizetype size) { m_size = size; }
    void dropFront(qsizetype count)
    {
        m_offset += count;
        m_size -= count;
    }
    // Empties the text and lets go of the memory.
    void release();

    // Room for `extra` more units at the end; commit() counts those written.
    // Throws std::bad_alloc when no memory can be had.
    char16_t *reserveAtEnd(qsizetype extra)
    {
        if (m_offset + m_size + extra > m_capacity)
            reallocate(m_offset + m_size + extra);
        return m_memory + m_offset + m_size;
    }
    void commit(qsizetype count) { m_size += count; }
    // Short texts, the most of a reader's fields, are copied in two
    // overlapping moves of a fixed size rather than through a call.
    void append(const QChar *text, qsizetype count)
    {
        char16_t *to = reserveAtEnd(count);
        const auto *from = reinterpret_cast<const char16_t *>(text);
        if (count >= 4 && count <= 16) {
            const qsizetype half = count >= 8 ? 8 : 4;
            copyUnits(to, from, half);
            copyUnits(to + count - half, from + count - half, half);
        } else if (count > 0) {
            std::memcpy(to, from, size_t(count) * sizeof(char16_t));
        }
        m_size += count;
    }
    void append(QStringView text) { append(text.data(), text.size()); }
    void append(char16_t unit)
    {
        *reserveAtEnd(1) = unit;
        ++m_size;
    }
    // Puts `text` in front, moving the text along.
    void prepend(QStringView text);

    // Gives up the memory, resized to `headerBytes` followed by exactly the
    // text, which moves there: the caller builds its object around the text
    // in place and frees the memory with std::free. The buffer is left
    // empty. Throws std::bad_alloc, the buffer unchanged, when the memory
    // cannot grow.
    void *releaseInto(size_t headerBytes);

private:
    void reallocate(qsizetype wantedUnits);
    // `count` (4 or 8) units in one move.
    static void copyUnits(char16_t *to, const char16_t *from, qsizetype count)
    {
        if (count == 8) {
            char16_t units[8];
            std::memcpy(units, from, sizeof units);
            std::memcpy(to, units, sizeof units);
        } else {
            char16_t units[4];
            std::memcpy(units, from, sizeof units);
            std::memcpy(to, units, sizeof units);
        }
    }

    char16_t *m_memory = nullptr;
    qsizetype m_offset = 0;     // units before the text
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;   // units of memory, from its start
};
