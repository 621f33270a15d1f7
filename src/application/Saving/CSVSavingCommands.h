// Puts the export command into a document window's File menu.
#pragma once

class CSVDocumentWindow;

void installSavingCommands(CSVDocumentWindow &window);
