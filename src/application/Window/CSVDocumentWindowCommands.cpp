#include "CSVDocumentWindowCommands.h"

#include "CSVDocumentWindow.h"
#include "Pasteboard/CSVPasteboardCommands.h"

// Each feature adds one line here: installXxxCommands(window), declared in
// its own header.
void installDocumentCommands(CSVDocumentWindow &window)
{
    installPasteboardCommands(window);
}
