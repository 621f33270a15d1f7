/*
 * Exercises drag and drop on the table grid: column moves started from the column header, a row
 * move past the last row, refusal of column data that is not this grid's own, and marks for
 * registered foreign types. The local `deliver` builds one drag event, sends it straight to the
 * grid and reports the action the grid accepted. The fixture's grid calls `onDrag` once a header
 * gesture starts a drag, so each test runs its enter, move and drop sequence inside that callback.
 * It checks what the data source recorded (`moves`, `acceptedDrops`, `validations`) after the
 * gesture returns. The insertion mark is read through the content view's `dropColumn`/`dropRow`
 * and the pixel colours of a grab.
 */
#include "TableGridFixture.h"

#include "tabwright/platform/NotificationCenter.h"
#include "TestSupport.h"
#include "ScreenPress.h"
#include "WindowMouse.h"

using namespace tabwright;

namespace {

// Sends one drag event and answers the action taken, IgnoreAction when refused.
Qt::DropAction deliver(QWidget *target, QEvent::Type type, QPoint point, const QMimeData *data)
{
    // Both actions are offered so the grid chooses: the tests expect MoveAction for the grid's own
    // column and row drags and CopyAction for registered foreign data.
    const Qt::DropActions offered = Qt::MoveAction | Qt::CopyAction;
    if (type == QEvent::DragEnter) {
        QDragEnterEvent event(point, offered, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &event);
        // Reading `dropAction` only from an accepted event makes any refusal compare equal to
        // IgnoreAction, whatever action the event still carries.
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    if (type == QEvent::DragMove) {
        QDragMoveEvent event(point, offered, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    // Every type other than enter and move is sent as a drop; drag-leave is not built here, so the
    // tests send a QDragLeaveEvent themselves.
    QDropEvent event(point, offered, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &event);
    return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
}

// One column-move scenario: the dragged range as (location, length), the column under the pointer,
// the pointer's horizontal offset, the insertion index the grid should propose, and where the
// moved columns sit afterwards.
struct MoveCase
{
    IndexRange dragged;
    qint64 overColumn;
    // A negative offset lands in the column's left half and a positive one in its right half: 15
    // left of column 5 proposes 5, and 15 right of column 0 proposes 1.
    int offset; // from the column's centre
    qint64 proposed;
    // Indexes after the move: columns 1–2 inserted before 5 leave 0, 3 and 4 ahead of them, so
    // they land at 3–4.
    IndexSet placed;
};

} // namespace

// Adds header gestures and point helpers to the shared grid fixture.
class TableGridDragTest : public TableGridTest
{
protected:
    // Selects `columns` as whole columns and starts moving them by their header.
    void startColumnMove(IndexRange range)
    {
        BRTTableGridHeaderView *header = grid->columnHeaderView();
        // The header is clicked, then the whole range is selected, so the press that follows
        // starts on a column that is already selected.
        ScreenPress::clickAt(header, columnHeaderPoint(range.location));
        grid->setSelectedColumnIndexes(makeTableGridIndexes(IndexSet(range)));
        const QPoint start = columnHeaderPoint(range.location);
        ScreenPress::pressAt(header, start);
        // The drag starts during these moves; the checks made after this helper returns rely on
        // `onDrag` having finished its drop sequence by then.
        WindowMouse::move(header, start + QPoint(3, 0));
        WindowMouse::move(header, start + QPoint(6, 0));
        ScreenPress::releaseAt(header, start + QPoint(6, 0));
    }
    // Row 2 only places the point over the column's body, below its header; `offset` shifts it
    // sideways from the point `gridCellPoint` gives.
    QPoint columnDropPoint(qint64 column, int offset) const { return gridCellPoint(column, 2) + QPoint(offset, 0); }
    // `cellPoint` is in viewport coordinates; it is mapped to the grid because `deliver` sends its
    // events to the grid itself.
    QPoint gridCellPoint(qint64 column, qint64 row) const { return viewport()->mapTo(grid, cellPoint(column, row)); }
};

TEST_F(TableGridDragTest, MovingColumnsProposesTheInsertionIndexAndSelectsThePlacedColumns)
{
    // In the third case columns 2–4 drop into the left half of column 3, an index inside the
    // dragged set, so they end where they started.
    const MoveCase cases[] = {
        {{1, 2}, 5, -15, 5, cells(3, 4)},
        {{4, 2}, 0, 15, 1, cells(1, 2)},
        {{2, 3}, 3, -15, 3, cells(2, 4)}, // the set straddles the drop index
    };
    for (const MoveCase &c : cases) {
        // `source` lives for the whole test, so each case clears the moves the previous one
        // recorded.
        source.moves.clear();
        QVariantMap userInfo;
        // Only notifications posted by this grid reach the observer; it copies the user info out
        // for the checks after the gesture.
        auto token = NotificationCenter::defaultCenter()->addObserver(
            nullptr, BRTTableGridDidMoveColumnsNotification, static_cast<const void *>(grid),
            [&userInfo](const Notification &note) { userInfo = note.userInfo; });
        Qt::DropAction hovered = Qt::IgnoreAction;
        grid->onDrag = [&](QDrag *drag) {
            EXPECT_TRUE(drag->mimeData()->hasFormat(BRTTableGridColumnDataType));
            EXPECT_FALSE(drag->pixmap().isNull());
            const QPoint point = columnDropPoint(c.overColumn, c.offset);
            EXPECT_EQ(deliver(grid, QEvent::DragEnter, point, drag->mimeData()), Qt::MoveAction);
            // Kept for the check after the gesture: if `onDrag` never ran, this stays IgnoreAction
            // and that check fails.
            hovered = deliver(grid, QEvent::DragMove, point, drag->mimeData());
            EXPECT_EQ(grid->contentView()->dropColumn(), c.proposed);
            deliver(grid, QEvent::Drop, point, drag->mimeData());
        };
        startColumnMove(c.dragged);
        // Removed in every pass, since the next pass makes a new `userInfo` that the closure's
        // reference must not outlive.
        NotificationCenter::defaultCenter()->removeObserver(token);
        EXPECT_EQ(hovered, Qt::MoveAction);
        ASSERT_EQ(source.moves.size(), 1);
        EXPECT_EQ(source.moves[0].first, IndexSet(c.dragged));
        // The recorded destination is the proposed insertion index, counted before the move.
        EXPECT_EQ(source.moves[0].second, c.proposed);
        EXPECT_EQ(userInfo.value("OldColumns").value<IndexSet>(), IndexSet(c.dragged));
        EXPECT_EQ(userInfo.value("NewColumns").value<IndexSet>(), c.placed);
        // After the move the selection is the columns' new positions.
        EXPECT_EQ(columns(), c.placed);
        EXPECT_EQ(grid->contentView()->dropColumn(), NotFound) << "the mark is cleared";
    }
}

TEST_F(TableGridDragTest, TheInsertionMarkFollowsThePointer)
{
    grid->onDrag = [&](QDrag *drag) {
        // The left half of column 5 places the mark at column 5's left edge.
        deliver(grid, QEvent::DragEnter, columnDropPoint(5, -15), drag->mimeData());
        deliver(grid, QEvent::DragMove, columnDropPoint(5, -15), drag->mimeData());
        const QImage image = grid->grab().toImage();
        TestSupport::saveScreenshot(grid->grab(), "table-grid-column-insertion-mark.png");
        // The mark's x is column 5's left edge in content coordinates, mapped into the grid; two
        // pixels left of it, at y 150, must show the selection colour.
        const int markX = int(grid->gridPointFromContent(QPointF(grid->layout().columnX(5), 0)).x());
        EXPECT_EQ(image.pixelColor(markX - 2, 150), grid->selectionColor()) << markX;
        // Over the row header, outside every column: refused, the mark stays.
        EXPECT_EQ(deliver(grid, QEvent::DragMove, QPoint(20, 150), drag->mimeData()), Qt::IgnoreAction);
        EXPECT_EQ(grid->contentView()->dropColumn(), 5);
        // A position the data source refuses shows no mark.
        source.allowsMoves = false;
        EXPECT_EQ(deliver(grid, QEvent::DragMove, columnDropPoint(6, -15), drag->mimeData()), Qt::IgnoreAction);
        EXPECT_EQ(grid->contentView()->dropColumn(), NotFound);
        // The refusal cleared the mark but autoscrolling keeps running until the drag leaves the
        // grid.
        EXPECT_TRUE(grid->contentView()->isAutoscrolling());
        QDragLeaveEvent leave;
        QApplication::sendEvent(grid, &leave);
        EXPECT_FALSE(grid->contentView()->isAutoscrolling());
    };
    startColumnMove({1, 1});
    // One drag started and nothing was dropped, so no move reached the data source.
    EXPECT_EQ(grid->dragsStarted, 1);
    EXPECT_TRUE(source.moves.isEmpty());
}

TEST_F(TableGridDragTest, RowsDroppedBelowTheLastRowGoToTheEnd)
{
    // Eight rows make row 7 the last; the reload picks the new count up.
    source.rows = 8;
    grid->reloadData();
    grid->onDrag = [&](QDrag *drag) {
        // Six pixels below row 7's point puts the pointer in its lower half, which proposes row 8,
        // past the end.
        const QPoint lowerHalf = gridCellPoint(2, 7) + QPoint(0, 6);
        deliver(grid, QEvent::DragEnter, lowerHalf, drag->mimeData());
        deliver(grid, QEvent::DragMove, lowerHalf, drag->mimeData());
        EXPECT_EQ(grid->contentView()->dropRow(), 8);
        const QImage image = grid->grab().toImage();
        // With rows 20 high, row 8 would start at content y 160; the mark is drawn there and
        // checked two pixels above it.
        const int markY = int(grid->gridPointFromContent(QPointF(0, 8 * 20)).y());
        EXPECT_EQ(image.pixelColor(100, markY - 2), grid->selectionColor());
        deliver(grid, QEvent::Drop, lowerHalf, drag->mimeData());
    };
    // The click selects row 2 and the press with a 5-pixel move down starts dragging it.
    ScreenPress::clickAt(grid->rowHeaderView(), rowHeaderPoint(2));
    const QPoint start = rowHeaderPoint(2);
    ScreenPress::pressAt(grid->rowHeaderView(), start);
    WindowMouse::move(grid->rowHeaderView(), start + QPoint(0, 5));
    ScreenPress::releaseAt(grid->rowHeaderView(), start + QPoint(0, 5));
    ASSERT_EQ(source.moves.size(), 1);
    EXPECT_EQ(source.moves[0].second, 8);
    // Row 2 moved past the end of 8 rows now sits at index 7 and stays selected.
    EXPECT_EQ(rows(), IndexSet(7));
}

// Column data that is not this grid's own drag, or does not decode to
// indexes inside the grid, is foreign data: refused without a validator.
TEST_F(TableGridDragTest, ColumnDataFromElsewhereIsNoMove)
{
    // A second grid on the same data source, whose column drag the fixture's grid must not take as
    // its own.
    TestGrid second;
    second.resize(300, 200);
    second.setDataSource(&source);
    second.reloadData();
    second.setSelectedColumnIndexes(makeTableGridIndexes(IndexSet(1)));
    // Column 1 with every row selected is a whole-column selection, so `dragColumnsWithEvent` has
    // columns to drag.
    second.setSelectedRowIndexes(makeTableGridIndexes(cells(0, source.rows - 1)));
    second.onDrag = [&](QDrag *drag) {
        EXPECT_EQ(deliver(grid, QEvent::DragEnter, columnDropPoint(4, -15), drag->mimeData()),
                  Qt::IgnoreAction);
        EXPECT_EQ(deliver(grid, QEvent::Drop, columnDropPoint(4, -15), drag->mimeData()), Qt::IgnoreAction);
    };
    second.dragColumnsWithEvent();
    EXPECT_EQ(second.dragsStarted, 1);

    grid->onDrag = [&](QDrag *drag) {
        // The grid's own drag data is rewritten in place so the same drag carries bad payloads.
        auto *data = const_cast<QMimeData *>(drag->mimeData());
        // Two payloads: bytes that do not decode, and a valid archive of column 99, beyond the
        // grid's 8 columns.
        for (const QByteArray &bad : {QByteArray("not an archive"), BRTTableGrid::archivedIndexes(IndexSet(99))}) {
            data->setData(BRTTableGridColumnDataType, bad);
            EXPECT_EQ(deliver(grid, QEvent::DragEnter, columnDropPoint(4, -15), data), Qt::IgnoreAction);
            EXPECT_EQ(deliver(grid, QEvent::Drop, columnDropPoint(4, -15), data), Qt::IgnoreAction);
        }
    };
    startColumnMove({1, 1});
    EXPECT_TRUE(source.moves.isEmpty());

    // With a limit of 9, cells 2–9 include 9, which is not below the limit, so decoding fails;
    // cells 2–8 round-trip unchanged.
    EXPECT_FALSE(BRTTableGrid::unarchivedIndexes(BRTTableGrid::archivedIndexes(cells(2, 9)), 9));
    EXPECT_EQ(BRTTableGrid::unarchivedIndexes(BRTTableGrid::archivedIndexes(cells(2, 8)), 9), cells(2, 8));

    // A data source that does not write the pasteboard stops the drag.
    source.writesPasteboard = false;
    // Reset so that a count of 0 afterwards shows the refused write stopped the drag before it
    // began.
    grid->dragsStarted = 0;
    startColumnMove({3, 1});
    EXPECT_EQ(grid->dragsStarted, 0);
}

TEST_F(TableGridDragTest, ForeignDataOverACellShowsTheCellMark)
{
    QMimeData text;
    text.setText("dropped");
    grid->registerForDraggedTypes({QStringLiteral("text/plain")});
    // Registered, yet refused: the data source does not validate drops until `validatesDrops` is
    // set.
    EXPECT_EQ(deliver(grid, QEvent::DragEnter, gridCellPoint(2, 3), &text), Qt::IgnoreAction);

    source.validatesDrops = true;
    EXPECT_EQ(deliver(grid, QEvent::DragEnter, gridCellPoint(2, 3), &text), Qt::CopyAction);
    EXPECT_EQ(deliver(grid, QEvent::DragMove, gridCellPoint(2, 3), &text), Qt::CopyAction);
    EXPECT_EQ(grid->contentView()->dropColumn(), 2);
    EXPECT_EQ(grid->contentView()->dropRow(), 3);
    const QImage image = grid->grab().toImage();
    TestSupport::saveScreenshot(grid->grab(), "table-grid-cell-drop-mark.png");
    // The mark runs along the cell's frame; a point 10 pixels in along its top edge must carry the
    // selection colour.
    const QPoint markEdge = grid->frameOfCellAtColumnRow(2, 3).topLeft().toPoint() + QPoint(10, 0);
    EXPECT_EQ(image.pixelColor(markEdge), grid->selectionColor());
    // Leaving the grid clears the cell mark.
    QDragLeaveEvent leave;
    QApplication::sendEvent(grid, &leave);
    EXPECT_EQ(grid->contentView()->dropColumn(), NotFound);

    deliver(grid, QEvent::DragEnter, gridCellPoint(4, 1), &text);
    deliver(grid, QEvent::DragMove, gridCellPoint(4, 1), &text);
    // The drop reaches the data source with the cell under the pointer, column 4 and row 1.
    EXPECT_NE(deliver(grid, QEvent::Drop, gridCellPoint(4, 1), &text), Qt::IgnoreAction);
    EXPECT_EQ(source.acceptedDrops, (QList<QPair<qint64, qint64>>{{4, 1}}));
}

// A grid made in code takes its own moves; other data reaches the data source
// only when its type was registered.
TEST_F(TableGridDragTest, OnlyRegisteredTypesReachTheDragMethods)
{
    // A grid made in code registers only its own column and row types.
    const QStringList own{BRTTableGridColumnDataType, BRTTableGridRowDataType};
    EXPECT_EQ(grid->registeredDraggedTypes(), own);
    EXPECT_TRUE(grid->acceptDrops());

    source.validatesDrops = true;
    QMimeData text;
    text.setText("dropped");
    QMimeData html;
    html.setHtml("<b>dropped</b>");
    // Plain text is unregistered, so enter, move and drop are all refused without asking the
    // validator.
    for (QEvent::Type type : {QEvent::DragEnter, QEvent::DragMove, QEvent::Drop})
        EXPECT_EQ(deliver(grid, type, gridCellPoint(2, 3), &text), Qt::IgnoreAction) << type;
    EXPECT_EQ(source.validations, 0);
    EXPECT_TRUE(source.acceptedDrops.isEmpty());

    grid->registerForDraggedTypes({QStringLiteral("text/html")});
    // A registered type is placed ahead of the grid's own types.
    EXPECT_EQ(grid->registeredDraggedTypes(), QStringList{QStringLiteral("text/html")} + own);
    EXPECT_EQ(deliver(grid, QEvent::DragEnter, gridCellPoint(2, 3), &text), Qt::IgnoreAction);
    EXPECT_EQ(source.validations, 0);
    EXPECT_EQ(deliver(grid, QEvent::DragEnter, gridCellPoint(2, 3), &html), Qt::CopyAction);
    EXPECT_EQ(deliver(grid, QEvent::Drop, gridCellPoint(2, 3), &html), Qt::CopyAction);
    // A single validation across the enter and the drop that followed it.
    EXPECT_EQ(source.validations, 1);
    EXPECT_EQ(source.acceptedDrops, (QList<QPair<qint64, qint64>>{{2, 3}}));

    // Standing in for the interface file's load keeps the grid's own types.
    grid->awakeFromNib();
    EXPECT_EQ(grid->registeredDraggedTypes(), own);
}
