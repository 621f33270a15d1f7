// Index sets written out as ranges, for test tables.
#pragma once

#include "tabwright/platform/IndexSet.h"

#include <initializer_list>
#include <ranges>

template<std::ranges::input_range Ranges>
tabwright::IndexSet indexSetOf(const Ranges &ranges)
{
    // Starts empty and adds each range in order; overlapping or repeated ranges add nothing twice.
    tabwright::IndexSet set;
    for (tabwright::IndexRange range : ranges)
        set.addIndexesInRange(range);
    return set;
}

inline tabwright::IndexSet indexSetOf(std::initializer_list<tabwright::IndexRange> ranges)
{
    // The explicit template argument picks the range overload instead of calling this one again.
    return indexSetOf<std::initializer_list<tabwright::IndexRange>>(ranges);
}
