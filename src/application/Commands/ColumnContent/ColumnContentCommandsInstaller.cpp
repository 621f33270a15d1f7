/*
 * Creates the column content command object for a window and wires it in: the title editor's
 * attached window, the header double click, and one menu item per command and tag. Several items
 * share an action name and differ only by tag, such as shift left (0) and shift right (1). The
 * command object is a child of the window, so the lambdas can hold its raw pointer for the
 * window's lifetime.
 */
#include "tabwright/application/Commands/ColumnContent/ColumnContentCommandsInstaller.h"

#include "tabwright/application/Commands/ColumnContent/CSVColumnContentCommands.h"
#include "tabwright/application/Commands/ColumnContent/CSVColumnTitleEditor.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Commands/ColumnContent/CSVFieldTransforms.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/platform/StringsTable.h"

#include <QMenu>

using namespace tabwright;

void installColumnContentCommands(CSVDocumentWindow &window)
{
    // Parented to the window, which deletes it when the window goes.
    auto *commands = new CSVColumnContentCommands(window.document(), &window);
    commands->setTableView(window.tableView());
    commands->titleEditor()->setAttachedWindowHandler([&window](QWidget *attached) { window.setAttachedWindow(attached); });
    window.setShowTitleEditWindowHandler(
        [commands](const CSVTableColumnPointer &column) { commands->showTitleEditWindowForTableColumn(column); });

    // Registers one item; `member` is a pointer to a CSVColumnContentCommands member, and the tag
    // defaults to 0 for commands that ignore it.
    const auto add = [&](const char *menu, const char *action, const char *titleKey, auto member, qint64 tag = 0) {
        window.addCommand(QString::fromLatin1(menu), QString::fromLatin1(action),
                          localizedString(QString::fromLatin1(titleKey)),
                          [commands, member](qint64 sentTag) {
                              // Decided at compile time: a member that takes a qint64 receives the
                              // tag the window passes when the item runs, and any other member is
                              // called without arguments.
                              if constexpr (std::is_invocable_v<decltype(member), CSVColumnContentCommands *, qint64>)
                                  (commands->*member)(sentTag);
                              else
                                  (commands->*member)();
                          },
                          tag);
    };
    using C = CSVColumnContentCommands;
    using namespace CSVFieldTransforms;
    // The tag is the direction: 0 for left and 1 for right, for both shift and rotate.
    add("Rows", "shiftContent", "LSMenuShiftLeft", &C::shiftContent, 0);
    add("Rows", "shiftContent", "LSMenuShiftRight", &C::shiftContent, 1);
    add("Rows", "rotateContent", "LSMenuRotateLeft", &C::rotateContent, 0);
    add("Rows", "rotateContent", "LSMenuRotateRight", &C::rotateContent, 1);

    QMenu *columns = window.documentMenu(QStringLiteral("Columns"));
    // Separators are added directly between the add() calls, splitting the Columns items into
    // title/merge/fill, conversions, and alignment/widths.
    columns->addSeparator();
    add("Columns", "editTitleOfSelectedColumn", "LSMenuEditColumnTitle", &C::editTitleOfSelectedColumn);
    add("Columns", "mergeSelectedColumns", "LSMenuMergeColumns", &C::mergeSelectedColumns);
    add("Columns", "fillSelectedColumns", "LSMenuFillColumns", &C::fillSelectedColumns);
    columns->addSeparator();
    // Each conversion's tag is its CSVFieldTransforms value.
    add("Columns", "convertColumnContent", "LSMenuUppercase", &C::convertColumnContent, Uppercase);
    add("Columns", "convertColumnContent", "LSMenuLowercase", &C::convertColumnContent, Lowercase);
    add("Columns", "convertColumnContent", "LSMenuCapitalize", &C::convertColumnContent, Capitalized);
    add("Columns", "convertColumnContent", "LSMenuTrim", &C::convertColumnContent, Trimmed);
    add("Columns", "convertColumnContent", "LSMenuEmpty", &C::convertColumnContent, Emptied);
    columns->addSeparator();
    // The alignment tags are CSVTableColumn's alignment values.
    add("Columns", "setAlignmentForSelectedColumns", "LSMenuAlignLeft", &C::setAlignmentForSelectedColumns,
        CSVTableColumn::LeftAlignment);
    add("Columns", "setAlignmentForSelectedColumns", "LSMenuAlignCenter", &C::setAlignmentForSelectedColumns,
        CSVTableColumn::CenterAlignment);
    add("Columns", "setAlignmentForSelectedColumns", "LSMenuAlignRight", &C::setAlignmentForSelectedColumns,
        CSVTableColumn::RightAlignment);
    add("Columns", "adjustWidthForSelectedTableColumns", "LSMenuFitSelectedWidths",
        &C::adjustWidthForSelectedTableColumns);
    add("Columns", "adjustWidthForAllTableColumns", "LSMenuFitAllWidths", &C::adjustWidthForAllTableColumns);
}
