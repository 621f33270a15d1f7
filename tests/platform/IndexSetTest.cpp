/*
 * Tests IndexSet, which holds non-negative 64-bit indexes as sorted (location, length) ranges with
 * no two ranges touching. Table-driven edits compare the exact ranges after adds, removes and
 * shifts. Queries must answer NotFound past either end. Further tests cover iteration and
 * description, a million adds that stay one range, 3000 random edits checked against a std::set,
 * and out-of-range edits that throw a ProgrammerError named NSRangeException and leave the set
 * unchanged.
 */
#include "tabwright/platform/IndexSet.h"

#include "IndexSets.h"
#include "tabwright/platform/ProgrammerError.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

using namespace tabwright;

namespace {

using Ranges = std::vector<IndexRange>;

// One edit scenario: the start ranges, the edit applied, and the ranges expected after merging.
struct EditCase
{
    const char *name;
    Ranges start;
    std::function<void(IndexSet &)> edit;
    Ranges expected;
};

TEST(IndexSet, EditsKeepRangesSortedAndMerged)
{
    // For example, "add bridging two" starts with 0-2 and 5-7. Adding 3-4 fills the gap, so the
    // result is the single range {0, 8}. "remove across ranges" removes 2-10 and keeps 0-1 and
    // 11-12.
    const EditCase cases[] = {
        {"add to empty", {}, [](IndexSet &s) { s.addIndex(5); }, {{5, 1}}},
        {"add adjacent after", {{0, 5}}, [](IndexSet &s) { s.addIndex(5); }, {{0, 6}}},
        {"add adjacent before", {{5, 5}}, [](IndexSet &s) { s.addIndex(4); }, {{4, 6}}},
        {"add bridging two", {{0, 3}, {5, 3}}, [](IndexSet &s) { s.addIndexesInRange({3, 2}); }, {{0, 8}}},
        {"add spanning many", {{1, 1}, {3, 1}, {5, 1}, {20, 1}},
         [](IndexSet &s) { s.addIndexesInRange({0, 10}); }, {{0, 10}, {20, 1}}},
        {"add inside", {{0, 10}}, [](IndexSet &s) { s.addIndexesInRange({2, 3}); }, {{0, 10}}},
        {"add apart", {{0, 2}}, [](IndexSet &s) { s.addIndex(4); }, {{0, 2}, {4, 1}}},
        {"add empty range", {{0, 2}}, [](IndexSet &s) { s.addIndexesInRange({7, 0}); }, {{0, 2}}},
        {"remove splits", {{0, 10}}, [](IndexSet &s) { s.removeIndex(4); }, {{0, 4}, {5, 5}}},
        {"remove first", {{0, 10}}, [](IndexSet &s) { s.removeIndex(0); }, {{1, 9}}},
        {"remove across ranges", {{0, 3}, {5, 3}, {10, 3}},
         [](IndexSet &s) { s.removeIndexesInRange({2, 9}); }, {{0, 2}, {11, 2}}},
        {"remove absent", {{0, 3}}, [](IndexSet &s) { s.removeIndexesInRange({3, 5}); }, {{0, 3}}},
        {"remove all", {{0, 3}, {9, 1}}, [](IndexSet &s) { s.removeAllIndexes(); }, {}},
        {"add set", {{0, 2}}, [](IndexSet &s) { s.addIndexes(indexSetOf({{2, 1}, {8, 2}})); }, {{0, 3}, {8, 2}}},
        {"remove set", {{0, 10}}, [](IndexSet &s) { s.removeIndexes(indexSetOf({{0, 1}, {8, 1}})); },
         {{1, 7}, {9, 1}}},
        // Shifting as rows are inserted (positive) or deleted (negative).
        {"shift up splits", {{0, 10}}, [](IndexSet &s) { s.shiftIndexesStartingAtIndexBy(5, 3); },
         {{0, 5}, {8, 5}}},
        {"shift up at start", {{2, 2}}, [](IndexSet &s) { s.shiftIndexesStartingAtIndexBy(2, 1); }, {{3, 2}}},
        {"shift up after last", {{2, 2}}, [](IndexSet &s) { s.shiftIndexesStartingAtIndexBy(4, 10); }, {{2, 2}}},
        {"shift down joins", {{0, 5}, {8, 5}}, [](IndexSet &s) { s.shiftIndexesStartingAtIndexBy(8, -3); },
         {{0, 10}}},
        {"shift down drops covered", {{0, 10}}, [](IndexSet &s) { s.shiftIndexesStartingAtIndexBy(6, -2); },
         {{0, 8}}},
        {"shift down below zero", {{0, 2}, {5, 3}}, [](IndexSet &s) { s.shiftIndexesStartingAtIndexBy(6, -7); },
         {{0, 1}}},
        {"shift up past the end", {{0, 1}, {NotFound - 3, 3}},
         [](IndexSet &s) { s.shiftIndexesStartingAtIndexBy(NotFound - 2, 1); }, {{0, 1}, {NotFound - 3, 1}, {NotFound - 1, 1}}},
    };
    for (const EditCase &c : cases) {
        IndexSet set = indexSetOf(c.start);
        c.edit(set);
        EXPECT_EQ(set, indexSetOf(c.expected)) << c.name << ": " << qPrintable(set.description());
        // Comparing the ranges exactly catches a set that holds the right indexes but leaves
        // adjacent ranges unmerged.
        EXPECT_EQ(set.ranges(), c.expected) << c.name;
        qint64 count = 0;
        for (const IndexRange &range : c.expected)
            count += range.length;
        // The count is summed from the expected lengths, so it is checked independently of the
        // set's own bookkeeping.
        EXPECT_EQ(set.count(), count) << c.name;
    }
}

TEST(IndexSet, QueriesAnswerNotFoundAtTheEdges)
{
    const IndexSet set = indexSetOf({{2, 3}, {10, 1}}); // 2, 3, 4, 10
    struct Query
    {
        const char *name;
        qint64 answer;
        qint64 expected;
    };
    // Query arguments may lie outside the valid range (-5, NotFound) and are answered rather than
    // refused. "count in 3..11" is the range {3, 8}, covering 3-10, and so counts 3, 4 and 10.
    const Query queries[] = {
        {"first", set.firstIndex(), 2},
        {"last", set.lastIndex(), 10},
        {"greater than 4", set.indexGreaterThanIndex(4), 10},
        {"greater than 2", set.indexGreaterThanIndex(2), 3},
        {"greater than 10", set.indexGreaterThanIndex(10), NotFound},
        {"greater than -5", set.indexGreaterThanIndex(-5), 2},
        {">= 5", set.indexGreaterThanOrEqualToIndex(5), 10},
        {">= 3", set.indexGreaterThanOrEqualToIndex(3), 3},
        {"less than 10", set.indexLessThanIndex(10), 4},
        {"less than 2", set.indexLessThanIndex(2), NotFound},
        {"less than 0", set.indexLessThanIndex(0), NotFound},
        {"<= 9", set.indexLessThanOrEqualToIndex(9), 4},
        {"<= 3", set.indexLessThanOrEqualToIndex(3), 3},
        {"<= NotFound", set.indexLessThanOrEqualToIndex(NotFound), 10},
        {"count in 0..5", set.countOfIndexesInRange({0, 5}), 3},
        {"count in 3..11", set.countOfIndexesInRange({3, 8}), 3},
        {"empty first", IndexSet().firstIndex(), NotFound},
        {"empty last", IndexSet().lastIndex(), NotFound},
        {"empty greater", IndexSet().indexGreaterThanIndex(0), NotFound},
    };
    for (const Query &q : queries)
        EXPECT_EQ(q.answer, q.expected) << q.name;

    EXPECT_TRUE(set.containsIndex(3));
    EXPECT_FALSE(set.containsIndex(5));
    // Unlike the edits tested below, a query for -1 answers false instead of throwing.
    EXPECT_FALSE(set.containsIndex(-1));
    EXPECT_TRUE(set.containsIndexesInRange({2, 3}));
    // The range {2, 4} reaches index 5, which the set lacks. The range {5, 6} reaches 10, so it
    // intersects, while {5, 5} stops at 9.
    EXPECT_FALSE(set.containsIndexesInRange({2, 4}));
    EXPECT_TRUE(set.containsIndexes(indexSetOf({{3, 2}, {10, 1}})));
    EXPECT_FALSE(set.containsIndexes(indexSetOf({{3, 2}, {11, 1}})));
    EXPECT_TRUE(set.intersectsIndexesInRange({5, 6}));
    EXPECT_FALSE(set.intersectsIndexesInRange({5, 5}));
}

TEST(IndexSet, IteratesEveryIndexInOrder)
{
    // Ranges given out of order are sorted. The description writes runs as "a-b" and single
    // indexes alone.
    const IndexSet set = indexSetOf({{7, 1}, {0, 3}, {20, 2}});
    std::vector<qint64> seen(set.begin(), set.end());
    EXPECT_EQ(seen, (std::vector<qint64>{0, 1, 2, 7, 20, 21}));
    EXPECT_EQ(set.description(), "(0-2, 7, 20-21)");
    const IndexSet empty;
    EXPECT_EQ(empty.begin(), empty.end());
}

TEST(IndexSet, AMillionRowSelectionIsOneRange)
{
    IndexSet set;
    // Adding in descending order extends the existing range at its start each time, so the set
    // stays one range. Removing an inner index then splits it into two.
    for (qint64 row = 999999; row >= 0; --row)
        set.addIndex(row);
    EXPECT_EQ(set.ranges().size(), 1u);
    EXPECT_EQ(set.count(), 1000000);
    set.removeIndex(500000);
    EXPECT_EQ(set.ranges().size(), 2u);
    EXPECT_EQ(set.count(), 999999);
}

TEST(IndexSet, AgreesWithAPlainSetUnderRandomEdits)
{
    std::set<qint64> reference;
    IndexSet set;
    // A fixed seed makes every run identical, so a failing step can be replayed. The result skips
    // the lowest 8 bits, which repeat with short periods in a power-of-two linear congruential
    // generator.
    quint32 seed = 12345;
    auto next = [&seed](quint32 bound) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<qint64>((seed >> 8) % bound);
    };
    for (int step = 0; step < 3000; ++step) {
        const qint64 location = next(200);
        // Lengths run from 0 to 5, so empty ranges are exercised too.
        const qint64 length = next(6);
        switch (next(3)) {
        case 0:
            set.addIndexesInRange({location, length});
            for (qint64 i = location; i < location + length; ++i)
                reference.insert(i);
            break;
        case 1:
            set.removeIndexesInRange({location, length});
            for (qint64 i = location; i < location + length; ++i)
                reference.erase(i);
            break;
        default: {
            // delta lies in -3..3, zero included.
            const qint64 delta = next(7) - 3;
            set.shiftIndexesStartingAtIndexBy(location, delta);
            std::set<qint64> shifted;
            for (qint64 i : reference) {
                // This models a shift in the reference set. Indexes below location + min(delta, 0)
                // stay. Those at or past location move by delta and are dropped if they fall below
                // 0. For a negative delta, those between vanish: with location 10 and delta -3,
                // indexes 7-9 go and 10 becomes 7.
                if (i < location + std::min<qint64>(delta, 0))
                    shifted.insert(i);
                else if (i >= location && i + delta >= 0)
                    shifted.insert(i + delta);
            }
            reference = shifted;
        }
        }
        ASSERT_EQ(std::vector<qint64>(set.begin(), set.end()),
                  std::vector<qint64>(reference.begin(), reference.end()))
            << "step " << step << ": " << qPrintable(set.description());
        ASSERT_EQ(set.count(), static_cast<qint64>(reference.size()));
        // After every step the stored ranges must still be separated, so a missed merge fails here
        // even when the indexes match.
        for (std::size_t r = 1; r < set.ranges().size(); ++r)
            ASSERT_LT(set.ranges()[r - 1].end(), set.ranges()[r].location) << "ranges touch";
    }
}

TEST(IndexSet, RefusesIndexesOutsideTheValidRange)
{
    IndexSet set = indexSetOf({{1, 2}});
    // Each call is refused: a negative index, NotFound itself, a range {NotFound - 1, 2} running
    // past NotFound, a negative length, and a negative shift start.
    const std::function<void()> refused[] = {
        [&] { set.addIndex(-1); },
        [&] { set.addIndex(NotFound); },
        [&] { set.addIndexesInRange({NotFound - 1, 2}); },
        [&] { set.removeIndexesInRange({0, -1}); },
        [&] { set.shiftIndexesStartingAtIndexBy(-1, 1); },
    };
    for (const auto &call : refused) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const ProgrammerError &error) {
            EXPECT_EQ(error.name(), "NSRangeException");
        }
    }
    // The refused calls must have left the set as it was.
    EXPECT_EQ(set, indexSetOf({{1, 2}}));
    set.addIndex(NotFound - 1); // the largest valid index
    EXPECT_EQ(set.lastIndex(), NotFound - 1);
}

} // namespace
