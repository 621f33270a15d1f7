// Hooks the column menu into a document window: a click on a column
// header's arrow opens it over the window. Called once per window from the
// window's list of features; the menu it makes is owned by the window.
#pragma once

class CSVDocumentWindow;

void installColumnMenuCommands(CSVDocumentWindow &window);
