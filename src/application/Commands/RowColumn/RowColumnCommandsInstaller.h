// Puts the row and column commands into a document window: their items in
// the Rows, Columns and Edit menus (each with its action name and tag) and
// the handlers the toolbar items run.
#pragma once

class CSVDocumentWindow;

void installRowColumnCommands(CSVDocumentWindow &window);
