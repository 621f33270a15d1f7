/*
 * Carries out the buffer's memory work: handing memory between buffers on a move, growing it
 * through realloc, putting text in front, and giving it up with room for a header before the text.
 * A moved-from buffer and one after releaseInto() are left with no memory, so their destructors
 * free nothing.
 */
#include "tabwright/FoundationExtensions/CSV/BRTCSVTextBuffer.h"

#include "tabwright/platform/AddressSpaceReserve.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

using namespace tabwright;

BRTCSVTextBuffer::BRTCSVTextBuffer(BRTCSVTextBuffer &&other) noexcept
    : m_memory(std::exchange(other.m_memory, nullptr))
    , m_offset(std::exchange(other.m_offset, 0))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
{
}

BRTCSVTextBuffer &BRTCSVTextBuffer::operator=(BRTCSVTextBuffer &&other) noexcept
{
    // On a move onto itself, release() would free the memory about to be taken.
    if (this != &other) {
        release();
        m_memory = std::exchange(other.m_memory, nullptr);
        m_offset = std::exchange(other.m_offset, 0);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void BRTCSVTextBuffer::release()
{
    std::free(m_memory);
    m_memory = nullptr;
    m_offset = m_size = m_capacity = 0;
}

void BRTCSVTextBuffer::reallocate(qsizetype wantedUnits)
{
    // Half as much again rather than twice: a remapped block costs no copy,
    // and a limit on the address space counts what is reserved.
    const qsizetype capacity = std::max<qsizetype>({wantedUnits, m_capacity + m_capacity / 2, 256});
    // Only the growth is checked: from 1000 units, wanting 1200, the capacity becomes 1500 and 500
    // units, 1000 bytes, are checked.
    AddressSpaceReserve::check(size_t(capacity - m_capacity) * sizeof(char16_t));
    void *grown = std::realloc(m_memory, size_t(capacity) * sizeof(char16_t));
    if (!grown)
        throw std::bad_alloc();
    m_memory = static_cast<char16_t *>(grown);
    m_capacity = capacity;
}

void BRTCSVTextBuffer::prepend(QStringView text)
{
    if (text.isEmpty())
        return;
    // The text fits into units dropped from the front: at offset 5, three units go to offset 2
    // with nothing moved.
    if (text.size() <= m_offset) {
        m_offset -= text.size();
    } else {
        reserveAtEnd(text.size());
        // The old text moves up by the new text's size; the ranges may overlap, hence memmove.
        std::memmove(m_memory + text.size(), m_memory + m_offset, size_t(m_size) * sizeof(char16_t));
        m_offset = 0;
    }
    std::copy_n(text.utf16(), text.size(), m_memory + m_offset);
    m_size += text.size();
}

void *BRTCSVTextBuffer::releaseInto(size_t headerBytes)
{
    const size_t textBytes = size_t(m_size) * sizeof(char16_t);
    const size_t textAt = size_t(m_offset) * sizeof(char16_t);
    const size_t bytes = headerBytes + textBytes;
    char *memory = reinterpret_cast<char *>(m_memory);
    // Moved within the memory, which only then shrinks, or grows first.
    if (headerBytes <= textAt) {
        if (textBytes > 0)
            std::memmove(memory + headerBytes, memory + textAt, textBytes);
        // Shrinking to fit; if realloc fails the larger block is kept. At least one byte is asked
        // for, never zero.
        if (void *fitted = std::realloc(memory, std::max<size_t>(bytes, 1)))
            memory = static_cast<char *>(fitted);
    } else {
        // A header longer than the room before the text: the block grows first so the move stays
        // inside it, e.g. offset 2 (4 bytes) under a 16-byte header.
        void *grown = std::realloc(memory, bytes);
        if (!grown)
            throw std::bad_alloc();
        memory = static_cast<char *>(grown);
        if (textBytes > 0)
            std::memmove(memory + headerBytes, memory + textAt, textBytes);
    }
    m_memory = nullptr;
    m_offset = m_size = m_capacity = 0;
    return memory;
}
