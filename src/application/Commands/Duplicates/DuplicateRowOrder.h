// The order in which the duplicate rows view lists its rows: ascending by the
// compared text (every field joined by a space, or the chosen column's field)
// in the user's locale, ignoring case; rows that tie there but differ as
// exact text are ordered by their exact fields, so that each group of equal
// rows stands together; equal rows keep their storage order.
// A function over the rows it is given; safe on any thread (each call has
// its own collator), so it runs on the scan's worker.
#pragma once

#include "tabwright/application/Document/CSVRow.h"

namespace DuplicateRowOrder {

// `rows` in storage order; `column` is DuplicateRowScan::AllColumns or a
// storage index. Answers the same row objects, sorted.
CSVRowArray sortedRows(const CSVRowArray &rows, qint64 column);

} // namespace DuplicateRowOrder
