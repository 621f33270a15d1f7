// Hooks the clipboard and the column header menu into a document window:
// the Edit menu's copy, cut and paste, the File menu's new document from
// the clipboard, and the menu that a column header's arrow opens. Called
// once per window from the window's list of features; what it makes is
// owned by the window.
#pragma once

class CSVDocumentWindow;

void installPasteboardCommands(CSVDocumentWindow &window);
