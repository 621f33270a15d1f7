// A batch of field writes, packed: per write the row, the storage column and
// where its value lies in one shared text buffer. A command that rewrites a
// million fields then costs two large allocations instead of one string per
// field, and the document keeps the opposite batch, in the same form, as its
// undo record. Move-only; holds a reference to each row it writes.
//
// A write may carry the row length to cut back to once it is done: that is
// how undoing a write past a short row's end takes the padding back.
#pragma once

#include "tabwright/application/Document/CSVBulkMemory.h"
#include "tabwright/application/Document/CSVRow.h"

#include <QStringView>

class CSVFieldEdits
{
public:
    CSVFieldEdits() = default;
    CSVFieldEdits(CSVFieldEdits &&other) noexcept;
    CSVFieldEdits &operator=(CSVFieldEdits &&other) noexcept;
    CSVFieldEdits(const CSVFieldEdits &) = delete;
    CSVFieldEdits &operator=(const CSVFieldEdits &) = delete;
    ~CSVFieldEdits();

    // Room for `count` writes of `textLength` characters in all.
    void reserve(qsizetype count, qsizetype textLength = 0);
    // Adds the write of `value` into storage index `column` of `row`; no row
    // or a column no row can have is a programmer error.
    void append(const CSVRowPointer &row, qint64 column, QStringView value);
    // The same, and the row is then cut back to `size` fields when longer
    // (-1: never).
    void appendRestoringSize(CSVRow *row, qint64 column, QStringView value, qsizetype size);
    // Turns the order of the writes around.
    void reverse();
    void clear();

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    qsizetype textLength() const { return m_textLength; }
    CSVRow *row(qsizetype index) const { return writes()[index].row; }
    qint64 column(qsizetype index) const { return writes()[index].column; }
    // Valid while the batch lives and is not appended to.
    QStringView value(qsizetype index) const
    {
        const Write &write = writes()[index];
        return QStringView(text() + write.start, qsizetype(write.length));
    }
    // The length to cut the row back to after write `index`, or -1 for none.
    qsizetype restoredSize(qsizetype index) const
    {
        const quint32 size = writes()[index].size;
        return size == kNoSize ? -1 : qsizetype(size);
    }

private:
    static constexpr quint32 kNoSize = 0xffffffffu;
    // Trivially copyable, so that growing moves bytes; the batch holds the
    // row's reference by hand.
    struct Write
    {
        CSVRow *row;
        quint32 column;
        quint32 size;
        quint32 start;
        quint32 length;
    };

    const Write *writes() const { return static_cast<const Write *>(m_writes.data()); }
    Write *writes() { return static_cast<Write *>(m_writes.data()); }
    const char16_t *text() const { return static_cast<const char16_t *>(m_text.data()); }
    void releaseRows();

    CSVBulkMemory m_writes;
    CSVBulkMemory m_text;
    qsizetype m_count = 0;
    qsizetype m_textLength = 0;
};
