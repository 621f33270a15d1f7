// Which document commands and toolbar items are enabled, decided from a
// snapshot of the window's state. Pure functions over a plain value, so the
// whole table can be checked without a window.
#pragma once

#include <QString>
#include <QtGlobal>

struct CSVValidationState
{
    qint64 selectedRows = 0;    // R
    qint64 selectedColumns = 0; // C
    qint64 numberOfRows = 0;    // N, rows of the document (not only the shown ones)
    qint64 tableColumns = 0;    // T
    bool editable = true;       // E
    bool duplicateMode = false; // D: the duplicate rows are shown
    bool titleEditorOpen = false;
    bool tableHasFocus = false; // the keyboard is in the table (or its cell editor)
    bool findHit = false; // a find result is remembered
    bool hasFile = true;  // the document was read from or saved to a file
    bool edited = false;  // it has changes it could save
};

// Action names are the command names without arguments ("addNewRow",
// "removeSelectedRows", ...); `tag` is the menu item's tag. Unknown actions
// are enabled.
bool validateDocumentAction(const CSVValidationState &state, const QString &actionName, qint64 tag);

// The toolbar items by identifier ("AddRow", "AddColumn", "RemoveRow",
// "RemoveColumn", "SearchFilter", ...).
bool validateToolbarItem(const CSVValidationState &state, const QString &identifier);
