/*
 * Creates one CSVRowColumnCommands object for the window's document, with the window as its
 * parent, and registers its commands with the window through addCommand. Each command gets a menu,
 * an action name, a localized title, a tag and an optional shortcut. The separators go straight
 * into the Rows and Edit menus between registrations, so where they fall depends on the order of
 * the calls.
 */
#include "tabwright/application/Commands/RowColumn/RowColumnCommandsInstaller.h"

#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Commands/RowColumn/CSVRowColumnCommands.h"
#include "tabwright/platform/StandardShortcut.h"
#include "tabwright/platform/StringsTable.h"

#include <QMenu>

using namespace tabwright;

void installRowColumnCommands(CSVDocumentWindow &window)
{
    auto *commands = new CSVRowColumnCommands(window.document(), &window);
    // The handlers capture the raw `commands` pointer, so they depend on that object living as
    // long as the window's commands.
    const auto add = [&](const char *menu, const char *action, const char *titleKey, auto member, qint64 tag = 0,
                         const QKeySequence &shortcut = {}) {
        window.addCommand(QString::fromLatin1(menu), QString::fromLatin1(action),
                          localizedString(QString::fromLatin1(titleKey)),
                          [commands, member](qint64 sentTag) {
                              // Chosen at compile time: a member that takes a qint64 receives the
                              // tag the action sends, and any other member is called without it.
                              if constexpr (std::is_invocable_v<decltype(member), CSVRowColumnCommands *, qint64>)
                                  (commands->*member)(sentTag);
                              else
                                  (commands->*member)();
                          },
                          tag, shortcut);
    };
    using C = CSVRowColumnCommands;
    add("Rows", "addNewRow", "LSMenuAddRow", &C::addNewRow);
    add("Rows", "insertRows", "LSMenuInsertRows", &C::insertRows);
    // These two items share an action name and a member; only the tag, RemoveSelected or
    // RemoveNotSelected, passed on as `sentTag`, tells them apart.
    add("Rows", "removeSelectedRows", "LSMenuRemoveSelectedRows", &C::removeSelectedRows, C::RemoveSelected);
    add("Rows", "removeSelectedRows", "LSMenuRemoveDeselectedRows", &C::removeSelectedRows, C::RemoveNotSelected);
    window.documentMenu(QStringLiteral("Rows"))->addSeparator();
    add("Rows", "selectedRowIsHeader", "LSMenuSelectedRowIsHeader", &C::selectedRowIsHeader);

    add("Columns", "addNewColumn", "LSMenuAddColumn", &C::addNewColumn);
    add("Columns", "insertColumns", "LSMenuInsertColumns", &C::insertColumns);
    add("Columns", "removeSelectedColumns", "LSMenuRemoveSelectedColumns", &C::removeSelectedColumns, C::RemoveSelected);
    add("Columns", "removeSelectedColumns", "LSMenuRemoveDeselectedColumns", &C::removeSelectedColumns,
        C::RemoveNotSelected);

    window.documentMenu(QStringLiteral("Edit"))->addSeparator();
    add("Edit", "invertSelection", "LSMenuInvertSelection", &C::invertSelection);
    // The tag 0 is written out only so that the platform's standard Deselect shortcut can follow
    // it.
    add("Edit", "deselectAll", "LSMenuDeselectAll", &C::deselectAll, 0,
        StandardShortcut::keySequence(QKeySequence::Deselect));
}
