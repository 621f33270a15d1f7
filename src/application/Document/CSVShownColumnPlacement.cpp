/*
 * Turns rows whose fields come in shown-column order into rows in storage order. The constructor
 * snapshots the document's columns as a map from each storage index to the position of the shown
 * field that fills it. place() lays out one row as views of its fields, and placedRows() runs
 * place() over whole rows. placedRows() hands the rows back untouched when the map is the
 * identity.
 */
#include "tabwright/application/Document/CSVShownColumnPlacement.h"

#include "tabwright/application/Document/CSVDocument.h"

using namespace tabwright;

CSVShownColumnPlacement::CSVShownColumnPlacement(const CSVDocument &document)
{
    const qint64 width = std::max<qint64>(document.numberOfColumns(), 0);
    m_sourceOfField.assign(size_t(width), -1);
    const QList<qint64> storage = CSVDocument::storageIndexesOfColumns(document.tableColumns());
    for (qsizetype q = 0; q < storage.size(); ++q) {
        const qint64 index = storage.at(q);
        // The first shown column of a storage index wins; indexes at or past the document's column
        // count are ignored.
        if (index < width && m_sourceOfField[size_t(index)] < 0)
            m_sourceOfField[size_t(index)] = q;
    }
    m_shownCount = storage.size();
}

void CSVShownColumnPlacement::place(std::vector<QStringView> &stored, std::span<const QStringView> shown) const
{
    const auto count = qsizetype(shown.size());
    for (const qsizetype source : m_sourceOfField)
        stored.push_back(source >= 0 && source < count ? shown[size_t(source)] : QStringView());
    // Fields past the shown columns follow in their order: with 3 shown columns and a 5-field row,
    // fields 3 and 4 are appended after the storage fields.
    for (qsizetype extra = m_shownCount; extra < count; ++extra)
        stored.push_back(shown[size_t(extra)]);
}

bool CSVShownColumnPlacement::keepsRows() const
{
    if (m_shownCount != qsizetype(m_sourceOfField.size()))
        return false;
    for (size_t index = 0; index < m_sourceOfField.size(); ++index) {
        if (m_sourceOfField[index] != qsizetype(index))
            return false;
    }
    return true;
}

CSVRowArray CSVShownColumnPlacement::placedRows(const CSVRowArray &rows) const
{
    if (keepsRows())
        return rows;
    CSVRowBuilder builder(true);
    CSVRowArray placed;
    placed.reserve(rows.size());
    std::vector<QStringView> shown;
    std::vector<QStringView> stored;
    for (const CSVRowPointer &row : rows) {
        shown.clear();
        for (qsizetype field = 0; field < row->size(); ++field)
            shown.push_back(row->at(field));
        stored.clear();
        place(stored, shown);
        placed.append(builder.makeRowOfFields(stored));
    }
    return placed;
}
