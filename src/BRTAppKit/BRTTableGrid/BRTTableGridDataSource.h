// What a table grid asks of its data source and tells its delegate. Every
// method is optional: the grid asks `respondsTo...()` before each call, and
// several defaults (editing, widths, titles) depend on whether a method exists.
#pragma once

#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridTypes.h"

#include <QColor>
#include <QVariant>

class BRTTableGrid;
class QDropEvent;
class QMimeData;
namespace tabwright { struct Notification; }

class BRTTableGridDataSource
{
public:
    virtual ~BRTTableGridDataSource() = default;

    virtual bool respondsToNumberOfColumnsInTableGrid() const { return false; }
    virtual qint64 numberOfColumnsInTableGrid(BRTTableGrid *) { return 0; }
    virtual bool respondsToNumberOfRowsInTableGrid() const { return false; }
    virtual qint64 numberOfRowsInTableGrid(BRTTableGrid *) { return 0; }

    // A null value draws as an empty cell.
    virtual bool respondsToTableGridObjectValueForColumnRow() const { return false; }
    virtual QVariant tableGridObjectValueForColumnRow(BRTTableGrid *, qint64, qint64) { return {}; }
    // A null value clears the cell. Without this method no cell is editable.
    virtual bool respondsToTableGridSetObjectValueForColumnRow() const { return false; }
    virtual void tableGridSetObjectValueForColumnRow(BRTTableGrid *, const QVariant &, qint64, qint64) {}
    // An invalid colour draws white.
    virtual bool respondsToTableGridBackgroundColorForColumnRow() const { return false; }
    virtual QColor tableGridBackgroundColorForColumnRow(BRTTableGrid *, qint64, qint64) { return {}; }
    virtual bool respondsToTableGridHeaderStringForColumn() const { return false; }
    virtual QString tableGridHeaderStringForColumn(BRTTableGrid *, qint64) { return {}; }
    virtual bool respondsToTableGridHeaderStringForRow() const { return false; }
    virtual QString tableGridHeaderStringForRow(BRTTableGrid *, qint64) { return {}; }
    // Asked once per column; the answer is cached by the grid.
    virtual bool respondsToTableGridSetWidthForColumn() const { return false; }
    virtual float tableGridSetWidthForColumn(BRTTableGrid *, qint64) { return BRTTableGridGeometry::DefaultColumnWidth; }

    // Moving whole columns and rows.
    virtual bool respondsToTableGridWriteColumnsWithIndexesToPasteboard() const { return false; }
    virtual bool tableGridWriteColumnsWithIndexesToPasteboard(BRTTableGrid *, const tabwright::IndexSet &, QMimeData *) { return false; }
    virtual bool respondsToTableGridWriteRowsWithIndexesToPasteboard() const { return false; }
    virtual bool tableGridWriteRowsWithIndexesToPasteboard(BRTTableGrid *, const tabwright::IndexSet &, QMimeData *) { return false; }
    virtual bool respondsToTableGridCanMoveColumnsToIndex() const { return false; }
    virtual bool tableGridCanMoveColumnsToIndex(BRTTableGrid *, const tabwright::IndexSet &, qint64) { return false; }
    virtual bool respondsToTableGridCanMoveRowsToIndex() const { return false; }
    virtual bool tableGridCanMoveRowsToIndex(BRTTableGrid *, const tabwright::IndexSet &, qint64) { return false; }
    virtual bool respondsToTableGridMoveColumnsToIndex() const { return false; }
    virtual bool tableGridMoveColumnsToIndex(BRTTableGrid *, const tabwright::IndexSet &, qint64) { return false; }
    virtual bool respondsToTableGridMoveRowsToIndex() const { return false; }
    virtual bool tableGridMoveRowsToIndex(BRTTableGrid *, const tabwright::IndexSet &, qint64) { return false; }

    // Foreign data over the cells; column and row may be NotFound.
    virtual bool respondsToTableGridValidateDropProposedColumnRow() const { return false; }
    virtual Qt::DropAction tableGridValidateDropProposedColumnRow(BRTTableGrid *, const QDropEvent *, qint64, qint64)
    {
        return Qt::IgnoreAction;
    }
    virtual bool respondsToTableGridAcceptDropColumnRow() const { return false; }
    virtual bool tableGridAcceptDropColumnRow(BRTTableGrid *, const QDropEvent *, qint64, qint64) { return false; }
};

class BRTTableGridDelegate
{
public:
    virtual ~BRTTableGridDelegate() = default;

    // The set to select in place of the proposed one.
    virtual bool respondsToTableGridWillSelectColumnsAtIndexPath() const { return false; }
    virtual BRTTableGridIndexes tableGridWillSelectColumnsAtIndexPath(BRTTableGrid *, BRTTableGridIndexes proposed)
    {
        return proposed;
    }
    virtual bool respondsToTableGridWillSelectRowsAtIndexPath() const { return false; }
    virtual BRTTableGridIndexes tableGridWillSelectRowsAtIndexPath(BRTTableGrid *, BRTTableGridIndexes proposed)
    {
        return proposed;
    }
    virtual bool respondsToTableGridShouldEditColumnRow() const { return false; }
    virtual bool tableGridShouldEditColumnRow(BRTTableGrid *, qint64, qint64) { return true; }

    // Observers of the grid's notifications, subscribed when the delegate is set.
    virtual bool respondsToTableGridDidChangeSelection() const { return false; }
    virtual void tableGridDidChangeSelection(const tabwright::Notification &) {}
    virtual bool respondsToTableGridDidMoveColumns() const { return false; }
    virtual void tableGridDidMoveColumns(const tabwright::Notification &) {}
    virtual bool respondsToTableGridDidMoveRows() const { return false; }
    virtual void tableGridDidMoveRows(const tabwright::Notification &) {}
};
