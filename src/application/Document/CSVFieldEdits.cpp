#include "CSVFieldEdits.h"

#include "ProgrammerError.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Columns a row can hold (its field count stays below 2^31).
constexpr qint64 kLargestColumn = 0x7ffffffe;
constexpr qsizetype kLargestText = 0xffffffff;

} // namespace

void CSVFieldEdits::reserve(qsizetype count, qsizetype textLength)
{
    m_writes.reserve(size_t(count));
    if (textLength > 0)
        m_text.reserve(textLength);
}

void CSVFieldEdits::append(const CSVRowPointer &row, qint64 column, QStringView value)
{
    appendRestoringSize(row, column, value, -1);
}

void CSVFieldEdits::appendRestoringSize(const CSVRowPointer &row, qint64 column, QStringView value, qsizetype size)
{
    if (!row || column < 0 || column > kLargestColumn)
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("-[CSVDocument setStringValue:toRowArray:withColumn:]: no row or column %1")
                                   .arg(column));
    const qsizetype start = m_text.size();
    if (value.size() > kLargestText - start)
        throw std::length_error("CSVFieldEdits: batch text too long");
    m_text.append(value);
    m_writes.push_back(Write{row, quint32(column), size < 0 ? kNoSize : quint32(size), quint32(start),
                             quint32(value.size())});
}

void CSVFieldEdits::reverse()
{
    std::reverse(m_writes.begin(), m_writes.end());
}

void CSVFieldEdits::clear()
{
    m_writes.clear();
    m_text.truncate(0);
}
