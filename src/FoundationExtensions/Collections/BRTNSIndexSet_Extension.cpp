/*
 * Complements an index set within a range by walking the set's ranges, starting from the first one
 * that reaches the range start.
 */
#include "tabwright/FoundationExtensions/Collections/BRTNSIndexSet_Extension.h"

#include <algorithm>

using namespace tabwright;

IndexSet BRTNSIndexSet_Extension::invertedIndexSetForRange(const IndexSet &self, IndexRange range)
{
    IndexSet inverted;
    if (range.length <= 0)
        return inverted;
    const std::vector<IndexRange> &held = self.ranges();
    // The ranges must be sorted and apart. For held [2,5) and [8,10) in range {0,12}, the gaps
    // {0,2}, {5,3} and {10,2} are added.
    auto it = std::upper_bound(held.begin(), held.end(), range.location,
                               [](qint64 location, const IndexRange &r) { return location < r.end(); });
    qint64 gapStart = range.location;
    for (; it != held.end() && it->location < range.end(); ++it) {
        if (it->location > gapStart)
            inverted.addIndexesInRange({gapStart, it->location - gapStart});
        gapStart = std::max(gapStart, it->end());
    }
    if (gapStart < range.end())
        inverted.addIndexesInRange({gapStart, range.end() - gapStart});
    return inverted;
}
