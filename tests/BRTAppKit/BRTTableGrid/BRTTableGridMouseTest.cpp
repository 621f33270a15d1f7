#include "TableGridFixture.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "TestSupport.h"
#include "WindowMouse.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

namespace {

struct ShiftClickCase
{
    QPair<qint64, qint64> clicked;
    IndexSet columns, rows;
    BRTTableGridEdge columnEdge, rowEdge;
};

} // namespace

// From a single selected cell (3, 4), each shift-click grows from the anchor.
TEST_F(TableGridTest, ClickAndShiftClickSelectFromTheAnchor)
{
    click(3, 4);
    EXPECT_EQ(columns(), IndexSet(3));
    EXPECT_EQ(rows(), IndexSet(4));
    const ShiftClickCase cases[] = {
        {{1, 2}, cells(1, 3), cells(2, 4), BRTTableGridRightEdge, BRTTableGridBottomEdge},
        {{5, 6}, cells(3, 5), cells(4, 6), BRTTableGridLeftEdge, BRTTableGridTopEdge},
        {{3, 1}, IndexSet(3), cells(1, 4), BRTTableGridLeftEdge, BRTTableGridBottomEdge},
    };
    for (const ShiftClickCase &c : cases) {
        click(c.clicked.first, c.clicked.second, Qt::ShiftModifier);
        EXPECT_EQ(columns(), c.columns) << c.clicked.first;
        EXPECT_EQ(rows(), c.rows) << c.clicked.second;
        EXPECT_EQ(grid->stickyColumnEdge(), c.columnEdge);
        EXPECT_EQ(grid->stickyRowEdge(), c.rowEdge);
    }
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(TableGridTest, DraggingSpansFromThePressedCell)
{
    dragCells(cellPoint(3, 3), cellPoint(1, 5));
    EXPECT_EQ(columns(), cells(1, 3));
    EXPECT_EQ(rows(), cells(3, 5));
    EXPECT_EQ(grid->stickyColumnEdge(), BRTTableGridRightEdge);
    EXPECT_EQ(grid->stickyRowEdge(), BRTTableGridTopEdge);
    EXPECT_EQ(grid->contentView()->mouseDownColumn(), NotFound);
    EXPECT_FALSE(grid->contentView()->isAutoscrolling());

    grid->setAllowsMultipleSelection(false);
    click(2, 2);
    click(4, 4, Qt::ShiftModifier);
    EXPECT_EQ(columns(), IndexSet(4));
    EXPECT_EQ(rows(), IndexSet(4));
    dragCells(cellPoint(1, 1), cellPoint(3, 3));
    EXPECT_EQ(columns(), IndexSet(1));
    EXPECT_EQ(rows(), IndexSet(1));
}

// A right button pressed and let go during a left drag leaves the drag
// going: the selection still follows the pointer until the left release.
TEST_F(TableGridTest, OnlyTheLeftReleaseEndsADrag)
{
    WindowMouse::press(viewport(), Qt::LeftButton, cellPoint(1, 1));
    WindowMouse::move(viewport(), cellPoint(2, 2));
    WindowMouse::press(viewport(), Qt::RightButton, cellPoint(2, 2));
    WindowMouse::release(viewport(), Qt::RightButton, cellPoint(2, 2));
    EXPECT_EQ(grid->contentView()->mouseDownColumn(), 1);
    WindowMouse::move(viewport(), cellPoint(3, 4));
    EXPECT_EQ(columns(), cells(1, 3));
    EXPECT_EQ(rows(), cells(1, 4));
    WindowMouse::release(viewport(), Qt::LeftButton, cellPoint(3, 4));
    EXPECT_EQ(grid->contentView()->mouseDownColumn(), NotFound);
    EXPECT_FALSE(grid->contentView()->isAutoscrolling());

    // The same along a header strip.
    QWidget *header = grid->columnHeaderView();
    WindowMouse::press(header, Qt::LeftButton, columnHeaderPoint(1));
    WindowMouse::press(header, Qt::RightButton, columnHeaderPoint(1));
    WindowMouse::release(header, Qt::RightButton, columnHeaderPoint(1));
    WindowMouse::move(header, columnHeaderPoint(4));
    WindowMouse::release(header, Qt::LeftButton, columnHeaderPoint(4));
    EXPECT_EQ(columns(), cells(1, 4));
}

TEST_F(TableGridTest, DoubleClickEditsAndReturnCommits)
{
    multiClick(viewport(), cellPoint(2, 1), 2);
    EXPECT_FALSE(grid->contentView()->isEditing()) << "editing is not allowed by default";
    grid->setAllowsEditing(true);
    select({1, 3}, {1, 2});
    multiClick(viewport(), cellPoint(1, 1), 2);
    ASSERT_TRUE(grid->contentView()->isEditing());
    EXPECT_EQ(columns(), IndexSet(1));
    EXPECT_EQ(rows(), IndexSet(1));
    QLineEdit *editor = grid->contentView()->fieldEditor();
    EXPECT_EQ(editor->text(), "b1");
    editor->setText("new");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(grid->contentView()->isEditing());
    EXPECT_EQ(source.values.value({1, 1}).toString(), "new");
    EXPECT_TRUE(grid->hasFocus());

    // A triple click does nothing beyond the first click's selection.
    multiClick(viewport(), cellPoint(4, 4), 3);
    EXPECT_EQ(columns(), IndexSet(4));
    EXPECT_TRUE(grid->contentView()->isEditing()) << "the second click edits";
    QTest::keyClick(grid->contentView()->fieldEditor(), Qt::Key_Escape);
    EXPECT_FALSE(grid->contentView()->isEditing());
    EXPECT_EQ(source.values.value({4, 4}).toString(), "e4");
}

TEST_F(TableGridTest, ClickingAwayCommitsTheEdit)
{
    click(2, 2);
    QTest::keyClicks(grid, "z");
    ASSERT_TRUE(grid->contentView()->isEditing());
    QTest::keyClicks(grid->contentView()->fieldEditor(), "ed");
    QTest::mouseClick(grid->columnHeaderView(), Qt::LeftButton, {}, columnHeaderPoint(5));
    EXPECT_FALSE(grid->contentView()->isEditing());
    EXPECT_EQ(source.values.value({2, 2}).toString(), "zed");
    EXPECT_EQ(columns(), IndexSet(5));

    source.storesValues = false;
    click(3, 3);
    QTest::keyClicks(grid, "q");
    EXPECT_FALSE(grid->contentView()->isEditing());
}

TEST_F(TableGridTest, HeaderClicksSelectWholeColumnsAndRows)
{
    BRTTableGridHeaderView *header = grid->columnHeaderView();
    QTest::mouseClick(header, Qt::LeftButton, {}, columnHeaderPoint(4));
    EXPECT_EQ(columns(), IndexSet(4));
    EXPECT_EQ(rows(), cells(0, source.rows - 1));

    // A drag across headers selects the range and keeps all rows.
    QTest::mousePress(header, Qt::LeftButton, {}, columnHeaderPoint(2));
    QTest::mouseMove(header, columnHeaderPoint(5));
    QTest::mouseRelease(header, Qt::LeftButton, {}, columnHeaderPoint(5));
    EXPECT_EQ(columns(), cells(2, 5));
    EXPECT_EQ(rows(), cells(0, source.rows - 1));

    // A click on a column selected as a whole selects it alone on release.
    QTest::mousePress(header, Qt::LeftButton, {}, columnHeaderPoint(3));
    EXPECT_TRUE(header->shouldDragItems());
    EXPECT_EQ(columns(), cells(2, 5));
    QTest::mouseRelease(header, Qt::LeftButton, {}, columnHeaderPoint(3));
    EXPECT_EQ(columns(), IndexSet(3));

    // Shift-click on a header changes nothing.
    QTest::mouseClick(header, Qt::LeftButton, Qt::ShiftModifier, columnHeaderPoint(6));
    EXPECT_EQ(columns(), IndexSet(3));

    // A row header sets the rows first, then all columns.
    QList<QString> order;
    auto token = NotificationCenter::defaultCenter()->addObserver(
        nullptr, BRTTableGridDidChangeSelectionNotification, static_cast<const void *>(grid),
        [&](const Notification &) { order << QStringLiteral("%1x%2").arg(columns().count()).arg(rows().count()); });
    QTest::mouseClick(grid->rowHeaderView(), Qt::LeftButton, {}, rowHeaderPoint(6));
    NotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(order, QList<QString>({"1x1", "8x1"}));
    EXPECT_EQ(rows(), IndexSet(6));
    EXPECT_EQ(columns(), cells(0, 7));
}

// A header click selects a whole column (row) but leaves the anchor edges,
// so a shift-click then extends from the anchor the selection had.
TEST_F(TableGridTest, HeaderClicksKeepTheAnchorEdges)
{
    const qint64 lastRow = source.rows - 1, lastColumn = source.columns - 1;
    const struct {
        bool columnHeader;
        qint64 header;
        QPair<qint64, qint64> shiftClicked;
        IndexSet columns, rows;
    } cases[] = {
        // Anchor on the right and bottom edges: the column's last row anchors.
        {true, 5, {2, 3}, cells(2, 5), cells(3, lastRow)},
        {false, 6, {1, 2}, cells(1, lastColumn), cells(2, 6)},
    };
    for (const auto &c : cases) {
        click(4, 4);
        click(2, 2, Qt::ShiftModifier);
        ASSERT_EQ(grid->stickyColumnEdge(), BRTTableGridRightEdge);
        ASSERT_EQ(grid->stickyRowEdge(), BRTTableGridBottomEdge);
        if (c.columnHeader)
            QTest::mouseClick(grid->columnHeaderView(), Qt::LeftButton, {}, columnHeaderPoint(c.header));
        else
            QTest::mouseClick(grid->rowHeaderView(), Qt::LeftButton, {}, rowHeaderPoint(c.header));
        EXPECT_EQ(grid->stickyColumnEdge(), BRTTableGridRightEdge) << c.header;
        EXPECT_EQ(grid->stickyRowEdge(), BRTTableGridBottomEdge) << c.header;
        click(c.shiftClicked.first, c.shiftClicked.second, Qt::ShiftModifier);
        EXPECT_EQ(columns(), c.columns) << c.header;
        EXPECT_EQ(rows(), c.rows) << c.header;
    }
}

TEST_F(TableGridTest, DraggingAColumnEdgeResizesIt)
{
    BRTTableGridHeaderView *header = grid->columnHeaderView();
    const double edge = grid->layout().columnX(2); // between columns 1 and 2
    const QPoint start(int(edge) - 2, 9);
    QTest::mouseMove(header, QPoint(30, 9));
    EXPECT_FALSE(header->canResize());
    QTest::mouseMove(header, start);
    EXPECT_TRUE(header->canResize());
    EXPECT_EQ(header->cursor().shape(), Qt::SplitHCursor);
    const BRTTableGridIndexes before = grid->selectedColumnIndexes();
    QTest::mousePress(header, Qt::LeftButton, {}, start);
    for (int step : {2, 5, 7})
        QTest::mouseMove(header, start + QPoint(step, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, start + QPoint(7, 0));
    EXPECT_EQ(grid->widthForColumn(1), 67);
    EXPECT_EQ(grid->selectedColumnIndexes(), before) << "a resize selects nothing";
    EXPECT_EQ(grid->contentView()->frameSize().width(), grid->layout().cellsWidth());

    // Past the minimum, then released far from any edge: the next click selects.
    const QPoint edge2(int(grid->layout().columnX(2)) - 1, 9);
    QTest::mouseMove(header, edge2);
    QTest::mousePress(header, Qt::LeftButton, {}, edge2);
    QTest::mouseMove(header, edge2 - QPoint(60, 0));
    QTest::mouseRelease(header, Qt::LeftButton, {}, columnHeaderPoint(5));
    EXPECT_EQ(grid->widthForColumn(1), 20);
    EXPECT_FALSE(header->canResize());
    QTest::mouseClick(header, Qt::LeftButton, {}, columnHeaderPoint(5));
    EXPECT_EQ(columns(), IndexSet(5));

    // Rows are never resized: the row strip has no bands.
    EXPECT_EQ(grid->rowHeaderView()->resizeColumnAtPoint(QPointF(38, 19)), NotFound);
}

// A strip answers as the orientation it is given says, and a cell given to
// it draws in that orientation.
TEST_F(TableGridTest, AStripFollowsTheOrientationItIsGiven)
{
    BRTTableGridHeaderView *strip = grid->columnHeaderView();
    const QPointF band(strip->headerRectOfColumn(1).right() - 1, 9);
    ASSERT_EQ(strip->resizeColumnAtPoint(band), 1);
    strip->setOrientation(BRTTableGridRowHeaderOrientation);
    EXPECT_EQ(strip->resizeColumnAtPoint(band), NotFound) << "row strips have no resize bands";
    BRTTableGridHeaderCell cell;
    cell.setOrientation(BRTTableGridColumnHeaderOrientation);
    strip->setHeaderCell(cell);
    EXPECT_EQ(strip->headerCell().orientation(), BRTTableGridRowHeaderOrientation);
    strip->setOrientation(BRTTableGridColumnHeaderOrientation);
    EXPECT_EQ(strip->resizeColumnAtPoint(band), 1);
    EXPECT_EQ(strip->headerCell().orientation(), BRTTableGridColumnHeaderOrientation);
}

TEST_F(TableGridTest, PicturesOfTheSelection)
{
    source.colours.insert({0, 0}, QColor(255, 240, 200));
    grid->reloadData();
    click(1, 2);
    click(3, 5, Qt::ShiftModifier);
    ASSERT_TRUE(grid->isFocusedForDrawing());
    const QImage focused = grid->grab().toImage();
    TestSupport::saveScreenshot(grid->grab(), "table-grid-focused-selection.png");
    // The grab handle at the bottom-right corner of the selection is solid.
    const QRectF handle = grid->contentView()->grabHandleRect();
    const QPoint handleCentre = grid->gridPointFromContent(handle.center()).toPoint();
    EXPECT_EQ(focused.pixelColor(handleCentre), grid->selectionColor());
    EXPECT_EQ(focused.pixelColor(grid->frameOfCellAtColumnRow(0, 0).center().toPoint() + QPoint(20, 0)),
              QColor(255, 240, 200));

    // Unfocused: a grey outline and no handle.
    auto *other = new QLineEdit(window.get());
    other->show();
    other->setFocus();
    ASSERT_FALSE(grid->isFocusedForDrawing());
    const QImage grey = grid->grab().toImage();
    TestSupport::saveScreenshot(grid->grab(), "table-grid-unfocused-selection.png");
    const QColor atHandle = grey.pixelColor(handleCentre);
    EXPECT_NE(atHandle, grid->selectionColor());
    const QPoint outline = grid->frameOfCellAtColumnRow(2, 2).topLeft().toPoint() + QPoint(10, 0);
    const QColor outlineColour = grey.pixelColor(outline);
    EXPECT_EQ(outlineColour.red(), outlineColour.blue()) << "the unfocused selection is grey";

    // A selected header is tinted.
    QTest::mouseClick(grid->columnHeaderView(), Qt::LeftButton, {}, columnHeaderPoint(2));
    const QImage header = grid->grab().toImage();
    TestSupport::saveScreenshot(grid->grab(), "table-grid-selected-header.png");
    const QPoint selectedHeader = grid->headerRectOfColumn(2).topLeft().toPoint() + QPoint(3, 3);
    const QPoint plainHeader = grid->headerRectOfColumn(4).topLeft().toPoint() + QPoint(3, 3);
    EXPECT_GT(header.pixelColor(selectedHeader).blue() - header.pixelColor(selectedHeader).red(), 30);
    EXPECT_EQ(header.pixelColor(plainHeader).red(), header.pixelColor(plainHeader).blue());
}

// The grid's outline is a fixed dark grey (one third white), whatever the
// palette's dark colour, with the grid focused or not.
TEST_F(TableGridTest, OutlineIsAFixedDarkGrey)
{
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Dark, Qt::red);
    grid->setPalette(palette);
    const QColor darkGrey(85, 85, 85);
    for (bool focused : {true, false}) {
        if (!focused)
            grid->clearFocus();
        ASSERT_EQ(grid->isFocusedForDrawing(), focused);
        const QImage picture = grid->grab().toImage();
        // Along the top and left edges of the corner, where no strip covers it.
        for (QPoint edge : {QPoint(20, 0), QPoint(0, 10)})
            EXPECT_EQ(picture.pixelColor(edge).name(), darkGrey.name()) << focused << " " << edge.x() << "," << edge.y();
    }
}

// A cell's background replaces what lies below it: a half-transparent red
// is not red blended over white.
TEST_F(TableGridTest, CellBackgroundsReplaceWhatLiesBelow)
{
    source.colours.insert({0, 0}, QColor(255, 0, 0, 128));
    source.colours.insert({1, 0}, QColor(0, 0, 255));
    grid->reloadData();
    const QImage image = grid->grab().toImage();
    const QColor translucent = image.pixelColor(grid->frameOfCellAtColumnRow(0, 0).toRect().topLeft() + QPoint(2, 2));
    EXPECT_LT(translucent.green(), 40) << "blended over white it would be pink";
    EXPECT_EQ(image.pixelColor(grid->frameOfCellAtColumnRow(1, 0).toRect().topLeft() + QPoint(2, 2)),
              QColor(0, 0, 255));
}

// Both cursors: a plus whose black outline casts a soft shadow one point
// down (black at 0.8, blur 2), with white (select) or black (extend) bars.
TEST_F(TableGridTest, CursorOutlinesCastASoftShadowDownwards)
{
    for (bool extend : {false, true}) {
        const QImage image = BRTTableGridContentView::cellSelectionCursorImage(extend).toImage();
        ASSERT_EQ(image.size(), QSize(20, 20));
        const auto alpha = [&image](int x, int y) { return image.pixelColor(x, y).alpha(); };
        EXPECT_EQ(image.pixelColor(6, 1), QColor(Qt::black)) << "the outline";
        EXPECT_EQ(image.pixelColor(7, 5), extend ? QColor(Qt::black) : QColor(Qt::white)) << "the bars";
        struct
        {
            QPoint at;
            int least, most;
        } const shade[] = {
            {{7, 15}, 100, 220}, // right below the outline
            {{7, 16}, 1, 90},    // the blur reaches further down
            {{7, 0}, 0, 40},     // above the outline less than below it
            {{0, 0}, 0, 0},      // far from it nothing
        };
        for (const auto &s : shade) {
            EXPECT_GE(alpha(s.at.x(), s.at.y()), s.least) << extend << " " << s.at.x() << "," << s.at.y();
            EXPECT_LE(alpha(s.at.x(), s.at.y()), s.most) << extend << " " << s.at.x() << "," << s.at.y();
        }
    }
}

TEST_F(TableGridTest, LongTextsAreCutAndEmptyValuesDrawWhite)
{
    source.values.insert({0, 0}, QString(200, QChar('W')));
    source.values.insert({1, 0}, QVariant());
    grid->reloadData();
    const QImage image = grid->grab().toImage();
    const QRect next = grid->frameOfCellAtColumnRow(1, 0).toRect().adjusted(2, 2, -3, -3);
    for (int x = next.left(); x < next.right(); x += 3)
        EXPECT_EQ(image.pixelColor(x, next.center().y()), QColor(Qt::white)) << x;
}

// Holding a drag past the bottom edge scrolls by the pointer's distance
// beyond the edge at each tick, up to the end; the ticks only scroll, and
// the selection reaches the cell under the pointer at the pointer's next
// move. Moving back inside stops the scrolling, the release stops the timer.
// The test fires the timer itself.
TEST_F(TableGridTest, DragPastTheEdgeAutoscrollsAndTheNextMoveExtends)
{
    auto *timer = grid->contentView()->findChild<QTimer *>(QStringLiteral("autoscrollTimer"));
    ASSERT_NE(timer, nullptr);
    QScrollBar *vertical = grid->contentView()->verticalScrollBar();
    QScrollBar *horizontal = grid->contentView()->horizontalScrollBar();
    ASSERT_GT(vertical->maximum(), 60);
    auto tick = [&] { QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection); };
    auto rowUnder = [&](QPoint point) {
        return grid->contentView()->rowAtPoint(grid->contentView()->contentPointFromViewport(point));
    };
    // Room below the grid, so that the pointer can leave the cells inside the window.
    window->resize(420, 400);

    WindowMouse::press(viewport(), Qt::LeftButton, cellPoint(1, 2));
    EXPECT_TRUE(timer->isActive());
    const QPoint below(cellPoint(2, 0).x(), viewport()->height() + 25);
    WindowMouse::move(viewport(), below);
    EXPECT_EQ(vertical->value(), 0) << "a move alone does not scroll";
    const IndexSet beforeTick = rows();
    tick();
    EXPECT_EQ(vertical->value(), 25);
    EXPECT_EQ(horizontal->value(), 0);
    EXPECT_EQ(rows(), beforeTick) << "a tick only scrolls";
    WindowMouse::move(viewport(), below + QPoint(1, 0));
    const qint64 reached = rowUnder(below);
    EXPECT_EQ(columns(), cells(1, 2));
    EXPECT_EQ(rows(), cells(2, reached));
    EXPECT_EQ(grid->stickyRowEdge(), BRTTableGridTopEdge);

    for (int i = 0; i < 40; ++i)
        tick();
    EXPECT_EQ(vertical->value(), vertical->maximum());
    EXPECT_EQ(rows(), cells(2, reached)) << "still where the last move left it";
    WindowMouse::move(viewport(), QPoint(below.x(), viewport()->height() - 5));
    EXPECT_EQ(rows(), cells(2, source.rows - 1)) << "scrolled to the end, the last row is under the pointer";

    // Back inside: the selection follows the pointer, nothing scrolls.
    const QPoint inside = cellPoint(1, source.rows - 3);
    WindowMouse::move(viewport(), inside);
    const int scrolled = vertical->value();
    tick();
    EXPECT_EQ(vertical->value(), scrolled);
    EXPECT_EQ(rows(), cells(2, source.rows - 3));

    WindowMouse::release(viewport(), Qt::LeftButton, inside);
    EXPECT_FALSE(timer->isActive());
}

// Laid-out texts are kept between repaints: after values change and a column
// narrows, a grid that has painted many times draws exactly what a new grid
// over the same data draws.
TEST_F(TableGridTest, KeptTextsFollowChangedValuesAndWidths)
{
    source.values.insert({2, 1}, QStringLiteral("a rather long text for this cell"));
    source.values.insert({3, 1}, QStringLiteral("two\nlines"));
    for (int i = 0; i < 3; ++i)
        viewport()->grab();
    source.values.insert({0, 0}, QStringLiteral("changed"));
    source.values.insert({1, 0}, QStringLiteral("a0"));
    grid->reloadData();
    grid->resizeColumnWithIndexWithDistance(2, -25);
    ASSERT_LT(grid->layout().columnWidth(2), grid->layout().columnWidth(1));
    const QImage kept = viewport()->grab().toImage();

    TestGrid fresh(window.get());
    fresh.setGeometry(grid->geometry());
    fresh.awakeFromNib();
    fresh.setDataSource(&source);
    fresh.reloadData();
    fresh.resizeColumnWithIndexWithDistance(2, -25);
    EXPECT_EQ(fresh.contentView()->viewport()->grab().toImage(), kept);
}

// A scaled grid lays its strips and cells out in its own units and maps the
// pointer into them: a click lands on the cell drawn under it, in the cell
// area and in the column header strip alike.
TEST_F(TableGridTest, AClickOnAScaledGridHitsTheCellDrawnThere)
{
    const QColor marked(40, 160, 60);
    const struct {
        double scale;
        qint64 column, row;
    } cases[] = {{2, 1, 2}, {0.5, 5, 20}, {0.5, 7, 0}, {1, 2, 3}};
    for (const auto &c : cases) {
        source.colours.clear();
        source.colours.insert({c.column, c.row}, marked);
        BRTNSViewExtension::setScale(*grid, QSizeF(c.scale, c.scale));
        grid->setSelectedColumnIndexes(makeTableGridIndexes(IndexSet()));
        grid->setSelectedRowIndexes(makeTableGridIndexes(IndexSet()));
        // Where the cell is drawn, in the viewport's pixels.
        const QPointF inView = grid->contentView()->frameOfCellAtColumnRow(c.column, c.row).center() - grid->scrollOffset();
        const QPoint at = (inView * c.scale).toPoint();
        const QImage picture = viewport()->grab().toImage();
        EXPECT_EQ(picture.pixelColor(at), marked) << c.scale;
        EXPECT_NE(picture.pixelColor(at + QPoint(0, int(20 * c.scale))), marked) << c.scale;

        QTest::mouseClick(viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(columns(), IndexSet(c.column)) << c.scale;
        EXPECT_EQ(rows(), IndexSet(c.row)) << c.scale;

        const QPointF header = grid->columnHeaderView()->headerRectOfColumn(c.column).center();
        QTest::mouseClick(grid->columnHeaderView(), Qt::LeftButton, {}, (header * c.scale).toPoint());
        EXPECT_EQ(columns(), IndexSet(c.column)) << c.scale;
        EXPECT_EQ(rows(), cells(0, source.rows - 1)) << c.scale;
        if (c.scale == 2)
            TestSupport::saveWindowScreenshot(window.get(), QStringLiteral("table-grid-scaled-2.png"));
    }
}

// The field editor hands back a value of any length whole: opened with a
// double click and closed with Return, with nothing typed or with a
// character typed at the end.
TEST_F(TableGridTest, FieldEditorKeepsValuesOfAnyLength)
{
    grid->setAllowsEditing(true);
    for (const qsizetype length : {qsizetype(32767), qsizetype(32768), qsizetype(40003), qsizetype(100000)}) {
        for (const QString typed : {QString(), QStringLiteral("!")}) {
            SCOPED_TRACE(testing::Message() << length << " characters, typed \"" << typed.toStdString() << '"');
            QString value;
            for (qsizetype i = 0; value.size() < length; ++i)
                value += QStringLiteral("%1,").arg(i);
            value.truncate(length);
            source.values.insert({2, 1}, value);
            grid->reloadData();
            select({2, 3}, {1, 2});
            multiClick(viewport(), cellPoint(2, 1), 2);
            ASSERT_TRUE(grid->contentView()->isEditing());
            QLineEdit *editor = grid->contentView()->fieldEditor();
            EXPECT_EQ(editor->text().size(), length);
            QTest::keyClick(editor, Qt::Key_End);
            QTest::keyClicks(editor, typed);
            QTest::keyClick(editor, Qt::Key_Return);
            ASSERT_FALSE(grid->contentView()->isEditing());
            EXPECT_EQ(source.values.value({2, 1}).toString(), value + typed);
        }
    }
}
