// Index sets written out as ranges, for test tables.
#pragma once

#include "IndexSet.h"

#include <initializer_list>

inline IndexSet indexSetOf(std::initializer_list<IndexRange> ranges)
{
    IndexSet set;
    for (IndexRange range : ranges)
        set.addIndexesInRange(range);
    return set;
}
