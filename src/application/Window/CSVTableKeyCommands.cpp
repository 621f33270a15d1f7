/*
 * Adds keyboard commands to a document window's table by filtering key presses on its table view.
 * Delete or Backspace removes selected rows, the Menu key or Shift+F10 opens the column menu at
 * the current cell, and Ctrl+Space selects the current cell's column. The filter is parented to
 * the window, reaches it through a stored reference, and acts only while no cell is being edited.
 * A key it does not take goes on to the table unchanged.
 */
#include "tabwright/application/Window/CSVTableKeyCommands.h"

#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Window/CSVTableView.h"

#include <QKeyEvent>

using namespace tabwright;

namespace {

// The same action name the menus validate, used with tag 0 (any selected rows).
const QString RemoveSelectedRows = QStringLiteral("removeSelectedRows");

} // namespace

CSVTableKeyCommands::CSVTableKeyCommands(CSVDocumentWindow &window) : QObject(&window), m_window(window)
{
    window.tableView()->installEventFilter(this);
}

bool CSVTableKeyCommands::eventFilter(QObject *watched, QEvent *event)
{
    // The table also sees the keys its cell editor leaves unhandled.
    if (event->type() == QEvent::KeyPress && watched == m_window.tableView() && !m_window.tableView()->isEditingCell()
        && handleKey(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool CSVTableKeyCommands::handleKey(const QKeyEvent &event)
{
    // The keypad modifier is stripped so that keypad keys count the same as the main ones.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return modifiers == Qt::NoModifier && removeSelectedRows();
    case Qt::Key_Menu:
        return modifiers == Qt::NoModifier && showColumnMenuAtCurrentCell();
    case Qt::Key_F10:
        return modifiers == Qt::ShiftModifier && showColumnMenuAtCurrentCell();
    case Qt::Key_Space:
        return modifiers == Qt::ControlModifier && selectCurrentColumn();
    default:
        return false;
    }
}

bool CSVTableKeyCommands::removeSelectedRows()
{
    // Without selected rows (a column selection, say) the key does what the
    // table does with it.
    if (m_window.selectedRowIndexes().isEmpty())
        return false;
    // The key is consumed even when removal is disabled, for instance on a read-only document.
    if (m_window.hasHandlerForAction(RemoveSelectedRows) && m_window.validateAction(RemoveSelectedRows, 0))
        m_window.performAction(RemoveSelectedRows, 0);
    return true;
}

bool CSVTableKeyCommands::showColumnMenuAtCurrentCell()
{
    CSVTableView *table = m_window.tableView();
    const QModelIndex current = table->currentIndex();
    if (!current.isValid())
        return false;
    // Scrolls first so that visualRect gives a rectangle inside the viewport.
    table->scrollTo(current);
    // Below the cell's left end, so that the menu leaves the cell in view.
    const QRect cell = table->visualRect(current);
    m_window.showColumnMenu(current.column(), table->viewport()->mapToGlobal(cell.bottomLeft()));
    return true;
}

bool CSVTableKeyCommands::selectCurrentColumn()
{
    const QModelIndex current = m_window.tableView()->currentIndex();
    if (!current.isValid())
        return false;
    m_window.selectColumnIndexes(IndexSet(current.column()), false);
    // Refreshes the window's action states, since the selection changed outside the usual path.
    m_window.updateActionStates();
    return true;
}

void installTableKeyCommands(CSVDocumentWindow &window)
{
    // Not leaked: the window is its parent and owns it.
    new CSVTableKeyCommands(window);
}
