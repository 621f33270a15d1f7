// What an undo or redo highlights once it is done: the shown column of a
// changed field when the columns were moved, and rows that another copy of
// them replaced.
#include "tabwright/application/Document/CSVReplayHighlight.h"

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

CSVRowArray rowsOf(std::initializer_list<QStringList> fields)
{
    CSVRowArray rows;
    for (const QStringList &row : fields)
        rows.append(CSVRow::rowWithFields(row));
    return rows;
}

// Storage indexes in the order shown.
CSVTableColumnArray columnsShown(std::initializer_list<qint64> storageIndexes)
{
    CSVTableColumnArray columns;
    for (qint64 storage : storageIndexes)
        columns.append(CSVTableColumn::numberedColumnForStorageIndex(storage));
    return columns;
}

TEST(CSVReplayHighlight, TheCurrentCellGoesToTheShownColumnOfTheChangedField)
{
    // Storage columns 0, 1, 2 shown as 2, 0, 1.
    const CSVTableColumnArray columns = columnsShown({2, 0, 1});
    const CSVRowArray rows = rowsOf({{"a", "b", "c"}, {"d", "e", "f"}});
    struct Case
    {
        qint64 changedStorage;
        qint64 shownColumn;
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 0}}) {
        SCOPED_TRACE(c.changedStorage);
        CSVReplayHighlight highlight;
        highlight.begin(rows, columns, 0, 0, IndexSet(), IndexSet());
        highlight.fieldChanged(rows.at(1).data(), c.changedStorage);
        const CSVReplayHighlight::Outcome outcome = highlight.end(rows, columns);
        EXPECT_FALSE(outcome.selectsColumns);
        EXPECT_EQ(outcome.rows, IndexSet(1));
        EXPECT_EQ(outcome.currentRow, 1);
        EXPECT_EQ(outcome.currentColumn, c.shownColumn);
    }
}

TEST(CSVReplayHighlight, ARowReplacedByAnEqualCopyKeepsTheCellAndTheSelection)
{
    const CSVTableColumnArray columns = columnsShown({0, 1});
    const CSVRowArray before = rowsOf({{"a", "b"}, {"c", "d"}, {"e", "f"}});
    CSVRowArray after = before;
    after[1] = before.at(1)->mutableCopy();
    // Twice over: the walk follows a row to the last copy that took its place.
    CSVRowArray last = after;
    last[1] = after.at(1)->mutableCopy();
    for (const CSVRowArray &shown : {after, last}) {
        CSVReplayHighlight highlight;
        highlight.begin(before, columns, 1, 1, IndexSet(1), IndexSet());
        highlight.rowReplaced(before.at(1), after.at(1));
        if (shown.at(1) != after.at(1))
            highlight.rowReplaced(after.at(1), shown.at(1));
        const CSVReplayHighlight::Outcome outcome = highlight.end(shown, columns);
        EXPECT_EQ(outcome.rows, IndexSet(1));
        EXPECT_EQ(outcome.currentRow, 1);
        EXPECT_EQ(outcome.currentColumn, 1);
    }
}

} // namespace
