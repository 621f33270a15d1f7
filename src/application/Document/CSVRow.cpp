#include "CSVRow.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

constexpr qsizetype kLargestLength = std::numeric_limits<quint32>::max();

quint32 checkedLength(qsizetype length)
{
    if (length < 0 || length > kLargestLength)
        throw std::length_error("CSVRow: row too long");
    return quint32(length);
}

} // namespace

CSVRow::CSVRow(quint32 endCapacity, quint32 textCapacity)
    : m_inline{endCapacity, textCapacity}
{
}

CSVRow::~CSVRow()
{
    if (m_external)
        ::operator delete(m_external);
}

void CSVRow::operator delete(void *row)
{
    ::operator delete(row);
}

CSVRow *CSVRow::allocate(qsizetype fieldCount, qsizetype textLength, qsizetype spareFields)
{
    const quint32 endCapacity = checkedLength(fieldCount + spareFields);
    const quint32 textCapacity = checkedLength(textLength);
    const size_t bytes = sizeof(CSVRow) + endCapacity * sizeof(quint32) + textCapacity * sizeof(char16_t);
    return new (::operator new(bytes)) CSVRow(endCapacity, textCapacity);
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
    CSVRow *row = allocate(count, 0, 1);
    std::fill_n(row->ends(), count, 0u);
    row->m_count = quint32(count);
    return CSVRowPointer(row);
}

CSVRowPointer CSVRow::mutableCopy() const
{
    CSVRow *row = allocate(m_count, textLength(), 1);
    std::copy_n(ends(), m_count, row->ends());
    std::copy_n(text(), textLength(), row->text());
    row->m_count = m_count;
    return CSVRowPointer(row);
}

const quint32 *CSVRow::ends() const
{
    const char *data = m_external ? reinterpret_cast<const char *>(m_external) + sizeof(Block)
                                  : reinterpret_cast<const char *>(this) + sizeof(CSVRow);
    return reinterpret_cast<const quint32 *>(data);
}

const char16_t *CSVRow::text() const
{
    return reinterpret_cast<const char16_t *>(ends() + block()->endCapacity);
}

quint32 *CSVRow::ends()
{
    return const_cast<quint32 *>(std::as_const(*this).ends());
}

char16_t *CSVRow::text()
{
    return const_cast<char16_t *>(std::as_const(*this).text());
}

quint32 CSVRow::fieldStart(qsizetype index) const
{
    return index == 0 ? 0 : ends()[index - 1];
}

quint32 CSVRow::textLength() const
{
    return m_count == 0 ? 0 : ends()[m_count - 1];
}

QStringView CSVRow::at(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < qsizetype(m_count));
    const quint32 start = fieldStart(index);
    return QStringView(text() + start, qsizetype(ends()[index] - start));
}

QString CSVRow::field(qsizetype index) const
{
    if (index < 0 || index >= qsizetype(m_count))
        return QString();
    return at(index).toString();
}

QStringList CSVRow::fields() const
{
    QStringList list;
    list.reserve(m_count);
    for (qsizetype i = 0; i < qsizetype(m_count); ++i)
        list.append(at(i).toString());
    return list;
}

bool CSVRow::hasSameFields(const CSVRow &other) const
{
    if (m_count != other.m_count)
        return false;
    for (qsizetype i = 0; i < qsizetype(m_count); ++i) {
        if (at(i) != other.at(i))
            return false;
    }
    return true;
}

void CSVRow::setField(qsizetype index, QStringView value)
{
    Q_ASSERT(index >= 0);
    // A value taken from this very row would be overwritten while copied.
    const char16_t *chars = text();
    if (!value.isEmpty() && value.utf16() >= chars && value.utf16() < chars + block()->textCapacity) {
        const QString copy = value.toString();
        setField(index, copy);
        return;
    }

    const qsizetype count = m_count;
    const qsizetype newCount = std::max(count, index + 1);
    const qsizetype oldTextLength = textLength();
    const qsizetype start = index < count ? fieldStart(index) : oldTextLength;
    const qsizetype oldEnd = index < count ? ends()[index] : oldTextLength;
    const qsizetype newTextLength = oldTextLength - (oldEnd - start) + value.size();
    checkedLength(newTextLength);
    if (newCount > qsizetype(block()->endCapacity) || newTextLength > qsizetype(block()->textCapacity)) {
        rebuildWithField(newCount, index, value);
        return;
    }

    char16_t *buffer = text();
    quint32 *fieldEnds = ends();
    const qsizetype delta = value.size() - (oldEnd - start);
    std::memmove(buffer + start + value.size(), buffer + oldEnd, (oldTextLength - oldEnd) * sizeof(char16_t));
    std::copy_n(value.utf16(), value.size(), buffer + start);
    for (qsizetype i = count; i < index; ++i)
        fieldEnds[i] = quint32(oldTextLength);
    if (index < count) {
        for (qsizetype i = index; i < count; ++i)
            fieldEnds[i] = quint32(fieldEnds[i] + delta);
    } else {
        fieldEnds[index] = quint32(oldTextLength + value.size());
    }
    m_count = quint32(newCount);
}

void CSVRow::rebuildWithField(qsizetype fieldCount, qsizetype index, QStringView value)
{
    qsizetype newTextLength = value.size();
    for (qsizetype i = 0; i < qsizetype(m_count); ++i) {
        if (i != index)
            newTextLength += at(i).size();
    }
    // Room to spare, so that a series of edits does not rebuild every time.
    const quint32 endCapacity = checkedLength(fieldCount + 2);
    const quint32 textCapacity = checkedLength(newTextLength + newTextLength / 4 + 8);
    const size_t bytes = sizeof(Block) + endCapacity * sizeof(quint32) + textCapacity * sizeof(char16_t);
    auto *external = new (::operator new(bytes)) Block{endCapacity, textCapacity};
    auto *newEnds = reinterpret_cast<quint32 *>(reinterpret_cast<char *>(external) + sizeof(Block));
    auto *newText = reinterpret_cast<char16_t *>(newEnds + endCapacity);

    qsizetype position = 0;
    for (qsizetype i = 0; i < fieldCount; ++i) {
        const QStringView field = i == index ? value : (i < qsizetype(m_count) ? at(i) : QStringView());
        std::copy_n(field.utf16(), field.size(), newText + position);
        position += field.size();
        newEnds[i] = quint32(position);
    }
    if (m_external)
        ::operator delete(m_external);
    m_external = external;
    m_count = quint32(fieldCount);
}

void CSVRow::appendField(QStringView value)
{
    setField(m_count, value);
}

void CSVRow::padToSize(qsizetype count)
{
    if (count > qsizetype(m_count))
        setField(count - 1, QStringView());
}

void CSVRow::truncate(qsizetype count)
{
    // The text beyond the new last end simply becomes free capacity.
    if (count >= 0 && count < qsizetype(m_count))
        m_count = quint32(count);
}

qsizetype CSVRow::allocatedBytes() const
{
    qsizetype bytes = sizeof(CSVRow) + m_inline.endCapacity * sizeof(quint32) + m_inline.textCapacity * sizeof(char16_t);
    if (m_external)
        bytes += sizeof(Block) + m_external->endCapacity * sizeof(quint32) + m_external->textCapacity * sizeof(char16_t);
    return bytes;
}

void CSVRowBuilder::clear()
{
    m_text.truncate(0);
    m_ends.clear();
}

void CSVRowBuilder::appendField(QStringView field)
{
    m_text.append(field);
    m_ends.push_back(checkedLength(m_text.size()));
}

CSVRowPointer CSVRowBuilder::makeRow(qsizetype spareFields) const
{
    CSVRow *row = CSVRow::allocate(fieldCount(), m_text.size(), spareFields);
    std::copy(m_ends.begin(), m_ends.end(), row->ends());
    std::copy_n(m_text.utf16(), m_text.size(), row->text());
    row->m_count = quint32(m_ends.size());
    return CSVRowPointer(row);
}
