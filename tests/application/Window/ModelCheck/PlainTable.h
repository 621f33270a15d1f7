// A plain model of one document as its user meets it, written from what the
// user is promised and independent of the application's classes: the column
// titles in the order shown, the rows, whether saving writes the titles as
// the first line, the rows a search filter shows, the clipboard, the cell the
// keyboard is at with an open cell editor, and the undo history as whole
// snapshots of the content.
//
// A field is kept under the column it belongs to, and columns are named by
// the order in which they came to be: a removed column's fields stay in the
// rows unseen and come back with an undo, a new column never takes the name
// of an older one, and the filter and the duplicate search, which look at
// every field of a row, see them too.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct PlainTable
{
    struct Column
    {
        int key = 0; // how many columns came to be before it
        QString title;
    };
    struct Row
    {
        int key = 0; // how many rows came to be before it
        QMap<int, QString> fields; // by column key; a field not there is empty
        QString field(int column) const { return fields.value(column); }
    };
    // What undo takes back and redo brings again.
    struct Content
    {
        QList<Column> columns; // those shown, in the order shown
        QList<Row> rows;       // all of them, in the document's order
        bool titleLine = false;
    };
    struct Cell
    {
        int row = 0;    // among the rows shown
        int column = 0; // among the columns shown
        bool operator==(const Cell &) const = default;
    };
    struct Editor
    {
        Cell cell;
        QString text;
        bool textSelected = false; // typing replaces the text rather than adding to it
    };
    struct Clipboard
    {
        enum class Kind { Nothing, Rows, Columns, Text };
        Kind kind = Kind::Nothing;
        QStringList titles;        // of copied columns
        QList<QStringList> fields; // copied rows, or every row's fields of the copied columns
        QString text;              // put there by another program
    };
    enum class Transform { Upper, Lower, Capitalize, Trim, Empty };

    Content content;
    int columnsMade = 0;
    int rowsMade = 0;
    std::optional<QList<int>> filter; // keys of the rows shown while a search filter is on
    QList<Content> undoSteps;
    QList<Content> redoSteps;
    Clipboard clipboard;
    std::optional<Cell> current; // not known after most commands
    std::optional<Editor> editor;

    // A document opened from a file of `rows` (the first of them the titles
    // when `titleLine`).
    static PlainTable opened(const QList<QStringList> &lines, bool titleLine);

    // ---- What the window shows and the saved file holds

    QStringList titles() const;
    int columnCount() const { return int(content.columns.size()); }
    QList<const Row *> shownRows() const;
    int shownRowCount() const { return int(shownRows().size()); }
    QStringList shownFields(const Row &row) const;
    QList<QStringList> shownTable() const;
    // The lines reading the saved file back gives: the titles first when the
    // title line is on, then every row; blank lines vanish.
    QList<QStringList> savedLines() const;
    // The rows of text put on the clipboard by another program: one per
    // non-empty line, fields split at tabs.
    static QList<QStringList> rowsOfText(const QString &text);

    // ---- The keyboard and the cell editor

    void typeText(const QString &text);
    void pressReturn();
    void pressTab();
    void pressEscape();
    void pressF2();
    // Writes an open editor's text into its cell (a step of its own when it
    // changed the cell) and closes it; every command but the keys above
    // does this first.
    void commitEditor();
    void clickCell(Cell cell);

    // ---- Commands (each is one undo step when it changes the content)

    void addRow();
    void addColumn();
    void removeRows(const QList<int> &shownRows);
    void removeColumns(const QList<int> &columns);
    void moveColumn(int from, int to);
    void applyFilter(const QString &text);
    void sortRows(int column, bool ascending, bool natural);
    void copyRows(const QList<int> &shownRows);
    void copyColumns(const QList<int> &columns);
    void putTextOnClipboard(const QString &text);
    void cutRows(const QList<int> &shownRows);
    void cutColumns(const QList<int> &columns);
    // Pastes onto the selected rows (replacing them) or, with none, at the end.
    void paste(const QList<int> &selectedRows, const QList<int> &selectedColumns);
    void importRows(const QList<QStringList> &rows);
    void useRowAsTitles(int shownRow);
    void renameTitle(int column, const QString &title);
    void fillText(const QList<int> &columns, const QString &text, int mode);
    void fillSeries(const QList<int> &columns, qint64 start, const QString &startText, qint64 step, int mode,
                    bool separator);
    void transform(const QList<int> &columns, Transform transform);
    // Keeps the first of every group of equal rows: equal in every field, or
    // in the given column's field.
    void removeDuplicates(std::optional<int> column);
    void undo();
    void redo();

    static QString capitalized(const QString &text);
    static QString trimmed(const QString &text);
    // Case and accents set aside, as the search filter compares.
    static QString folded(const QString &text);

private:
    void beginStep();
    void clearFilter();
    void forgetMissingFilteredRows();
    int storageIndexOfShownRow(int shownRow) const;
    Row newRow(const QStringList &shownFields, int extraColumnsFrom);
    void addColumnAt(int position, const QString &title);
    void pasteRows(const QList<QStringList> &rows, const QList<int> &selectedRows);
    void pasteColumns(const QList<int> &selectedColumns);
    void writeFields(const QList<int> &columns, const std::function<QString(const QString &old, int row)> &value);
};
