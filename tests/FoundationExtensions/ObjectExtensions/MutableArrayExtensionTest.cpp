/*
 * Checks the mutable-array helpers through a typed suite over QList<QString> and
 * std::vector<QString>, so each operation is shown to behave alike on both. Cases cover positional
 * insertion with range checks, adding only absent elements, in-place reversal and appending a set.
 * They also cover replacing a range by transformed elements, where a nil result or a thrown
 * exception must leave the list untouched. A second group uses shared_ptr rows and raw pointers to
 * show which helpers compare by value and which by identity.
 */
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTNSMutableArray_Extension.h"
#include "CapturedMessages.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

using namespace tabwright;

using namespace BRTNSMutableArray_Extension;

namespace {

using Row = std::shared_ptr<QStringList>;

// Each call allocates a new row, so two rows with the same fields are equal in content but
// distinct objects.
Row makeRow(const QStringList &fields)
{
    return std::make_shared<QStringList>(fields);
}

template<class List>
class ArrayHelpers : public ::testing::Test {};

using ListTypes = ::testing::Types<QList<QString>, std::vector<QString>>;
TYPED_TEST_SUITE(ArrayHelpers, ListTypes);

TYPED_TEST(ArrayHelpers, InsertsARunBeforeAnIndex)
{
    // Each case inserts objects before index into a fresh a, b, c; index 1 with x, y gives a, x,
    // y, b, c, and an empty run leaves the list as it was.
    const struct { TypeParam objects; qsizetype index; TypeParam expected; } cases[] = {
        {{"x", "y"}, 0, {"x", "y", "a", "b", "c"}},
        {{"x", "y"}, 1, {"a", "x", "y", "b", "c"}},
        {{"x", "y"}, 3, {"a", "b", "c", "x", "y"}}, // at the count: appends
        {{}, 1, {"a", "b", "c"}},
        {{}, 3, {"a", "b", "c"}},
    };
    for (const auto &c : cases) {
        TypeParam list = {"a", "b", "c"};
        insertObjectsFromArrayAtIndex(list, c.objects, c.index);
        EXPECT_EQ(list, c.expected) << "index " << c.index;
    }
}

TYPED_TEST(ArrayHelpers, InsertingBeyondTheCountRaisesAndChangesNothing)
{
    // Valid insertion indexes run from 0 to the count, 3 here; one past it and a negative index
    // must both raise, with the list left as it was.
    for (qsizetype index : {qsizetype(4), qsizetype(-1)}) {
        TypeParam list = {"a", "b", "c"};
        try {
            insertObjectsFromArrayAtIndex(list, TypeParam{"x"}, index);
            ADD_FAILURE() << "no exception for " << index;
        } catch (const ProgrammerError &error) {
            EXPECT_EQ(error.name(), "NSRangeException");
        }
        EXPECT_EQ(list, (TypeParam{"a", "b", "c"}));
    }
}

TYPED_TEST(ArrayHelpers, InsertsItselfIntoItself)
{
    TypeParam list = {"a", "b"};
    // The list as its own source is read as it was before the insertion: a, b with a, b inserted
    // at 1 gives a, a, b, b.
    insertObjectsFromArrayAtIndex(list, list, 1);
    EXPECT_EQ(list, (TypeParam{"a", "a", "b", "b"}));
}

TYPED_TEST(ArrayHelpers, AddsOnlyAbsentObjectsInOrder)
{
    TypeParam list = {"a"};
    addObjectIfAbsent(list, QStringLiteral("a"));
    // Duplicates inside the argument count too: once b is added the second b is skipped, so only b
    // and c join a.
    addObjectsFromArrayIfAbsent(list, TypeParam{"b", "a", "b", "c"});
    EXPECT_EQ(list, (TypeParam{"a", "b", "c"}));
    addObjectsFromArrayIfAbsent(list, list);
    EXPECT_EQ(list, (TypeParam{"a", "b", "c"}));
}

TYPED_TEST(ArrayHelpers, ReversesInPlace)
{
    const struct { TypeParam before, after; } cases[] = {
        {{}, {}},
        {{"a"}, {"a"}},
        {{"a", "b"}, {"b", "a"}},
        {{"a", "b", "c"}, {"c", "b", "a"}}, // the middle stays
        {{"a", "b", "c", "d"}, {"d", "c", "b", "a"}},
    };
    for (auto c : cases) {
        // Reverses the case's own copy; the loop variable is taken by value because the case table
        // is const.
        reverse(c.before);
        EXPECT_EQ(c.before, c.after);
    }
}

TYPED_TEST(ArrayHelpers, AddsTheMembersOfASetInItsOrder)
{
    TypeParam list = {"z"};
    // std::set iterates in sorted order, so c, a, b are appended as a, b, c; the empty set appends
    // nothing.
    addObjectsFromSet(list, std::set<QString>{"c", "a", "b"});
    addObjectsFromSet(list, std::set<QString>{});
    EXPECT_EQ(list, (TypeParam{"z", "a", "b", "c"}));
}

TYPED_TEST(ArrayHelpers, ReplacesARangeByTheTransformedElements)
{
    TypeParam list = {"a", "b", "c", "d"};
    // Location 1 and length 2 cover b and c only; the name argument is only used in messages.
    replaceObjectsInRangeByApplyingSelector(list, 1, 2, [](const QString &s) { return s.toUpper(); }, u"uppercaseString");
    EXPECT_EQ(list, (TypeParam{"a", "B", "C", "d"}));
    // A zero-length range starting at the count is accepted and changes nothing.
    replaceObjectsInRangeByApplyingSelector(list, 4, 0, [](const QString &s) { return s; }, u"self");
    EXPECT_EQ(list, (TypeParam{"a", "B", "C", "d"}));
}

TYPED_TEST(ArrayHelpers, ANilResultFailsTheWholeReplacement)
{
    TypeParam list = {"a", "b", "c", "d"};
    // Returning std::nullopt counts as nil; the log line names the element's index, 2 for c, and
    // the selector name.
    const auto nilForC = [](const QString &s) -> std::optional<QString> {
        if (s == "c")
            return std::nullopt;
        return s.toUpper();
    };
    CapturedMessages log;
    try {
        replaceObjectsInRangeByApplyingSelector(list, 0, 4, nilForC, u"uppercaseUnlessC");
        ADD_FAILURE() << "no exception";
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.name(), "NSInvalidArgumentException");
    }
    EXPECT_EQ(list, (TypeParam{"a", "b", "c", "d"}));
    EXPECT_EQ(log.lines(), QStringList{"Object at index 2 returned nil from uppercaseUnlessC"});
}

TYPED_TEST(ArrayHelpers, AnExceptionFromTheTransformLeavesTheListUnchanged)
{
    TypeParam list = {"a", "b", "c"};
    const auto failOnB = [](const QString &s) {
        if (s == "b")
            throw std::runtime_error("refused");
        return s + s;
    };
    // The transform throws on b after a has already been transformed, yet nothing is written; the
    // list stays as it was.
    EXPECT_THROW(replaceObjectsInRangeByApplyingSelector(list, 0, 3, failOnB, u"doubled"), std::runtime_error);
    EXPECT_EQ(list, (TypeParam{"a", "b", "c"}));
    // Location 2 with length 2 ends past the three elements, and a negative location is refused
    // too; both raise ProgrammerError rather than the transform's exception, and leave the list
    // unchanged.
    EXPECT_THROW(replaceObjectsInRangeByApplyingSelector(list, 2, 2, failOnB, u"doubled"), ProgrammerError);
    EXPECT_THROW(replaceObjectsInRangeByApplyingSelector(list, -1, 1, failOnB, u"doubled"), ProgrammerError);
    EXPECT_EQ(list, (TypeParam{"a", "b", "c"}));
}

TEST(ObjectArrayHelpers, AddIfAbsentComparesObjectsByEqualityAndSkipsNil)
{
    std::vector<Row> rows = {makeRow({"a", "b"})};
    addObjectIfAbsent(rows, makeRow({"a", "b"})); // equal, though another object
    // A null pointer is skipped rather than added.
    addObjectIfAbsent(rows, nullptr);
    addObjectIfAbsent(rows, makeRow({"a"}));
    // Only the one-field row was added, so two rows remain.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(*rows[1], QStringList{"a"});
}

TEST(ObjectArrayHelpers, RemovesByIdentityNotEquality)
{
    const Row first = makeRow({"same"});
    const Row twin = makeRow({"same"});
    const Row other = makeRow({"other"});
    // first occurs twice and twin has equal content; removal drops both copies of first and keeps
    // twin, so matching is by pointer identity.
    QList<Row> rows = {first, twin, other, first};
    removeIdenticalObjectsFromArray(rows, QList<Row>{first});
    EXPECT_EQ(rows, (QList<Row>{twin, other}));
    removeIdenticalObjectsFromArray(rows, QList<Row>{});
    EXPECT_EQ(rows, (QList<Row>{twin, other}));

    QString a = "a", b = "b";
    std::vector<QString *> pointers = {&a, &b, &a};
    // With raw pointers, identity is the address: both &a entries go.
    removeIdenticalObjectsFromArray(pointers, std::vector<QString *>{&a});
    EXPECT_EQ(pointers, std::vector<QString *>{&b});
}

TEST(ObjectArrayHelpers, ReplacingWithNullPointerIsNil)
{
    std::vector<Row> rows = {makeRow({"a"}), makeRow({"b"})};
    const std::vector<Row> before = rows;
    CapturedMessages log;
    EXPECT_THROW(replaceObjectsInRangeByApplyingSelector(rows, 0, 2, [](const Row &row) {
        // A null shared_ptr result counts as nil, just as std::nullopt does for values; index 1 is
        // the row holding b.
        return row->first() == "b" ? Row() : makeRow({row->first() + "!"});
    }, u"exclaimed"), ProgrammerError);
    EXPECT_EQ(rows, before);
    EXPECT_EQ(log.lines(), QStringList{"Object at index 1 returned nil from exclaimed"});
}

} // namespace
