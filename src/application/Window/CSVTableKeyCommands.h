// The keys of a document's table that run the window's commands instead of
// reaching a cell: Delete and Backspace remove the selected rows (through the
// command and its confirmation), Shift+F10 and the Menu key open the column
// menu of the current cell's column at that cell, Ctrl+Space selects the
// current cell's column. While a cell is being edited its editor keeps every
// key. Watches the table of its window; owned by the window.
#pragma once

#include <QObject>

class CSVDocumentWindow;
class QKeyEvent;

class CSVTableKeyCommands : public QObject
{
public:
    explicit CSVTableKeyCommands(CSVDocumentWindow &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the key ran a command (and goes no further).
    bool handleKey(const QKeyEvent &event);
    bool removeSelectedRows();
    bool showColumnMenuAtCurrentCell();
    bool selectCurrentColumn();

    CSVDocumentWindow &m_window;
};

// Puts the keys on the window's table.
void installTableKeyCommands(CSVDocumentWindow &window);
