// A set of non-negative indexes (rows, columns) kept as sorted, disjoint,
// non-adjacent ranges, so a selection of a million consecutive rows is one
// range. A plain value type; copies are independent. Indexes run from 0 to
// NotFound - 1; NotFound answers "none" wherever an index is asked for.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <QString>

#include <iterator>
#include <vector>

namespace tabwright {

struct IndexRange
{
    qint64 location = 0;
    qint64 length = 0;

    qint64 end() const { return location + length; } // one past the last index
    bool operator==(const IndexRange &) const = default;
};

class IndexSet
{
public:
    IndexSet() = default;
    explicit IndexSet(qint64 index);
    explicit IndexSet(IndexRange range);
    static IndexSet indexSetWithIndexesInRange(IndexRange range) { return IndexSet(range); }

    // Indexes outside 0 ..< NotFound, and ranges that reach past it, throw
    // a ProgrammerError ("NSRangeException") and leave the set unchanged.
    void addIndex(qint64 index) { addIndexesInRange({index, 1}); }
    void addIndexesInRange(IndexRange range);
    void addIndexes(const IndexSet &other);
    void removeIndex(qint64 index) { removeIndexesInRange({index, 1}); }
    void removeIndexesInRange(IndexRange range);
    void removeIndexes(const IndexSet &other);
    void removeAllIndexes();

    // Moves every index >= `index` by `delta`. Moving up opens an empty gap
    // of `delta` at `index` (a range across it is split); moving down first
    // drops the indexes in [index + delta, index) that the move covers.
    // Indexes that would leave 0 ..< NotFound are dropped.
    void shiftIndexesStartingAtIndexBy(qint64 index, qint64 delta);

    bool isEmpty() const { return m_ranges.empty(); }
    qint64 count() const { return m_count; }
    qint64 countOfIndexesInRange(IndexRange range) const;

    bool containsIndex(qint64 index) const;
    bool containsIndexesInRange(IndexRange range) const;
    bool containsIndexes(const IndexSet &other) const;
    bool intersectsIndexesInRange(IndexRange range) const;

    qint64 firstIndex() const { return isEmpty() ? NotFound : m_ranges.front().location; }
    qint64 lastIndex() const { return isEmpty() ? NotFound : m_ranges.back().end() - 1; }
    qint64 indexGreaterThanIndex(qint64 index) const;
    qint64 indexGreaterThanOrEqualToIndex(qint64 index) const;
    qint64 indexLessThanIndex(qint64 index) const;
    qint64 indexLessThanOrEqualToIndex(qint64 index) const;

    const std::vector<IndexRange> &ranges() const { return m_ranges; }

    // Every index in ascending order, for range-for loops.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = qint64;
        using difference_type = std::ptrdiff_t;
        using pointer = const qint64 *;
        using reference = qint64;

        const_iterator() = default;
        qint64 operator*() const { return m_index; }
        const_iterator &operator++();
        const_iterator operator++(int);
        bool operator==(const const_iterator &other) const = default;

    private:
        friend class IndexSet;
        const_iterator(const std::vector<IndexRange> *ranges, std::size_t range);
        const std::vector<IndexRange> *m_ranges = nullptr;
        std::size_t m_range = 0;
        qint64 m_index = 0;
    };
    const_iterator begin() const { return const_iterator(&m_ranges, 0); }
    const_iterator end() const { return const_iterator(&m_ranges, m_ranges.size()); }

    bool operator==(const IndexSet &other) const { return m_ranges == other.m_ranges; }

    // "(0-4, 8, 10-12)": for logs and test failures.
    QString description() const;

private:
    // First range whose end is at or after `index` (may touch it).
    std::vector<IndexRange>::const_iterator firstRangeEndingAtOrAfter(qint64 index) const;

    std::vector<IndexRange> m_ranges;
    qint64 m_count = 0;
};

} // namespace tabwright
