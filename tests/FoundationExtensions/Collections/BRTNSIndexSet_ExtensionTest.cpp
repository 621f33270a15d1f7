#include "BRTNSIndexSet_Extension.h"

#include "IndexSets.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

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
    // Select all but three of ten million rows, then invert: a few ranges in,
    // a few ranges out, whatever the number of indexes.
    const IndexSet selection = indexSetOf({{0, 4'000'000}, {4'000'001, 3'000'000}, {7'000'002, 2'999'997}});
    QElapsedTimer timer;
    timer.start();
    const IndexSet inverted = invertedIndexSetForRange(selection, {0, 10'000'000});
    EXPECT_LT(timer.elapsed(), 50);
    EXPECT_EQ(inverted, indexSetOf({{4'000'000, 1}, {7'000'001, 1}, {9'999'999, 1}}));
}

} // namespace
