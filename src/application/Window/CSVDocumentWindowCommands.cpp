#include "CSVDocumentWindowCommands.h"

#include "CSVDocumentWindow.h"
#include "Duplicates/DuplicateRowsCommands.h"
#include "CSVSavingCommands.h"
#include "ColumnContent/ColumnContentCommandsInstaller.h"
#include "ColumnMenu/CSVColumnMenuCommands.h"
#include "RowColumn/RowColumnCommandsInstaller.h"
#include "Pasteboard/CSVPasteboardCommands.h"
#include "FindSortCommands.h"
#include "LicenseMenuCommand.h"
#include "CSVTableKeyCommands.h"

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
    installTableKeyCommands(window);
}
