// The commands that add, insert and remove whole rows and columns, make the
// selected row the column titles, and invert or clear the row selection.
// Each takes the tag of the menu item, toolbar item or button that sent it;
// all changes go through the document's undoable primitives and are named
// with an undo action key. The two insert sheets are kept between uses.
// One per document window; a child of that window (its parent), it works on
// a document it does not own, through the document's display.
#pragma once

#include "tabwright/application/Document/CSVDocument.h"

#include <QObject>
#include <QPointer>

class CSVInsertColumnsSheet;
class EmptyRowsMaker;
class CSVInsertRowsSheet;

class CSVRowColumnCommands : public QObject
{
    Q_OBJECT
public:
    // Tags of the remove commands.
    static constexpr qint64 RemoveSelected = 0;
    static constexpr qint64 RemoveNotSelected = 1;
    // What tells the two remove commands apart.
    struct Removal;

    CSVRowColumnCommands(CSVDocument *document, QWidget *window);
    ~CSVRowColumnCommands() override;

    void addNewRow();
    void addNewColumn();
    // After a confirmation the user may silence for good.
    void removeSelectedRows(qint64 tag);
    void removeSelectedColumns(qint64 tag);
    // Open the insert sheets; the abort actions end them (tag 1: insert).
    void insertRows();
    void abortActionForInsertRows(qint64 tag);
    void insertColumns();
    void abortActionForInsertColumns(qint64 tag);
    // The selected row's fields become the titles and the row goes; saving
    // then writes the titles as the first line. One undo step.
    void selectedRowIsHeader();
    void invertSelection();
    void deselectAll();

    // Made on first use.
    CSVInsertRowsSheet *insertRowsWindow();
    CSVInsertColumnsSheet *insertColumnsWindow();
    // The storage index the rows go in front of for "before the selected
    // row"; NotFound when no row was selected as the sheet opened.
    qint64 idxOfFirstSelectedRow() const { return m_idxOfFirstSelectedRow; }

private:
    CSVDocumentDisplay *display() const;
    void nameUndoAction(const QString &key);
    void removeSelected(const Removal &removal, qint64 tag);
    void removeAfterConfirmation(const Removal &removal, const tabwright::IndexSet &indexes, qint64 code,
                                 bool suppressionTicked);
    void removeDisplayedRows(const tabwright::IndexSet &displayIndexes);
    void removeTableColumns(const tabwright::IndexSet &positions);
    // Appends `count` new storage columns and shows them from visible
    // position `position` on, in creation order (and an empty row when the
    // table has none); the first of them, in the current row, becomes the
    // cell typing goes into.
    void insertNewColumns(qint64 count, qint64 position);
    // The columns alone, titled by their 1-based storage indexes.
    void insertStorageColumns(qint64 count, qint64 position);
    // Rows too many to make at once: made behind the progress sheet.
    void insertManyRows(qint64 count, qint64 position);
    void didInsertRows(qint64 position);

    QPointer<CSVDocument> m_document;
    QPointer<QWidget> m_window;
    QPointer<CSVInsertRowsSheet> m_insertRowsWindow;
    QPointer<CSVInsertColumnsSheet> m_insertColumnsWindow;
    EmptyRowsMaker *m_rowsMaker = nullptr;
    qint64 m_idxOfFirstSelectedRow = tabwright::NotFound;
};
