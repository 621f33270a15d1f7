/*
 * Tests the grid's model side: `BRTTableGridLayout`'s prefix sums and hit tests, the defaults a
 * data source with few methods gets, geometry under a scroll offset, selection setters and a
 * delegate that substitutes rows, column resizing, a kept selection after a shrinking reload,
 * counts set without a reload, widths asked for only at first use, and settings set by key. Most
 * tests use the fixture's grid with 8 columns of 60 and 30 rows of 20 behind a row header 40 wide
 * and a column header 19 high; the geometry cases work from those numbers.
 */
#include "TableGridFixture.h"

#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridLayout.h"
#include "tabwright/platform/KeyValueCoding.h"
#include "tabwright/platform/NotificationCenter.h"

#include <QScrollBar>

using namespace tabwright;

namespace {

// Only the two counts and the values: everything else takes the defaults.
struct MinimalDataSource : BRTTableGridDataSource
{
    bool respondsToNumberOfColumnsInTableGrid() const override { return true; }
    qint64 numberOfColumnsInTableGrid(BRTTableGrid *) override { return 30; }
    bool respondsToNumberOfRowsInTableGrid() const override { return true; }
    qint64 numberOfRowsInTableGrid(BRTTableGrid *) override { return 5; }
    bool respondsToTableGridObjectValueForColumnRow() const override { return true; }
    QVariant tableGridObjectValueForColumnRow(BRTTableGrid *, qint64, qint64) override { return {}; }
};

struct SubstitutingDelegate : BRTTableGridDelegate
{
    // Rows 7–8, returned in place of any row selection the grid proposes.
    BRTTableGridIndexes substitute = makeTableGridIndexes(IndexSet(IndexRange{7, 2}));
    int selectionChanges = 0;
    bool respondsToTableGridWillSelectRowsAtIndexPath() const override { return true; }
    BRTTableGridIndexes tableGridWillSelectRowsAtIndexPath(BRTTableGrid *, BRTTableGridIndexes) override
    {
        return substitute;
    }
    bool respondsToTableGridDidChangeSelection() const override { return true; }
    void tableGridDidChangeSelection(const Notification &) override { ++selectionChanges; }
};

// Counts this grid's selection notifications posted while `action` runs; the observer is removed
// before returning, so later posts are not counted.
int countSelectionNotifications(BRTTableGrid *grid, const std::function<void()> &action)
{
    int count = 0;
    auto token = NotificationCenter::defaultCenter()->addObserver(
        nullptr, BRTTableGridDidChangeSelectionNotification, static_cast<const void *>(grid),
        [&count](const Notification &) { ++count; });
    action();
    NotificationCenter::defaultCenter()->removeObserver(token);
    return count;
}

} // namespace

TEST(BRTTableGridLayoutTest, PrefixSumsAndHitTests)
{
    BRTTableGridLayout layout;
    // Columns start at 0, 60 and 90, so the cells are 190 wide; 4 rows of the default height 20
    // are 80 high.
    layout.setColumnWidths({60, 30, 100});
    layout.setNumberOfRows(4);
    EXPECT_EQ(layout.columnX(2), 90);
    EXPECT_EQ(layout.cellsWidth(), 190);
    EXPECT_EQ(layout.cellsHeight(), 80);
    const struct { double x; qint64 column; } columnCases[] = {
        {-1, NotFound}, {0, 0}, {59.9, 0}, {60, 1}, {89, 1}, {90, 2}, {189.5, 2}, {190, NotFound}};
    for (const auto &c : columnCases)
        EXPECT_EQ(layout.columnAtX(c.x), c.column) << c.x;
    EXPECT_EQ(layout.rowAtY(39.9), 1);
    EXPECT_EQ(layout.rowAtY(80), NotFound);
    // Column 1 grows from 30 to 50, moving column 2 to 110 and the width to 210; x 65 is in column
    // 1 and x 120 in column 2.
    layout.setColumnWidth(1, 50);
    EXPECT_EQ(layout.columnX(2), 110);
    EXPECT_EQ(layout.cellsWidth(), 210);
    EXPECT_EQ(layout.columnsBetween(65, 120), std::make_pair(qint64(1), qint64(2)));
    EXPECT_EQ(layout.rowsBetween(25, 45), std::make_pair(qint64(1), qint64(2)));
}

TEST(BRTTableGridDefaultsTest, MissingMethodsGiveTheDefaults)
{
    MinimalDataSource source;
    BRTTableGrid grid;
    grid.resize(400, 300);
    grid.setDataSource(&source);
    grid.reloadData();
    // Default column headers are letters starting at A for column 0; row headers count from 1.
    EXPECT_EQ(grid.headerStringForColumn(0), "A");
    EXPECT_EQ(grid.headerStringForColumn(25), "Z");
    EXPECT_EQ(grid.headerStringForColumn(26), "[");
    EXPECT_EQ(grid.headerStringForRow(0), "1");
    EXPECT_EQ(grid.widthForColumn(3), 60);
    // The default width 60 and row height 20 give 30 × 60 by 5 × 20.
    EXPECT_EQ(grid.contentView()->frameSize(), QSizeF(30 * 60, 5 * 20));
    EXPECT_FALSE(grid.backgroundColorForColumnRow(0, 0).isValid());
    EXPECT_FALSE(grid.canEditCellAtColumnRow(0, 0));

    // A data source answering nothing, and then no data source at all, both give an empty grid.
    BRTTableGridDataSource nothing;
    grid.setDataSource(&nothing);
    grid.reloadData();
    EXPECT_EQ(grid.numberOfColumns(), 0);
    EXPECT_EQ(grid.contentView()->frameSize(), QSizeF(0, 0));
    grid.setDataSource(nullptr);
    grid.reloadData();
    EXPECT_EQ(grid.numberOfRows(), 0);
}

TEST_F(TableGridTest, GeometryFollowsTheScrollOffset)
{
    source.rows = 100;
    grid->reloadData();
    // Row 3 starts below the 19-high column header after three rows of 20, in the 40-wide row
    // header.
    EXPECT_EQ(grid->headerRectOfRow(3), QRectF(0, 19 + 60, 40, 20));
    // Column 1 starts after the row header and column 0, 40 + 60; row 2 starts at 19 + 2 × 20.
    EXPECT_EQ(grid->frameOfCellAtColumnRow(1, 2), QRectF(100, 59, 60, 20));
    grid->contentView()->verticalScrollBar()->setValue(25);
    // Scrolling by 25 moves the row headers up by the same amount.
    EXPECT_EQ(grid->headerRectOfRow(3), QRectF(0, 19 + 60 - 25, 40, 20));
    const QRectF column = grid->rectOfColumn(2);
    EXPECT_EQ(column.y(), 0);
    // The rows reach below the grid: the column ends above the horizontal scroller.
    const int scroller = grid->contentView()->horizontalScrollBar()->isVisible()
                             ? grid->contentView()->horizontalScrollBar()->height()
                             : 0;
    EXPECT_EQ(column.height(), 300 - scroller);
    // x 45 lies past the 40-wide row header in column 0, while x 20 lies inside the row header and
    // hits no column.
    EXPECT_EQ(grid->columnAtPoint(QPointF(45, 5)), 0);
    EXPECT_EQ(grid->columnAtPoint(QPointF(20, 5)), NotFound);
    EXPECT_EQ(grid->rowAtPoint(QPointF(20, 19 + 60 - 25 + 1)), 3);

    source.rows = 3;
    grid->reloadData();
    // With 3 rows the column ends after its last row: 3 × 20 below the 19-high header.
    EXPECT_EQ(grid->rectOfColumn(0).height(), 60 + 19);
}

TEST_F(TableGridTest, SelectionSettersCompareByIdentity)
{
    const BRTTableGridIndexes held = grid->selectedRowIndexes();
    // Handing back the very object the getter returned posts nothing; a new object with the same
    // indexes posts once.
    EXPECT_EQ(countSelectionNotifications(grid, [&] { grid->setSelectedRowIndexes(held); }), 0);
    EXPECT_EQ(countSelectionNotifications(grid, [&] { grid->setSelectedRowIndexes(makeTableGridIndexes(*held)); }), 1);
    // Null stands for the empty set.
    grid->setSelectedColumnIndexes(nullptr);
    EXPECT_TRUE(columns().isEmpty());

    SubstitutingDelegate delegate;
    grid->setDelegate(&delegate);
    grid->setSelectedRowIndexes(makeTableGridIndexes(IndexSet(2)));
    // The delegate's rows replace the requested row 2, and it hears of one change.
    EXPECT_EQ(grid->selectedRowIndexes(), delegate.substitute);
    EXPECT_EQ(delegate.selectionChanges, 1);
    grid->setDelegate(nullptr);
    grid->setSelectedRowIndexes(makeTableGridIndexes(IndexSet(2)));
    EXPECT_EQ(delegate.selectionChanges, 1);
}

TEST_F(TableGridTest, ResizingAColumnKeepsTheCellAreaAtTheSumOfTheWidths)
{
    grid->resizeColumnWithIndexWithDistance(1, 5);
    EXPECT_EQ(grid->widthForColumn(1), 65);
    grid->resizeColumnWithIndexWithDistance(2, -50);
    // A shrink of 50 from 60 leaves 20, not 10, so widths stop at 20.
    EXPECT_EQ(grid->widthForColumn(2), 20);
    EXPECT_EQ(grid->contentView()->frameSize().width(), grid->layout().cellsWidth());
    // Eight columns of 60, plus 5 for column 1, minus 40 for column 2.
    EXPECT_EQ(grid->layout().cellsWidth(), 8 * 60 + 5 - 40);
    EXPECT_EQ(grid->contentView()->rectOfColumn(3).x(), 60 + 65 + 20);
}

// The selection kept across a reload that shrinks the grid reaches no cell
// beyond the new counts.
TEST_F(TableGridTest, ASelectionBeyondTheCountsIsNeverAskedFor)
{
    // Columns 5–7 by rows 20–29, with both ranges running past the counts the reload then sets.
    select({5, 3}, {20, 10});
    source.columns = 6;
    source.rows = 25;
    grid->reloadData();
    // The column selection is kept as is, while the cell range stops at the new last column 5 and
    // last row 24.
    EXPECT_EQ(columns(), cells(5, 7));
    BRTTableGrid::CellRange range;
    ASSERT_TRUE(grid->selectedCellRange(range));
    EXPECT_EQ(range.lastColumn, 5);
    EXPECT_EQ(range.lastRow, 24);
    key(Qt::Key_Backspace);
    // Column 5 by rows 20–24: five cells, none beyond the new counts.
    EXPECT_EQ(source.clearedCells.size(), 5);
    for (const auto &cell : source.clearedCells)
        EXPECT_TRUE(cell.first < 6 && cell.second < 25);

    // Column 7 lies beyond the 6 columns, so Backspace clears nothing and typing starts no edit.
    select({7, 1}, {0, 1});
    source.clearedCells.clear();
    key(Qt::Key_Backspace);
    QTest::keyClicks(grid, "x");
    EXPECT_TRUE(source.clearedCells.isEmpty());
    EXPECT_FALSE(grid->contentView()->isEditing());
    grid->repaint();
}

// The counts can be set without the data source; hit tests follow them, the
// cell area waits for the next reload.
TEST_F(TableGridTest, CountsCanBeSetWithoutReloading)
{
    const QSizeF cellArea = grid->contentView()->frameSize();
    const QPointF row6 = grid->frameOfCellAtColumnRow(0, 6).center();
    const QPointF column5 = grid->frameOfCellAtColumnRow(5, 0).center();
    ASSERT_EQ(grid->rowAtPoint(row6), 6);
    ASSERT_EQ(grid->columnAtPoint(column5), 5);
    // Each case sets counts and the expected hits at the centres of the cells at row 6 and column
    // 5: counts of 3 and 4 leave them outside, 6 and 7 include them, negatives act as 0.
    const struct {
        qint64 columns, rows;
        qint64 rowHit, columnHit;
    } cases[] = {
        {3, 4, NotFound, NotFound},
        {6, 7, 6, 5},
        {-2, -1, NotFound, NotFound},
    };
    for (const auto &c : cases) {
        grid->setNumberOfColumns(c.columns);
        grid->setNumberOfRows(c.rows);
        EXPECT_EQ(grid->numberOfColumns(), std::max<qint64>(0, c.columns));
        EXPECT_EQ(grid->numberOfRows(), std::max<qint64>(0, c.rows));
        EXPECT_EQ(grid->rowAtPoint(row6), c.rowHit) << c.rows;
        EXPECT_EQ(grid->columnAtPoint(column5), c.columnHit) << c.columns;
        // The cell area keeps its size until the next reload.
        EXPECT_EQ(grid->contentView()->frameSize(), cellArea);
    }
    grid->reloadData();
    EXPECT_EQ(grid->numberOfRows(), source.rows);
}

// Setting the column count stores it; the widths of columns counted anew are
// asked for once, when the layout is next used; a reload asks for every
// width not yet cached.
TEST(BRTTableGridWidthsTest, TheColumnCountIsStoredAndWidthsAskedAtFirstUse)
{
    struct WidthSource : MinimalDataSource
    {
        QList<qint64> asked;
        bool respondsToTableGridSetWidthForColumn() const override { return true; }
        float tableGridSetWidthForColumn(BRTTableGrid *, qint64 column) override
        {
            asked.append(column);
            // Widths 30, 31, 32, ..., so column 3 starts at 93.
            return float(30 + column);
        }
    } source;
    BRTTableGrid grid;
    grid.resize(400, 300);
    grid.setDataSource(&source);

    grid.setNumberOfColumns(4);
    EXPECT_EQ(grid.numberOfColumns(), 4);
    // Setting the count asks for no width yet.
    EXPECT_TRUE(source.asked.isEmpty());
    // Column 3 starts after 30 + 31 + 32: the first hit test lays the columns out.
    EXPECT_EQ(grid.columnAtPoint(grid.gridPointFromContent(QPointF(93.5, 5))), 3);
    EXPECT_EQ(source.asked, (QList<qint64>{0, 1, 2, 3}));
    grid.setNumberOfColumns(6);
    // Growing to 6 and shrinking to 2 before any use asks for nothing: x 93.5 now lies beyond
    // column 1's end at 61.
    grid.setNumberOfColumns(2);
    EXPECT_EQ(grid.columnAtPoint(grid.gridPointFromContent(QPointF(93.5, 5))), NotFound);
    EXPECT_EQ(source.asked.size(), 4);

    grid.reloadData(); // 30 columns: the 26 not cached are asked now
    EXPECT_EQ(source.asked.size(), 30);
    // The 30 widths sum to 30 × 30 plus 0 + 1 + … + 29, that is 900 + 435.
    EXPECT_EQ(grid.contentView()->frameSize().width(), 30 * 30 + 29 * 30 / 2);
}

TEST_F(TableGridTest, SettingsCanBeSetByKey)
{
    const struct {
        const char *key;
        std::function<bool()> read;
    } cases[] = {
        {"allowsEditing", [this] { return grid->allowsEditing(); }},
        {"allowsMultipleSelection", [this] { return grid->allowsMultipleSelection(); }},
    };
    for (const auto &c : cases) {
        for (bool value : {true, false}) {
            // Each boolean setting is set by key to true and then false, and read back through
            // both the getter and the key.
            EXPECT_TRUE(KeyValueCoding::setValueForKeyPath(grid, value, QString::fromLatin1(c.key))) << c.key;
            EXPECT_EQ(c.read(), value) << c.key;
            EXPECT_EQ(KeyValueCoding::valueForKeyPath(grid, QString::fromLatin1(c.key)).toBool(), value) << c.key;
        }
    }
}
