/*
 * Tests the array helpers on small fixtures: selection by index sets, checks by object identity,
 * filtering by dynamic class, matching by key or key path, joining, string search, exact decimal
 * sums, selectors given as member pointers or lambdas, deep copies and type conformance. `row()`
 * wraps each `Row` in a new shared pointer, so rows with equal fields are still distinct objects.
 * That is what separates the identity helpers from equality. The `Shape` hierarchy exercises class
 * filtering.
 */
#include "tabwright/FoundationExtensions/Collections/BRTNSArray_Extension.h"

#include "IndexSets.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace tabwright;

namespace {

using namespace BRTNSArray_Extension;

// A row of fields with an identity, as the document keeps its rows.
struct Row
{
    QStringList fields;
    // `QStringList::value` gives an empty string when there is no field, so a row without fields
    // has an empty first field.
    QString first() const { return fields.value(0); }
    // Parses the second field. It gives nullopt when that field is missing or not an integer: "36"
    // gives 36, "x" gives nullopt. The helpers below drop such nullopt answers.
    std::optional<int> number() const
    {
        bool ok = false;
        const int n = fields.value(1).toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    }
    // Indexes directly, so `index` must already exist in `fields`.
    void setField(int index, const QString &text) { fields[index] = text; }
};

struct Shape { virtual ~Shape() = default; };
struct Circle : Shape {};
// `Disc` derives from `Circle`, so filtering for `Circle` keeps discs too.
struct Disc : Circle {};

using RowPtr = std::shared_ptr<Row>;

// Each call makes a new object, so `row({"x"})` twice gives equal contents but two identities.
RowPtr row(QStringList fields)
{
    return std::make_shared<Row>(Row{std::move(fields)});
}

TEST(BRTNSArray_Extension, ArrayFromIndexes)
{
    const QStringList names{"a", "b", "c", "d", "e"};
    struct Case { IndexSet indexes; QStringList expected; };
    // Indexes given out of order, {4, 0, 2}, still come back in ascending order as a, c, e.
    // `IndexRange{1, 3}` starts at 1 with length 3, giving b, c, d.
    const Case cases[] = {
        {IndexSet(), {}},
        {indexSetOf({{4, 1}, {0, 1}, {2, 1}}), {"a", "c", "e"}},
        {IndexSet(IndexRange{1, 3}), {"b", "c", "d"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(arrayFromIndexes(names, c.indexes), c.expected) << qPrintable(c.indexes.description());
    EXPECT_EQ(arrayFromIndexes(QStringList(), IndexSet()), QStringList());
    // Index 5 is past the end of five names, so the call throws even though index 1 is valid.
    EXPECT_THROW(arrayFromIndexes(names, indexSetOf({{1, 1}, {5, 1}})), ProgrammerError);
}

TEST(BRTNSArray_Extension, ReversedArray)
{
    EXPECT_EQ(reversedArray(QList<int>{}), QList<int>{});
    EXPECT_EQ(reversedArray(QList<int>{1}), QList<int>{1});
    EXPECT_EQ(reversedArray(QList<int>{1, 2, 3}), (QList<int>{3, 2, 1}));
}

TEST(BRTNSArray_Extension, IdentityHelpersCompareTheVeryObject)
{
    const RowPtr a = row({"x"}), b = row({"x"}), c = row({"y"});
    const RowPtr equalToA = row({"x"});
    const QList<RowPtr> rows{a, b, a, c};

    EXPECT_EQ(indexSetForObjects(rows, QList<RowPtr>{a}), IndexSet(0)) << "only the first index of a";
    // b is at 1 and c is at 3. `equalToA` is equal to a but is not a, so it adds nothing, leaving
    // {1, 3}.
    EXPECT_EQ(indexSetForObjects(rows, QList<RowPtr>{c, equalToA, b}), indexSetOf({{1, 1}, {3, 1}}));
    EXPECT_TRUE(indexSetForObjects(rows, QList<RowPtr>{}).isEmpty());

    EXPECT_TRUE(containsObjectIdenticalTo(rows, b));
    EXPECT_FALSE(containsObjectIdenticalTo(rows, equalToA));

    // Both occurrences of a, at 0 and 2, are removed.
    EXPECT_EQ(arrayByRemovingObjectIdenticalTo(rows, a), (QList<RowPtr>{b, c}));
    EXPECT_EQ(arrayByRemovingObjectIdenticalTo(rows, equalToA), rows);

    EXPECT_TRUE(isIdenticalToArray(rows, QList<RowPtr>{a, b, a, c}));
    // The lists have the same length, but the second element is only equal, not identical, so the
    // result is false.
    EXPECT_FALSE(isIdenticalToArray(rows, QList<RowPtr>{a, equalToA, a, c}));
    EXPECT_FALSE(isIdenticalToArray(rows, QList<RowPtr>{a, b, a}));

    struct Case { QList<RowPtr> other; bool expected; };
    // Each list must appear as a subsequence by identity. {b, a} uses positions 1 then 2, and {a,
    // a} uses 0 then 2. {c, a} fails because nothing follows c at 3, and {a, a, a} needs three a's
    // where there are two.
    const Case inOrder[] = {
        {{}, true}, {{a, c}, true}, {{b, a}, true}, {{a, a}, true},
        {{c, a}, false}, {{a, a, a}, false}, {{equalToA}, false},
    };
    for (const Case &c : inOrder)
        EXPECT_EQ(containsObjectsInOrder(rows, c.other), c.expected) << c.other.size();
}

TEST(BRTNSArray_Extension, IndexSetForObjectsOfAMillionRowsIsOnePass)
{
    QList<Row *> rows;
    // The vector is never resized after this, so the pointers taken below stay valid.
    std::vector<Row> storage(1'000'000);
    for (Row &r : storage)
        rows.append(&r);
    // Takes indexes 10 through 999,989, leaving ten rows at each end; the result must collapse to
    // one range.
    const QList<Row *> selected = rows.mid(10, 999'980);
    const IndexSet found = indexSetForObjects(rows, selected);
    EXPECT_EQ(found.ranges(), (std::vector<IndexRange>{{10, 999'980}}));
}

TEST(BRTNSArray_Extension, SelectionByClassAndKey)
{
    Circle circle;
    Disc disc;
    Shape shape;
    // The null entry and the plain `Shape` are both left out of any class filter.
    const QList<Shape *> shapes{&shape, &disc, nullptr, &circle};
    EXPECT_EQ(arrayWithObjectsOfClass<Circle>(shapes), (QList<Circle *>{&disc, &circle}));
    EXPECT_EQ(arrayWithObjectsOfClass<Disc>(shapes), (QList<Disc *>{&disc}));
    EXPECT_TRUE(arrayWithObjectsOfClass<Circle>(QList<Shape *>{}).isEmpty());

    const RowPtr ada = row({"Ada", "36"}), grace = row({"Grace", "x"}), ada2 = row({"Ada", "7"});
    const QList<RowPtr> rows{ada, grace, ada2};
    // Order is kept, so `ada` comes before `ada2`.
    EXPECT_EQ(arrayFromArrayForKeyMatching(rows, &Row::first, QString("Ada")), (QList<RowPtr>{ada, ada2}));
    // Nil matches nothing, not even elements whose answer is nil.
    const QList<Shape *> withNull{&shape, nullptr};
    EXPECT_TRUE(arrayFromArrayForKeyMatching(withNull, [](Shape *s) { return s; }, static_cast<Shape *>(nullptr)).isEmpty());
    // An invalid `QVariant` counts as nil, so it matches nothing, even itself.
    EXPECT_TRUE(arrayFromArrayForKeyMatching(rows, [](const RowPtr &) { return QVariant(); }, QVariant()).isEmpty());
    // Every row has two fields, so every row matches.
    EXPECT_EQ(arrayFromArrayForKeyPathMatching(rows, [](const RowPtr &r) { return r->fields.size(); }, 2), rows);
    // Grace's number is nullopt, so grace is dropped and only rows with a non-nil answer remain.
    EXPECT_EQ(arrayFromArrayForKeyPath(rows, &Row::number), (QList<RowPtr>{ada, ada2}));

    EXPECT_EQ(firstObject(rows), ada);
    EXPECT_EQ(firstObject(QList<RowPtr>{}), nullptr);
    EXPECT_EQ(anyObject(QList<Shape *>{}), nullptr);
}

TEST(BRTNSArray_Extension, Joining)
{
    struct Case { QStringList names; QString comma, commaAndAnd; };
    // Two names take a bare " and "; three or more take a comma before "and".
    const Case cases[] = {
        {{}, "", ""},
        {{"a"}, "a", "a"},
        {{"a", "b"}, "a, b", "a and b"},
        {{"a", "b", "c"}, "a, b, c", "a, b, and c"},
        {{"a", "b", "c", "d"}, "a, b, c, d", "a, b, c, and d"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(componentsJoinedByComma(c.names), c.comma);
        EXPECT_EQ(componentsJoinedByCommaAndAnd(c.names), c.commaAndAnd);
    }
}

TEST(BRTNSArray_Extension, IndexOfString)
{
    // 42 is an integer and the fourth entry is invalid, so neither can match a search string.
    const QVariantList mixed{42, "Name", QVariant(), "name", "City"};
    struct Case { QString search; Qt::CaseSensitivity cs; std::optional<IndexRange> range; qint64 expected; };
    const Case cases[] = {
        {"name", Qt::CaseSensitive, std::nullopt, 3},
        {"NAME", Qt::CaseInsensitive, std::nullopt, 1},
        {"42", Qt::CaseSensitive, std::nullopt, NotFound}, // not a string element
        {"xxCityxx", Qt::CaseSensitive, IndexRange{2, 4}, 4},
        {"Street", Qt::CaseSensitive, std::nullopt, NotFound},
    };
    for (const Case &c : cases)
        EXPECT_EQ(indexOfString(mixed, c.search, c.cs, c.range), c.expected) << qPrintable(c.search);
    EXPECT_EQ(indexOfString(QStringList{"a", "b"}, "b"), 1);
}

TEST(BRTNSArray_Extension, DecimalSumIsExactAndRunsFromTheLastElement)
{
    const auto sum = [](const QList<double> &values) {
        return decimalNumberSumForSelector(values, [](double v) { return v; });
    };
    // Expects exactly 0.3, which adding the two doubles in binary would not give.
    EXPECT_EQ(sum({0.1, 0.2}).toString(), "0.3");
    // A zero sum equals a default `DecimalNumber`, the same value an empty list gives below.
    EXPECT_EQ(sum({0.1, 0.2, -0.3}), DecimalNumber());
    EXPECT_EQ(sum({1.1, 2.2, 3.3}).toString(), "6.6");

    // 38 digits are kept, so the order tells: from the last element, the two
    // halves make 1 before the large number is reached; from the first, each
    // half would round it up on its own, giving ...002.
    const QList<DecimalNumber> halves{*DecimalNumber::fromString("1e37"), *DecimalNumber::fromString("0.5"),
                                      *DecimalNumber::fromString("0.5")};
    EXPECT_EQ(decimalNumberSumForSelector(halves, std::identity()).toString(),
              "10000000000000000000000000000000000001");

    // The nullopt element is skipped, so 0.25 + 0.5 gives 0.75.
    const QList<std::optional<double>> withNil{0.25, std::nullopt, 0.5};
    EXPECT_EQ(decimalNumberSumForSelector(withNil, std::identity()).toString(), "0.75") << "nil answers are skipped";
    // The true sum is one past the `quint64` maximum, 18446744073709551616, which only the decimal
    // can hold.
    const QList<quint64> large{std::numeric_limits<quint64>::max(), 1};
    EXPECT_EQ(decimalNumberSumForSelector(large, std::identity()).toString(), "18446744073709551616");
}

TEST(BRTNSArray_Extension, SelectorsAsCallables)
{
    const RowPtr ada = row({"Ada", "36"}), grace = row({"Grace", "x"}), ada2 = row({"Ada", "7"});
    const QList<RowPtr> rows{ada, grace, ada2};

    // Numbering starts at 0 and is followed by ". ".
    EXPECT_EQ(numberedArrayDescribedBySelector(rows, &Row::first), (QStringList{"0. Ada", "1. Grace", "2. Ada"}));
    // Grace's nullopt answer is dropped, leaving 36 and 7.
    EXPECT_EQ(arrayByPerformingSelector(rows, &Row::number), (QList<int>{36, 7}));
    // Arguments after the selector are passed to every call.
    EXPECT_EQ(arrayByPerformingSelector(rows, [](const RowPtr &r, const QString &suffix) { return r->first() + suffix; },
                                        QString("!")),
              (QList<QString>{"Ada!", "Grace!", "Ada!"}));
    // The set keeps "Ada" once.
    EXPECT_EQ(setByPerformingSelector(rows, &Row::first), (QSet<QString>{"Ada", "Grace"}));
    // 36 + 7 = 43; grace adds nothing.
    EXPECT_EQ(decimalNumberSumForSelector(rows, &Row::number), DecimalNumber(43));
    EXPECT_EQ(decimalNumberSumForSelector(QList<RowPtr>{}, &Row::number), DecimalNumber());

    const auto byName = indexBySelector(rows, &Row::first);
    EXPECT_EQ(byName.size(), 2);
    EXPECT_EQ(byName.value("Ada"), ada2) << "a later element replaces an earlier one";
    // With offset 100, ada maps to 136 and ada2 to 107. Grace's nullopt key is left out of the
    // hash.
    const auto byNumber = indexBySelector(rows, [](const RowPtr &r, int offset) {
        return r->number() ? std::optional<int>(*r->number() + offset) : std::nullopt;
    }, 100);
    EXPECT_EQ(byNumber, (QHash<int, RowPtr>{{136, ada}, {107, ada2}}));

    // Writes "?" into field 0 of every row; `grace` changes because the list holds the same shared
    // objects.
    makeObjectsPerformSelectorWithObjectWithObject(rows, &Row::setField, 0, QString("?"));
    EXPECT_EQ(grace->fields, (QStringList{"?", "x"}));
    QStringList seen;
    // `flag` reaches every call. Field 1 is unchanged because the `setField` call above wrote only
    // field 0.
    makeObjectsPerformSelectorWithBool(rows, [&](const RowPtr &r, bool flag) { seen << r->fields[1] + (flag ? "+" : "-"); }, true);
    EXPECT_EQ(seen, (QStringList{"36+", "x+", "7+"}));

    // Removes every element equal to "a", not only the first.
    EXPECT_EQ(arrayByRemovingObject(QStringList{"a", "b", "a"}, QString("a")), QStringList{"b"});
}

TEST(BRTNSArray_Extension, NullSharedPointerAnswersAreNil)
{
    const RowPtr ada = row({"Ada", "36"}), grace = row({"Grace", "x"});
    const QList<RowPtr> rows{ada, grace};
    // A null `RowPtr` counts as nil and is dropped, so only grace, whose number is nullopt,
    // remains.
    const auto selfUnlessNumbered = [](const RowPtr &r) { return r->number() ? RowPtr() : r; };
    EXPECT_EQ(arrayByPerformingSelector(rows, selfUnlessNumbered), QList<RowPtr>{grace});
    EXPECT_EQ(arrayFromArrayForKeyPath(rows, selfUnlessNumbered), QList<RowPtr>{grace});
    // A null `QSharedPointer` is dropped in the same way; grace gives a non-null copy, so one
    // element remains.
    const auto selfOrNull = [](const RowPtr &r) { return r->number() ? QSharedPointer<Row>() : QSharedPointer<Row>(new Row(*r)); };
    EXPECT_EQ(arrayByPerformingSelector(rows, selfOrNull).size(), 1);
}

TEST(BRTNSArray_Extension, DeepCopies)
{
    const QVariantList nested{"a", QVariantList{"b", 2}, QVariantMap{{"k", "b"}}};
    QVariantList copy = deepMutableCopy(nested);
    copy[1] = QVariantList{"changed"};
    // Replacing an element of the copy leaves the nested list in `nested` as it was.
    EXPECT_EQ(nested.at(1), (QVariantList{"b", 2})) << "the original stays as it was";

    // A value replaces the element, and nullopt leaves it as it is. The expected result shows
    // replacement reaching into nested lists and map values.
    const auto replaceB = [](const QVariant &e) -> std::optional<QVariant> {
        return e == QVariant("b") ? std::optional<QVariant>("B") : std::nullopt;
    };
    EXPECT_EQ(deepCopyWithReplacementFunction(nested, replaceB),
              (QVariantList{"a", QVariantList{"B", 2}, QVariantMap{{"k", "B"}}}));
}

TEST(BRTNSArray_Extension, UniformTypeConformance)
{
    // The leading 7 is not a string. Each case expects the first string that conforms, so
    // "public.data" gives "public.png".
    const QVariantList types{7, "public.png", "public.comma-separated-values-text", "public.utf8-plain-text"};
    struct Case { QString type; QString expected; };
    const Case cases[] = {
        {"public.text", "public.comma-separated-values-text"},
        {"public.plain-text", "public.utf8-plain-text"},
        {"public.image", "public.png"},
        {"public.data", "public.png"},
        {"com.example.unknown", QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UTIConformsTo(types, c.type), c.expected) << qPrintable(c.type);
        // `containsUTIConformsTo` is true exactly when `UTIConformsTo` gives a non-null string.
        EXPECT_EQ(containsUTIConformsTo(types, c.type), !c.expected.isNull()) << qPrintable(c.type);
    }
    // An empty list gives a null string, not only an empty one.
    EXPECT_TRUE(UTIConformsTo(QStringList{}, "public.text").isNull());
}

} // namespace
