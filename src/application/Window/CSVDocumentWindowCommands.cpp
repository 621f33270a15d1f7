/*
 * Calls every feature's install function on a new document window, one after another in a fixed
 * list, so that each feature hooks its commands into that window before the window is used.
 */
#include "tabwright/application/Window/CSVDocumentWindowCommands.h"

#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowsCommands.h"
#include "tabwright/application/Saving/CSVSavingCommands.h"
#include "tabwright/application/Commands/ColumnContent/ColumnContentCommandsInstaller.h"
#include "tabwright/application/Commands/ColumnMenu/CSVColumnMenuCommands.h"
#include "tabwright/application/Commands/RowColumn/RowColumnCommandsInstaller.h"
#include "tabwright/application/Commands/Pasteboard/CSVPasteboardCommands.h"
#include "tabwright/application/Commands/FindSortCommands.h"
#include "tabwright/application/Window/LicenseMenuCommand.h"
#include "tabwright/application/Window/CSVTableKeyCommands.h"

using namespace tabwright;

// Each feature adds one line here: installXxxCommands(window), declared in
// its own header.
void installDocumentCommands(CSVDocumentWindow &window)
{
    installDuplicateRowsCommands(window);
    installSavingCommands(window);
    installRowColumnCommands(window);
    installColumnContentCommands(window);
    installPasteboardCommands(window);
    installColumnMenuCommands(window);
    installFindSortCommands(window);
    installLicenseMenuCommand(window);
    // installTableKeyCommands creates a CSVTableKeyCommands object parented to the window, which
    // filters key presses on the window's table view; the window owns it from then on.
    installTableKeyCommands(window);
}
