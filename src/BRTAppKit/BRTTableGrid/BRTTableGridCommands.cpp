// The keyboard of the table grid: keys map to the standard commands, and the
// commands move, extend or shrink the selected rectangle from its anchor.
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGrid.h"
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridContentView.h"

#include <QKeyEvent>
#include <QLineEdit>

using namespace tabwright;

bool BRTTableGrid::event(QEvent *event)
{
    // Tab and Backtab are commands of the grid, not focus moves (held with
    // Ctrl or Alt they are neither).
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool held = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !held) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void BRTTableGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool plain = (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Up:
        if (!plain)
            break;
        shift ? moveUpAndModifySelection() : moveUp();
        return;
    case Qt::Key_Down:
        if (!plain)
            break;
        shift ? moveDownAndModifySelection() : moveDown();
        return;
    case Qt::Key_Left:
        if (!plain)
            break;
        shift ? moveLeftAndModifySelection() : moveLeft();
        return;
    case Qt::Key_Right:
        if (!plain)
            break;
        shift ? moveRightAndModifySelection() : moveRight();
        return;
    // Held with Ctrl or Alt these keys mean something else on this desktop
    // (Ctrl+Backspace deletes a word, Ctrl+Tab switches pages): not the
    // grid's commands, so they are passed on.
    case Qt::Key_Tab:
        if (!plain)
            break;
        insertTab();
        return;
    case Qt::Key_Backtab:
        if (!plain)
            break;
        insertBacktab();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!plain)
            break;
        insertNewline(shift);
        return;
    case Qt::Key_Backspace:
        // Only the backward Delete clears; the forward one is passed on.
        if (!plain)
            break;
        deleteBackward();
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (plain && !text.isEmpty() && text.at(0).isPrint()) {
        insertText(text);
        return;
    }
    QWidget::keyPressEvent(event);
}

void BRTTableGrid::selectSingleCell(qint64 column, qint64 row)
{
    setSelectedColumnIndexes(makeTableGridIndexes(IndexSet(column)));
    setSelectedRowIndexes(makeTableGridIndexes(IndexSet(row)));
}

void BRTTableGrid::moveUp()
{
    qint64 column, row;
    if (!anchorCell(column, row) || row == 0)
        return;
    selectSingleCell(column, row - 1);
    scrollToCell(column, row - 1);
}

void BRTTableGrid::moveDown()
{
    qint64 column, row;
    if (!anchorCell(column, row) || row >= m_numberOfRows - 1)
        return;
    selectSingleCell(column, row + 1);
    scrollToCell(column, row + 1);
}

void BRTTableGrid::moveLeft()
{
    qint64 column, row;
    if (!anchorCell(column, row) || column == 0)
        return;
    scrollToCell(column - 1, row);
    selectSingleCell(column - 1, row);
}

void BRTTableGrid::moveRight()
{
    qint64 column, row;
    if (!anchorCell(column, row) || column >= m_numberOfColumns - 1)
        return;
    selectSingleCell(column + 1, row);
    scrollToCell(column + 1, row);
}

// Moves the edge opposite the anchor one step along `axis` (towards the start
// when `step` is negative). A single index first takes its anchor on the side
// away from the move, so the set always grows then and never loses its last
// index. False when the edge is already at the grid's border.
bool BRTTableGrid::moveSelectionEdge(Axis axis, int step, qint64 &first, qint64 &last)
{
    const bool columns = axis == Axis::Columns;
    const IndexSet &set = columns ? *m_selectedColumnIndexes : *m_selectedRowIndexes;
    BRTTableGridEdge &edge = columns ? m_stickyColumnEdge : m_stickyRowEdge;
    const BRTTableGridEdge endEdge = columns ? BRTTableGridRightEdge : BRTTableGridBottomEdge;
    const BRTTableGridEdge startEdge = columns ? BRTTableGridLeftEdge : BRTTableGridTopEdge;
    const qint64 count = columns ? m_numberOfColumns : m_numberOfRows;
    first = set.firstIndex();
    last = set.lastIndex();
    if (set.count() == 1)
        edge = step < 0 ? endEdge : startEdge;
    if (step < 0) {
        if (edge == endEdge && first == 0)
            return false;
        edge == endEdge ? --first : --last;
    } else {
        if (edge != endEdge && last >= count - 1)
            return false;
        edge == endEdge ? ++first : ++last;
    }
    setSelection(axis, makeTableGridRange(first, last));
    return true;
}

// An extending move with nothing selected does nothing, and leaves the flag
// armed for the next one.
bool BRTTableGrid::consumeOverrideModifiers()
{
    CellRange range;
    if (!selectedCellRange(range))
        return false;
    const bool armed = m_shouldOverrideModifiers;
    m_shouldOverrideModifiers = false;
    return armed;
}

void BRTTableGrid::moveUpAndModifySelection()
{
    if (consumeOverrideModifiers())
        return moveUp();
    CellRange range;
    qint64 first, last;
    if (selectedCellRange(range) && moveSelectionEdge(Axis::Rows, -1, first, last) && first > 0)
        scrollToCell(range.firstColumn, first - 1);
}

void BRTTableGrid::moveDownAndModifySelection()
{
    if (consumeOverrideModifiers())
        return moveDown();
    CellRange range;
    qint64 first, last;
    if (selectedCellRange(range) && moveSelectionEdge(Axis::Rows, 1, first, last) && last + 1 < m_numberOfRows)
        scrollToCell(range.lastColumn, last + 1);
}

void BRTTableGrid::moveLeftAndModifySelection()
{
    if (consumeOverrideModifiers())
        return moveLeft();
    CellRange range;
    if (!selectedCellRange(range))
        return;
    // Read from a copy: gcc 12 takes the out-parameter for a dangling pointer.
    const CellRange selected = range;
    if (selected.firstColumn > 0)
        scrollToCell(selected.firstColumn - 1, selected.firstRow);
    qint64 first, last;
    moveSelectionEdge(Axis::Columns, -1, first, last);
}

void BRTTableGrid::moveRightAndModifySelection()
{
    if (consumeOverrideModifiers())
        return moveRight();
    CellRange range;
    qint64 first, last;
    if (selectedCellRange(range) && moveSelectionEdge(Axis::Columns, 1, first, last) && last + 1 < m_numberOfColumns)
        scrollToCell(last + 1, range.lastRow);
}

void BRTTableGrid::insertBacktab()
{
    m_shouldOverrideModifiers = true;
    moveLeft();
}

void BRTTableGrid::insertNewline(bool shiftHeld)
{
    if (shiftHeld) {
        m_shouldOverrideModifiers = true;
        moveUp();
    } else {
        moveDown();
    }
}

void BRTTableGrid::selectAll()
{
    setStickyColumnRow(BRTTableGridLeftEdge, BRTTableGridTopEdge);
    setSelectedColumnIndexes(makeTableGridRange(0, m_numberOfColumns - 1));
    setSelectedRowIndexes(makeTableGridRange(0, m_numberOfRows - 1));
}

void BRTTableGrid::deleteBackward()
{
    CellRange range;
    if (selectedCellRange(range)) {
        for (qint64 column = range.firstColumn; column <= range.lastColumn; ++column)
            for (qint64 row = range.firstRow; row <= range.lastRow; ++row)
                setObjectValueForColumnRow(QVariant(), column, row);
    }
    reloadData();
}

void BRTTableGrid::insertText(const QString &text)
{
    m_contentView->editSelectedCell();
    if (m_contentView->isEditing())
        m_contentView->fieldEditor()->setText(text);
}
