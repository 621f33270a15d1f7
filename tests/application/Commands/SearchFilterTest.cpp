/*
 * Tests search filtering at two levels. CSVSearchFilter::matchingRows and SearchFolding compare
 * text with case and accents folded away. SearchFilterController reads its line edit on each
 * searchStringDidChanged call, switches the document between all-rows and filtered-rows display,
 * and keeps selected rows that stay visible. Its search menu picks the columns to search, and past
 * ColumnChooser::MenuEntryLimit it offers a filterable list instead of one item per column.
 */
#include "tabwright/application/Commands/SearchFilter/CSVSearchFilter.h"
#include "ScreenPress.h"
#include "FindSortTestSupport.h"
#include "tabwright/application/Commands/SearchFilter/SearchFilterController.h"
#include "tabwright/application/Commands/SearchFilter/SearchFolding.h"
#include "tabwright/application/Commands/ColumnChooser.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QTest>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// Collects a menu's checked actions in menu order, so a test can assert that exactly one item, and
// which one, is checked.
QList<QAction *> checkedItems(QMenu *menu)
{
    QList<QAction *> items;
    for (QAction *item : menu->actions()) {
        if (item->isChecked())
            items.append(item);
    }
    return items;
}

} // namespace

TEST(SearchFilterTest, MatchesIgnoringCaseAndAccentsAsPlainText)
{
    struct Case
    {
        QStringList fields;
        QString search;
        QList<qint64> columns;
        bool matches;
    };
    // Each case filters a single one-row array. An empty column list searches the whole row, so "a
    // b" can span "xa" and "by", while listed columns are searched field by field. "a.c" not
    // matching "abc" shows the search is literal text, not a pattern.
    const Case cases[] = {
        {{"muller", "x"}, "MÜLLER", {}, true},
        {{"Müller"}, "mull", {}, true},
        {{"Strasse"}, "STRAẞE", {}, true},
        {{"xa", "by"}, "a b", {}, true},      // across the field boundary
        {{"xa", "by"}, "a b", {0, 1}, false}, // not within single fields
        {{"say \"hi\\"}, "\"hi\\", {0}, true},
        {{"a.c"}, ".", {}, true},
        {{"abc"}, "a.c", {}, false},
        {{"one", "two"}, "two", {0}, false},
        {{"one"}, "one", {3}, false}, // a short row's missing field is empty
    };
    for (const Case &c : cases) {
        const CSVRowArray rows{CSVRow::rowWithFields(c.fields)};
        // Expects one row for a match and none otherwise; the message names the failing fields and
        // search text.
        EXPECT_EQ(CSVSearchFilter::matchingRows(rows, c.search, c.columns).size(), c.matches ? 1 : 0)
            << c.fields.join(',').toStdString() << " / " << c.search.toStdString();
    }
    // Folding lowercases, drops accents and turns ß into ss, so "ÀÉÎõü Straße" becomes "aeiou
    // strasse".
    EXPECT_EQ(SearchFolding::folded(u"ÀÉÎõü Straße"), "aeiou strasse");
}

TEST(SearchFilterTest, FilteringShowsTheMatchingRowsAndKeepsVisibleSelectedRows)
{
    auto document = documentWithFields({{"apple", "red"}, {"pear", "green"}, {"plum", "red"}, {"fig", "purple"}});
    RecordingDocumentDisplay display(document.get());
    QLineEdit field;
    SearchFilterController filter(document.get(), &field);
    // Indexes 1 and 2 refer to the unfiltered rows, here pear and plum.
    display.rowSelection = IndexSet(IndexRange{1, 2}); // pear, plum

    field.setText(QStringLiteral("red"));
    // "red" keeps apple and plum, so plum moves from index 2 to index 1; pear is hidden and leaves
    // the selection.
    filter.searchStringDidChanged();
    EXPECT_EQ(document->displayMode(), CSVDisplayModeFilteredRows);
    EXPECT_EQ(columnText(document->displayRowArrays()), "apple|plum");
    EXPECT_EQ(display.rowSelection, IndexSet(1)) << "plum stays selected, pear drops out";
    EXPECT_EQ(display.log.last(), "updateUI");

    // Clearing the text returns to all rows and drops the filtered array; plum's selection maps
    // back to its index 2.
    field.setText(QString());
    filter.searchStringDidChanged();
    EXPECT_EQ(document->displayMode(), CSVDisplayModeAllRows);
    EXPECT_FALSE(document->filteredRowArrays().has_value());
    EXPECT_EQ(display.rowSelection, IndexSet(2));

    // A search that matches nothing stays in filtered mode with zero rows rather than falling back
    // to all rows.
    field.setText(QStringLiteral("nothing"));
    filter.searchStringDidChanged();
    EXPECT_EQ(document->displayRowArrays().size(), 0);
    EXPECT_EQ(document->displayMode(), CSVDisplayModeFilteredRows);
}

TEST(SearchFilterTest, TheMenuChoosesColumnsAndTakesEffectWithTheNextText)
{
    auto document = documentWithFields({{"red", "blue"}, {"blue", "red"}});
    RecordingDocumentDisplay display(document.get());
    QLineEdit field;
    SearchFilterController filter(document.get(), &field);
    QMenu *menu = filter.searchMenu();
    // Four items for two columns: All Columns, a separator, then one item per column.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_TRUE(menu->actions().at(1)->isSeparator());
    EXPECT_EQ(checkedItems(menu), QList<QAction *>{menu->actions().first()});

    field.setText(QStringLiteral("red"));
    filter.searchStringDidChanged();
    EXPECT_EQ(document->displayRowArrays().size(), 2);

    QAction *second = menu->actions().at(3);
    // Choosing a column does not filter by itself; the next text change searches only the second
    // field, which holds "red" in the row whose first field is "blue".
    filter.searchMenuItemSelected(second);
    EXPECT_EQ(checkedItems(menu), QList<QAction *>{second});
    EXPECT_EQ(document->displayRowArrays().size(), 2) << "no new filtering until the text changes";
    filter.searchStringDidChanged();
    EXPECT_EQ(columnText(document->displayRowArrays()), "blue");

    // Selecting a checked column again unchecks it, and with no column left All Columns is
    // checked.
    filter.searchMenuItemSelected(second); // unchecked again: all columns
    EXPECT_EQ(checkedItems(menu), QList<QAction *>{menu->actions().first()});

    filter.searchMenuItemSelected(menu->actions().at(2));
    filter.searchMenuItemSelected(menu->actions().first());
    EXPECT_EQ(checkedItems(menu), QList<QAction *>{menu->actions().first()});

    filter.searchMenuItemSelected(menu->actions().at(2));
    filter.buildAndSetSearchMenu(); // a column primitive rebuilds: all columns again
    EXPECT_EQ(checkedItems(filter.searchMenu()), QList<QAction *>{filter.searchMenu()->actions().first()});
}

TEST(SearchFilterTest, PastAFewHundredColumnsTheMenuOffersThemThroughAFilterableList)
{
    // Builds one row of fields numbered f0, f1, and so on, one per column.
    const auto rowOf = [](int columns) {
        QStringList fields;
        for (int c = 0; c < columns; ++c)
            fields.append(QStringLiteral("f%1").arg(c));
        return fields;
    };
    // At exactly MenuEntryLimit columns, each column gets an item plus All Columns and the
    // separator. One column more collapses the menu to three items, the last of which opens the
    // chooser.
    const struct
    {
        int columns;
        bool list;
        qsizetype items;
    } cases[] = {
        {int(ColumnChooser::MenuEntryLimit), false, ColumnChooser::MenuEntryLimit + 2},
        {int(ColumnChooser::MenuEntryLimit) + 1, true, 3},
        {200000, true, 3},
    };
    for (const auto &c : cases) {
        auto document = documentWithFields({rowOf(c.columns), rowOf(c.columns)});
        RecordingDocumentDisplay display(document.get());
        // The chooser is looked up as a child of this window and must become visible, so the field
        // lives in a shown window.
        QWidget window;
        auto *field = new QLineEdit(&window);
        window.show();
        SearchFilterController filter(document.get(), field);
        QMenu *menu = filter.searchMenu();
        EXPECT_EQ(filter.offersColumnList(), c.list) << c.columns;
        EXPECT_EQ(menu->actions().size(), c.items) << c.columns;
        if (!c.list)
            continue;

        // The list item opens the list; typing narrows it, a check and OK
        // choose the column.
        ScreenPress::chooseMenuItem(menu, menu->actions().last(), window.mapToGlobal(QPoint(10, 10)));
        auto *chooser = window.findChild<ColumnChooser *>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_TRUE(chooser->isVisible());
        // Before filtering, the list has one entry per column.
        EXPECT_EQ(chooser->listView()->model()->rowCount(), c.columns);
        // Columns without a header row are titled by number.
        QTest::keyClicks(chooser->filterField(), QStringLiteral("29"));
        chooser->applyFilter();
        QAbstractItemModel *shown = chooser->listView()->model();
        ASSERT_GT(shown->rowCount(), 0);
        ASSERT_LT(shown->rowCount(), c.columns);
        for (int row = 0; row < shown->rowCount(); ++row)
            EXPECT_TRUE(shown->index(row, 0).data().toString().contains("29")) << row;
        for (int row = 0; row < shown->rowCount(); ++row) {
            // Checking title "299" chooses zero-based column 298, whose field is f298.
            if (shown->index(row, 0).data().toString() == "299")
                shown->setData(shown->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        }
        QTest::keyClick(chooser, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(filter.chosenStorageIndexes(), QList<qint64>{298});
        EXPECT_FALSE(menu->actions().first()->isChecked());
        // The list item's text reflects how many columns are chosen, here one.
        EXPECT_TRUE(menu->actions().last()->text().contains("1")) << menu->actions().last()->text().toStdString();

        const QString picked = QStringLiteral("f298");
        field->setText(picked);
        filter.searchStringDidChanged();
        EXPECT_EQ(document->displayRowArrays().size(), 2) << "searched in the chosen column";
        // "f1" appears in many columns but not in f298, so restricting the search to column 298
        // finds nothing.
        field->setText(QStringLiteral("f1"));
        filter.searchStringDidChanged();
        EXPECT_EQ(document->displayRowArrays().size(), 0) << "and only there";

        filter.searchMenuItemSelected(menu->actions().first());
        EXPECT_TRUE(filter.chosenStorageIndexes().isEmpty()) << "All Columns again";
        EXPECT_TRUE(menu->actions().first()->isChecked());
    }
}

TEST(SearchFilterTest, TheDuplicateViewIsLeftAlone)
{
    auto document = documentWithFields({{"a"}, {"b"}});
    RecordingDocumentDisplay display(document.get());
    QLineEdit field;
    SearchFilterController filter(document.get(), &field);
    // Puts the document into duplicate view showing only row "b".
    document->setFilteredRowArrays(CSVRowArray{document->rowArrays().at(1)});
    document->setDisplayMode(CSVDisplayModeDuplicateRows);
    field.setText(QStringLiteral("a"));
    // Typing a search must not replace the duplicate view's rows.
    filter.searchStringDidChanged();
    EXPECT_EQ(columnText(document->displayRowArrays()), "b");
}

TEST(SearchFilterTest, AMillionRowsFilterInAllColumnsOrOne)
{
    CSVRowArray rows;
    rows.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        rows.append(CSVRow::rowWithFields(QStringList{QStringLiteral("Name %1").arg(i), QStringLiteral("Straße"),
                                                      QStringLiteral("city"), QStringLiteral("%1.50").arg(i % 977),
                                                      QStringLiteral("Müller und Söhne")}));
    // The time it takes is measured in bench/search_filter_bench.
    const CSVRowArray all = CSVSearchFilter::matchingRows(rows, QStringLiteral("name 12345"), {});
    // Limited to column 4, "MULLER" matches the folded "Müller und Söhne" in every row.
    const CSVRowArray one = CSVSearchFilter::matchingRows(rows, QStringLiteral("MULLER"), {4});
    EXPECT_EQ(all.size(), 11);
    EXPECT_EQ(one.size(), 1000000);
}
