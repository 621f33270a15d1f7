// Where the fields of rows that come in the order of the shown columns
// (pasted or imported text: what the user sees is what the text lines up
// with) go in a document's rows. Field q goes to the storage index of the
// q-th shown column; fields beyond the shown columns go to new storage
// columns after the last one, in their order; storage indexes no column
// shows (removed columns) get empty fields. A snapshot of the document's
// columns when made; const, so a reader may place rows on several threads.
#pragma once

#include "tabwright/application/Document/CSVRow.h"

#include <span>
#include <vector>

class CSVDocument;

class CSVShownColumnPlacement
{
public:
    explicit CSVShownColumnPlacement(const CSVDocument &document);

    // Appends to `stored` the fields of the stored row made of `shown`, as
    // views of `shown`'s fields.
    void place(std::vector<QStringView> &stored, std::span<const QStringView> shown) const;
    // New rows holding the placed fields of `rows`; the rows themselves when
    // every storage column is shown in storage order, as placing then only
    // pads them (which inserting them does).
    CSVRowArray placedRows(const CSVRowArray &rows) const;

private:
    bool keepsRows() const;

    // The position among the shown fields of each storage index's field,
    // -1 for an index no column shows.
    std::vector<qsizetype> m_sourceOfField;
    qsizetype m_shownCount = 0;
};
