// The complement of an index set within a range, built range by range so that
// it costs as many steps as the set has ranges, not as it has indexes.
#pragma once

#include "tabwright/platform/IndexSet.h"

namespace BRTNSIndexSet_Extension {

// Every index of `range` that `self` does not hold; indexes of `self` outside
// the range are ignored. An empty range gives an empty set.
tabwright::IndexSet invertedIndexSetForRange(const tabwright::IndexSet &self, tabwright::IndexRange range);

} // namespace BRTNSIndexSet_Extension
