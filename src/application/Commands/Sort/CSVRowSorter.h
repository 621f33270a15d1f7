// Orders rows by one field through the user's locale collation: as text
// (case ignored, accents count) or in natural order (runs of digits compared
// by their value, as a file browser orders names). Each row's key is made
// once (an ICU sort key), so a million rows cost one key per row and
// byte comparisons, most of them of the keys' first eight bytes held as one
// number. Keys are made and sorted in pieces on every core, and the pieces
// merged. Stateless; rows shorter than the column sort as empty.
#pragma once

#include "tabwright/application/Document/CSVRow.h"

#include <QLocale>

namespace CSVRowSorter {

enum class Order { Text, Natural };

// A new list of the same row objects, ordered by the field at `storageIndex`.
// Rows whose keys compare equal keep their order in both directions.
// `threads` 0 uses every core; the benchmark compares with 1.
CSVRowArray sortedRows(const CSVRowArray &rows, qint64 storageIndex, bool ascending, Order order,
                       const QLocale &locale = QLocale(), int threads = 0);

} // namespace CSVRowSorter
