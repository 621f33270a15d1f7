/*
 * Walks a snapshot of rows over index ranges in pieces. The constructor clips the searched set to
 * the snapshot, and findNext() reorders the ranges to begin at the start row, appending every
 * range again when wrapping. walk() resumes from the saved range, row and first column, stopping
 * on a Find Next hit, a pattern failure or a requested pause. walkRow() visits fields in the given
 * column order and collects hits, line numbers and replacement edits.
 */
#include "tabwright/application/Commands/FindReplace/FindWalk.h"

#include "tabwright/application/Commands/FindReplace/FindPattern.h"

using namespace tabwright;

FindWalk::FindWalk(Kind kind, CSVRowArray rows, const IndexSet &searched, std::vector<qint64> storageIndexes,
                   QString replacement)
    : m_kind(kind)
    , m_rows(std::move(rows))
    , m_storageIndexes(std::move(storageIndexes))
    , m_replacement(std::move(replacement))
{
    const qint64 count = m_rows.size();
    for (const IndexRange &range : searched.ranges()) {
        // Clipping example with 10 rows: ranges [2,5) and [8,15) become [2,5) and [8,10), giving
        // m_rowCount 3 + 2 = 5.
        const qint64 end = std::min(range.end(), count);
        // The first range that starts at or beyond the row count ends the clipping.
        if (range.location >= end)
            break;
        m_ranges.push_back({range.location, end - range.location});
        m_rowCount += end - range.location;
    }
    if (!m_ranges.empty())
        m_row = m_ranges.front().location;
}

FindWalk FindWalk::findNext(CSVRowArray rows, const IndexSet &searched, std::vector<qint64> storageIndexes,
                            qint64 firstRow, qint64 firstColumn, bool wrap)
{
    // The constructor has already clipped the ranges to the snapshot.
    FindWalk walk(Kind::FindNext, std::move(rows), searched, std::move(storageIndexes));
    // The rows from the first one on, then (wrapping) all of them again.
    std::vector<IndexRange> ranges;
    for (const IndexRange &range : walk.m_ranges) {
        // With ranges [0,5) and [8,10) and firstRow 3, this gives [3,5) and [8,10); wrapping
        // appends both full ranges, for 2 + 2 + 5 + 2 = 11 rows.
        if (range.end() <= firstRow)
            continue;
        const qint64 start = std::max(range.location, firstRow);
        ranges.push_back({start, range.end() - start});
    }
    // The start column applies only when firstRow is itself searched; otherwise the walk begins on
    // a later row, at its first column.
    if (ranges.empty() || ranges.front().location != firstRow)
        firstColumn = 0;
    walk.m_firstColumn = firstColumn;
    if (wrap)
        ranges.insert(ranges.end(), walk.m_ranges.begin(), walk.m_ranges.end());
    // The count is recomputed so that rows visited twice when wrapping are counted twice, which
    // keeps progress and the pause check consistent.
    walk.m_rowCount = 0;
    for (const IndexRange &range : ranges)
        walk.m_rowCount += range.length;
    walk.m_ranges = std::move(ranges);
    walk.m_row = walk.m_ranges.empty() ? 0 : walk.m_ranges.front().location;
    return walk;
}

bool FindWalk::walk(FindPattern &pattern, const std::function<bool()> &shouldPause,
                    const std::function<void(qint64)> &progress)
{
    // A failed walk stays over on every later call.
    if (m_failure)
        return true;
    for (; m_range < m_ranges.size(); ++m_range) {
        const IndexRange &range = m_ranges[m_range];
        // A row of -1, or one outside this range, restarts the range at its beginning.
        if (m_row < range.location || m_row >= range.end())
            m_row = range.location;
        while (m_row < range.end()) {
            // On a hit the row is not advanced, so m_row still names the hit's row.
            if (!walkRow(pattern, m_row) || m_hit)
                return true;
            ++m_row;
            ++m_rowsDone;
            m_firstColumn = 0;
            if (progress)
                progress(m_rowsDone);
            // The pause is taken only while rows remain. If the finished row ended its range, the
            // range is advanced here, because the for loop's increment does not run on return;
            // otherwise the resumed walk would restart that whole range.
            if (shouldPause && shouldPause() && m_rowsDone < m_rowCount) {
                if (m_row >= range.end()) {
                    ++m_range;
                    m_row = -1;
                }
                return false;
            }
        }
        m_row = -1; // the next range starts at its beginning
    }
    return true;
}

bool FindWalk::walkRow(FindPattern &pattern, qint64 row)
{
    const CSVRowPointer &fields = m_rows.at(row);
    bool marked = false;
    // `position` indexes the visible column order; m_storageIndexes maps each position to the
    // field's index in the row.
    for (size_t position = size_t(m_firstColumn); position < m_storageIndexes.size(); ++position) {
        const qint64 storageIndex = m_storageIndexes[position];
        // A field missing from a short row never matches.
        if (storageIndex < 0 || storageIndex >= fields->size())
            continue;
        const QStringView field = fields->at(storageIndex);
        const bool found = pattern.matches(field);
        std::optional<QString> result;
        if (found && m_kind == Kind::ReplaceAll)
            result = pattern.replaced(field, m_replacement);
        // Any failure other than InvalidPattern stops the walk with the pattern's message.
        if (pattern.failure() != FindPattern::Failure::None && pattern.failure() != FindPattern::Failure::InvalidPattern) {
            m_failure = pattern.failureMessage();
            return false;
        }
        if (!found || (m_kind == Kind::ReplaceAll && !result))
            continue;
        if (m_kind == Kind::FindNext) {
            // The hit holds the column position, not the storage index.
            m_hit = std::make_pair(row, qint64(position));
            return true;
        }
        if (!marked) {
            m_hitRows.addIndex(row);
            m_lines.append(quint64(row) + 1);
            marked = true;
        }
        if (m_kind == Kind::FindAll)
            break; // one hit marks the row
        // The edit keeps the row object, the storage index and the new text; the caller applies it
        // later.
        m_edits.append(fields, storageIndex, *result);
    }
    return true;
}
