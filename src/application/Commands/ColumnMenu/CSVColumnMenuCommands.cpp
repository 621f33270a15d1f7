/*
 * Connects a document window's header context menu requests to a CSVColumnContextMenu. The
 * connection goes through an adapter that implements CSVColumnMenuTarget with the window's own
 * selection, validation and commands. The adapter is a child of the window, so the adapter and its
 * menu live until the window is destroyed.
 */
#include "tabwright/application/Commands/ColumnMenu/CSVColumnMenuCommands.h"

#include "tabwright/application/Commands/ColumnMenu/CSVColumnContextMenu.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Window/CSVTableView.h"

#include <QObject>

using namespace tabwright;

namespace {

// The column menu of one window, living as long as the window.
class WindowColumnMenu : public QObject, public CSVColumnMenuTarget
{
public:
    // m_window is declared before m_menu, so it is already set when the menu is built with this
    // object as its target.
    explicit WindowColumnMenu(CSVDocumentWindow &window) : QObject(&window), m_window(window), m_menu(*this) {}

    void show(qint64 visibleIndex, const QPoint &globalPosition)
    {
        // The header handler gives a screen position, and the menu wants one in the window's
        // coordinates.
        m_menu.showContextMenuForTableHeaderView(m_window.headerView(), visibleIndex,
                                                 m_window.mapFromGlobal(globalPosition));
    }

    // Any attached window counts as the title editor being open.
    bool isTitleEditorOpen() const override { return m_window.attachedWindow() != nullptr; }
    void selectColumnAlone(qint64 visibleIndex) override
    {
        m_window.tableView()->selectColumnIndexes(IndexSet(visibleIndex), false);
        // The action states are refreshed so that the validation that follows sees the new
        // selection.
        m_window.updateActionStates();
    }
    bool validateAction(const QString &actionName, qint64 tag) const override
    {
        return m_window.validateAction(actionName, tag);
    }
    void performAction(const QString &actionName, qint64 tag) override { m_window.performAction(actionName, tag); }

private:
    CSVDocumentWindow &m_window;
    CSVColumnContextMenu m_menu;
};

} // namespace

void installColumnMenuCommands(CSVDocumentWindow &window)
{
    auto *columnMenu = new WindowColumnMenu(window);
    window.setHeaderContextMenuHandler(
        [columnMenu](const CSVTableColumnPointer &, qint64 visibleIndex, const QPoint &globalPosition) {
            columnMenu->show(visibleIndex, globalPosition);
        });
}
