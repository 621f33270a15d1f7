// Index sets written out as ranges, for test tables.
#pragma once

#include "tabwright/platform/IndexSet.h"

#include <initializer_list>
#include <ranges>

template<std::ranges::input_range Ranges>
IndexSet indexSetOf(const Ranges &ranges)
{
    IndexSet set;
    for (IndexRange range : ranges)
        set.addIndexesInRange(range);
    return set;
}

inline IndexSet indexSetOf(std::initializer_list<IndexRange> ranges)
{
    return indexSetOf<std::initializer_list<IndexRange>>(ranges);
}
