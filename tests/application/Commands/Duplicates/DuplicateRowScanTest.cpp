/*
 * Checks the duplicate-row scan and the order in which duplicate rows are shown. Hand-worked edge
 * cases and a literal pairwise scan over seeded random tables give the expected marked indexes in
 * both modes. Other checks cover the progress callback, cancellation and a one-pass result on a
 * million rows. The sort is compared with a row-by-row stable sort that uses case-insensitive
 * English collation, then the exact fields, then storage order.
 */
#include "tabwright/application/Commands/Duplicates/DuplicateRowScan.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowOrder.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using Mode = DuplicateRowScan::Mode;
// The scan's marker for comparing whole rows instead of one column; the reference helpers test for
// it too, so both sides read the same value the same way.
constexpr qint64 All = DuplicateRowScan::AllColumns;

// Keeps the list order, so row i of the result is list i and the expected indexes can be written
// against the literal rows.
CSVRowArray table(const QList<QStringList> &rows)
{
    CSVRowArray result;
    for (const QStringList &fields : rows)
        result.append(CSVRow::rowWithFields(fields));
    return result;
}

// Copies the set in its own iteration order so EXPECT_EQ can compare it with a written list.
QList<qint64> indexes(const IndexSet &set)
{
    return QList<qint64>(set.begin(), set.end());
}

// Runs the scan with no progress or cancel callback. A missing result fails the test here and
// gives an empty list, so the caller's comparison still runs.
QList<qint64> marked(Mode mode, qint64 column, const CSVRowArray &rows)
{
    const std::optional<IndexSet> result = DuplicateRowScan(mode, column).markedRowIndexes(rows);
    EXPECT_TRUE(result.has_value());
    return result ? indexes(*result) : QList<qint64>{};
}

// The comparison as the plain definition states it, with no hashing: a
// field past a short row's end is missing, equal only to another missing one.
bool referenceEqual(const CSVRow &a, const CSVRow &b, qint64 column)
{
    // Whole rows compare as field lists, so a length difference alone makes rows unequal: {"a"}
    // and {"a", ""} differ.
    if (column == All)
        return a.fields() == b.fields();
    // For column 1, {"a"} and {"b", ""} differ because only the second has the field, while {"a"}
    // and {"b"} are equal because both lack it.
    const bool aHas = column < a.size();
    const bool bHas = column < b.size();
    return aHas == bHas && (!aHas || a.field(column) == b.field(column));
}

// The literal pairwise scan: from the last row to the first, each row
// against every row above it.
QList<qint64> referenceMarked(Mode mode, qint64 column, const CSVRowArray &rows)
{
    IndexSet set;
    // For each row, the first equal row above it is its group's first occurrence, so one match is
    // enough. Remove marks every later copy; Show also marks that first one. Worked on A B A A:
    // row 3 matches 0, row 2 matches 0 and row 1 matches nothing, giving Remove {2, 3} and Show
    // {0, 2, 3}.
    for (qint64 i = rows.size() - 1; i >= 0; --i) {
        for (qint64 j = 0; j < i; ++j) {
            if (referenceEqual(*rows.at(i), *rows.at(j), column)) {
                set.addIndex(i);
                if (mode == Mode::Show)
                    set.addIndex(j);
                break;
            }
        }
    }
    return indexes(set);
}

// Up to `maxRows` rows of up to `maxFields` fields drawn from `values`.
CSVRowArray randomTable(QRandomGenerator &random, const QStringList &values, int maxRows, int maxFields)
{
    QList<QStringList> fields;
    // bounded's upper end is exclusive, so this gives 0 to maxRows rows; empty tables are drawn
    // too.
    const int rowCount = random.bounded(0, maxRows + 1);
    for (int r = 0; r < rowCount; ++r) {
        QStringList row;
        const int length = random.bounded(0, maxFields + 1);
        for (int f = 0; f < length; ++f)
            row.append(values.at(random.bounded(values.size())));
        fields.append(row);
    }
    return table(fields);
}

} // namespace

TEST(DuplicateRowScan, MarksTheRowsOfTheEdgeCases)
{
    struct Case
    {
        const char *name;
        QList<QStringList> rows;
        qint64 column;
        QList<qint64> remove;
        QList<qint64> show;
    };
    // Each case gives its expected indexes for both modes. In "a column past every row", column 7
    // is missing from both rows, so they are equal and row 1 is the copy.
    const QList<Case> cases = {
        {"A B A A, all columns", {{"A", "1"}, {"B", "1"}, {"A", "1"}, {"A", "1"}}, All, {2, 3}, {0, 2, 3}},
        {"column 1 holds x y x z", {{"1", "x"}, {"2", "y"}, {"3", "x"}, {"4", "z"}}, 1, {2}, {0, 2}},
        {"case counts", {{"Abc"}, {"abc"}}, All, {}, {}},
        {"diacritics count", {{"cafe"}, {"café"}}, All, {}, {}},
        {"a longer row only adds an empty field", {{"a"}, {"a", ""}}, All, {}, {}},
        {"fields do not run together", {{"a b", "c"}, {"a", "b c"}}, All, {}, {}},
        {"a missing field is not the empty text", {{"a"}, {"b", ""}}, 1, {}, {}},
        {"missing fields are equal", {{"a"}, {"b"}, {"c", "x"}}, 1, {1}, {0, 1}},
        {"a column past every row", {{"a"}, {"b"}}, 7, {1}, {0, 1}},
        {"empty rows are equal", {{}, {"a"}, {}}, All, {2}, {0, 2}},
        {"no rows", {}, All, {}, {}},
        {"two groups", {{"p"}, {"q"}, {"q"}, {"p"}, {"r"}, {"p"}}, All, {2, 3, 5}, {0, 1, 2, 3, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CSVRowArray rows = table(c.rows);
        EXPECT_EQ(marked(Mode::Remove, c.column, rows), c.remove);
        EXPECT_EQ(marked(Mode::Show, c.column, rows), c.show);
    }
}

TEST(DuplicateRowScan, AgreesWithThePairwiseScanOnRandomTables)
{
    // Few distinct values and ragged rows, so that groups, near misses and
    // short rows are common.
    const QStringList values = {"", "a", "A", "b", "a b", "é"};
    // A fixed seed draws the same tables on every run, so a failing round can be reproduced.
    QRandomGenerator random(20261214);
    for (int round = 0; round < 400; ++round) {
        const CSVRowArray rows = randomTable(random, values, 13, 3);
        for (Mode mode : {Mode::Remove, Mode::Show}) {
            // With at most 3 fields per row, columns 0 to 2 are missing from some rows, and column
            // 5 is missing from every row, so all rows tie there.
            for (qint64 column : {All, qint64(0), qint64(1), qint64(2), qint64(5)}) {
                SCOPED_TRACE(testing::Message() << "round " << round << " column " << column << " mode "
                                                << (mode == Mode::Show ? "show" : "remove"));
                // ASSERT stops at the first disagreement instead of reporting every later round.
                ASSERT_EQ(marked(mode, column, rows), referenceMarked(mode, column, rows));
            }
        }
    }
}

// The progress moves once per row: 1, 2, ... up to the row count.
TEST(DuplicateRowScan, ReportsProgressOncePerRowAndStopsWhenCancelled)
{
    CSVRowArray rows;
    // Values cycle through 0 to 99, so the first 100 rows are distinct and the other 4900 repeat
    // them.
    for (int i = 0; i < 5000; ++i)
        rows.append(CSVRow::rowWithFields({QString::number(i % 100)}));
    const DuplicateRowScan scan(Mode::Remove, All);

    QList<qint64> reports;
    const auto result = scan.markedRowIndexes(rows, [&](qint64 processed) { reports.append(processed); });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->count(), 4900);
    ASSERT_EQ(reports.size(), 5000);
    for (qsizetype k = 0; k < reports.size(); ++k)
        ASSERT_EQ(reports[k], k + 1);

    int asked = 0;
    // An empty progress callback and a cancel check that answers yes on its second call; the scan
    // must give no result and ask no further.
    const auto cancelled = scan.markedRowIndexes(rows, {}, [&] { return ++asked >= 2; });
    EXPECT_FALSE(cancelled.has_value());
    EXPECT_EQ(asked, 2) << "stops at the first test that says so";
}

TEST(DuplicateRowScan, ScansAMillionRowsInOnePass)
{
    // The pairwise scan would make 5 * 10^11 comparisons; the time of this
    // one is measured in bench/duplicate_rows_bench.
    constexpr int Count = 1000000;
    CSVRowArray rows;
    rows.reserve(Count);
    // Keys 700000 to 999999 wrap to 0 to 299999, so exactly 300000 rows repeat, the first at
    // 700000. The 977 names spread over 700000 keys, so every name value repeats and Show on
    // column 1 marks every row.
    for (int i = 0; i < Count; ++i) {
        const int key = i % 700000; // rows from 700000 on repeat earlier ones
        rows.append(CSVRow::rowWithFields({QString::number(key), QStringLiteral("name %1").arg(key % 977),
                                           QStringLiteral("2026-12-%1").arg(key % 28 + 1), QStringLiteral("x")}));
    }
    const auto removed = DuplicateRowScan(Mode::Remove, All).markedRowIndexes(rows);
    const auto shown = DuplicateRowScan(Mode::Show, 1).markedRowIndexes(rows);

    ASSERT_TRUE(removed && shown);
    EXPECT_EQ(removed->count(), Count - 700000);
    EXPECT_EQ(removed->firstIndex(), 700000);
    EXPECT_EQ(shown->count(), Count) << "every name occurs more than once";
}

TEST(DuplicateRowOrder, KeepsEachGroupOfEqualRowsTogether)
{
    struct Case
    {
        const char *name;
        QList<QStringList> rows; // in storage order
        qint64 column;
        QList<int> expected; // storage indexes in shown order
    };
    // "case differs": Abc and abc tie when case is ignored, then Abc sorts first on exact fields,
    // then storage order holds, giving 0 2 1 3. "joined text ties": both rows join to "a b c", and
    // {"a", "b c"} sorts first because "a" precedes "a b".
    const QList<Case> cases = {
        {"case differs", {{"Abc"}, {"abc"}, {"Abc"}, {"abc"}}, All, {0, 2, 1, 3}},
        {"joined text ties", {{"a b", "c"}, {"a", "b c"}, {"a b", "c"}, {"a", "b c"}}, All, {1, 3, 0, 2}},
        {"ignores case first", {{"b"}, {"A"}, {"b"}, {"A"}, {"a"}, {"a"}}, All, {1, 3, 4, 5, 0, 2}},
        {"one column", {{"x", "B"}, {"y", "a"}, {"z", "B"}, {"w", "a"}}, 1, {1, 3, 0, 2}},
        {"missing after the empty text", {{"1"}, {"2", ""}, {"3"}, {"4", ""}}, 1, {1, 3, 0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CSVRowArray rows = table(c.rows);
        const CSVRowArray sorted = DuplicateRowOrder::sortedRows(rows, c.column);
        QList<int> order;
        // Looks each sorted row up in the storage array to recover its storage index for
        // comparison.
        for (const CSVRowPointer &row : sorted)
            order.append(int(rows.indexOf(row)));
        EXPECT_EQ(order, c.expected);
    }
}

// The reference sorts row by row: case-insensitive text, then the exact
// fields, then storage order.
CSVRowArray sortedRowByRow(const CSVRowArray &rows, qint64 column)
{
    QCollator collator{QLocale(QLocale::English)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // For all columns the fields are joined with a space, so rows whose fields split the same text
    // differently tie here and are ordered only by exact.
    const auto text = [column](const CSVRowPointer &row) {
        return column == All ? row->fields().join(' ') : row->field(column);
    };
    // A missing field becomes {"", "missing"}, which sorts after {""}, the empty field, so rows
    // with the field empty come before rows without it.
    const auto exact = [column](const CSVRowPointer &row) {
        return column == All ? row->fields()
                             : (column < row->size() ? QStringList{row->field(column)} : QStringList{"", "missing"});
    };
    CSVRowArray expected = rows;
    // The stable sort keeps storage order among rows that tie on both keys.
    std::stable_sort(expected.begin(), expected.end(), [&](const CSVRowPointer &a, const CSVRowPointer &b) {
        if (const int result = collator.compare(text(a), text(b)))
            return result < 0;
        return exact(a) < exact(b);
    });
    return expected;
}

TEST(DuplicateRowOrder, EqualsARowByRowSortOnRandomTables)
{
    const QStringList values = {"", "a", "A", "b", "a b", "B c"};
    QRandomGenerator random(1214);
    for (int round = 0; round < 200; ++round) {
        const CSVRowArray rows = randomTable(random, values, 11, 2);
        // Rows have at most 2 fields, so column 1 is missing from some rows and the
        // missing-versus-empty order gets tested.
        for (qint64 column : {All, qint64(1)}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " column " << column);
            ASSERT_EQ(DuplicateRowOrder::sortedRows(rows, column), sortedRowByRow(rows, column));
        }
    }
}

TEST(DuplicateRowOrder, EqualsARowByRowSortOnALargeTable)
{
    // Enough groups that keys and sorting are split over several threads;
    // accents, composed and decomposed forms and case variants tie or
    // differ only after the first letters.
    const QStringList values = {"", "e", "E", "\u00e9", "e\u0301", "\u00c9", "\u00df", "ss", "SS", "a b", "A B", "10", "9"};
    QRandomGenerator random(1217);
    QList<QStringList> fields;
    for (int r = 0; r < 60000; ++r) {
        // The middle field takes up to 30000 values, so most rows share keys with few others and
        // the groups are many and small.
        QStringList row = {values.at(random.bounded(values.size())), QString::number(random.bounded(30000)),
                           values.at(random.bounded(values.size()))};
        // Keeps 2 or 3 fields, so column 2 is missing from some rows.
        row.resize(random.bounded(2, 4));
        fields.append(row);
    }
    const CSVRowArray rows = table(fields);
    for (qint64 column : {All, qint64(1), qint64(2)}) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        // Compares with == inside EXPECT_TRUE, so a failure does not print both 60000-row arrays.
        EXPECT_TRUE(DuplicateRowOrder::sortedRows(rows, column) == sortedRowByRow(rows, column));
    }
}
