#include "tabwright/FoundationExtensions/Collections/BRTNSIndexSet_Extension.h"

#include "IndexSets.h"

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

using BRTNSIndexSet_Extension::invertedIndexSetForRange;

TEST(BRTNSIndexSet_Extension, InvertedWithinARange)
{
    struct Case { const char *name; IndexSet set; IndexRange range; IndexSet expected; };
    const Case cases[] = {
        {"holes", indexSetOf({{1, 1}, {3, 1}}), {0, 5}, indexSetOf({{0, 1}, {2, 1}, {4, 1}})},
        {"outside ignored", indexSetOf({{1, 1}, {3, 1}, {9, 4}, {20, 1}}), {0, 5}, indexSetOf({{0, 1}, {2, 1}, {4, 1}})},
        {"range not at 0", indexSetOf({{0, 3}, {6, 2}}), {2, 8}, indexSetOf({{3, 3}, {8, 2}})},
        {"straddling both ends", indexSetOf({{0, 4}, {8, 5}}), {2, 8}, indexSetOf({{4, 4}})},
        {"empty set", IndexSet(), {2, 3}, indexSetOf({{2, 3}})},
        {"all held", indexSetOf({{0, 10}}), {2, 3}, IndexSet()},
        {"empty range", indexSetOf({{1, 1}}), {0, 0}, IndexSet()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(invertedIndexSetForRange(c.set, c.range), c.expected)
            << c.name << ": " << qPrintable(invertedIndexSetForRange(c.set, c.range).description());
}

TEST(BRTNSIndexSet_Extension, MillionRowSelectionStaysCheap)
{
    // Select all but three of 9 * 10^18 rows, then invert: a few ranges in,
    // a few ranges out. A walk over the indexes would never end; the time
    // of ten million is measured in bench/index_set_bench.
    constexpr qint64 E18 = 1'000'000'000'000'000'000;
    const IndexSet selection = indexSetOf({{0, 4 * E18}, {4 * E18 + 1, 3 * E18}, {7 * E18 + 2, 2 * E18 - 3}});
    const IndexSet inverted = invertedIndexSetForRange(selection, {0, 9 * E18});
    EXPECT_EQ(inverted, indexSetOf({{4 * E18, 1}, {7 * E18 + 1, 1}, {9 * E18 - 1, 1}}));
    EXPECT_EQ(inverted.ranges().size(), 3u);
}

} // namespace
