#include "CSVDocumentWindowCommands.h"

#include "CSVDocumentWindow.h"
#include "ColumnContent/ColumnContentCommandsInstaller.h"
#include "RowColumn/RowColumnCommandsInstaller.h"

// Each feature adds one line here: installXxxCommands(window), declared in
// its own header.
void installDocumentCommands(CSVDocumentWindow &window)
{
    installRowColumnCommands(window);
    installColumnContentCommands(window);
}
