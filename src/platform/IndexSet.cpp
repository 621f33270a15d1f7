/*
 * Keeps the set's sorted, disjoint, non-adjacent ranges and a running count through every change.
 * Adding and removing find the affected run of ranges by binary search, replace it with merged or
 * trimmed pieces in one erase and insert, and adjust m_count by the difference. Shifting rebuilds
 * the list in order through appendMerging and then recounts. Queries binary-search the ranges by
 * their ends, and the iterator walks each range one index at a time.
 */
#include "tabwright/platform/IndexSet.h"

#include "tabwright/platform/ProgrammerError.h"

#include <QStringList>

#include <algorithm>

namespace tabwright {

namespace {

void checkRange(IndexRange range)
{
    // The end check is written as a subtraction so it cannot overflow once length is known to be
    // non-negative. The check runs before any change, so a raised error leaves the set as it was.
    if (range.location < 0 || range.length < 0 || range.location > NotFound - range.length)
        ProgrammerError::raise(QStringLiteral("NSRangeException"),
                               QStringLiteral("Range {%1, %2} lies outside the valid indexes")
                                   .arg(range.location)
                                   .arg(range.length));
}

// Appends keeping the ranges disjoint and non-adjacent; `range` must not
// start before the last one.
void appendMerging(std::vector<IndexRange> &ranges, IndexRange range)
{
    if (range.length <= 0)
        return;
    // Touching ranges merge too: a last range of {0,3} and a new {3,2} become {0,5}, which keeps
    // the ranges non-adjacent.
    if (!ranges.empty() && ranges.back().end() >= range.location) {
        IndexRange &last = ranges.back();
        last.length = std::max(last.end(), range.end()) - last.location;
        return;
    }
    ranges.push_back(range);
}

qint64 totalLength(const std::vector<IndexRange> &ranges)
{
    qint64 total = 0;
    for (const IndexRange &range : ranges)
        total += range.length;
    return total;
}

} // namespace

IndexSet::IndexSet(qint64 index)
{
    addIndex(index);
}

IndexSet::IndexSet(IndexRange range)
{
    addIndexesInRange(range);
}

std::vector<IndexRange>::const_iterator IndexSet::firstRangeEndingAtOrAfter(qint64 index) const
{
    return std::lower_bound(m_ranges.begin(), m_ranges.end(), index,
                            [](const IndexRange &range, qint64 i) { return range.end() < i; });
}

void IndexSet::addIndexesInRange(IndexRange range)
{
    checkRange(range);
    if (range.length == 0)
        return;
    // Every range that overlaps or touches `range` merges with it.
    const auto first = firstRangeEndingAtOrAfter(range.location);
    // Ranges that start at or before range.end() still touch it. With {0,3},{5,2}, adding {3,2}
    // absorbs both into {0,7}, and the count grows by 7 - 5 = 2.
    const auto last = std::upper_bound(first, m_ranges.cend(), range.end(),
                                       [](qint64 end, const IndexRange &r) { return end < r.location; });
    qint64 start = range.location;
    qint64 end = range.end();
    qint64 absorbed = 0;
    for (auto it = first; it != last; ++it) {
        start = std::min(start, it->location);
        end = std::max(end, it->end());
        absorbed += it->length;
    }
    const auto at = m_ranges.erase(first, last);
    m_ranges.insert(at, IndexRange{start, end - start});
    m_count += end - start - absorbed;
}

void IndexSet::removeIndexesInRange(IndexRange range)
{
    checkRange(range);
    if (range.length == 0)
        return;
    // Unlike adding, only strict overlaps count here: first is the first range ending after
    // range.location, and last is the first range starting at or after range.end().
    auto first = std::lower_bound(m_ranges.cbegin(), m_ranges.cend(), range.location,
                                  [](const IndexRange &r, qint64 i) { return r.end() <= i; });
    const auto last = std::lower_bound(first, m_ranges.cend(), range.end(),
                                       [](const IndexRange &r, qint64 end) { return r.location < end; });
    if (first == last)
        return;
    // At most two pieces survive: the head of the first range and the tail of the last. Removing
    // {3,2} from {0,10} keeps {0,3} and {5,5}, and the count goes from 10 to 8.
    std::vector<IndexRange> kept;
    if (first->location < range.location)
        kept.push_back({first->location, range.location - first->location});
    const IndexRange lastRange = *(last - 1);
    if (lastRange.end() > range.end())
        kept.push_back({range.end(), lastRange.end() - range.end()});
    for (auto it = first; it != last; ++it)
        m_count -= it->length;
    m_count += totalLength(kept);
    const auto at = m_ranges.erase(first, last);
    m_ranges.insert(at, kept.begin(), kept.end());
}

void IndexSet::addIndexes(const IndexSet &other)
{
    for (const IndexRange &range : other.m_ranges)
        addIndexesInRange(range);
}

void IndexSet::removeIndexes(const IndexSet &other)
{
    for (const IndexRange &range : other.m_ranges)
        removeIndexesInRange(range);
}

void IndexSet::removeAllIndexes()
{
    m_ranges.clear();
    m_count = 0;
}

void IndexSet::shiftIndexesStartingAtIndexBy(qint64 index, qint64 delta)
{
    if (index < 0)
        ProgrammerError::raise(QStringLiteral("NSRangeException"),
                               QStringLiteral("Cannot shift indexes from %1").arg(index));
    if (delta == 0 || isEmpty())
        return;
    // Clearing the covered span first means every moved range starts at or after index + delta,
    // past everything kept below it, which appendMerging requires.
    if (delta < 0) {
        const qint64 coveredStart = std::max<qint64>(0, index + delta);
        removeIndexesInRange({coveredStart, index - coveredStart});
    }
    std::vector<IndexRange> shifted;
    shifted.reserve(m_ranges.size() + 1);
    for (const IndexRange &range : m_ranges) {
        if (range.end() <= index) {
            shifted.push_back(range);
            continue;
        }
        // A range that crosses index is split: shifting {0,10} at 4 by 2 gives {0,4} and {6,6}.
        if (range.location < index)
            appendMerging(shifted, {range.location, index - range.location});
        qint64 start = std::max(range.location, index);
        qint64 end = range.end();
        if (delta > 0) {
            // Because the ranges are sorted, this range and all later ones would land at or beyond
            // NotFound, so they are dropped together. Range ends are clamped to NotFound.
            if (start >= NotFound - delta)
                break;
            start += delta;
            end = end > NotFound - delta ? NotFound : end + delta;
        } else {
            // Indexes pushed below 0 are dropped. At index 2 by -5, {3,4} becomes {0,2}, so only 5
            // and 6 survive, as 0 and 1. A range lying wholly below 0 gets a non-positive length,
            // which appendMerging ignores.
            start = std::max<qint64>(0, start + delta);
            end += delta;
        }
        appendMerging(shifted, {start, end - start});
    }
    m_ranges = std::move(shifted);
    // The count is recomputed because clamping and the early break can drop indexes.
    m_count = totalLength(m_ranges);
}

qint64 IndexSet::countOfIndexesInRange(IndexRange range) const
{
    if (range.length <= 0)
        return 0;
    qint64 total = 0;
    // Sums each stored range's overlap with range, and stops at the first stored range that starts
    // at or past range.end().
    for (auto it = firstRangeEndingAtOrAfter(range.location); it != m_ranges.end() && it->location < range.end(); ++it)
        total += std::max<qint64>(0, std::min(it->end(), range.end()) - std::max(it->location, range.location));
    return total;
}

bool IndexSet::containsIndex(qint64 index) const
{
    return containsIndexesInRange({index, 1});
}

bool IndexSet::containsIndexesInRange(IndexRange range) const
{
    if (range.length <= 0 || range.location < 0)
        return false;
    const auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), range.location,
                                     [](const IndexRange &r, qint64 i) { return r.end() <= i; });
    // Stored ranges are non-adjacent, so a covered range must lie entirely inside the single range
    // that holds its first index.
    return it != m_ranges.end() && it->location <= range.location && it->end() >= range.end();
}

bool IndexSet::containsIndexes(const IndexSet &other) const
{
    return std::all_of(other.m_ranges.begin(), other.m_ranges.end(),
                       [this](const IndexRange &range) { return containsIndexesInRange(range); });
}

bool IndexSet::intersectsIndexesInRange(IndexRange range) const
{
    return countOfIndexesInRange(range) > 0;
}

qint64 IndexSet::indexGreaterThanOrEqualToIndex(qint64 index) const
{
    const auto it = std::lower_bound(m_ranges.begin(), m_ranges.end(), index,
                                     [](const IndexRange &r, qint64 i) { return r.end() <= i; });
    return it == m_ranges.end() ? NotFound : std::max(it->location, index);
}

qint64 IndexSet::indexGreaterThanIndex(qint64 index) const
{
    // Keeps index + 1 from reaching NotFound.
    return index >= NotFound - 1 ? NotFound : indexGreaterThanOrEqualToIndex(index + 1);
}

qint64 IndexSet::indexLessThanOrEqualToIndex(qint64 index) const
{
    // The last range that starts at or before `index`.
    const auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), index,
                                     [](qint64 i, const IndexRange &r) { return i < r.location; });
    // Returns index itself when it lies inside that range, otherwise that range's last index.
    return it == m_ranges.begin() ? NotFound : std::min((it - 1)->end() - 1, index);
}

qint64 IndexSet::indexLessThanIndex(qint64 index) const
{
    return index <= 0 ? NotFound : indexLessThanOrEqualToIndex(index - 1);
}

QString IndexSet::description() const
{
    QStringList parts;
    for (const IndexRange &range : m_ranges)
        parts << (range.length == 1 ? QString::number(range.location)
                                    : QStringLiteral("%1-%2").arg(range.location).arg(range.end() - 1));
    return QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
}

// An end position holds index 0, so end() compares equal to an iterator that has run off the last
// range, and begin() of an empty set equals end().
IndexSet::const_iterator::const_iterator(const std::vector<IndexRange> *ranges, std::size_t range)
    : m_ranges(ranges)
    , m_range(range)
    , m_index(range < ranges->size() ? (*ranges)[range].location : 0)
{
}

IndexSet::const_iterator &IndexSet::const_iterator::operator++()
{
    // Leaving a range jumps to the next range's first index, which skips the gap between them.
    if (++m_index >= (*m_ranges)[m_range].end()) {
        ++m_range;
        m_index = m_range < m_ranges->size() ? (*m_ranges)[m_range].location : 0;
    }
    return *this;
}

IndexSet::const_iterator IndexSet::const_iterator::operator++(int)
{
    const_iterator before = *this;
    ++*this;
    return before;
}

} // namespace tabwright
