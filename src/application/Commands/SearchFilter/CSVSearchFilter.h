// Which rows the toolbar search filter shows: those whose text contains the
// search text as plain text, ignoring case and accents. Either all fields
// joined by one space are searched (so a search text can span two adjacent
// fields) or only the fields of the chosen storage indexes, each on its own.
// A pass over a million rows runs in parallel chunks, each folding into a
// buffer of its own, and allocates nothing per row. Stateless.
#pragma once

#include "tabwright/application/Document/CSVRow.h"

#include <QList>

namespace CSVSearchFilter {

// The rows that match, in their order. An empty `storageIndexes` searches
// all fields; an empty search text matches every row.
CSVRowArray matchingRows(const CSVRowArray &rows, const QString &searchText, const QList<qint64> &storageIndexes);

} // namespace CSVSearchFilter
