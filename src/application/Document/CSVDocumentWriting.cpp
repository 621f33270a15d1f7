// Writing a document: the rows (or only the selected ones) with the fields of
// the shown columns in their visible order, optionally after a line of
// column titles. Lines are handed to the writer one at a time through a
// light view, so saving a million rows builds no copy of the table. A
// field beyond a short row's end is written empty.
#include "CSVDocument.h"

#include "BRTCSVExport.h"

#include <QSaveFile>

#include <iterator>
#include <vector>

namespace {

// Walks positions 0 ..< n of an owner that answers valueAt(position).
template <class Owner, class Value>
class PositionIterator
{
public:
    using value_type = Value;
    using difference_type = std::ptrdiff_t;

    PositionIterator() = default;
    PositionIterator(const Owner *owner, qsizetype position) : m_owner(owner), m_position(position) {}
    Value operator*() const { return m_owner->valueAt(m_position); }
    PositionIterator &operator++()
    {
        ++m_position;
        return *this;
    }
    PositionIterator operator++(int)
    {
        PositionIterator old = *this;
        ++m_position;
        return old;
    }
    bool operator==(const PositionIterator &other) const { return m_position == other.m_position; }

private:
    const Owner *m_owner = nullptr;
    qsizetype m_position = 0;
};

// One output line: the fields of `row` at `columns`, or the `titles`.
class OutputLine
{
public:
    using iterator = PositionIterator<OutputLine, QStringView>;

    OutputLine() = default;
    OutputLine(const CSVRow *row, const std::vector<qint64> *columns, const QStringList *titles)
        : m_row(row), m_columns(columns), m_titles(titles) {}

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, qsizetype(m_columns->size())); }

    QStringView valueAt(qsizetype position) const
    {
        if (m_titles)
            return m_titles->at(position);
        const qint64 column = (*m_columns)[position];
        return column < m_row->size() ? m_row->at(column) : QStringView(u"");
    }

private:
    const CSVRow *m_row = nullptr;
    const std::vector<qint64> *m_columns = nullptr;
    const QStringList *m_titles = nullptr;
};

// The lines of a write: the titles first when given, then every row.
class OutputLines
{
public:
    using iterator = PositionIterator<OutputLines, OutputLine>;

    OutputLines(const CSVRowArray &rows, std::vector<qint64> columns, std::optional<QStringList> titles)
        : m_rows(rows), m_columns(std::move(columns)), m_titles(std::move(titles)) {}

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, m_rows.size() + (m_titles ? 1 : 0)); }

    OutputLine valueAt(qsizetype position) const
    {
        if (m_titles) {
            if (position == 0)
                return OutputLine(nullptr, &m_columns, &*m_titles);
            --position;
        }
        return OutputLine(m_rows.at(position).data(), &m_columns, nullptr);
    }

private:
    const CSVRowArray &m_rows;
    std::vector<qint64> m_columns;
    std::optional<QStringList> m_titles;
};

} // namespace

bool CSVDocument::writeToFile(QSaveFile &file, const QString &, Error *error)
{
    return writeToDeviceWithExportPreset(file, *m_exportPreset, error);
}

bool CSVDocument::writeToDeviceWithExportPreset(QIODevice &device, const CSVImportExportPreset &preset, Error *error)
{
    CSVRowArray selected;
    if (preset.exportSelectedRowsOnly())
        selected = selectedRows();
    const CSVRowArray &rows = selected.isEmpty() ? m_rowArrays : selected;

    std::vector<qint64> columns;
    QStringList titles;
    for (const CSVTableColumnPointer &column : std::as_const(m_tableColumns)) {
        const qint64 index = column->storageIndex();
        if (column->identifier() == CSVTableColumn::RowTitleIdentifier || index == NotFound)
            continue;
        columns.push_back(index);
        titles.append(column->title());
    }

    BRTCSVExport writer(&device);
    writer.setEncoding(preset.stringEncoding());
    writer.setSeparatorType(preset.separatorType());
    writer.setLineEndType(preset.lineEndingType());
    writer.setForceQuotes(preset.forceQuotes());
    const OutputLines lines(rows, std::move(columns),
                            preset.firstRowIsHeader() ? std::optional<QStringList>(titles) : std::nullopt);
    return writer.writeRows(lines, error);
}
