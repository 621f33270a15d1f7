// Finds the rows of a table that repeat, as a whole or in one column, in one
// pass: a hash of the compared content, then exact comparison within a
// bucket. A plain value that only reads the rows it is given, so it may run
// on a worker thread over a snapshot of a document's row list.
//
// Equality: all columns = the same number of fields and the same text in
// each (case and diacritics count); one column = the same text at that
// storage index, where a field past a short row's end is "missing": equal
// to another missing field, never to the empty text.
#pragma once

#include "tabwright/application/Document/CSVRow.h"
#include "tabwright/platform/IndexSet.h"

#include <functional>
#include <optional>
#include <vector>

class DuplicateRowScan
{
public:
    enum class Mode {
        // Marks every row that has an equal row above it: removing the
        // marked rows keeps the first occurrence of each group.
        Remove,
        // Marks every row of a group of two or more equal rows.
        Show,
    };
    // The column choice that compares whole rows.
    static constexpr qint64 AllColumns = -1;

    // Told, as each row is taken up, how many rows that makes (1 to the row
    // count): once per row.
    using ProgressHandler = std::function<void(qint64 processedRows)>;
    // Asked now and then whether to give up.
    using CancelTest = std::function<bool()>;

    DuplicateRowScan(Mode mode, qint64 column) : m_mode(mode), m_column(column) {}

    Mode mode() const { return m_mode; }
    // AllColumns or a storage index.
    qint64 column() const { return m_column; }

    // The storage indexes of the marked rows, or nothing when cancelled.
    std::optional<IndexSet> markedRowIndexes(const CSVRowArray &rows, const ProgressHandler &progress = {},
                                             const CancelTest &isCancelled = {}) const;
    // For each row, the index of the first row equal to it (its own index
    // when no row above is equal), or nothing when cancelled. The mode plays
    // no part.
    std::optional<std::vector<qint64>> firstEqualRows(const CSVRowArray &rows, const ProgressHandler &progress = {},
                                                      const CancelTest &isCancelled = {}) const;

    // Whether the two rows count as equal under this scan's column choice.
    bool rowsAreEqual(const CSVRow &a, const CSVRow &b) const;
    // A hash that agrees with rowsAreEqual().
    size_t hashOfRow(const CSVRow &row, size_t seed) const;

    // How many rows pass between two cancel tests.
    static constexpr qint64 CancelTestInterval = 1024;

private:
    Mode m_mode;
    qint64 m_column;
};
