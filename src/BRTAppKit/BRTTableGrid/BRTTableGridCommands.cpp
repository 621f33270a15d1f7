// The keyboard of the table grid: keys map to the standard commands, and the
// commands move, extend or shrink the selected rectangle from its anchor.
#include "BRTTableGrid.h"
#include "BRTTableGridContentView.h"

#include <QKeyEvent>
#include <QLineEdit>

bool BRTTableGrid::event(QEvent *event)
{
    // Tab and Backtab are commands of the grid, not focus moves.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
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
    case Qt::Key_Tab:
        insertTab();
        return;
    case Qt::Key_Backtab:
        insertBacktab();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        insertNewline(shift);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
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

void BRTTableGrid::moveUpAndModifySelection()
{
    if (m_shouldOverrideModifiers) {
        m_shouldOverrideModifiers = false;
        moveUp();
        return;
    }
    CellRange range;
    if (!selectedCellRange(range))
        return;
    const IndexSet &rows = *m_selectedRowIndexes;
    qint64 first = rows.firstIndex(), last = rows.lastIndex();
    if (rows.count() == 1)
        m_stickyRowEdge = BRTTableGridBottomEdge;
    if (m_stickyRowEdge == BRTTableGridBottomEdge && first == 0)
        return;
    if (m_stickyRowEdge == BRTTableGridBottomEdge)
        --first;
    else
        --last;
    setSelectedRowIndexes(makeTableGridRange(first, last));
    if (first > 0)
        scrollToCell(m_selectedColumnIndexes->firstIndex(), first - 1);
}

void BRTTableGrid::moveDownAndModifySelection()
{
    if (m_shouldOverrideModifiers) {
        m_shouldOverrideModifiers = false;
        moveDown();
        return;
    }
    CellRange range;
    if (!selectedCellRange(range))
        return;
    const IndexSet &rows = *m_selectedRowIndexes;
    qint64 first = rows.firstIndex(), last = rows.lastIndex();
    if (rows.count() == 1)
        m_stickyRowEdge = BRTTableGridTopEdge;
    if (m_stickyRowEdge == BRTTableGridBottomEdge) {
        ++first;
    } else {
        if (last >= m_numberOfRows - 1)
            return;
        ++last;
    }
    setSelectedRowIndexes(makeTableGridRange(first, last));
    if (last + 1 < m_numberOfRows)
        scrollToCell(std::min(m_selectedColumnIndexes->lastIndex(), m_numberOfColumns - 1), last + 1);
}

void BRTTableGrid::moveLeftAndModifySelection()
{
    if (m_shouldOverrideModifiers) {
        m_shouldOverrideModifiers = false;
        moveLeft();
        return;
    }
    CellRange range;
    if (!selectedCellRange(range))
        return;
    const IndexSet &columns = *m_selectedColumnIndexes;
    qint64 first = columns.firstIndex(), last = columns.lastIndex();
    if (columns.count() == 1)
        m_stickyColumnEdge = BRTTableGridRightEdge;
    if (first > 0)
        scrollToCell(first - 1, m_selectedRowIndexes->firstIndex());
    if (m_stickyColumnEdge == BRTTableGridRightEdge && first == 0)
        return;
    if (m_stickyColumnEdge == BRTTableGridRightEdge)
        --first;
    else
        --last;
    setSelectedColumnIndexes(makeTableGridRange(first, last));
}

void BRTTableGrid::moveRightAndModifySelection()
{
    if (m_shouldOverrideModifiers) {
        m_shouldOverrideModifiers = false;
        moveRight();
        return;
    }
    CellRange range;
    if (!selectedCellRange(range))
        return;
    const IndexSet &columns = *m_selectedColumnIndexes;
    qint64 first = columns.firstIndex(), last = columns.lastIndex();
    if (columns.count() == 1)
        m_stickyColumnEdge = BRTTableGridLeftEdge;
    if (m_stickyColumnEdge == BRTTableGridRightEdge) {
        ++first;
    } else {
        if (last >= m_numberOfColumns - 1)
            return;
        ++last;
    }
    setSelectedColumnIndexes(makeTableGridRange(first, last));
    if (last + 1 < m_numberOfColumns)
        scrollToCell(last + 1, std::min(m_selectedRowIndexes->lastIndex(), m_numberOfRows - 1));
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
