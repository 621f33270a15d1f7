/*
 * Packs a batch of field writes: each append copies the value onto the end of one shared UTF-16
 * text buffer and records a fixed-size write holding the row, column, optional size to restore,
 * and the value's start and length in that buffer. Both buffers grow by doubling, with room for at
 * least 64 items. Every appended write takes a reference on its row, and releaseRows drops those
 * references, deleting a row when its count reaches zero. A move hands both buffers over and
 * zeroes the source's counts, so the source's destructor releases nothing.
 */
#include "tabwright/application/Document/CSVFieldEdits.h"

#include "tabwright/platform/ProgrammerError.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

using namespace tabwright;

namespace {

// Columns a row can hold (its field count stays below 2^31).
constexpr qint64 kLargestColumn = 0x7ffffffe;
// Start and length are stored as quint32, so the batch's whole text must fit in 32 bits.
constexpr qsizetype kLargestText = 0xffffffff;
constexpr qsizetype kSmallestGrowth = 64;

} // namespace

CSVFieldEdits::CSVFieldEdits(CSVFieldEdits &&other) noexcept
    : m_writes(std::move(other.m_writes))
    , m_text(std::move(other.m_text))
    , m_count(std::exchange(other.m_count, 0))
    , m_textLength(std::exchange(other.m_textLength, 0))
{
}

CSVFieldEdits &CSVFieldEdits::operator=(CSVFieldEdits &&other) noexcept
{
    if (this != &other) {
        // Drops the references this batch still holds before taking over the other's writes.
        releaseRows();
        m_writes = std::move(other.m_writes);
        m_text = std::move(other.m_text);
        m_count = std::exchange(other.m_count, 0);
        m_textLength = std::exchange(other.m_textLength, 0);
    }
    return *this;
}

CSVFieldEdits::~CSVFieldEdits()
{
    releaseRows();
}

void CSVFieldEdits::releaseRows()
{
    for (qsizetype i = 0; i < m_count; ++i) {
        CSVRow *row = writes()[i].row;
        if (!row->ref.deref())
            delete row;
    }
    m_count = 0;
}

void CSVFieldEdits::reserve(qsizetype count, qsizetype textLength)
{
    m_writes.reserve(size_t(count) * sizeof(Write), size_t(m_count) * sizeof(Write));
    m_text.reserve(size_t(textLength) * sizeof(char16_t), size_t(m_textLength) * sizeof(char16_t));
}

void CSVFieldEdits::append(const CSVRowPointer &row, qint64 column, QStringView value)
{
    appendRestoringSize(row.data(), column, value, -1);
}

void CSVFieldEdits::appendRestoringSize(CSVRow *row, qint64 column, QStringView value, qsizetype size)
{
    if (!row || column < 0 || column > kLargestColumn)
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("-[CSVDocument setStringValue:toRowArray:withColumn:]: no row or column %1")
                                   .arg(column));
    const qsizetype start = m_textLength;
    // Compared by subtraction so the sum cannot overflow: with start 0xfffffff0, at most 15 more
    // units fit.
    if (value.size() > kLargestText - start)
        throw std::length_error("CSVFieldEdits: batch text too long");
    // A value taken from this very batch would move while the text grows.
    const char16_t *text = static_cast<const char16_t *>(m_text.data());
    if (!value.isEmpty() && value.utf16() >= text && value.utf16() < text + m_textLength) {
        const QString copy = value.toString();
        // The copy lies outside the buffer, so this second call passes the check above.
        appendRestoringSize(row, column, copy, size);
        return;
    }
    // Doubling keeps growth rare; large buffers grow by remapping anyway.
    if (size_t(m_count + 1) * sizeof(Write) > m_writes.capacity())
        reserve(std::max(kSmallestGrowth, 2 * m_count), 0);
    const qsizetype textNeeded = start + value.size();
    if (size_t(textNeeded) * sizeof(char16_t) > m_text.capacity())
        reserve(0, std::max(kSmallestGrowth, std::max(textNeeded, 2 * m_textLength)));
    m_text.setUsedBytes(size_t(textNeeded) * sizeof(char16_t));
    m_writes.setUsedBytes(size_t(m_count + 1) * sizeof(Write));
    std::copy_n(value.utf16(), value.size(), static_cast<char16_t *>(m_text.data()) + start);
    m_textLength = textNeeded;
    // The reference is taken only after every check that can throw, so a failed append holds no
    // reference.
    row->ref.ref();
    writes()[m_count++] = Write{row, quint32(column), size < 0 ? kNoSize : quint32(size), quint32(start),
                                quint32(value.size())};
}

void CSVFieldEdits::reverse()
{
    std::reverse(writes(), writes() + m_count);
}

void CSVFieldEdits::clear()
{
    releaseRows();
    m_textLength = 0;
    m_writes.setUsedBytes(0);
    m_text.setUsedBytes(0);
}
