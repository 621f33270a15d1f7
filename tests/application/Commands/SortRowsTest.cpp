/*
 * Tests row sorting at two levels: CSVRowSorter::sortedRows on bare row arrays, and
 * SortRowsCommand with its sheet on a document. The sorter tests cover text and natural order,
 * direction, stability, rows too short for the column, and keeping the same row objects. They also
 * cover a million-row run and parallel pieces checked against a plain ICU stable sort. The command
 * tests cover one undo step, clearing the filter and find hit, cancel, read-only documents and how
 * the column pop-up is filled and remembered.
 */
#include "tabwright/application/Commands/Sort/CSVRowSorter.h"
#include "FindSortTestSupport.h"
#include "tabwright/application/Commands/Sort/SortRowsCommand.h"
#include "tabwright/application/Commands/Sort/SortRowsSheet.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"

#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>
#include <random>

using namespace tabwright;

namespace {

// One row per string list, fields in order; the lists may differ in length, as the short-row test
// needs.
CSVRowArray rowsOf(const QList<QStringList> &rows)
{
    CSVRowArray array;
    for (const QStringList &fields : rows)
        array.append(CSVRow::rowWithFields(fields));
    return array;
}

} // namespace

TEST(SortRowsTest, OrdersByTextOrNaturalOrderInEitherDirection)
{
    using Order = CSVRowSorter::Order;
    struct Case
    {
        QStringList fields;
        bool ascending;
        Order order;
        QString expected;
    };
    // Each field becomes a one-field row, column 0 is sorted, and the expected text is that column
    // joined by "|"; "item 10" comes first in text order because "1" sorts before "2" character by
    // character, and "é" falls between "e" and "f".
    const Case cases[] = {
        {{"item 10", "item 9", "Item 2"}, true, Order::Natural, "Item 2|item 9|item 10"},
        {{"item 10", "item 9", "Item 2"}, true, Order::Text, "item 10|Item 2|item 9"},
        {{"b", "A", "c"}, false, Order::Text, "c|b|A"},
        {{"10", "2", "1"}, true, Order::Natural, "1|2|10"},
        {{"10", "2", "1"}, true, Order::Text, "1|10|2"},
        {{"file20b", "file3", "file20a"}, true, Order::Natural, "file3|file20a|file20b"},
        {{"é", "e", "f"}, true, Order::Text, "e|é|f"},
        {{"x", "", "a"}, true, Order::Text, "|a|x"},
    };
    for (const Case &c : cases) {
        QList<QStringList> rows;
        for (const QString &field : c.fields)
            rows.append({field});
        const CSVRowArray sorted = CSVRowSorter::sortedRows(rowsOf(rows), 0, c.ascending, c.order, QLocale(QLocale::English));
        EXPECT_EQ(columnText(sorted), c.expected) << c.fields.join(',').toStdString();
    }
}

// Sorting by column 1: row "3" has no second field, so its key is empty and comes first; "A" and
// "a" tie and keep rows 2 then 4, as do "b" and "B" with rows 1 then 5.
TEST(SortRowsTest, EqualKeysKeepTheirOrderAndShortRowsSortAsEmpty)
{
    const CSVRowArray rows = rowsOf({{"1", "b"}, {"2", "A"}, {"3"}, {"4", "a"}, {"5", "B"}});
    EXPECT_EQ(columnText(CSVRowSorter::sortedRows(rows, 1, true, CSVRowSorter::Order::Text)), "3|2|4|1|5");
    // Descending reverses the comparison, not the list: ties stay in order.
    EXPECT_EQ(columnText(CSVRowSorter::sortedRows(rows, 1, false, CSVRowSorter::Order::Text)), "1|5|2|4|3");
    // The same row objects, not copies.
    const CSVRowArray sorted = CSVRowSorter::sortedRows(rows, 1, true, CSVRowSorter::Order::Text);
    // Rows are compared by pointer: the first sorted row is the one at index 2 of the input.
    EXPECT_EQ(sorted.at(0).data(), rows.at(2).data());
}

TEST(SortRowsTest, SortingIsOneUndoStepThatGivesBackTheOldRowObjects)
{
    // A search string, a filtered row list, filtered mode and a find hit at column "0", row 0 are
    // set up so the test can check that sorting clears all of them.
    auto document = documentWithFields({{"b", "x"}, {"c", "y"}, {"a", "z"}});
    RecordingDocumentDisplay display(document.get());
    display.searchString = QStringLiteral("q");
    document->setFilteredRowArrays(CSVRowArray{document->rowArrays().at(0)});
    document->setDisplayMode(CSVDisplayModeFilteredRows);
    // Keeps the old row pointers so undo can be checked for identity, not just equal text.
    const CSVRowArray before = document->rowArrays();
    document->setFindReplaceColumnFoundIdentifier(QStringLiteral("0"));
    document->setFindReplaceRow(0);

    QWidget window;
    SortRowsCommand command(document.get(), &window);
    // sortRows opens the sheet; ending it with 1 sorts by the chosen column, here the first item,
    // while 0 (next test) cancels.
    command.sortRows();
    command.sortRowsWindow()->sortByColumnPopupButton()->setCurrentIndex(0);
    command.abortSortRows(1);
    // The undo group is closed so the sort is a finished step whose name and undo can be checked.
    document->undoManager()->closeEventGroup();

    EXPECT_EQ(columnText(document->rowArrays()), "a|b|c");
    EXPECT_EQ(document->displayMode(), CSVDisplayModeAllRows) << "the filter is cleared";
    EXPECT_TRUE(display.searchString.isEmpty());
    EXPECT_FALSE(document->hasFindHit());
    EXPECT_EQ(document->undoManager()->undoActionName(), localizedString("LSUDSortRows"));

    // One undo gives back the old order, and the loop checks these are the very same row objects.
    document->undoManager()->undo();
    ASSERT_EQ(document->rowArrays().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(document->rowArrays().at(i).data(), before.at(i).data());
}

TEST(SortRowsTest, CancelClearsTheFilterAndReadOnlyDocumentsAreNotSorted)
{
    auto document = documentWithFields({{"b"}, {"a"}});
    RecordingDocumentDisplay display(document.get());
    display.searchString = QStringLiteral("b");
    document->setFilteredRowArrays(CSVRowArray{document->rowArrays().at(0)});
    document->setDisplayMode(CSVDisplayModeFilteredRows);
    QWidget window;
    SortRowsCommand command(document.get(), &window);
    command.sortRows();
    // Cancelling leaves "b|a" unsorted but still clears the filter.
    command.abortSortRows(0);
    EXPECT_EQ(columnText(document->rowArrays()), "b|a");
    EXPECT_EQ(document->displayMode(), CSVDisplayModeAllRows);

    // Once the document is read-only, even a filled sheet ended with 1 leaves the rows as they
    // were.
    document->setIsEditable(false);
    EXPECT_FALSE(command.canSortRows());
    command.sortRowsWindow()->fillColumns(document->tableColumns());
    command.abortSortRows(1);
    EXPECT_EQ(columnText(document->rowArrays()), "b|a");
}

// The pop-up is filled anew at every opening and starts at its first item,
// whichever columns are selected and whichever was chosen last; direction
// and kind keep their last choice.
TEST(SortRowsTest, TheColumnPopUpListsTheColumnsInVisibleOrderFromTheFirst)
{
    auto document = documentWithFields({{"a", "b", "c"}});
    RecordingDocumentDisplay display(document.get());
    // The third column is moved to the front, so the pop-up's first item is that column: its data
    // is "2" and its text "3".
    document->moveTableColumnFromIndexToIndex(2, 0);
    QWidget window;
    SortRowsCommand command(document.get(), &window);
    // Columns 1 and 2 are selected to show that the pop-up still starts at its first item.
    display.columnSelection.addIndex(1);
    display.columnSelection.addIndex(2);
    command.sortRows();
    QComboBox *popUp = command.sortRowsWindow()->sortByColumnPopupButton();
    ASSERT_EQ(popUp->count(), 3);
    EXPECT_EQ(popUp->itemData(0).toString(), "2");
    EXPECT_EQ(popUp->itemText(0), "3");
    EXPECT_EQ(popUp->currentIndex(), 0) << "not the first selected column";

    // Every choice is changed and the sheet ended with 1; on reopening only the column resets.
    popUp->setCurrentIndex(2);
    command.sortRowsWindow()->setAscendingTag(1);
    command.sortRowsWindow()->setSortTypeTag(1);
    command.abortSortRows(1);
    command.sortRows();
    EXPECT_EQ(popUp->currentIndex(), 0) << "not the column chosen last";
    EXPECT_EQ(command.sortRowsWindow()->ascendingTag(), 1);
    EXPECT_EQ(command.sortRowsWindow()->sortTypeTag(), 1);
    // Cancels so the sheet is not left open.
    command.abortSortRows(0);
}

// How long it takes is measured by bench/csv_sort_bench.
TEST(SortRowsTest, AMillionRowsSortInNaturalOrder)
{
    // Reserving up front avoids regrowing the array during a million appends.
    CSVRowArray rows;
    rows.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        rows.append(CSVRow::rowWithFields(
            QStringList{QStringLiteral("item %1").arg((qint64(i) * 7919) % 1000003), QStringLiteral("x")}));
    const CSVRowArray sorted = CSVRowSorter::sortedRows(rows, 0, true, CSVRowSorter::Order::Natural);
    ASSERT_EQ(sorted.size(), rows.size());
    EXPECT_EQ(sorted.first()->field(0), "item 0");
    EXPECT_EQ(sorted.at(1)->field(0), "item 1");
    EXPECT_EQ(sorted.at(9)->field(0), "item 9");
    EXPECT_EQ(sorted.at(10)->field(0), "item 10"); // by number, not "item 1" < "item 10" < "item 2"
}

// Large enough to be cut into pieces that are sorted on several threads and
// merged: the result equals a plain stable sort that asks the collator for
// every comparison, for a column of few texts (equal keys in case variants)
// and a column of mostly distinct ones, in both directions.
TEST(SortRowsTest, PiecesSortedInParallelEqualAPlainStableSort)
{
    // Texts that differ only by case or accent, digits, an empty text and natural-order pairs, so
    // the first column has many equal keys.
    const QStringList few = {"a", "A", "b", "é", "E", "10", "9", "item 2", "item 10", "", "Zürich", "zurich"};
    // A fixed seed gives the same rows on every run.
    std::mt19937 random(17);
    CSVRowArray rows;
    for (int i = 0; i < 70000; ++i) {
        const QString fewText = few[random() % few.size()];
        // A random text from the list plus a number below 50000, so the second column is mostly
        // distinct.
        const QString manyText = QStringLiteral("%1 x%2").arg(few[random() % few.size()]).arg(random() % 50000);
        rows.append(CSVRow::rowWithFields(QStringList{fewText, manyText}));
    }
    for (const auto order : {CSVRowSorter::Order::Text, CSVRowSorter::Order::Natural}) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        // Secondary strength makes case variants such as "a" and "A" equal keys while accents
        // still count, and numeric collation is on only for natural order.
        collator->setStrength(icu::Collator::SECONDARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, order == CSVRowSorter::Order::Natural ? UCOL_ON : UCOL_OFF,
                               status);
        for (qint64 column : {0, 1}) {
            for (bool ascending : {true, false}) {
                CSVRowArray expected = rows;
                std::stable_sort(expected.begin(), expected.end(), [&](const CSVRowPointer &a, const CSVRowPointer &b) {
                    const QString x = a->field(column);
                    const QString y = b->field(column);
                    UErrorCode compareStatus = U_ZERO_ERROR;
                    const UCollationResult result =
                        collator->compare(reinterpret_cast<const UChar *>(x.utf16()), int32_t(x.size()),
                                          reinterpret_cast<const UChar *>(y.utf16()), int32_t(y.size()), compareStatus);
                    // Descending swaps the comparison, not the result list, so equal keys keep
                    // their input order in both directions.
                    return ascending ? result == UCOL_LESS : result == UCOL_GREATER;
                });
                const CSVRowArray sorted =
                    CSVRowSorter::sortedRows(rows, column, ascending, order, QLocale(QLocale::C), 4);
                // Each column and direction pair is one check, and the message says which pair
                // failed.
                EXPECT_TRUE(sorted == expected) << "column " << column << " ascending " << ascending;
            }
        }
    }
}
