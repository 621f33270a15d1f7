/*
 * Checks moveObjectsAtIndexesToIndex, which takes the items at an IndexSet out of a list and puts
 * them back, in their old order, at a drop gap counted in the list's original positions. For
 * example, in "around the gap" items 1 and 4 of 0..5 move to gap 3 and land just before the old
 * item 3. A gap below 0 counts as 0, and a gap past the end counts as the end. Every case runs on
 * both a QList and a std::vector. An index outside the list throws ProgrammerError before anything
 * moves.
 */
#include "tabwright/FoundationExtensions/Collections/MoveObjectsAtIndexes.h"

#include "IndexSets.h"

#include <QList>
#include <gtest/gtest.h>

#include <vector>

using namespace tabwright;

namespace {
// Each value equals its starting index, so an expected list reads as the original positions in
// their new order.
QList<int> count(int n)
{
    QList<int> list;
    for (int i = 0; i < n; ++i)
        list.append(i);
    return list;
}
} // namespace

TEST(MoveObjectsAtIndexes, MovesToTheDropGap)
{
    struct Case
    {
        const char *what;
        int size;
        IndexSet moved;
        qint64 drop;
        QList<int> expected;
    };
    const Case cases[] = {
        {"two first down", 5, indexSetOf({{0, 2}}), 4, {2, 3, 0, 1, 4}},
        {"block down in a longer list", 8, indexSetOf({{2, 2}}), 6, {0, 1, 4, 5, 2, 3, 6, 7}},
        {"one up to the top", 5, indexSetOf({{3, 1}}), 0, {3, 0, 1, 2, 4}},
        {"scattered, kept in order", 5, indexSetOf({{0, 1}, {2, 1}}), 4, {1, 3, 0, 2, 4}},
        {"around the gap", 6, indexSetOf({{1, 1}, {4, 1}}), 3, {0, 2, 1, 4, 3, 5}},
        {"to the end", 5, indexSetOf({{1, 1}}), 5, {0, 2, 3, 4, 1}},
        {"past the end", 5, indexSetOf({{1, 1}}), 99, {0, 2, 3, 4, 1}},
        {"negative gap counts as 0", 5, indexSetOf({{2, 1}}), -3, {2, 0, 1, 3, 4}},
        {"onto its own gap", 5, indexSetOf({{2, 1}}), 2, {0, 1, 2, 3, 4}},
        {"nothing to move", 3, IndexSet(), 0, {0, 1, 2}},
    };
    // Each case starts again from a fresh list, once as a QList and once as a std::vector, so both
    // container kinds must give the same order.
    for (const Case &c : cases) {
        QList<int> list = count(c.size);
        moveObjectsAtIndexesToIndex(list, c.moved, c.drop);
        EXPECT_EQ(list, c.expected) << c.what;

        const QList<int> original = count(c.size);
        std::vector<int> vector(original.begin(), original.end());
        moveObjectsAtIndexesToIndex(vector, c.moved, c.drop);
        EXPECT_EQ(QList<int>(vector.begin(), vector.end()), c.expected) << c.what << " (std::vector)";
    }
}

TEST(MoveObjectsAtIndexes, AnIndexOutsideTheListLeavesItUnchanged)
{
    QList<int> list = count(3);
    EXPECT_THROW(moveObjectsAtIndexesToIndex(list, indexSetOf({{1, 1}, {3, 1}}), 0), ProgrammerError);
    EXPECT_EQ(list, count(3));
}
