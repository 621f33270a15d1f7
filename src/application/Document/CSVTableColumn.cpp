/*
 * Makes table columns and reads an identifier and title that fall back on the storage index when
 * no setting overrides them. Single columns get a heap allocation each, while bulk columns share
 * one block of bulk memory through pointers that jointly own it. Settings live behind a pointer
 * made on the first write, so a column never written to holds only its index, and a copy
 * duplicates the settings.
 */
#include "tabwright/application/Document/CSVTableColumn.h"

#include "tabwright/application/Document/CSVBulkMemory.h"
#include "tabwright/platform/CheckedReserve.h"

#include <memory>

using namespace tabwright;

CSVTableColumnPointer CSVTableColumn::tableColumnWithNameIdentifierWidthContentAlignment(
    const QString &name, const QString &identifier, double width, qint64 contentAlignment)
{
    auto column = std::make_shared<CSVTableColumn>();
    column->setIdentifier(identifier);
    column->setTitle(name);
    column->setWidth(width);
    column->setContentAlignment(contentAlignment);
    return column;
}

CSVTableColumnPointer CSVTableColumn::tableColumnForStorageIndex(qint64 index, const QString &title)
{
    CSVTableColumnPointer column = numberedColumnForStorageIndex(index);
    column->setTitle(title);
    return column;
}

CSVTableColumnPointer CSVTableColumn::numberedColumnForStorageIndex(qint64 index)
{
    auto column = std::make_shared<CSVTableColumn>();
    column->m_storageIndex = index;
    return column;
}

// The copy gets settings of its own, so changing one column never changes the other.
CSVTableColumn::CSVTableColumn(const CSVTableColumn &other)
    : m_storageIndex(other.m_storageIndex)
    , m_settings(other.m_settings ? std::make_unique<Settings>(*other.m_settings) : nullptr)
{
}

CSVTableColumn &CSVTableColumn::operator=(const CSVTableColumn &other)
{
    if (this != &other) {
        m_storageIndex = other.m_storageIndex;
        m_settings = other.m_settings ? std::make_unique<Settings>(*other.m_settings) : nullptr;
    }
    return *this;
}

CSVTableColumn::Settings &CSVTableColumn::settings()
{
    if (!m_settings)
        m_settings = std::make_unique<Settings>();
    return *m_settings;
}

namespace {

// Columns made together, in bulk memory: huge pages and faulted in ahead
// from several threads, for millions of columns cost most in page faults.
class ColumnBlock
{
public:
    explicit ColumnBlock(qint64 count) : m_count(count)
    {
        const size_t bytes = size_t(count) * sizeof(CSVTableColumn);
        m_memory.reserve(bytes, 0);
        m_memory.setUsedBytes(bytes);
        m_columns = static_cast<CSVTableColumn *>(m_memory.data());
        // Each column starts with index NotFound and no settings; the loop in
        // numberedColumnsForStorageIndexes then sets the index.
        std::uninitialized_default_construct_n(m_columns, count);
    }
    ColumnBlock(const ColumnBlock &) = delete;
    ColumnBlock &operator=(const ColumnBlock &) = delete;
    // Frees any settings a column was given before the bulk memory itself goes.
    ~ColumnBlock() { std::destroy_n(m_columns, m_count); }

    CSVTableColumn &at(qint64 index) { return m_columns[index]; }

private:
    CSVBulkMemory m_memory;
    CSVTableColumn *m_columns = nullptr;
    qint64 m_count;
};

} // namespace

CSVTableColumnArray CSVTableColumn::numberedColumnsForStorageIndexes(qint64 count)
{
    CSVTableColumnArray columns;
    if (count <= 0)
        return columns;
    CheckedReserve::reserve(columns, count);
    const auto block = std::make_shared<ColumnBlock>(count);
    for (qint64 index = 0; index < count; ++index) {
        CSVTableColumn &column = block->at(index);
        column.m_storageIndex = index;
        // An aliasing pointer: it points at one column but shares ownership of the whole block,
        // which is destroyed only when the last of its columns is released.
        columns.append(CSVTableColumnPointer(block, &column));
    }
    return columns;
}

QString CSVTableColumn::identifier() const
{
    // A null stored identifier means the decimal storage index stands for it, so index 4 yields
    // "4".
    if (m_settings && !m_settings->identifier.isNull())
        return m_settings->identifier;
    return m_storageIndex != NotFound ? QString::number(m_storageIndex) : QString();
}

QString CSVTableColumn::title() const
{
    if (m_settings && m_settings->title)
        return *m_settings->title;
    // Index 4 is titled "5"; a column with neither an index nor a title gets an empty title.
    return m_storageIndex != NotFound ? QString::number(m_storageIndex + 1) : QString();
}

void CSVTableColumn::setIdentifier(const QString &identifier)
{
    bool ok = false;
    qint64 index = identifier.toLongLong(&ok);
    if (!ok || index < 0)
        index = NotFound;
    // The title keeps the number it showed.
    if (index != m_storageIndex && !(m_settings && m_settings->title))
        setTitle(title());
    m_storageIndex = index;
    // Kept only where the storage index does not say it.
    const bool said = m_storageIndex != NotFound && QString::number(m_storageIndex) == identifier;
    // "7" sets index 7 and stores nothing, or clears an identifier already stored. "07" also sets
    // index 7 but keeps "07", because it differs from the decimal form.
    if (!said || m_settings)
        settings().identifier = said ? QString() : identifier;
}
