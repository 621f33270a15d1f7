#include "PlainTable.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

PlainTable PlainTable::opened(const QList<QStringList> &lines, const FileSettings &settings, const QByteArray &bytes)
{
    PlainTable table;
    table.readLines(lines, settings.titleLine);
    table.save = settings;
    table.file = settings;
    table.fileBytes = bytes;
    table.fileLines = lines;
    table.noteReadForm();
    // No row at all counts as rows of different lengths.
    table.columnMismatch = lines.isEmpty();
    for (const QStringList &line : lines)
        table.columnMismatch = table.columnMismatch || line.size() != lines.first().size();
    // The table takes the keyboard at its first cell.
    table.makeCurrent(0, 0);
    return table;
}

void PlainTable::readLines(const QList<QStringList> &lines, bool titleLine)
{
    // Columns as many as the longest line has fields, a line of titles
    // included; a title it lacks is the column's number.
    qsizetype width = 0;
    for (const QStringList &line : lines)
        width = std::max(width, line.size());
    content = Content();
    const int firstKey = columnsMade;
    for (int column = 0; column < width; ++column) {
        const bool titled = titleLine && !lines.isEmpty() && column < lines.first().size();
        content.columns.append({columnsMade++, titled ? lines.first().at(column) : QString::number(column + 1)});
    }
    for (qsizetype line = titleLine ? 1 : 0; line < lines.size(); ++line) {
        Row row{rowsMade++, {}};
        for (int column = 0; column < lines.at(line).size(); ++column)
            row.fields.insert(firstKey + column, lines.at(line).at(column));
        content.rows.append(row);
    }
    content.titleLine = titleLine;
    storageWidth = int(width);
}

// ---------------------------------------------------------------------------
// What is shown and saved

QStringList PlainTable::titles() const
{
    QStringList titles;
    for (const Column &column : content.columns)
        titles.append(column.title);
    return titles;
}

QList<const PlainTable::Row *> PlainTable::shownRows() const
{
    QList<const Row *> rows;
    if (!filter) {
        for (const Row &row : content.rows)
            rows.append(&row);
        return rows;
    }
    for (int key : *filter) {
        for (const Row &row : content.rows) {
            if (row.key == key)
                rows.append(&row);
        }
    }
    return rows;
}

QStringList PlainTable::shownFields(const Row &row) const
{
    QStringList fields;
    for (const Column &column : content.columns)
        fields.append(row.field(column.key));
    return fields;
}

QList<QStringList> PlainTable::shownTable() const
{
    QList<QStringList> table;
    for (const Row *row : shownRows())
        table.append(shownFields(*row));
    return table;
}

QList<QStringList> PlainTable::writtenLines(bool titleLine) const
{
    QList<QStringList> lines;
    if (titleLine)
        lines.append(titles());
    for (const Row &row : content.rows)
        lines.append(shownFields(row));
    return lines;
}

QList<QStringList> PlainTable::readBack(QList<QStringList> lines)
{
    // A row of one empty field is written as a quoted empty field and kept;
    // a line of no fields at all (a table without columns) is a blank line.
    lines.removeIf([](const QStringList &line) { return line.isEmpty(); });
    return lines;
}

void PlainTable::noteReadForm()
{
    readEncoding = file.encoding;
    readMark.clear();
    for (const char *mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
        const bool utf8Mark = mark[0] == '\xEF';
        if (fileBytes.startsWith(mark) && (utf8Mark ? readEncoding == PlainCsv::Utf8 : readEncoding == PlainCsv::Utf16))
            readMark = mark;
    }
}

std::optional<QByteArray> PlainTable::writtenBytes(const QList<QStringList> &lines, const FileSettings &settings) const
{
    std::optional<QByteArray> bytes = PlainCsv::written(lines, settings);
    if (!bytes || bytes->isEmpty() || settings.encoding != readEncoding)
        return bytes;
    if (settings.encoding == PlainCsv::Utf8)
        return readMark + *bytes;
    if (settings.encoding != PlainCsv::Utf16)
        return bytes;
    // Written little-endian after its mark; the file's own order is
    // big-endian unless its mark says little, and it keeps its mark or none.
    QByteArray text = bytes->mid(2);
    if (readMark != "\xFF\xFE") {
        for (qsizetype i = 0; i + 1 < text.size(); i += 2)
            std::swap(text[i], text[i + 1]);
    }
    return readMark + text;
}

FileSettings PlainTable::saveSettings() const
{
    FileSettings settings = save;
    settings.titleLine = content.titleLine;
    return settings;
}

bool PlainTable::edited() const
{
    // A read-only document is never edited. Text typed into an open editor
    // counts as a change before it is one.
    if (readOnly)
        return false;
    const bool typed = editor && editor->text != shownFields(*shownRows().at(editor->cell.row)).at(editor->cell.column);
    return changeCount != 0 || savedStateUnreachable || typed;
}

QList<QStringList> PlainTable::rowsOfText(const QString &text)
{
    QList<QStringList> rows;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("[\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]")))) {
        if (!line.isEmpty())
            rows.append(line.split(QLatin1Char('\t')));
    }
    return rows;
}

// ---------------------------------------------------------------------------
// Keyboard and cell editor

void PlainTable::typeText(const QString &text)
{
    if (!editor)
        keyInTable();
    if (editor) {
        editor->text = editor->textSelected ? text : editor->text + text;
        editor->textSelected = false;
    } else if (current) {
        // A typed character replaces the cell's text.
        editor = Editor{*current, text, false};
    }
}

void PlainTable::pressReturn()
{
    if (editor) {
        // Committed, and the next row down is the one selected.
        commitEditor();
        current->row = std::min(current->row + 1, shownRowCount() - 1);
        selection = Selection{false, {shownKeys().at(current->row)}};
    } else if (current) {
        keyInTable();
        editor = Editor{*current, shownFields(*shownRows().at(current->row)).at(current->column), true};
    }
}

void PlainTable::pressTab()
{
    const bool editing = editor.has_value();
    if (!editing)
        keyInTable();
    commitEditor();
    if (!current)
        return;
    // The next cell to the right, then the first of the next row, then the
    // first cell of the table.
    Cell next = *current;
    if (++next.column == columnCount()) {
        next.column = 0;
        if (++next.row == shownRowCount())
            next.row = 0;
    }
    // A table of one cell has no next cell: the keyboard moves on to the
    // window's next control, unless an editor was open, which opens again.
    if (next == *current && !editing) {
        keysInTable = false;
        return;
    }
    current = next;
    selection = Selection{false, {shownKeys().at(next.row)}};
    // An editor goes along, its text selected so that typing replaces it.
    if (editing)
        editor = Editor{next, shownFields(*shownRows().at(next.row)).at(next.column), true};
}

void PlainTable::pressEscape()
{
    if (!editor)
        keyInTable();
    editor.reset();
}

void PlainTable::pressF2()
{
    if (!editor)
        keyInTable();
    // The editor opens with the caret after the text: typing adds to it.
    if (!editor && current)
        editor = Editor{*current, shownFields(*shownRows().at(current->row)).at(current->column), false};
}

void PlainTable::commitEditor()
{
    if (!editor)
        return;
    const Editor edited = *std::exchange(editor, std::nullopt);
    current = edited.cell;
    const int row = storageIndexOfShownRow(edited.cell.row);
    const int column = content.columns.at(edited.cell.column).key;
    if (content.rows.at(row).field(column) == edited.text)
        return;
    beginStep();
    content.rows[row].fields.insert(column, edited.text);
}

void PlainTable::clickCell(Cell cell)
{
    commitEditor();
    current = cell;
    keysInTable = true;
    selection = Selection{false, {content.rows.at(storageIndexOfShownRow(cell.row)).key}};
}

// ---------------------------------------------------------------------------
// The highlight and the current cell

namespace {

// Where the element of `before` at `index` stands in `now`; when it is gone,
// the first one after it that is still there, else the last one before it
// that is; -1 when none is.
int placeInNow(const QList<int> &before, int index, const QList<int> &now)
{
    for (int i = index; i < before.size(); ++i) {
        if (const qsizetype at = now.indexOf(before.at(i)); at >= 0)
            return int(at);
    }
    for (int i = index - 1; i >= 0; --i) {
        if (const qsizetype at = now.indexOf(before.at(i)); at >= 0)
            return int(at);
    }
    return -1;
}

QList<int> positionsOf(const QList<int> &keys, const QList<int> &order)
{
    QList<int> positions;
    for (int key : keys) {
        if (const qsizetype at = order.indexOf(key); at >= 0)
            positions.append(int(at));
    }
    std::sort(positions.begin(), positions.end());
    return positions;
}

QList<int> keysAt(const QList<int> &positions, const QList<int> &order)
{
    QList<int> keys;
    for (int position : positions)
        keys.append(order.at(position));
    return keys;
}

} // namespace

QList<int> PlainTable::shownKeys() const
{
    QList<int> keys;
    for (const Row *row : shownRows())
        keys.append(row->key);
    return keys;
}

QList<int> PlainTable::columnKeys() const
{
    QList<int> keys;
    for (const Column &column : content.columns)
        keys.append(column.key);
    return keys;
}

QList<int> PlainTable::selectedRowPositions() const
{
    return selection.columns ? QList<int>() : positionsOf(selection.keys, shownKeys());
}

QList<int> PlainTable::selectedColumnPositions() const
{
    return selection.columns ? positionsOf(selection.keys, columnKeys()) : QList<int>();
}

void PlainTable::clickRow(int row)
{
    // Beside an open editor in the row's first cell; with one column the
    // edit is ended with Return first.
    if (editor && editor->cell == Cell{row, 0}) {
        if (columnCount() > 1) {
            clickCell({row, 1});
            return;
        }
        keyInTable();
        pressReturn();
    }
    clickCell({row, 0});
}

void PlainTable::selectRows(const QList<int> &rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i == 0) {
            clickRow(rows.at(0));
            continue;
        }
        // A Ctrl-click adds the row.
        current = Cell{rows.at(i), 0};
        selection.keys.append(shownKeys().at(rows.at(i)));
    }
}

void PlainTable::selectColumns(const QList<int> &columns)
{
    // A click on a header takes the keyboard into the table, at the column
    // in the top row.
    commitEditor();
    keysInTable = true;
    selection = Selection{true, shownRowCount() > 0 ? keysAt(columns, columnKeys()) : QList<int>()};
    if (shownRowCount() > 0)
        current = Cell{0, columns.last()};
    else
        current.reset();
}

void PlainTable::deselectAll()
{
    if (shownRowCount() == 0 || columnCount() == 0) {
        commitEditor();
        keysInTable = true;
        return;
    }
    clickRow(0);
    clearHighlight();
}

void PlainTable::keyInTable()
{
    if (!selection.columns)
        return;
    // Whole rows are those whose every cell is in the selected columns.
    const bool every = !selection.keys.isEmpty() && selectedColumnPositions().size() == columnCount();
    selection = Selection{false, every ? shownKeys() : QList<int>()};
}

PlainTable::Place PlainTable::place() const
{
    return Place{shownKeys(), columnKeys(), current, selection};
}

void PlainTable::follow(const Place &before)
{
    const QList<int> rows = shownKeys();
    const QList<int> columns = columnKeys();
    if (before.current) {
        const int row = placeInNow(before.shownRows, before.current->row, rows);
        const int column = placeInNow(before.columns, before.current->column, columns);
        if (row >= 0 && column >= 0)
            current = Cell{row, column};
        else
            current.reset();
    }
    // Cells that came to a table left without any give it one.
    if (!current)
        makeCurrent(0, 0);
    selection.keys.removeIf([&](int key) { return !(selection.columns ? columns : rows).contains(key); });
}

void PlainTable::keepPlace()
{
    if (!current)
        return;
    if (shownRowCount() == 0 || columnCount() == 0) {
        current.reset();
        return;
    }
    current = Cell{std::min(current->row, shownRowCount() - 1), std::min(current->column, columnCount() - 1)};
}

void PlainTable::highlightRows(const QList<int> &rows, bool extend)
{
    const QList<int> shown = shownKeys();
    if (!extend || selection.columns || columnCount() == 0)
        selection = Selection{false, {}};
    if (columnCount() == 0)
        return;
    for (int row : rows) {
        if (row < shown.size() && !selection.keys.contains(shown.at(row)))
            selection.keys.append(shown.at(row));
    }
    if (rows.isEmpty() || columnCount() == 0 || shown.isEmpty())
        return;
    const int first = *std::min_element(rows.begin(), rows.end());
    current = Cell{first, current ? current->column : 0};
}

void PlainTable::highlightColumns(const QList<int> &columns, bool extend)
{
    const QList<int> keys = columnKeys();
    if (!extend || !selection.columns || shownRowCount() == 0)
        selection = Selection{true, {}};
    if (shownRowCount() == 0)
        return;
    for (int column : columns) {
        if (!selection.keys.contains(keys.at(column)))
            selection.keys.append(keys.at(column));
    }
    if (columns.isEmpty())
        return;
    current = Cell{current ? current->row : 0, *std::min_element(columns.begin(), columns.end())};
}

void PlainTable::clearHighlight()
{
    selection = Selection{false, {}};
}

bool PlainTable::makeCurrent(int row, int column)
{
    if (row < 0 || row >= shownRowCount() || column < 0 || column >= columnCount())
        return false;
    current = Cell{row, column};
    return true;
}

void PlainTable::resetSearchField()
{
    if (!filter)
        return;
    applyFilter(QString());
    clearHighlight();
}

// ---------------------------------------------------------------------------
// Commands

void PlainTable::addRow()
{
    commitEditor();
    resetSearchField();
    beginStep();
    // A table without a column would have no cell to type into.
    if (content.columns.isEmpty())
        addColumnAt(0, QString::number(storageWidth + 1));
    content.rows.append(Row{rowsMade++, {}});
    // The new row joins the selection and is the one to fill in next, from
    // its first cell.
    highlightRows({shownRowCount() - 1}, true);
    makeCurrent(shownRowCount() - 1, 0);
    keysInTable = true;
}

void PlainTable::addColumn()
{
    commitEditor();
    clearHighlight();
    insertColumns(1, columnCount());
}

void PlainTable::removeRows(const QList<int> &shownRows)
{
    commitEditor();
    if (shownRows.isEmpty())
        return;
    // The confirmation forgets the find's marks, and the highlight.
    clearHighlight();
    const Place before = place();
    beginStep();
    QSet<int> keys;
    for (int row : shownRows)
        keys.insert(content.rows.at(storageIndexOfShownRow(row)).key);
    content.rows.removeIf([&keys](const Row &row) { return keys.contains(row.key); });
    forgetMissingFilteredRows();
    follow(before);
}

void PlainTable::removeColumns(const QList<int> &columns)
{
    commitEditor();
    if (columns.isEmpty())
        return;
    const Place before = place();
    beginStep();
    QList<int> descending = columns;
    std::sort(descending.begin(), descending.end(), std::greater<>());
    for (int column : descending)
        content.columns.removeAt(column);
    follow(before);
}

void PlainTable::moveColumn(int from, int to)
{
    // Pressed, the header selects its column.
    selectColumns({from});
    if (from == to)
        return;
    const Place before = place();
    beginStep();
    content.columns.move(from, to);
    follow(before);
}

void PlainTable::applyFilter(const QString &text)
{
    commitEditor();
    // The rows highlighted are highlighted again where they are shown.
    const QList<int> highlighted = selection.columns ? QList<int>() : selection.keys;
    if (text.isEmpty()) {
        clearFilter();
    } else {
        // A row matches when the text is in its fields joined by spaces,
        // every field counted, also those of removed columns.
        const QString needle = folded(text);
        QList<int> keys;
        for (const Row &row : content.rows) {
            QStringList fields;
            for (int column = 0; column < columnsMade; ++column)
                fields.append(row.field(column));
            if (folded(fields.join(QLatin1Char(' '))).contains(needle))
                keys.append(row.key);
        }
        filter = keys;
    }
    keepPlace();
    highlightRows(positionsOf(highlighted, shownKeys()), false);
}

void PlainTable::sortRows(int column, bool ascending, bool natural)
{
    commitEditor();
    resetSearchField();
    beginStep();
    QCollator collator{QLocale(QLocale::English)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(natural);
    const int key = content.columns.at(column).key;
    // Rows that compare equal keep their order, in either direction.
    std::stable_sort(content.rows.begin(), content.rows.end(), [&](const Row &a, const Row &b) {
        const int order = collator.compare(a.field(key), b.field(key));
        return ascending ? order < 0 : order > 0;
    });
    // The rows highlighted stay so, wherever they went.
    const QList<int> highlighted = selection.columns ? QList<int>() : selection.keys;
    keepPlace();
    highlightRows(positionsOf(highlighted, shownKeys()), false);
}

void PlainTable::copyRows(const QList<int> &shownRows)
{
    commitEditor();
    clipboard = Clipboard{Clipboard::Kind::Rows, {}, {}, {}};
    QList<int> ascending = shownRows;
    std::sort(ascending.begin(), ascending.end());
    for (int row : ascending)
        clipboard.fields.append(shownFields(*this->shownRows().at(row)));
}

void PlainTable::copyColumns(const QList<int> &columns)
{
    commitEditor();
    clipboard = Clipboard{Clipboard::Kind::Columns, {}, {}, {}};
    QList<int> ascending = columns;
    std::sort(ascending.begin(), ascending.end());
    for (int column : ascending)
        clipboard.titles.append(content.columns.at(column).title);
    // Every row, also those a filter hides.
    for (const Row &row : content.rows) {
        QStringList fields;
        for (int column : ascending)
            fields.append(row.field(content.columns.at(column).key));
        clipboard.fields.append(fields);
    }
}

void PlainTable::putTextOnClipboard(const QString &text)
{
    clipboard = Clipboard{Clipboard::Kind::Text, {}, {}, text};
}

void PlainTable::cutRows(const QList<int> &shownRows)
{
    copyRows(shownRows);
    removeRows(shownRows);
}

void PlainTable::cutColumns(const QList<int> &columns)
{
    copyColumns(columns);
    removeColumns(columns);
}

void PlainTable::paste(const QList<int> &selectedRows, const QList<int> &selectedColumns)
{
    commitEditor();
    switch (clipboard.kind) {
    case Clipboard::Kind::Rows:
        pasteRows(clipboard.fields, selectedRows);
        break;
    case Clipboard::Kind::Text:
        pasteRows(rowsOfText(clipboard.text), selectedRows);
        break;
    case Clipboard::Kind::Columns:
        pasteColumns(selectedColumns);
        break;
    case Clipboard::Kind::Nothing:
        break;
    }
}

void PlainTable::importRows(const QList<QStringList> &rows)
{
    commitEditor();
    resetSearchField();
    // As a paste of the same rows with no row selected.
    pasteRows(rows, {});
}

void PlainTable::useRowAsTitles(int shownRow)
{
    commitEditor();
    const Place before = place();
    beginStep();
    const int row = storageIndexOfShownRow(shownRow);
    for (Column &column : content.columns)
        column.title = content.rows.at(row).field(column.key);
    content.rows.removeAt(row);
    undoSteps.last().setsTitleLine = !content.titleLine;
    content.titleLine = true;
    forgetMissingFilteredRows();
    follow(before);
}

void PlainTable::renameTitle(int column, const QString &title)
{
    commitEditor();
    beginStep();
    // A title is saved only on a title line: a changed one turns it on.
    if (content.columns.at(column).title != title) {
        undoSteps.last().setsTitleLine = !content.titleLine;
        content.titleLine = true;
    }
    content.columns[column].title = title;
}

namespace {

QString filled(const QString &old, const QString &value, int mode, const QString &separator)
{
    switch (mode) {
    case 1:
        return old + separator + value;
    case 2:
        return value + separator + old;
    default:
        return value;
    }
}

} // namespace

void PlainTable::fillText(const QList<int> &columns, const QString &text, int mode)
{
    commitEditor();
    beginStep();
    writeFields(columns, [&](const QString &old, int) { return filled(old, text, mode, QString()); });
}

void PlainTable::fillSeries(const QList<int> &columns, qint64 start, const QString &startText, qint64 step, int mode,
                            bool separator)
{
    commitEditor();
    beginStep();
    // The first row takes the start as it was typed, the next ones the
    // counter; a step of 0 or less repeats the start.
    const QString space = separator && mode != 0 ? QStringLiteral(" ") : QString();
    writeFields(columns, [&](const QString &old, int row) {
        const QString value = row == 0 || step <= 0 ? startText : QString::number(start + step * row);
        return filled(old, value, mode, space);
    });
}

void PlainTable::transform(const QList<int> &columns, Transform transform)
{
    commitEditor();
    beginStep();
    writeFields(columns, [transform](const QString &old, int) {
        switch (transform) {
        case Transform::Upper:
            return old.toUpper();
        case Transform::Lower:
            return old.toLower();
        case Transform::Capitalize:
            return capitalized(old);
        case Transform::Trim:
            return trimmed(old);
        case Transform::Empty:
            break;
        }
        return QString();
    });
}

void PlainTable::removeDuplicates(std::optional<int> column)
{
    commitEditor();
    // The search field is emptied as the sheet opens.
    resetSearchField();
    const auto fieldsCompared = [&](const Row &row) {
        QStringList fields;
        if (column) {
            fields.append(row.field(content.columns.at(*column).key));
            return fields;
        }
        for (int key = 0; key < columnsMade; ++key)
            fields.append(row.field(key));
        return fields;
    };
    QSet<QStringList> seen;
    QList<Row> kept;
    for (const Row &row : content.rows) {
        const QStringList fields = fieldsCompared(row);
        if (!seen.contains(fields)) {
            seen.insert(fields);
            kept.append(row);
        }
    }
    if (kept.size() == content.rows.size())
        return;
    const Place before = place();
    beginStep();
    content.rows = kept;
    clearHighlight();
    follow(before);
}

void PlainTable::undo()
{
    // Undo is disabled while there is nothing to undo, an open editor's
    // text included; else that text becomes a step first, which undo takes back.
    if (undoSteps.isEmpty())
        return;
    commitEditor();
    takeStep(undoSteps, redoSteps);
    --changeCount;
}

void PlainTable::redo()
{
    // An open editor's changed text becomes a step first, which leaves
    // nothing to redo. With nothing to redo, its keys reach the table.
    if (redoSteps.isEmpty()) {
        if (keysInTable && !editor)
            keyInTable();
        return;
    }
    commitEditor();
    if (redoSteps.isEmpty())
        return;
    takeStep(redoSteps, undoSteps);
    ++changeCount;
}

void PlainTable::takeStep(QList<Step> &from, QList<Step> &to)
{
    // The title line is the step's only when the step turned it on or off;
    // else it stays as Save As last set it.
    const Place before = place();
    const Content was = content;
    Step step = from.takeLast();
    const bool titleLine = content.titleLine;
    to.append({content, step.setsTitleLine});
    content = step.content;
    if (!step.setsTitleLine)
        content.titleLine = titleLine;
    forgetMissingFilteredRows();
    highlightReplay(was, before);
}

namespace {

bool fieldsDiffer(const PlainTable::Row &a, const PlainTable::Row &b)
{
    for (auto it = a.fields.cbegin(); it != a.fields.cend(); ++it) {
        if (b.field(it.key()) != it.value())
            return true;
    }
    for (auto it = b.fields.cbegin(); it != b.fields.cend(); ++it) {
        if (a.field(it.key()) != it.value())
            return true;
    }
    return false;
}

} // namespace

void PlainTable::highlightReplay(const Content &before, const Place &was)
{
    const QList<int> rows = shownKeys();
    const QList<int> columns = columnKeys();
    if (rows.isEmpty() || columns.isEmpty()) {
        clearHighlight();
        current.reset();
        return;
    }
    const auto kept = [](const QList<int> &order, const std::optional<int> &index, const QList<int> &now) {
        const int at = index ? placeInNow(order, *index, now) : 0;
        return std::max(at, 0);
    };
    const int keptRow = kept(was.shownRows, was.current ? std::optional(was.current->row) : std::nullopt, rows);
    const int keptColumn = kept(was.columns, was.current ? std::optional(was.current->column) : std::nullopt, columns);

    // Columns brought back.
    QList<int> columnsBefore;
    for (const Column &column : before.columns)
        columnsBefore.append(column.key);
    QList<int> brought;
    for (int i = 0; i < columns.size(); ++i) {
        if (!columnsBefore.contains(columns.at(i)))
            brought.append(i);
    }
    if (!brought.isEmpty()) {
        selection = Selection{true, keysAt(brought, columns)};
        current = Cell{keptRow, brought.first()};
        return;
    }
    // Rows brought back, or whose fields changed.
    QHash<int, const Row *> rowsBefore;
    for (const Row &row : before.rows)
        rowsBefore.insert(row.key, &row);
    const QList<const Row *> shown = shownRows();
    QList<int> touched;
    for (int i = 0; i < shown.size(); ++i) {
        const Row *old = rowsBefore.value(shown.at(i)->key);
        if (!old || fieldsDiffer(*old, *shown.at(i)))
            touched.append(i);
    }
    if (!touched.isEmpty()) {
        selection = Selection{false, keysAt(touched, rows)};
        const Row *first = shown.at(touched.first());
        const Row *old = rowsBefore.value(first->key);
        int column = keptColumn;
        for (int c = 0; old && c < columns.size(); ++c) {
            if (old->field(columns.at(c)) != first->field(columns.at(c))) {
                column = c;
                break;
            }
        }
        current = Cell{touched.first(), column};
        return;
    }
    // Nothing brought back or changed: what was highlighted stays so.
    selection = was.selection;
    selection.keys.removeIf([&](int key) { return !(selection.columns ? columns : rows).contains(key); });
    const QList<int> highlighted = selection.columns ? selectedColumnPositions() : selectedRowPositions();
    if (!was.current) {
        if (!highlighted.isEmpty())
            current = selection.columns ? Cell{0, highlighted.first()} : Cell{highlighted.first(), 0};
        return;
    }
    current = Cell{keptRow, keptColumn};
    if (!selection.columns && !highlighted.isEmpty() && !highlighted.contains(keptRow))
        current->row = highlighted.first();
    if (selection.columns && !highlighted.isEmpty() && !highlighted.contains(keptColumn))
        current->column = highlighted.first();
}

// ---------------------------------------------------------------------------
// Files and sheets

void PlainTable::saved(const QByteArray &bytes, const FileSettings &settings, const QList<QStringList> &lines)
{
    fileBytes = bytes;
    fileLines = lines;
    file = settings;
    changeCount = 0;
    savedStateUnreachable = false;
}

void PlainTable::reread(const QList<QStringList> &lines, const FileSettings &settings)
{
    editor.reset();
    resetSearchField();
    findHit.reset();
    readLines(lines, settings.titleLine);
    // The rows read are others: nothing stays highlighted, and the current
    // cell keeps its place.
    clearHighlight();
    keepPlace();
    columnMismatch = columnMismatch || lines.isEmpty();
    for (const QStringList &line : lines)
        columnMismatch = columnMismatch || line.size() != lines.first().size();
    save = settings;
    file = settings;
    noteReadForm();
    undoSteps.clear();
    redoSteps.clear();
    changeCount = 0;
    savedStateUnreachable = false;
}

void PlainTable::repairedRows()
{
    if (changeCount < 0)
        savedStateUnreachable = true;
    ++changeCount;
}

void PlainTable::insertRows(int count, int position)
{
    if (count <= 0)
        return;
    beginStep();
    QList<int> inserted;
    for (int n = 0; n < count; ++n) {
        content.rows.insert(position + n, Row{rowsMade++, {}});
        inserted.append(position + n);
    }
    highlightRows(inserted, true);
    // As after Add Row, typing fills the first new row from its first cell.
    if (makeCurrent(position, 0))
        keysInTable = true;
}

void PlainTable::insertColumns(int count, int position)
{
    commitEditor();
    findHit.reset();
    clearHighlight();
    if (count <= 0)
        return;
    const int row = current ? current->row : 0;
    beginStep();
    QList<int> inserted;
    for (int n = 0; n < count; ++n) {
        addColumnAt(position + n, QString::number(storageWidth + 1));
        inserted.append(position + n);
    }
    highlightColumns(inserted, true);
    // As after Add Column: a table without a row gets one, and typing goes
    // on in the first new column, in the row the keyboard was at.
    if (content.rows.isEmpty()) {
        content.rows.append(Row{rowsMade++, {}});
        if (!filter)
            highlightRows({0}, true);
    }
    if (makeCurrent(row, position))
        keysInTable = true;
}

std::optional<PlainTable::FindHit> PlainTable::nextHit(const QString &search, std::optional<int> column,
                                                       bool ignoreCase) const
{
    const Qt::CaseSensitivity sensitivity = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QList<const Row *> rows = shownRows();
    // From the cell after the last hit, else from the top; once round.
    int row = 0;
    int firstColumn = 0;
    if (findHit) {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i)->key != findHit->row)
                continue;
            row = column ? i + 1 : i;
            for (int c = 0; c < columnCount() && !column; ++c) {
                if (content.columns.at(c).key == findHit->column)
                    firstColumn = c + 1;
            }
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (; row < rows.size(); ++row) {
            for (int c = column ? *column : firstColumn; c < (column ? *column + 1 : columnCount()); ++c) {
                const int key = content.columns.at(c).key;
                if (rows.at(row)->field(key).contains(search, sensitivity))
                    return FindHit{rows.at(row)->key, key};
            }
            firstColumn = 0;
        }
        row = 0;
        firstColumn = 0;
    }
    return std::nullopt;
}

void PlainTable::replaceAll(const QString &search, const QString &replacement, std::optional<int> column,
                            bool ignoreCase)
{
    commitEditor();
    // The marks of a find go, and the highlight with them.
    clearHighlight();
    lastSearch = search;
    findHit.reset();
    const Qt::CaseSensitivity sensitivity = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    bool stepBegun = false;
    for (const Row *shown : shownRows()) {
        for (int c = column ? *column : 0; c < (column ? *column + 1 : columnCount()); ++c) {
            const int key = content.columns.at(c).key;
            if (!shown->field(key).contains(search, sensitivity))
                continue;
            if (!std::exchange(stepBegun, true))
                beginStep();
            replaceInField({shown->key, key}, search, replacement, sensitivity);
        }
    }
}

bool PlainTable::replaceNext(const QString &search, const QString &replacement, std::optional<int> column,
                             bool ignoreCase)
{
    commitEditor();
    // Another text than last time starts from the top.
    if (search != lastSearch)
        findHit.reset();
    lastSearch = search;
    findHit = nextHit(search, column, ignoreCase);
    if (!findHit) {
        clearHighlight();
        return false;
    }
    // The row found is highlighted, with the field found current.
    const int row = int(shownKeys().indexOf(findHit->row));
    highlightRows({row}, false);
    makeCurrent(row, int(columnKeys().indexOf(findHit->column)));
    beginStep();
    replaceInField(*findHit, search, replacement, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return true;
}

void PlainTable::replaceInField(FindHit cell, const QString &search, const QString &replacement,
                                Qt::CaseSensitivity sensitivity)
{
    Row &row = content.rows[storageIndexOfKey(cell.row)];
    row.fields.insert(cell.column, row.field(cell.column).replace(search, replacement, sensitivity));
}

void PlainTable::merge(const QList<int> &columns, int destination, const QString &separator, bool removeSources)
{
    commitEditor();
    resetSearchField();
    const Place before = place();
    beginStep();
    const int destinationKey = content.columns.at(destination).key;
    QList<int> keys;
    for (int column : columns)
        keys.append(content.columns.at(column).key);
    for (Row &row : content.rows) {
        QStringList fields;
        for (int key : keys)
            fields.append(row.field(key));
        row.fields.insert(destinationKey, fields.join(separator));
    }
    if (removeSources)
        content.columns.removeIf([&](const Column &c) { return keys.contains(c.key) && c.key != destinationKey; });
    follow(before);
    // The column merged into is highlighted, with the keyboard in it.
    highlightColumns({int(columnKeys().indexOf(destinationKey))}, false);
}

// ---------------------------------------------------------------------------
// Field texts

QString PlainTable::capitalized(const QString &text)
{
    // A word's first letter up, its other letters down; digits and marks
    // before that letter stay.
    QString result;
    bool beforeFirstLetter = true;
    for (const QChar ch : text) {
        const bool separator = ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\n')
                               || ch == QLatin1Char('\r');
        const bool firstLetter = beforeFirstLetter && ch.isLetter();
        result.append(separator ? QString(ch) : firstLetter ? QString(ch).toUpper() : QString(ch).toLower());
        beforeFirstLetter = separator || (beforeFirstLetter && !ch.isLetter());
    }
    return result;
}

QString PlainTable::trimmed(const QString &text)
{
    const auto isSpace = [](QChar ch) { return ch == QLatin1Char('\t') || ch.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text.at(begin)))
        ++begin;
    while (end > begin && isSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString PlainTable::folded(const QString &text)
{
    QString bare;
    for (const QChar ch : text.normalized(QString::NormalizationForm_D)) {
        if (ch.category() != QChar::Mark_NonSpacing)
            bare.append(ch);
    }
    return bare.toCaseFolded();
}

// ---------------------------------------------------------------------------
// Helpers

void PlainTable::beginStep()
{
    undoSteps.append({content, false});
    redoSteps.clear();
    if (changeCount < 0)
        savedStateUnreachable = true;
    ++changeCount;
}

void PlainTable::clearFilter()
{
    filter.reset();
}

void PlainTable::forgetMissingFilteredRows()
{
    if (!filter)
        return;
    // Rows that leave the document leave the filtered rows for good; rows
    // that come (or come back) are not shown until the filter runs again.
    QSet<int> present;
    for (const Row &row : content.rows)
        present.insert(row.key);
    filter->removeIf([&present](int key) { return !present.contains(key); });
}

int PlainTable::storageIndexOfShownRow(int shownRow) const
{
    return storageIndexOfKey(shownRows().at(shownRow)->key);
}

int PlainTable::storageIndexOfKey(int key) const
{
    for (int index = 0; index < content.rows.size(); ++index) {
        if (content.rows.at(index).key == key)
            return index;
    }
    return -1;
}

void PlainTable::addColumnAt(int position, const QString &title)
{
    ++storageWidth;
    content.columns.insert(position, Column{columnsMade++, title});
}

void PlainTable::pasteRows(const QList<QStringList> &rows, const QList<int> &selectedRows)
{
    if (rows.isEmpty())
        return;
    const Place before = place();
    beginStep();
    // Field q goes to the column shown at q; fields beyond the last one shown
    // go to new columns at the end, titled as Add Column titles them.
    QList<int> keys;
    for (const Column &column : content.columns)
        keys.append(column.key);
    qsizetype widest = 0;
    for (const QStringList &fields : rows)
        widest = std::max(widest, fields.size());
    while (keys.size() < widest) {
        keys.append(columnsMade);
        addColumnAt(columnCount(), QString::number(storageWidth + 1));
    }
    QList<Row> made;
    for (const QStringList &fields : rows) {
        Row row{rowsMade++, {}};
        for (int q = 0; q < fields.size(); ++q)
            row.fields.insert(keys.at(q), fields.at(q));
        made.append(row);
    }
    // Onto a selection the rows take the place of the selected ones, from
    // the first of them in the document's order.
    qsizetype position = content.rows.size();
    QSet<int> replaced;
    for (int shown : selectedRows) {
        const int index = storageIndexOfShownRow(shown);
        position = std::min<qsizetype>(position, index);
        replaced.insert(content.rows.at(index).key);
    }
    content.rows.removeIf([&replaced](const Row &row) { return replaced.contains(row.key); });
    for (qsizetype i = 0; i < made.size(); ++i)
        content.rows.insert(position + i, made.at(i));
    forgetMissingFilteredRows();
    // The rows pasted are highlighted (where a filter shows them).
    follow(before);
    QList<int> madeKeys;
    for (const Row &row : made)
        madeKeys.append(row.key);
    const QList<int> shown = positionsOf(madeKeys, shownKeys());
    if (!shown.isEmpty())
        highlightRows(shown, true);
}

void PlainTable::pasteColumns(const QList<int> &selectedColumns)
{
    const Place before = place();
    beginStep();
    // In place of the selected columns, else after the last one.
    int position = columnCount();
    QList<int> descending = selectedColumns;
    std::sort(descending.begin(), descending.end(), std::greater<>());
    for (int column : descending) {
        content.columns.removeAt(column);
        position = column;
    }
    QList<int> keys;
    for (qsizetype j = 0; j < clipboard.titles.size(); ++j) {
        keys.append(columnsMade);
        addColumnAt(position + int(j), clipboard.titles.at(j));
    }
    // The new columns are highlighted; then the rows the fields need are
    // added, and highlighted where shown.
    follow(before);
    QList<int> inserted;
    for (int j = 0; j < keys.size(); ++j)
        inserted.append(position + j);
    highlightColumns(inserted, true);
    // The fields fill the rows from the top, all of them; rows missing are added.
    QList<int> appended;
    for (qsizetype i = 0; i < clipboard.fields.size(); ++i) {
        if (i == content.rows.size()) {
            content.rows.append(Row{rowsMade++, {}});
            appended.append(content.rows.last().key);
        }
        for (qsizetype j = 0; j < keys.size(); ++j)
            content.rows[i].fields.insert(keys.at(j), clipboard.fields.at(i).value(j));
    }
    const QList<int> shown = positionsOf(appended, shownKeys());
    if (!shown.isEmpty()) {
        if (!current)
            makeCurrent(0, 0);
        highlightRows(shown, true);
    }
}

void PlainTable::writeFields(const QList<int> &columns, const std::function<QString(const QString &, int)> &value)
{
    for (int index = 0; index < content.rows.size(); ++index) {
        for (int column : columns) {
            const int key = content.columns.at(column).key;
            content.rows[index].fields.insert(key, value(content.rows.at(index).field(key), index));
        }
    }
}
