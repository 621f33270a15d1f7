// A batch of field writes, packed: per write the row, the storage column and
// where its value lies in one shared text buffer. A command that rewrites a
// million fields then costs a few large allocations instead of one string
// per field, and the document keeps the opposite batch, in the same form, as
// its undo record. A value type; holds a reference to each row it writes.
//
// A write may carry the row length to cut back to once it is done: that is
// how undoing a write past a short row's end takes the padding back.
#pragma once

#include "CSVRow.h"

#include <QString>
#include <QStringView>

#include <vector>

class CSVFieldEdits
{
public:
    CSVFieldEdits() = default;

    // Room for `count` writes of `textLength` characters in all.
    void reserve(qsizetype count, qsizetype textLength = 0);
    // Adds the write of `value` into storage index `column` of `row`; no row
    // or a column no row can have is a programmer error.
    void append(const CSVRowPointer &row, qint64 column, QStringView value);
    // The same, and the row is then cut back to `size` fields when longer.
    void appendRestoringSize(const CSVRowPointer &row, qint64 column, QStringView value, qsizetype size);
    // Turns the order of the writes around.
    void reverse();
    void clear();

    qsizetype size() const { return qsizetype(m_writes.size()); }
    bool isEmpty() const { return m_writes.empty(); }
    qsizetype textLength() const { return m_text.size(); }
    const CSVRowPointer &row(qsizetype index) const { return m_writes[size_t(index)].row; }
    qint64 column(qsizetype index) const { return m_writes[size_t(index)].column; }
    // Valid while the batch lives and is not appended to.
    QStringView value(qsizetype index) const
    {
        const Write &write = m_writes[size_t(index)];
        return QStringView(m_text).sliced(write.start, write.length);
    }
    // The length to cut the row back to after write `index`, or -1 for none.
    qsizetype restoredSize(qsizetype index) const
    {
        const quint32 size = m_writes[size_t(index)].size;
        return size == kNoSize ? -1 : qsizetype(size);
    }

private:
    static constexpr quint32 kNoSize = 0xffffffffu;
    struct Write
    {
        CSVRowPointer row;
        quint32 column;
        quint32 size;
        quint32 start;
        quint32 length;
    };

    QString m_text;
    std::vector<Write> m_writes;
};
