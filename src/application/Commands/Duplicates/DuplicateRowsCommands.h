// Hooks the duplicate-row commands into a document window: "Remove Duplicate
// Rows…" and "Show Duplicate Rows…" in the Rows menu, and the button of the
// window's duplicate rows bar. The commands' controller is a child of the
// window.
#pragma once

class CSVDocumentWindow;
class DuplicateRowsController;

void installDuplicateRowsCommands(CSVDocumentWindow &window);

// The controller installed on `window`, or null.
DuplicateRowsController *duplicateRowsController(const CSVDocumentWindow &window);
