/*
 * Creates one duplicate-rows controller as a child of the window and adds its two commands to the
 * window's Rows menu; duplicateRowsController() finds that controller again among the window's
 * direct children.
 */
#include "tabwright/application/Commands/Duplicates/DuplicateRowsCommands.h"

#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowsController.h"
#include "tabwright/platform/StringsTable.h"

using namespace tabwright;

void installDuplicateRowsCommands(CSVDocumentWindow &window)
{
    auto *controller = new DuplicateRowsController(window.document(), &window, window.duplicateRowsBar(), &window);
    const struct
    {
        QString actionName;
        QString titleKey;
        void (DuplicateRowsController::*command)();
    } commands[] = {
        {QStringLiteral("removeDuplicateRows"), QStringLiteral("LSMenuRemoveDuplicateRows"),
         &DuplicateRowsController::removeDuplicateRows},
        {QStringLiteral("showDuplicateRows"), QStringLiteral("LSMenuShowDuplicateRows"),
         &DuplicateRowsController::showDuplicateRows},
    };
    for (const auto &command : commands) {
        window.addCommand(QStringLiteral("Rows"), command.actionName, localizedString(command.titleKey),
                          [controller, run = command.command](qint64) { (controller->*run)(); });
    }
}

DuplicateRowsController *duplicateRowsController(const CSVDocumentWindow &window)
{
    // Only direct children are searched, so a controller belonging to a nested widget is not
    // returned.
    return window.findChild<DuplicateRowsController *>(QString(), Qt::FindDirectChildrenOnly);
}
