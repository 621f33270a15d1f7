// A plain model of one document as its user meets it, written from what the
// user is promised and independent of the application's classes: the column
// titles in the order shown, the rows, whether saving writes the titles as
// the first line and how it writes the rest (separator, line end, encoding,
// quotes), what the document's file holds, the rows a search filter shows,
// the clipboard, the cell the keyboard is at with an open cell editor, what
// is highlighted, the hit a find remembers, whether the document is edited,
// and the undo history as whole snapshots of the content.
//
// The current cell follows one rule: a command that highlights rows or
// columns takes it into the first of them (keeping its column, or its row);
// one that highlights nothing leaves it with its row and column, and where
// one of them went, on the one that followed it (else the last one left);
// rows read again (a filter, a sort, Revert) leave it in its place. Undo and
// redo highlight what they brought back or changed (else what was
// highlighted, as far as it is still shown), with the current cell in it.
//
// A field is kept under the column it belongs to, and columns are named by
// the order in which they came to be: a removed column's fields stay in the
// rows unseen and come back with an undo, a new column never takes the name
// of an older one, and the filter and the duplicate search, which look at
// every field of a row, see them too.
#pragma once

#include "PlainCsv.h"

#include <QByteArray>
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
    struct Step
    {
        Content content;
        // The step turned the title line on or off; undoing other steps
        // leaves it as Save As last set it.
        bool setsTitleLine = false;
    };
    struct Cell
    {
        int row = 0;    // among the rows shown
        int column = 0; // among the columns shown
        bool operator==(const Cell &) const = default;
    };
    // What the window's commands take as highlighted: whole rows or whole
    // columns, by key.
    struct Selection
    {
        bool columns = false;
        QList<int> keys;
    };
    // Where the current cell and the highlight stand before a change.
    struct Place
    {
        QList<int> shownRows; // keys, in the order shown
        QList<int> columns;   // keys, in the order shown
        std::optional<Cell> current;
        Selection selection;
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

    // The cell of the last find, by keys; known only right after a find.
    struct FindHit
    {
        int row = 0;
        int column = 0;
    };

    Content content;
    int columnsMade = 0;
    // The fields a row has room for, removed columns' included: a new
    // column is titled with the number after it. Read again, a file sets it.
    int storageWidth = 0;
    int rowsMade = 0;
    std::optional<QList<int>> filter; // keys of the rows shown while a search filter is on
    QList<Step> undoSteps;
    QList<Step> redoSteps;
    Clipboard clipboard;
    std::optional<Cell> current; // the window's current cell, none when it has none
    // The keyboard is in the table (not in the search field, nor gone on).
    bool keysInTable = true;
    Selection selection;
    std::optional<Editor> editor;
    // How File > Save writes (its title line is content.titleLine).
    FileSettings save;
    // The document's file: how it was last read or written, and its bytes.
    FileSettings file;
    QByteArray fileBytes;
    QList<QStringList> fileLines; // as reading them with `file` gives them
    // The encoding the file was last read in and the byte-order mark it
    // started with: a save in that encoding keeps the mark and its order.
    tabwright::StringEncoding readEncoding = 4;
    QByteArray readMark;
    // The settings of File > Export, once it has run.
    std::optional<FileSettings> exportSettings;
    bool readOnly = false;
    // Rows of different lengths were read once: from then on every Revert
    // and every Import asks to repair them.
    bool columnMismatch = false;
    // Steps done since the file was read or written, less those undone; a
    // step done while behind that state makes it unreachable.
    int changeCount = 0;
    bool savedStateUnreachable = false;
    QString lastSearch;
    std::optional<FindHit> findHit;

    // A document opened from a file of `lines` (the first of them the titles
    // when `settings.titleLine`) that holds `bytes`.
    static PlainTable opened(const QList<QStringList> &lines, const FileSettings &settings, const QByteArray &bytes);

    // ---- What the window shows and the saved file holds

    QStringList titles() const;
    int columnCount() const { return int(content.columns.size()); }
    QList<const Row *> shownRows() const;
    int shownRowCount() const { return int(shownRows().size()); }
    QStringList shownFields(const Row &row) const;
    QList<QStringList> shownTable() const;
    // The lines a save writes: the titles first when `titleLine`, then
    // every row, fields of the shown columns in their order.
    QList<QStringList> writtenLines(bool titleLine) const;
    // What reading them back gives: a line without fields vanishes.
    static QList<QStringList> readBack(QList<QStringList> lines);
    QList<QStringList> savedLines() const { return readBack(writtenLines(content.titleLine)); }
    FileSettings saveSettings() const;
    // The bytes a save of `lines` with `settings` writes, none when a
    // character has no form in the encoding.
    std::optional<QByteArray> writtenBytes(const QList<QStringList> &lines, const FileSettings &settings) const;
    void noteReadForm();
    bool edited() const;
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

    // ---- The highlight and the current cell

    QList<int> shownKeys() const;
    QList<int> columnKeys() const;
    QList<int> selectedRowPositions() const;
    QList<int> selectedColumnPositions() const;
    bool keyboardAtCell() const { return editor || (keysInTable && current && columnCount() > 0 && shownRowCount() > 0); }
    // The clicks that select: a row (in its first cell, else beside an open
    // editor), rows (a click, then Ctrl-clicks), column headers.
    void clickRow(int row);
    void selectRows(const QList<int> &rows);
    void selectColumns(const QList<int> &columns);
    // A click into the first row, then Edit > Deselect All.
    void deselectAll();
    // A key the table handles itself: a column selection is read as whole
    // rows from then on.
    void keyInTable();
    Place place() const;
    // After rows or columns came or went: see the rule above. Rows and
    // columns that went are no longer highlighted.
    void follow(const Place &before);
    // After the rows were read again: the current cell keeps its place.
    void keepPlace();
    // A command highlights these (shown positions), the current cell going
    // along; extending keeps what was highlighted, unless it was of the
    // other kind.
    void highlightRows(const QList<int> &rows, bool extend);
    void highlightColumns(const QList<int> &columns, bool extend);
    void clearHighlight();
    // The current cell set by a command, when the cell exists.
    bool makeCurrent(int row, int column);
    // The search field emptied by a command: with a filter on, all rows are
    // shown with the highlighted ones highlighted again, then nothing.
    void resetSearchField();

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

    // ---- Files and sheets

    // The file now holds `bytes`, written with `settings`, which read as `lines`.
    void saved(const QByteArray &bytes, const FileSettings &settings, const QList<QStringList> &lines);
    // The file read again (Revert, Reopen with Encoding) as `lines`, with
    // `settings` as every setting of Save from now on.
    void reread(const QList<QStringList> &lines, const FileSettings &settings);
    // A repair of rows of different lengths: a change, though no step.
    void repairedRows();
    void insertRows(int count, int position);
    void insertColumns(int count, int position);
    // Replace All: every field (of the shown rows, in the shown columns or
    // the one given) that holds `search` gets every occurrence replaced.
    void replaceAll(const QString &search, const QString &replacement, std::optional<int> column, bool ignoreCase);
    // The sheet's Replace finds the next field that holds `search`, then
    // Find > Replace replaces in it; false when no field holds it.
    bool replaceNext(const QString &search, const QString &replacement, std::optional<int> column, bool ignoreCase);
    // Joins the fields of `columns` (in that order) with `separator` into
    // `destination` (one of them); the others go when `removeSources`.
    void merge(const QList<int> &columns, int destination, const QString &separator, bool removeSources);
    int storageIndexOfShownRow(int shownRow) const;
    int storageIndexOfKey(int key) const;

    static QString capitalized(const QString &text);
    static QString trimmed(const QString &text);
    // Case and accents set aside, as the search filter compares.
    static QString folded(const QString &text);

private:
    void beginStep();
    void readLines(const QList<QStringList> &lines, bool titleLine);
    std::optional<FindHit> nextHit(const QString &search, std::optional<int> column, bool ignoreCase) const;
    void replaceInField(FindHit cell, const QString &search, const QString &replacement, Qt::CaseSensitivity sensitivity);
    void takeStep(QList<Step> &from, QList<Step> &to);
    // What undo and redo highlight once the content is `before` no more.
    void highlightReplay(const Content &before, const Place &place);
    void clearFilter();
    void forgetMissingFilteredRows();

    Row newRow(const QStringList &shownFields, int extraColumnsFrom);
    void addColumnAt(int position, const QString &title);
    void pasteRows(const QList<QStringList> &rows, const QList<int> &selectedRows);
    void pasteColumns(const QList<int> &selectedColumns);
    void writeFields(const QList<int> &columns, const std::function<QString(const QString &old, int row)> &value);
};
