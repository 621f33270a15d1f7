// Hooks sorting, the toolbar search filter and find and replace into a
// document window: their menu items (standard keys for Find, Find Next),
// the search field's behaviour and column menu, and the ruler markers.
#pragma once

class CSVDocumentWindow;

void installFindSortCommands(CSVDocumentWindow &window);
