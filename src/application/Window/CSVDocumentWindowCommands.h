// Where every feature hooks its commands into a new document window.
#pragma once

class CSVDocumentWindow;

// Runs each feature's install function on the window, in one list.
void installDocumentCommands(CSVDocumentWindow &window);
