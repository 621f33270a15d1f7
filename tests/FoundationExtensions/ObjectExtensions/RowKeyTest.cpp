/*
 * Tests the row key grammar. "allValues" answers all fields joined by single spaces, and
 * "objectAtIndex" followed by an integer answers that field, or an empty string when out of range;
 * any other key raises an undefined-key error. Each case runs over four row shapes: stored lists,
 * a vector, CompactRow handing out views into one buffer, and ComputedRow building each field on
 * request. Each shape is queried both by key string and by a RowKey parsed once, with a caller's
 * scratch buffer. The index is read by leadingIntValue, tested on its own, and the last tests
 * cover undefined keys on objects and the resource paths that bundle reports.
 */
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTNSObject_Extension.h"
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTRowKey.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QFile>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace tabwright;

using namespace BRTNSMutableArray_Extension;

namespace {

// A row that keeps all fields in one buffer and hands out views, as the
// document's compact rows do.
class CompactRow
{
public:
    // m_ends holds the cumulative end offset of each field, so fields "ab", "", "c" give text
    // "abc" and ends 2, 2, 3; an empty field survives only as a repeated offset.
    explicit CompactRow(const QStringList &fields)
    {
        for (const QString &field : fields) {
            m_text += field;
            m_ends.append(m_text.size());
        }
    }
    qsizetype size() const { return m_ends.size(); }
    // Slices between the previous end and this one: at(2) above is mid(2, 1), "c"; i must lie in 0
    // to size() - 1.
    QStringView at(qsizetype i) const
    {
        const qsizetype begin = i == 0 ? 0 : m_ends[i - 1];
        return QStringView(m_text).mid(begin, m_ends[i] - begin);
    }

private:
    QString m_text;
    QList<qsizetype> m_ends;
};

// A row whose fields are made on request.
class ComputedRow
{
public:
    explicit ComputedRow(const QStringList &fields) : m_fields(fields) {}
    qsizetype size() const { return m_fields.size(); }
    // Returns a new QString by value on each call rather than a reference into stored data.
    QString at(qsizetype i) const { return m_fields.at(i); }

private:
    QStringList m_fields;
};

// Each row type is built from the same field list, so the case table applies to all of them
// unchanged.
template<class Row> Row makeRow(const QStringList &fields);
template<> QStringList makeRow(const QStringList &fields) { return fields; }
template<> std::vector<QString> makeRow(const QStringList &fields) { return {fields.begin(), fields.end()}; }
template<> CompactRow makeRow(const QStringList &fields) { return CompactRow(fields); }
template<> ComputedRow makeRow(const QStringList &fields) { return ComputedRow(fields); }

struct KeyCase
{
    QStringList row;
    const char *key;
    const char *expected;
};

// Worked readings: an empty middle field gives a double space, "a b  c"; no digits after the
// prefix reads 0, so "objectAtIndexx" answers a; leading whitespace and a plus sign are skipped;
// reading stops at the first non-digit, so "1x5" is 1 and "0x2" is 0; a sign followed by a space
// reads 0; overlarge values clamp to the int32 range and fall outside the row.
const KeyCase keyCases[] = {
    {{"a", "b", "c"}, "allValues", "a b c"},
    {{}, "allValues", ""},
    {{"a b", "", "c"}, "allValues", "a b  c"},
    {{"only"}, "allValues", "only"},
    {{"a", "b", "c"}, "objectAtIndex0", "a"},
    {{"a", "b", "c"}, "objectAtIndex2", "c"},
    {{"a", "b", "c"}, "objectAtIndex3", ""},
    {{"a", "b", "c"}, "objectAtIndex-1", ""},
    {{"a", "b", "c"}, "objectAtIndex", "a"},
    {{"a", "b", "c"}, "objectAtIndexx", "a"},
    {{"a", "b", "c"}, "objectAtIndex 2", "c"},
    {{"a", "b", "c"}, "objectAtIndex\t\n1", "b"},
    {{"a", "b", "c"}, "objectAtIndex+1", "b"},
    {{"a", "b", "c"}, "objectAtIndex1x5", "b"},
    {{"a", "b", "c"}, "objectAtIndex0x2", "a"},
    {{"a", "b", "c"}, "objectAtIndex- 1", "a"},
    {{"a", "b", "c"}, "objectAtIndex99999999999", ""},
    {{"a", "b", "c"}, "objectAtIndex4294967296", ""}, // saturates, never wraps to 0
    {{"a", "b", "c"}, "objectAtIndex-4294967296", ""},
    {{}, "objectAtIndex0", ""},
};

template<class Row>
class RowKeyLookup : public ::testing::Test {};

using RowTypes = ::testing::Types<QStringList, std::vector<QString>, CompactRow, ComputedRow>;
TYPED_TEST_SUITE(RowKeyLookup, RowTypes);

TYPED_TEST(RowKeyLookup, AnswersTheKeyGrammar)
{
    for (const KeyCase &c : keyCases) {
        const TypeParam row = makeRow<TypeParam>(c.row);
        const QString key = QString::fromUtf8(c.key);
        QString scratch;
        EXPECT_EQ(valueForKey(row, key), QString::fromUtf8(c.expected)) << c.key << " on " << c.row.join('|').toStdString();
        // The parsed RowKey with a scratch buffer must answer exactly as the string path does.
        EXPECT_EQ(valueForKey(row, RowKey::parse(key), scratch), QString::fromUtf8(c.expected)) << c.key;
    }
}

TYPED_TEST(RowKeyLookup, OtherKeysAreRefusedByTheFields)
{
    const TypeParam row = makeRow<TypeParam>({"a", "b"});
    // Matching is exact and case-sensitive, with no trimming of spaces; an empty key is refused
    // too.
    for (const char *key : {"AllValues", "allvalues", "allValues ", " allValues", "ObjectAtIndex0",
                            "xobjectAtIndex0", "count", ""}) {
        try {
            valueForKey(row, QString::fromUtf8(key));
            ADD_FAILURE() << "no exception for " << key;
        } catch (const ProgrammerError &error) {
            EXPECT_EQ(error.name(), "KVO/Undefined Key");
            // The reason names QString for every row type in the suite, not the row's own type.
            EXPECT_EQ(error.reason(), QStringLiteral("QString KVO/Undefined Key: %1").arg(QString::fromUtf8(key)));
        }
    }
}

TYPED_TEST(RowKeyLookup, FieldForKeyAnswersTheFieldOrEmpty)
{
    const TypeParam row = makeRow<TypeParam>({"a", "b"});
    // fieldForKey only takes field keys: an index outside the row answers empty, while allValues
    // and an undefined key raise.
    EXPECT_EQ(fieldForKey(row, RowKey::fieldAt(1)), u"b");
    EXPECT_TRUE(fieldForKey(row, RowKey::fieldAt(2)).isEmpty());
    EXPECT_TRUE(fieldForKey(row, RowKey::fieldAt(-1)).isEmpty());
    EXPECT_THROW(fieldForKey(row, RowKey::parse(u"allValues")), ProgrammerError);
    EXPECT_THROW(fieldForKey(row, RowKey::parse(u"AllValues")), ProgrammerError);
}

TEST(RowKey, ParsesOnceIntoKindAndIndex)
{
    EXPECT_EQ(RowKey::parse(u"allValues").kind(), RowKey::Kind::AllValues);
    EXPECT_EQ(RowKey::parse(u"objectAtIndex12").kind(), RowKey::Kind::FieldIndex);
    EXPECT_EQ(RowKey::parse(u"objectAtIndex12").index(), 12);
    EXPECT_EQ(RowKey::parse(u"count").kind(), RowKey::Kind::Undefined);
    // An undefined key keeps its text, so the error can name it.
    EXPECT_EQ(RowKey::parse(u"count").undefinedKey(), "count");
    // A storage index given as a number reads as its formatted key would.
    EXPECT_EQ(RowKey::fieldAt(7).index(), RowKey::parse(u"objectAtIndex7").index());
    // fieldAt takes a 64-bit index and clamps it into qint32, 3000000000 becoming the maximum, as
    // a parsed key would.
    EXPECT_EQ(RowKey::fieldAt(3000000000LL).index(), std::numeric_limits<qint32>::max());
    EXPECT_EQ(RowKey::fieldAt(-3000000000LL).index(), std::numeric_limits<qint32>::min());
}

TEST(RowKey, ReadsLeadingIntegersLikeTheIntegerValueOfAString)
{
    const struct { const char16_t *text; qint32 value; } cases[] = {
        {u"", 0}, {u"   ", 0}, {u"-", 0}, {u"+", 0}, {u"abc", 0}, {u"12ab", 12}, {u" \t-7", -7},
        {u"+0042", 42}, {u"2147483647", 2147483647}, {u"2147483648", 2147483647},
        {u"-2147483648", std::numeric_limits<qint32>::min()}, {u"-2147483649", std::numeric_limits<qint32>::min()},
        {u"123456789012345678901234567890", 2147483647}, {u"\u0663", 0}, {u"1 2", 1},
    };
    // Only ASCII digits count: the non-ASCII digit reads 0, and "1 2" stops at the space.
    for (const auto &c : cases)
        EXPECT_EQ(leadingIntValue(c.text), c.value) << QString::fromUtf16(c.text).toStdString();
}

TEST(RowKey, LoopingOverRowsReusesTheScratchBuffer)
{
    // The first row is the longest, so its join makes scratch large enough for every later row.
    const std::vector<QStringList> rows = {{"first", "row", "is", "longest"}, {"b", "c"}, {}, {"d"}};
    const RowKey allValues = RowKey::parse(u"allValues");
    QString scratch;
    EXPECT_EQ(valueForKey(rows[0], allValues, scratch), u"first row is longest");
    const QChar *buffer = scratch.constData();
    const QStringView answers[] = {u"b c", u"", u"d"};
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(valueForKey(rows[i], allValues, scratch), answers[i - 1]);
        // An unchanged data pointer shows the join reused scratch's storage rather than
        // allocating.
        EXPECT_EQ(scratch.constData(), buffer) << "scratch reallocated for row " << i;
    }
    // Field keys answer a view into the row itself.
    const QStringView field = valueForKey(rows[0], RowKey::fieldAt(3), scratch);
    // The address is that of the stored field, so the field key answers a view into the row, not a
    // copy in scratch.
    EXPECT_EQ(field.data(), rows[0][3].constData());
}

TEST(UndefinedKey, ObjectsRefuseNamingTheirClassRowsAnswerTheRowKeys)
{
    QTimer timer;
    try {
        // A QObject has no row keys, so even allValues is undefined; the reason names its actual
        // class, QTimer.
        BRTNSObject_Extension::valueForUndefinedKey(timer, QStringLiteral("allValues"));
        ADD_FAILURE() << "no exception";
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.name(), "KVO/Undefined Key");
        EXPECT_EQ(error.reason(), "QTimer KVO/Undefined Key: allValues");
    }
    const QStringList row = {"x", "y"};
    EXPECT_EQ(BRTNSObject_Extension::valueForUndefinedKey(row, QStringLiteral("allValues")), "x y");
    EXPECT_EQ(BRTNSObject_Extension::valueForUndefinedKey(row, QStringLiteral("objectAtIndex1")), "y");
    // Rows answer only the row grammar; "size" is refused.
    EXPECT_THROW(BRTNSObject_Extension::valueForUndefinedKey(row, QStringLiteral("size")), ProgrammerError);
}

TEST(Bundle, PointsAtTheCompiledInResources)
{
    // The bundle is the resource root ":/", whether or not a component is given.
    EXPECT_EQ(BRTNSObject_Extension::bundle(), ":/");
    const QTimer component;
    EXPECT_EQ(BRTNSObject_Extension::bundle(&component), ":/");
    EXPECT_EQ(BRTNSObject_Extension::bundleStringsTablePath("Localizable"), ":/strings/Localizable.strings");
    // Requires the test's resources to contain strings/Localizable.strings.
    EXPECT_TRUE(QFile::exists(BRTNSObject_Extension::bundleStringsTablePath("Localizable")));
    EXPECT_EQ(BRTNSObject_Extension::bundleImagePath("Icon.png"), ":/images/Icon.png");
}

} // namespace
