/*
 * Tests BRTTableViewExtensionCat::adjustWidthForTableColumns on a QStandardItemModel shown in a
 * MeasuredTable. The fixture sets a 20-pixel minimum section, so the tests can check the lower
 * bound. Each expected width is what the table's delegate reports for the column's widest cell,
 * plus one pixel when the grid is shown. The cases cover shrinking, the width a cell is painted
 * at, numbers and odd text, per-cell fonts and delegates, header labels, section bounds and
 * out-of-range columns.
 */
#include "tabwright/AppKitExtensions/TableViewExtensions/BRTTableViewExtensionCat.h"

#include "TestSupport.h"

#include <QAbstractItemDelegate>
#include <QFont>
#include <QHeaderView>
#include <QMap>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A table that also says what the widest cell of a column needs, grid line
// included.
class MeasuredTable : public TestSupport::MeasuredTableView
{
public:
    // With the grid on, the line takes one pixel inside the column, so a delegate width of 60
    // needs 61.
    int widestCellWidth(int column) const { return widestDelegateWidth(column) + (showGrid() ? 1 : 0); }
};

// Values go in as DisplayRole data, so a double or an integer keeps its type rather than becoming
// text.
QList<QStandardItem *> rowOf(const QVariantList &values)
{
    QList<QStandardItem *> items;
    for (const QVariant &value : values) {
        auto *item = new QStandardItem;
        item->setData(value, Qt::DisplayRole);
        items.append(item);
    }
    return items;
}

struct Fixture
{
    QStandardItemModel model;
    MeasuredTable table;
    explicit Fixture(const QList<QVariantList> &rows)
    {
        for (const QVariantList &row : rows)
            model.appendRow(rowOf(row));
        table.setModel(&model);
        // A floor of 20 is what an empty cell is fitted up to, as the expected max(20, ...) shows.
        table.horizontalHeader()->setMinimumSectionSize(20);
        table.resize(600, 400);
    }
    // The fitted width is read straight from the horizontal header.
    int width(int column) const { return table.horizontalHeader()->sectionSize(column); }
};

// A delegate that sizes every cell alike, whatever it shows.
class FixedSizeDelegate : public QAbstractItemDelegate
{
public:
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}
    // Every cell reports 77 wide, so the fitted column is 77 plus the one grid pixel.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {77, 10}; }
};

} // namespace

TEST(TableColumnFitting, WidestCellWinsAndTheWidthCanShrink)
{
    Fixture f({{"a", "x"}, {"wwwwwwww", "x"}, {"ww", "x"}});
    // Starting at 500 shows that fitting also narrows a column.
    f.table.horizontalHeader()->resizeSection(0, 500);
    BRTTableViewExtensionCat::adjustWidthForTableColumns(f.table, {0});
    EXPECT_EQ(f.width(0), f.table.widestCellWidth(0));
    // Row 1, "wwwwwwww", is widest, and the grid is on by default, hence the added 1.
    EXPECT_EQ(f.table.widestCellWidth(0), f.table.delegateWidth(1, 0) + 1);
    EXPECT_LT(f.width(0), 500);

    // Now row 1 is "w", so the widest cell becomes row 2's "ww".
    f.model.item(1, 0)->setText("w");
    BRTTableViewExtensionCat::adjustWidthForTableColumns(f.table, {0});
    EXPECT_EQ(f.width(0), f.table.widestCellWidth(0));
    EXPECT_EQ(f.width(0), f.table.delegateWidth(2, 0) + 1);
}

// Records the width each row's cell is painted at.
class PaintedWidths : public QStyledItemDelegate
{
public:
    // Mutable because paint is const; keyed by row so row 1, the widest, can be looked up.
    mutable QMap<int, int> widths;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        widths[index.row()] = option.rect.width();
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// What the fitting is for: drawn afterwards, the widest cell gets exactly the
// width it needs, with or without grid lines (a grid line is drawn inside
// the column, at its right edge).
TEST(TableColumnFitting, TheWidestCellIsDrawnAtTheWidthItNeeds)
{
    for (const bool grid : {true, false}) {
        Fixture f({{"a"}, {"the widest cell of this column"}, {"middling"}});
        PaintedWidths painted;
        f.table.setItemDelegate(&painted);
        f.table.setShowGrid(grid);
        BRTTableViewExtensionCat::adjustWidthForTableColumns(f.table, {0});
        f.table.show();
        // Grabbing forces a paint, which fills widths.
        f.table.grab();
        ASSERT_TRUE(painted.widths.contains(1)) << "grid " << grid;
        EXPECT_EQ(painted.widths.value(1), f.table.delegateWidth(1, 0)) << "grid " << grid;
        // painted dies before the fixture's table, so the table must stop using it first.
        f.table.setItemDelegate(nullptr);
    }
}

TEST(TableColumnFitting, TextIsMeasuredAsTheDelegateSizesIt)
{
    // Each value alone in its column: the fitted width must equal what the
    // table's delegate says the cell needs.
    const QVariantList cases = {
        QStringLiteral("plain"),
        QStringLiteral("trailing   "),
        QStringLiteral("   leading"),
        QStringLiteral("short\nthe longer second line"),
        QStringLiteral("Ünïcödé 東京 ﷽"),
        QString(),
        1234567.25,
        qint64(9876543210),
        QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"),
    };
    for (const bool grid : {true, false}) {
        // One row whose values each sit alone in their own column.
        Fixture f({cases});
        f.table.setShowGrid(grid);
        QList<int> all;
        for (int column = 0; column < cases.size(); ++column)
            all.append(column);
        BRTTableViewExtensionCat::adjustWidthForTableColumns(f.table, all);
        for (int column = 0; column < cases.size(); ++column) {
            // An empty string measures under 20, so its column is held at the minimum.
            EXPECT_EQ(f.width(column),
                      std::max(20, f.table.delegateWidth(0, column) + (grid ? 1 : 0)))
                << "value " << cases[column].toString().toStdString() << ", grid " << grid;
        }
    }
}

TEST(TableColumnFitting, CellsWithTheirOwnFontOrAnotherDelegateAreAskedForTheirSize)
{
    Fixture f({{"same text", "same text", "text"}, {"x", "x", "x"}});
    QFont big = f.table.font();
    big.setPointSize(big.pointSize() * 3);
    // Only this cell gets three times the point size, so column 1 ends up wider than column 0 with
    // the same text.
    f.model.item(0, 1)->setFont(big);
    FixedSizeDelegate fixed;
    f.table.setItemDelegateForColumn(2, &fixed);

    BRTTableViewExtensionCat::adjustWidthForTableColumns(f.table, {0, 1, 2});
    EXPECT_EQ(f.width(1), f.table.widestCellWidth(1));
    EXPECT_GT(f.width(1), f.width(0));
    // 77 from the fixed delegate plus the one grid pixel.
    EXPECT_EQ(f.width(2), 77 + 1);
}

TEST(TableColumnFitting, HeaderTextDoesNotCount)
{
    Fixture f({{"ab"}});
    f.model.setHorizontalHeaderLabels({"A header far wider than its only cell"});
    BRTTableViewExtensionCat::adjustWidthForTableColumns(f.table, {0});
    EXPECT_EQ(f.width(0), f.table.widestCellWidth(0));
    // The header's size hint, from its long label, stays above the fitted width.
    EXPECT_LT(f.width(0), f.table.horizontalHeader()->sectionSizeHint(0));
}

TEST(TableColumnFitting, HeaderBoundsTheWidth)
{
    Fixture f({});
    f.model.setColumnCount(2);
    f.table.horizontalHeader()->resizeSection(0, 300);
    BRTTableViewExtensionCat::adjustWidthForTableColumns(f.table, {0});
    // No rows to measure, so the column falls to the 20-pixel minimum.
    EXPECT_EQ(f.width(0), 20) << "no rows: the minimum width";

    Fixture wide({{QString(200, QLatin1Char('W'))}});
    wide.table.horizontalHeader()->setMaximumSectionSize(150);
    // Two hundred W's want more than 150, so the maximum section size caps the width.
    BRTTableViewExtensionCat::adjustWidthForTableColumns(wide.table, {0});
    EXPECT_EQ(wide.width(0), 150);
}

TEST(TableColumnFitting, OnlyTheGivenColumnsChange)
{
    Fixture f({{"wide wide wide wide", "wide wide wide wide", "wide wide wide wide"}});
    for (int column = 0; column < 3; ++column)
        f.table.horizontalHeader()->resizeSection(column, 40);
    // Columns 7 and -1 do not exist and change nothing; only column 2 is fitted.
    BRTTableViewExtensionCat::adjustWidthForTableColumns(f.table, {2, 7, -1});
    EXPECT_EQ(f.width(0), 40);
    EXPECT_EQ(f.width(1), 40);
    EXPECT_EQ(f.width(2), f.table.widestCellWidth(2));
}
