// Puts the column content commands into a document window: their items in
// the Rows and Columns menus (each with its action name and tag), the title
// editor on a header double click, and the table whose widths are fitted.
#pragma once

class CSVDocumentWindow;

void installColumnContentCommands(CSVDocumentWindow &window);
