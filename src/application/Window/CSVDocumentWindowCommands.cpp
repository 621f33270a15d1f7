#include "CSVDocumentWindowCommands.h"

#include "CSVDocumentWindow.h"
#include "Duplicates/DuplicateRowsCommands.h"
#include "FindSortCommands.h"

// Each feature adds one line here: installXxxCommands(window), declared in
// its own header.
void installDocumentCommands(CSVDocumentWindow &window)
{
    installDuplicateRowsCommands(window);
    installFindSortCommands(window);
}
