// A table grid made in code, on screen over a small array-backed data source,
// with helpers that press, drag and type on it as a user would.
#pragma once

#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGrid.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridContentView.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridHeaderView.h"
#include "IndexSets.h"
#include "ScreenPress.h"
#include "WindowMouse.h"

#include <QApplication>
#include <QDrag>
#include <QHash>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Answers the grid from hashes keyed by {column, row}. Its flags switch optional behaviour off by
// making the matching respondsTo method return false, and its lists record what the grid asked it
// to do.
struct ArrayDataSource : BRTTableGridDataSource
{
    // The tests count on 8 columns, for example cells(0, 7) for a whole row.
    qint64 columns = 8;
    qint64 rows = 30;
    // A key that is absent reads back as a null QVariant through value().
    QHash<QPair<qint64, qint64>, QVariant> values;
    QHash<QPair<qint64, qint64>, QColor> colours;
    // When false, the grid is told values cannot be set, and typing on a cell then starts no edit.
    bool storesValues = true;
    bool writesPasteboard = true;
    bool allowsMoves = true;
    bool validatesDrops = false;
    Qt::DropAction validation = Qt::CopyAction;
    // Cells whose new value was null, in call order. The null value is still stored.
    QList<QPair<qint64, qint64>> clearedCells;
    // Column moves and row moves go into this one list, each as the moved set and its target
    // index.
    QList<QPair<tabwright::IndexSet, qint64>> moves;
    QList<QPair<qint64, qint64>> acceptedDrops;
    int validations = 0;

    bool respondsToNumberOfColumnsInTableGrid() const override { return true; }
    qint64 numberOfColumnsInTableGrid(BRTTableGrid *) override { return columns; }
    bool respondsToNumberOfRowsInTableGrid() const override { return true; }
    qint64 numberOfRowsInTableGrid(BRTTableGrid *) override { return rows; }
    bool respondsToTableGridObjectValueForColumnRow() const override { return true; }
    QVariant tableGridObjectValueForColumnRow(BRTTableGrid *, qint64 c, qint64 r) override { return values.value({c, r}); }
    bool respondsToTableGridSetObjectValueForColumnRow() const override { return storesValues; }
    void tableGridSetObjectValueForColumnRow(BRTTableGrid *, const QVariant &value, qint64 c, qint64 r) override
    {
        // A null value is both recorded and inserted, so the cell then reads back as null.
        if (value.isNull())
            clearedCells.append({c, r});
        values.insert({c, r}, value);
    }
    // Background colours are offered only once any colour is inserted. After that, a cell without
    // an entry gets a default, invalid QColor.
    bool respondsToTableGridBackgroundColorForColumnRow() const override { return !colours.isEmpty(); }
    QColor tableGridBackgroundColorForColumnRow(BRTTableGrid *, qint64 c, qint64 r) override { return colours.value({c, r}); }

    bool respondsToTableGridWriteColumnsWithIndexesToPasteboard() const override { return true; }
    // Writes nothing into the mime data. The flag alone decides whether the grid may go on with
    // the drag.
    bool tableGridWriteColumnsWithIndexesToPasteboard(BRTTableGrid *, const tabwright::IndexSet &, QMimeData *) override
    {
        return writesPasteboard;
    }
    bool respondsToTableGridWriteRowsWithIndexesToPasteboard() const override { return true; }
    bool tableGridWriteRowsWithIndexesToPasteboard(BRTTableGrid *, const tabwright::IndexSet &, QMimeData *) override
    {
        return writesPasteboard;
    }
    bool respondsToTableGridCanMoveColumnsToIndex() const override { return true; }
    bool tableGridCanMoveColumnsToIndex(BRTTableGrid *, const tabwright::IndexSet &, qint64) override { return allowsMoves; }
    bool respondsToTableGridCanMoveRowsToIndex() const override { return true; }
    bool tableGridCanMoveRowsToIndex(BRTTableGrid *, const tabwright::IndexSet &, qint64) override { return allowsMoves; }
    bool respondsToTableGridMoveColumnsToIndex() const override { return true; }
    // Only records the move and reports success. The hashes are not reordered.
    bool tableGridMoveColumnsToIndex(BRTTableGrid *, const tabwright::IndexSet &set, qint64 index) override
    {
        moves.append({set, index});
        return true;
    }
    bool respondsToTableGridMoveRowsToIndex() const override { return true; }
    bool tableGridMoveRowsToIndex(BRTTableGrid *, const tabwright::IndexSet &set, qint64 index) override
    {
        moves.append({set, index});
        return true;
    }
    // validatesDrops gates both validating and accepting drops, so the two are offered together or
    // not at all.
    bool respondsToTableGridValidateDropProposedColumnRow() const override { return validatesDrops; }
    Qt::DropAction tableGridValidateDropProposedColumnRow(BRTTableGrid *, const QDropEvent *, qint64 c, qint64 r) override
    {
        ++validations;
        // An index of NotFound on either axis refuses the drop. Otherwise the drop gets the
        // configured action, Copy unless a test changes it.
        return c == tabwright::NotFound || r == tabwright::NotFound ? Qt::IgnoreAction : validation;
    }
    bool respondsToTableGridAcceptDropColumnRow() const override { return validatesDrops; }
    bool tableGridAcceptDropColumnRow(BRTTableGrid *, const QDropEvent *, qint64 c, qint64 r) override
    {
        acceptedDrops.append({c, r});
        return true;
    }
};

// A grid whose own drags are handed to the test instead of the platform.
class TestGrid : public BRTTableGrid
{
public:
    using BRTTableGrid::BRTTableGrid;
    std::function<void(QDrag *)> onDrag;
    int dragsStarted = 0;

protected:
    // Counts each drag and hands it to the callback instead of starting the platform's drag loop,
    // so the test decides what happens to it.
    void execDrag(QDrag *drag) override
    {
        ++dragsStarted;
        if (onDrag)
            onDrag(drag);
    }
};

class TableGridTest : public ::testing::Test
{
protected:
    // The source is attached before it is filled, so reloadData is needed to make the grid read
    // the 8 × 30 values.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(420, 320);
        grid = new TestGrid(window.get());
        grid->setGeometry(10, 10, 400, 300);
        grid->setDataSource(&source);
        // Each value is the column letter then the row number: column 1, row 1 gives "b1" and
        // column 4, row 4 gives "e4".
        for (qint64 c = 0; c < source.columns; ++c)
            for (qint64 r = 0; r < source.rows; ++r)
                source.values.insert({c, r}, QStringLiteral("%1%2").arg(QChar(char16_t('a' + c))).arg(r));
        grid->reloadData();
        window->show();
        window->activateWindow();
        // Focus and keyboard tests mean nothing unless the window is really active, so the fixture
        // stops here if it is not.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        grid->setFocus();
    }

    QWidget *viewport() const { return grid->contentView()->viewport(); }
    // Room for every column, so that each header is on screen to be pressed.
    void showAllColumns()
    {
        window->resize(720, 320);
        grid->setGeometry(10, 10, 700, 300);
        QApplication::processEvents();
    }

    // The middle of a cell, in viewport coordinates.
    QPoint cellPoint(qint64 column, qint64 row) const
    {
        // Cell frames are in content coordinates. Subtracting the scroll offset gives the point
        // the viewport shows once the grid has scrolled.
        return (grid->contentView()->frameOfCellAtColumnRow(column, row).center() - grid->scrollOffset()).toPoint();
    }
    QPoint columnHeaderPoint(qint64 column) const
    {
        return grid->columnHeaderView()->headerRectOfColumn(column).center().toPoint();
    }
    QPoint rowHeaderPoint(qint64 row) const { return grid->rowHeaderView()->headerRectOfRow(row).center().toPoint(); }

    void click(qint64 column, qint64 row, Qt::KeyboardModifiers modifiers = {})
    {
        ScreenPress::clickAt(viewport(), cellPoint(column, row), Qt::LeftButton, modifiers);
    }
    void dragCells(QPoint from, QPoint to)
    {
        // Presses and releases via ScreenPress with a single move between them, so the selection
        // follows one pointer step.
        ScreenPress::pressAt(viewport(), from);
        WindowMouse::move(viewport(), to);
        ScreenPress::releaseAt(viewport(), to);
    }
    // Presses the same spot `count` times in quick succession.
    void multiClick(QWidget *widget, QPoint point, int count)
    {
        // The series starts 1000 ms after QTest's last click so it is not joined to it. Its events
        // are 10 ms apart, well inside a double-click interval.
        ulong time = ulong(QTest::lastMouseTimestamp) + 1000;
        for (int i = 0; i < count; ++i) {
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                // A press reports the left button as held and a release reports no button, as real
                // events do.
                QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
                event.setTimestamp(time += 10);
                QApplication::sendEvent(widget, &event);
            }
        }
        // Moves QTest's clock past this series, so the next QTest click starts a fresh count.
        QTest::lastMouseTimestamp = int(time + 1000);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(grid, Qt::Key(key), modifiers); }

    tabwright::IndexSet columns() const { return *grid->selectedColumnIndexes(); }
    tabwright::IndexSet rows() const { return *grid->selectedRowIndexes(); }
    // Columns are set before rows, so the grid goes through a mixed state between the two calls.
    void select(tabwright::IndexRange columnRange, tabwright::IndexRange rowRange)
    {
        grid->setSelectedColumnIndexes(makeTableGridIndexes(tabwright::IndexSet(columnRange)));
        grid->setSelectedRowIndexes(makeTableGridIndexes(tabwright::IndexSet(rowRange)));
    }

    ArrayDataSource source;
    std::unique_ptr<QWidget> window;
    TestGrid *grid = nullptr;
};

// Both ends are included: cells(2, 5) makes the range starting at 2 with length 4, that is 2, 3, 4
// and 5.
inline tabwright::IndexSet cells(qint64 first, qint64 last)
{
    return tabwright::IndexSet(tabwright::IndexRange{first, last - first + 1});
}
