// One Find Next, Find All or Replace All pass over the shown rows, in
// pieces: walk()
// goes on from where it stopped until the rows end, the pattern fails or the
// caller asks for a pause (checked after every row). So a pass that takes
// long can hand its rest to a worker thread, which walks on with its own
// pattern while a progress sheet offers Cancel. The rows are the pass's own
// copy of the list; hits and replacements are only collected here, and the
// caller applies them on the main thread. Owned by whoever runs the pass
// (shared with the worker while it runs, used by one thread at a time).
#pragma once

#include "tabwright/application/Document/CSVFieldEdits.h"
#include "tabwright/application/Document/CSVRow.h"
#include "tabwright/platform/IndexSet.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class FindPattern;

class FindWalk
{
public:
    enum class Kind { FindNext, FindAll, ReplaceAll };

    FindWalk(Kind kind, CSVRowArray rows, const tabwright::IndexSet &searched, std::vector<qint64> storageIndexes,
             QString replacement = {});
    // Find Next: from column position `firstColumn` of `firstRow` on; with
    // `wrap` a pass that finds nothing there searches all rows once more.
    static FindWalk findNext(CSVRowArray rows, const tabwright::IndexSet &searched, std::vector<qint64> storageIndexes,
                             qint64 firstRow, qint64 firstColumn, bool wrap);

    // True once the pass is over: every row walked, or the pattern failed
    // (failure() says why). False when `shouldPause` stopped it.
    bool walk(FindPattern &pattern, const std::function<bool()> &shouldPause,
              const std::function<void(qint64 rowsDone)> &progress = {});

    Kind kind() const { return m_kind; }
    const CSVRowArray &rows() const { return m_rows; }
    qint64 rowCount() const { return m_rowCount; }
    qint64 rowsDone() const { return m_rowsDone; }
    const std::optional<QString> &failure() const { return m_failure; }
    // Rows with a hit (Find All: one per row) and their line numbers.
    const tabwright::IndexSet &hitRows() const { return m_hitRows; }
    const QList<quint64> &lines() const { return m_lines; }
    // Find Next: the hit's row and column position, if it found one.
    std::optional<std::pair<qint64, qint64>> hit() const { return m_hit; }
    // Replace All: every hit field with every match replaced.
    CSVFieldEdits takeEdits() { return std::move(m_edits); }

private:
    // Visits one row's fields; false when the pattern failed.
    bool walkRow(FindPattern &pattern, qint64 row);

    Kind m_kind;
    CSVRowArray m_rows;
    std::vector<tabwright::IndexRange> m_ranges;
    std::vector<qint64> m_storageIndexes;
    QString m_replacement;
    size_t m_range = 0;
    qint64 m_row = 0;
    qint64 m_rowCount = 0;
    qint64 m_rowsDone = 0;
    qint64 m_firstColumn = 0; // for the first row walked only
    std::optional<QString> m_failure;
    std::optional<std::pair<qint64, qint64>> m_hit;
    tabwright::IndexSet m_hitRows;
    QList<quint64> m_lines;
    CSVFieldEdits m_edits;
};
