// Hooks the clipboard into a document window: the Edit menu's copy, cut
// and paste and the File menu's new document from the clipboard. Called
// once per window from the window's list of features; what it makes is
// owned by the window.
#pragma once

class CSVDocumentWindow;

void installPasteboardCommands(CSVDocumentWindow &window);
