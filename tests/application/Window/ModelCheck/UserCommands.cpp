/*
 * Defines the user commands that a randomized model check draws, prints, reads back and plays on
 * both a plain model (`PlainTable`) and the real document window (through `WindowDriver`). Each
 * command is one line of text: a name, whole numbers, then an optional quoted text, which
 * `toString` and `parse` turn into each other so a run can be replayed. Each entry of
 * `editingKinds` has four functions. The first draws a command that fits the model, or nothing
 * when the kind does not apply now. The second checks that a stored command still fits. The third
 * applies it to the model, and the fourth plays it on the window. `commandKinds` joins these
 * entries with the file and sheet kinds, and `drawCommand` picks among them by weight.
 * `commandOutlook` is one shared record: a model step writes it and the window step of the same
 * command reads it, so for such commands the model step has to run first.
 */
#include "UserCommands.h"

#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Commands/ColumnContent/CSVFillColumnsSheet.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/platform/Tag.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowsOptionSheet.h"
#include "tabwright/application/Commands/Sort/SortRowsSheet.h"
#include "WindowDriver.h"

#include "../../Controller/ControllerTestSupport.h"
#include "tabwright/application/Controller/DocumentController.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <QTest>

#include <algorithm>
#include <numeric>

// ---------------------------------------------------------------------------
// Printing and reading back

QString UserCommand::toString() const
{
    // The name comes first, then each number in decimal, then the text in double quotes when
    // `hasText` is set. For example, name `type` with text a"b and a line break prints as `type
    // "a\"b\n"`.
    QStringList parts{name};
    for (int number : numbers)
        parts.append(QString::number(number));
    if (hasText) {
        QString escaped = text;
        // Backslashes are doubled before the other escapes are added, so the backslashes those
        // escapes bring in are not doubled again. Tabs and line breaks become \t and \n, which
        // keeps the whole command on one line.
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""))
            .replace(QLatin1Char('\t'), QStringLiteral("\\t"))
            .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        parts.append(QLatin1Char('"') + escaped + QLatin1Char('"'));
    }
    return parts.join(QLatin1Char(' '));
}

// The words before the first quote are the name and the numbers. The text runs from the first
// quote to the last one, so an escaped quote inside it does not end it. Nothing is returned for a
// blank line, for a word that is not an integer, or for a single quote with no closing one.
std::optional<UserCommand> UserCommand::parse(const QString &line)
{
    UserCommand command;
    const qsizetype quote = line.indexOf(QLatin1Char('"'));
    // Runs of spaces count as one separator, because empty parts are skipped.
    const QStringList words = line.left(quote < 0 ? line.size() : quote).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    command.name = words.first();
    for (qsizetype i = 1; i < words.size(); ++i) {
        bool ok = false;
        // Any word that `toInt` rejects, such as `2a`, fails the whole line. Signed words such as
        // `-1` parse.
        command.numbers.append(words.at(i).toInt(&ok));
        if (!ok)
            return std::nullopt;
    }
    if (quote >= 0) {
        const qsizetype end = line.lastIndexOf(QLatin1Char('"'));
        // The last quote is the first quote itself, so the text has no end.
        if (end <= quote)
            return std::nullopt;
        const QString escaped = line.mid(quote + 1, end - quote - 1);
        for (qsizetype i = 0; i < escaped.size(); ++i) {
            QChar ch = escaped.at(i);
            if (ch == QLatin1Char('\\') && i + 1 < escaped.size()) {
                ch = escaped.at(++i);
                ch = ch == QLatin1Char('t') ? QChar(u'\t') : ch == QLatin1Char('n') ? QChar(u'\n') : ch;
            }
            command.text.append(ch);
        }
        command.hasText = true;
    }
    return command;
}

// ---------------------------------------------------------------------------
// Random choices

int Random::below(int count)
{
    // Draws uniformly from 0 to count − 1. A count of 0 or 1 gives 0 without touching the engine,
    // so callers that use the result as a position must first make sure the count is not zero.
    return count <= 1 ? 0 : std::uniform_int_distribution<int>(0, count - 1)(m_engine);
}

double Random::upTo(double limit)
{
    // Draws uniformly from the half-open range [0, limit).
    return std::uniform_real_distribution<double>(0, limit)(m_engine);
}

bool Random::chance(double probability)
{
    // True with the given probability, because the draw lies in [0, 1).
    return std::uniform_real_distribution<double>(0, 1)(m_engine) < probability;
}

// Draws distinct positions below `count`: at least one and at most min(count, most), in ascending
// order. For example, with count 5 and most 3, `below(3)` gives 0 to 2, so one to three positions
// are kept. A count of 0 gives an empty list, which `rowsFit` and `columnsFit` then reject.
QList<int> Random::someOf(int count, int most)
{
    QList<int> all(count);
    std::iota(all.begin(), all.end(), 0);
    std::shuffle(all.begin(), all.end(), m_engine);
    // Keeps the first 1 + below(min(count, most)) positions of the shuffled list. The outer `min`
    // keeps that number no larger than `count`.
    all.resize(std::min(count, 1 + below(std::min(count, most))));
    std::sort(all.begin(), all.end());
    return all;
}

// One time in ten the field is empty. Otherwise it joins one to four pieces, chosen so that fields
// hold separators, quotes, spaces, digits, mixed case and backslashes, which the saving, quoting,
// filter and transform paths have to handle.
QString Random::fieldText()
{
    // Backslashes too, alone, ending a path and before a quote in JSON.
    static const char *const pieces[] = {"a",  "b", "B", "c", "\xc3\xa9", "1",          "2",
                                         "10", " ", ",", "\"", "#",        "ab",         "C",
                                         "\\", "C:\\temp\\", "{\"k\":\"v\\\"w\"}"};
    if (chance(0.1))
        return QString();
    QString text;
    const int count = 1 + below(4);
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf8(pieces[below(int(std::size(pieces)))]);
    // Now and then a letter the Latin encodings lack: saving in them fails.
    if (chance(0.02))
        text += QString::fromUtf8("\xd0\xb6");
    return text;
}

// A short text of one or two pieces from a small alphabet, used as a search filter so that it
// often matches part of some field.
QString Random::word()
{
    static const char *const pieces[] = {"a", "b", "B", "c", "1", "2", "e"};
    QString text;
    const int count = 1 + below(2);
    for (int i = 0; i < count; ++i)
        text += QString::fromLatin1(pieces[below(int(std::size(pieces)))]);
    return text;
}

// ---------------------------------------------------------------------------
// The table

namespace {

using namespace CommandMaking;

// A list of shown row positions fits when it is not empty and every position lies among the rows
// the filter currently shows.
bool rowsFit(const Table &table, const QList<int> &rows)
{
    const int shown = table.shownRowCount();
    return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [shown](int row) { return row >= 0 && row < shown; });
}

// A list of column positions fits when it is not empty and every position lies among the columns
// shown.
bool columnsFit(const Table &table, const QList<int> &columns)
{
    const int count = table.columnCount();
    return !columns.isEmpty()
           && std::all_of(columns.begin(), columns.end(), [count](int column) { return column >= 0 && column < count; });
}

// The keyboard is at a cell of the table, or an editor is open.
bool keyboardAtCell(const Table &table)
{
    return table.keyboardAtCell();
}

// The numbers from index `from` on, for commands whose first numbers are tags or settings and
// whose rest are positions.
QList<int> tail(const Command &command, qsizetype from)
{
    return command.numbers.mid(from);
}

// The undo and redo items of the Edit menu, for when the keyboard is not
// in the table (an open editor or the search field has its own undo).
QAction *editMenuItem(WindowDriver &driver, int position)
{
    // Positions 0 and 1 of the Edit menu are taken to be Undo and Redo. `value` gives null when
    // the menu has fewer items, and `undoOrRedo` then reports that the command was not played.
    return driver.window()->documentMenu(QStringLiteral("Edit"))->actions().value(position);
}

bool undoOrRedo(WindowDriver &driver, bool undo)
{
    QAction *item = editMenuItem(driver, undo ? 0 : 1);
    if (!item)
        return false;
    // The item's own keys while the table has the keyboard; an open editor
    // or the search field would take them for their own text.
    CSVTableView *table = driver.window()->tableView();
    const QKeySequence keys = item->shortcut();
    // Uses the keyboard only when the table itself has focus, is not editing a cell and the item
    // has a shortcut. Only the first key combination of the sequence is sent.
    if (QApplication::focusWidget() == table && !table->isEditingCell() && !keys.isEmpty()) {
        driver.key(keys[0].key(), keys[0].keyboardModifiers());
        return true;
    }
    // A disabled item is not triggered, yet the command still counts as played, so the model must
    // also leave everything as it was in that case.
    if (item->isEnabled())
        item->trigger();
    WindowDriver::settle();
    return true;
}

// Every line, even an empty one, becomes a row, and an empty line becomes a row with one empty
// field. This differs from `PlainTable::rowsOfText`, which drops empty lines. For example,
// "a\tb\nc" gives [[a, b], [c]].
QList<QStringList> rowsOfImportText(const QString &text)
{
    QList<QStringList> rows;
    for (const QString &line : text.split(QLatin1Char('\n')))
        rows.append(line.split(QLatin1Char('\t')));
    return rows;
}

// The title editor always gets something to type, because an empty drawn field is replaced by "t".
QString typedTitle(Random &random)
{
    QString title = random.fieldText();
    return title.isEmpty() ? QStringLiteral("t") : title;
}

// Selects the columns, opens the fill sheet from its menu item, lets `set` fill in the sheet, then
// ends the sheet with `ending`. It returns false, meaning the command was not played, when the
// menu item or the sheet cannot be reached.
bool fillSheet(WindowDriver &driver, const QList<int> &columns, Ending ending,
               const std::function<void(CSVFillColumnsSheet *)> &set)
{
    driver.selectColumns(columns);
    if (!driver.chooseMenuItem(QStringLiteral("fillSelectedColumns")))
        return false;
    auto *sheet = driver.shownSheet<CSVFillColumnsSheet>();
    if (!sheet)
        return false;
    set(sheet);
    driver.endSheet(sheet, ending);
    return true;
}

// The number tab of the fill sheet filled in: mode, start, step, separator.
void setSeries(WindowDriver &driver, CSVFillColumnsSheet *sheet, int mode, const QString &start, const QString &step,
               bool separator)
{
    // Tab 1 is the number tab. `mode` picks a button of the number matrix, and the start and step
    // fields are cleared and retyped.
    sheet->fillTabView()->setCurrentIndex(1);
    driver.click(sheet->fillNumberMatrix()->button(mode));
    WindowDriver::retype(sheet->fillNumberStartField(), start);
    WindowDriver::retype(sheet->fillNumberIncrementField(), step);
    QCheckBox *box = sheet->fillNumberInsertSeparatorButton();
    // The separator box is set only while it is enabled, so a disabled box keeps whatever state it
    // already has.
    if (box->isEnabled())
        driver.setChecked(box, separator);
}

// Ends the sheet that is open, having checked it is one.
bool endsAnEditor(const Command &c, qsizetype at)
{
    // True when index `at` exists and holds a valid ending code. For example, `sort` keeps its
    // ending at index 3.
    return c.numbers.size() > at && WindowDriver::isEnding(c.numbers[at]);
}

// Each entry holds a name and a weight for `drawCommand`, then draw, fit, model and window
// functions. Some entries end with a flag that lets the kind be drawn in a read-only document. A
// draw function returns nothing when the kind cannot apply to the current model.
const QList<CommandKind> editingKinds = {
    // ---- The keyboard and the cell editor
    {"click", 5,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (!hasCells(table))
             return std::nullopt;
         // Any shown cell, by shown row and shown column position.
         const Table::Cell cell{random.below(table.shownRowCount()), random.below(table.columnCount())};
         // A click into the open editor moves its caret: not a cell command.
         if (table.editor && table.editor->cell == cell)
             return std::nullopt;
         return make("click", {cell.row, cell.column});
     },
     [](const Table &table, const Command &c) {
         // Rejects the editor's own cell here too, so a read-back command that would only move the
         // caret is not played.
         return c.numbers.size() == 2 && rowsFit(table, {c.numbers[0]}) && columnsFit(table, {c.numbers[1]})
                && !(table.editor && table.editor->cell == Table::Cell{c.numbers[0], c.numbers[1]});
     },
     [](Table &table, const Command &c) { table.clickCell({c.numbers[0], c.numbers[1]}); },
     [](WindowDriver &driver, const Command &c) {
         driver.clickCell(c.numbers[0], c.numbers[1]);
         return true;
     },
     true},
    {"type", 8,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (!keyboardAtCell(table))
             return std::nullopt;
         QString text = random.fieldText();
         // An empty drawn field becomes "x", because the fit check rejects empty text.
         return withText("type", {}, text.isEmpty() ? QStringLiteral("x") : text);
     },
     [](const Table &table, const Command &c) { return keyboardAtCell(table) && !c.text.isEmpty(); },
     [](Table &table, const Command &c) { table.typeText(c.text); },
     [](WindowDriver &driver, const Command &c) {
         driver.type(c.text);
         return true;
     }},
    {"return", 5,
     [](Random &, const Table &table) -> std::optional<Command> {
         return keyboardAtCell(table) ? std::optional(make("return")) : std::nullopt;
     },
     [](const Table &table, const Command &) { return keyboardAtCell(table); },
     [](Table &table, const Command &) { table.pressReturn(); },
     [](WindowDriver &driver, const Command &) {
         driver.key(Qt::Key_Return);
         return true;
     }},
    {"tab", 5,
     [](Random &, const Table &table) -> std::optional<Command> {
         return keyboardAtCell(table) ? std::optional(make("tab")) : std::nullopt;
     },
     [](const Table &table, const Command &) { return keyboardAtCell(table); },
     [](Table &table, const Command &) { table.pressTab(); },
     [](WindowDriver &driver, const Command &) {
         driver.key(Qt::Key_Tab);
         return true;
     }},
    {"escape", 6,
     [](Random &, const Table &table) -> std::optional<Command> {
         // Also without an editor: Escape in the table changes nothing.
         return keyboardAtCell(table) ? std::optional(make("escape")) : std::nullopt;
     },
     [](const Table &table, const Command &) { return keyboardAtCell(table); },
     [](Table &table, const Command &) { table.pressEscape(); },
     [](WindowDriver &driver, const Command &) {
         driver.key(Qt::Key_Escape);
         return true;
     }},
    {"f2", 6,
     [](Random &, const Table &table) -> std::optional<Command> {
         // F2 opens an editor, so it is drawn only while none is open.
         return !table.editor && keyboardAtCell(table) ? std::optional(make("f2")) : std::nullopt;
     },
     [](const Table &table, const Command &) { return !table.editor && keyboardAtCell(table); },
     [](Table &table, const Command &) { table.pressF2(); },
     [](WindowDriver &driver, const Command &) {
         driver.key(Qt::Key_F2);
         return true;
     }},

    // ---- Rows and columns
    {"addRow", 3,
     [](Random &, const Table &table) -> std::optional<Command> {
         // New rows stop being drawn once the document holds `kMostRows` rows, counting rows the
         // filter hides.
         return table.content.rows.size() < kMostRows ? std::optional(make("addRow")) : std::nullopt;
     },
     [](const Table &, const Command &) { return true; }, [](Table &table, const Command &) { table.addRow(); },
     [](WindowDriver &driver, const Command &) {
         driver.clickToolbarItem(QStringLiteral("AddRow"));
         return true;
     }},
    {"addColumn", 3,
     [](Random &, const Table &table) -> std::optional<Command> {
         return table.columnCount() < kMostColumns ? std::optional(make("addColumn")) : std::nullopt;
     },
     [](const Table &, const Command &) { return true; }, [](Table &table, const Command &) { table.addColumn(); },
     [](WindowDriver &driver, const Command &) {
         driver.clickToolbarItem(QStringLiteral("AddColumn"));
         return true;
     }},
    // removeRows TAG ROW...: tag 0 removes the selected rows (Delete key),
    // tag 1 the others (menu).
    {"removeRows", 5,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (!hasCells(table))
             return std::nullopt;
         const QList<int> rows = random.someOf(table.shownRowCount(), 3);
         // Tag 1 (remove the other rows) is not drawn when the chosen rows number as many as all
         // rows of the document. The fit check enforces the same rule for stored commands.
         const bool others = random.chance(0.3) && rows.size() != table.content.rows.size();
         return make("removeRows", QList<int>{others ? 1 : 0} + rows);
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() >= 2 && rowsFit(table, tail(c, 1)) && table.columnCount() > 0
                && !(c.numbers[0] == 1 && tail(c, 1).size() == table.content.rows.size());
     },
     [](Table &table, const Command &c) {
         QList<int> rows = tail(c, 1);
         // The model selects the rows as the window's clicks do. With tag 0, the Delete key also
         // counts as a key the table handles itself.
         table.selectRows(rows);
         if (c.numbers[0] == 0)
             table.keyInTable();
         if (c.numbers[0] == 1) {
             QList<int> others;
             // The "others" are the shown rows not chosen, in shown positions. Hidden rows are not
             // among them.
             for (int row = 0; row < table.shownRowCount(); ++row) {
                 if (!rows.contains(row))
                     others.append(row);
             }
             rows = others;
         }
         table.removeRows(rows);
     },
     [](WindowDriver &driver, const Command &c) {
         driver.selectRows(tail(c, 1));
         if (c.numbers[0] == 1)
             return driver.chooseMenuItem(QStringLiteral("removeSelectedRows"), 1);
         driver.key(Qt::Key_Delete);
         return true;
     }},
    // removeColumns TAG COLUMN...: tag 0 the selected columns (toolbar),
    // tag 1 the others (menu); never all of them.
    {"removeColumns", 6,
     [](Random &random, const Table &table) -> std::optional<Command> {
         // Needs two columns and a shown row. With `most` set to columnCount − 1, at least one
         // column is never chosen. For example, with 3 columns, one or two are chosen, so neither
         // tag removes every column.
         if (table.columnCount() < 2 || table.shownRowCount() == 0)
             return std::nullopt;
         return make("removeColumns",
                     QList<int>{random.chance(0.3) ? 1 : 0} + random.someOf(table.columnCount(), table.columnCount() - 1));
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() >= 2 && columnsFit(table, tail(c, 1)) && tail(c, 1).size() < table.columnCount()
                && table.shownRowCount() > 0;
     },
     [](Table &table, const Command &c) {
         QList<int> columns = tail(c, 1);
         table.selectColumns(columns);
         if (c.numbers[0] == 1) {
             QList<int> others;
             for (int column = 0; column < table.columnCount(); ++column) {
                 if (!columns.contains(column))
                     others.append(column);
             }
             columns = others;
         }
         table.removeColumns(columns);
     },
     [](WindowDriver &driver, const Command &c) {
         driver.selectColumns(tail(c, 1));
         if (c.numbers[0] == 1)
             return driver.chooseMenuItem(QStringLiteral("removeSelectedColumns"), 1);
         driver.clickToolbarItem(QStringLiteral("RemoveColumn"));
         return true;
     }},
    {"moveColumn", 4,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (table.columnCount() < 2)
             return std::nullopt;
         const int from = random.below(table.columnCount());
         // `to` is drawn from one fewer position and then moved past `from`, so it never equals
         // `from`. For example, with 3 columns and from 1, a draw of 0 stays 0 and a draw of 1
         // becomes 2.
         int to = random.below(table.columnCount() - 1);
         to += to >= from ? 1 : 0;
         return make("moveColumn", {from, to});
     },
     [](const Table &table, const Command &c) { return c.numbers.size() == 2 && columnsFit(table, c.numbers); },
     [](Table &table, const Command &c) { table.moveColumn(c.numbers[0], c.numbers[1]); },
     [](WindowDriver &driver, const Command &c) {
         driver.dragHeader(c.numbers[0], c.numbers[1]);
         return true;
     }},

    // ---- Filter and sort
    {"filter", 4,
     [](Random &random, const Table &table) -> std::optional<Command> {
         // Half of the time while a filter is on, the filter text is empty, which clears the
         // filter.
         if (table.filter && random.chance(0.5))
             return withText("filter", {}, QString());
         // Mostly a part of a field, so that something shows.
         QString text = random.word();
         const QList<const Table::Row *> rows = table.shownRows();
         if (!rows.isEmpty() && table.columnCount() > 0 && random.chance(0.7)) {
             // Takes a random shown field, keeps only its ASCII letters and digits, and takes one
             // or two of them from a random start. For example, from "ab,1" the letters are "ab1",
             // and start 1 with length 2 gives "b1". `mid` shortens the piece at the end of the
             // text.
             const QString field = table.shownFields(*rows.at(random.below(int(rows.size())))).at(random.below(table.columnCount()));
             const QString letters = QString(field).remove(QRegularExpression(QStringLiteral("[^a-zA-Z0-9]")));
             if (!letters.isEmpty())
                 text = letters.mid(random.below(int(letters.size())), 1 + random.below(2));
         }
         return withText("filter", {}, text);
     },
     [](const Table &, const Command &) { return true; },
     [](Table &table, const Command &c) {
         table.applyFilter(c.text);
         // After a search, the keyboard is in the search field rather than the table.
         table.keysInTable = false;
     },
     [](WindowDriver &driver, const Command &c) {
         driver.search(c.text);
         return true;
     }},
    // sort COLUMN DESCENDING NATURAL ENDING
    {"sort", 3,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (table.columnCount() == 0)
             return std::nullopt;
         // The numbers are column, direction, kind of sort and ending. The model sorts ascending
         // when the direction is 0 and naturally when the kind is 1. The ending is the first code
         // seven times in ten, else one of the two others.
         return make("sort", {random.below(table.columnCount()), random.below(2), random.below(2),
                              random.chance(0.7) ? 0 : 1 + random.below(2)});
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() == 4 && columnsFit(table, {c.numbers[0]}) && endsAnEditor(c, 3);
     },
     [](Table &table, const Command &c) {
         if (endingOf(c.numbers[3]) == Ending::Ok) {
             table.sortRows(c.numbers[0], c.numbers[1] == 0, c.numbers[2] == 1);
             return;
         }
         // Cancelled, the sort still leaves the filter.
         table.commitEditor();
         table.resetSearchField();
     },
     [](WindowDriver &driver, const Command &c) {
         if (!driver.chooseMenuItem(QStringLiteral("sortRows")))
             return false;
         auto *sheet = driver.shownSheet<SortRowsSheet>();
         if (!sheet)
             return false;
         // The sheet's popup lists the columns in shown order, so the column position is also the
         // popup index.
         sheet->sortByColumnPopupButton()->setCurrentIndex(c.numbers[0]);
         sheet->setAscendingTag(c.numbers[1]);
         sheet->setSortTypeTag(c.numbers[2]);
         driver.endSheet(sheet, endingOf(c.numbers[3]));
         return true;
     }},

    // ---- Clipboard
    // Copy is off in a read-only document, where Ctrl+C is the table's own
    // copy of the current cell's text: not drawn there.
    {"copyRows", 3,
     [](Random &random, const Table &table) -> std::optional<Command> {
         return hasCells(table) ? std::optional(make("copyRows", random.someOf(table.shownRowCount(), 3))) : std::nullopt;
     },
     [](const Table &table, const Command &c) { return rowsFit(table, c.numbers) && table.columnCount() > 0; },
     [](Table &table, const Command &c) {
         table.selectRows(c.numbers);
         table.copyRows(c.numbers);
     },
     [](WindowDriver &driver, const Command &c) {
         driver.selectRows(c.numbers);
         // Ctrl+C copies what the clicks selected. The model copies the same rows.
         driver.key(Qt::Key_C, Qt::ControlModifier);
         return true;
     },
     false},
    {"copyColumns", 3,
     [](Random &random, const Table &table) -> std::optional<Command> {
         return hasCells(table) ? std::optional(make("copyColumns", random.someOf(table.columnCount(), 2))) : std::nullopt;
     },
     [](const Table &table, const Command &c) { return columnsFit(table, c.numbers) && table.shownRowCount() > 0; },
     [](Table &table, const Command &c) {
         table.selectColumns(c.numbers);
         table.copyColumns(c.numbers);
     },
     [](WindowDriver &driver, const Command &c) {
         driver.selectColumns(c.numbers);
         driver.key(Qt::Key_C, Qt::ControlModifier);
         return true;
     },
     false},
    // Rows of text that another program put on the clipboard.
    {"clipboardText", 2,
     [](Random &random, const Table &) -> std::optional<Command> {
         QStringList lines;
         // One to three lines, each of one to four fields joined by tabs.
         const int count = 1 + random.below(3);
         for (int line = 0; line < count; ++line) {
             QStringList fields;
             const int width = 1 + random.below(4);
             for (int field = 0; field < width; ++field)
                 fields.append(random.fieldText());
             lines.append(fields.join(QLatin1Char('\t')));
         }
         const QString text = lines.join(QLatin1Char('\n'));
         // Dropped when the text gives no rows. For example, one line holding one empty field is
         // the empty text.
         if (PlainTable::rowsOfText(text).isEmpty())
             return std::nullopt;
         return withText("clipboardText", {}, text);
     },
     [](const Table &, const Command &) { return true; },
     [](Table &table, const Command &c) { table.putTextOnClipboard(c.text); },
     [](WindowDriver &, const Command &c) {
         // The text goes straight onto the system clipboard, as if another program had put it
         // there.
         QGuiApplication::clipboard()->setText(c.text);
         WindowDriver::settle();
         return true;
     },
     true},
    // paste KIND INDEX...: onto nothing selected (0), selected rows (1) or
    // selected columns (2).
    {"paste", 4,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (table.clipboard.kind == Table::Clipboard::Kind::Nothing)
             return std::nullopt;
         // Pasting is not drawn when it would take the rows past `kMostRows` + 3 or the columns
         // past `kMostColumns` + 2.
         if (table.content.rows.size() + table.clipboard.fields.size() > kMostRows + 3
             || table.columnCount() + table.clipboard.titles.size() > kMostColumns + 2)
             return std::nullopt;
         // Kinds 1 and 2 need cells to select, so without them only kind 0 (paste at the end) is
         // drawn.
         const int kind = hasCells(table) ? random.below(3) : 0;
         if (kind == 1)
             return make("paste", QList<int>{1} + random.someOf(table.shownRowCount(), 2));
         if (kind == 2)
             return make("paste", QList<int>{2} + random.someOf(table.columnCount(), 2));
         return make("paste", {0});
     },
     [](const Table &table, const Command &c) {
         if (c.numbers.isEmpty() || table.clipboard.kind == Table::Clipboard::Kind::Nothing)
             return false;
         if (c.numbers[0] == 1)
             return rowsFit(table, tail(c, 1)) && table.columnCount() > 0;
         if (c.numbers[0] == 2)
             return columnsFit(table, tail(c, 1)) && table.shownRowCount() > 0;
         // Kind 0 takes no positions after the kind.
         return c.numbers.size() == 1;
     },
     [](Table &table, const Command &c) {
         if (c.numbers[0] == 1)
             table.selectRows(tail(c, 1));
         else if (c.numbers[0] == 2)
             table.selectColumns(tail(c, 1));
         else
             table.deselectAll();
         table.paste(c.numbers[0] == 1 ? tail(c, 1) : QList<int>(), c.numbers[0] == 2 ? tail(c, 1) : QList<int>());
     },
     [](WindowDriver &driver, const Command &c) {
         if (c.numbers[0] == 1)
             driver.selectRows(tail(c, 1));
         else if (c.numbers[0] == 2)
             driver.selectColumns(tail(c, 1));
         else if (!driver.deselectAll())
             return false;
         driver.key(Qt::Key_V, Qt::ControlModifier);
         return true;
     }},
    {"cutRows", 5,
     [](Random &random, const Table &table) -> std::optional<Command> {
         return hasCells(table) ? std::optional(make("cutRows", random.someOf(table.shownRowCount(), 2))) : std::nullopt;
     },
     [](const Table &table, const Command &c) { return rowsFit(table, c.numbers) && table.columnCount() > 0; },
     [](Table &table, const Command &c) {
         table.selectRows(c.numbers);
         table.cutRows(c.numbers);
     },
     [](WindowDriver &driver, const Command &c) {
         driver.selectRows(c.numbers);
         driver.key(Qt::Key_X, Qt::ControlModifier);
         return true;
     }},
    {"cutColumns", 5,
     [](Random &random, const Table &table) -> std::optional<Command> {
         return hasCells(table) ? std::optional(make("cutColumns", random.someOf(table.columnCount(), 2))) : std::nullopt;
     },
     [](const Table &table, const Command &c) { return columnsFit(table, c.numbers) && table.shownRowCount() > 0; },
     [](Table &table, const Command &c) {
         table.selectColumns(c.numbers);
         table.cutColumns(c.numbers);
     },
     [](WindowDriver &driver, const Command &c) {
         driver.selectColumns(c.numbers);
         driver.key(Qt::Key_X, Qt::ControlModifier);
         return true;
     }},

    // importRows "FIELDS": File > Import of a file of these rows (lines, tab-separated).
    {"importRows", 3,
     [](Random &random, const Table &table) -> std::optional<Command> {
         const int count = 1 + random.below(3);
         const int width = 1 + random.below(5);
         // Imports stop being drawn once they would take the rows past `kMostRows` + 3, or the
         // wider of the new and present widths past `kMostColumns` + 2. All lines of one import
         // share one width.
         if (table.content.rows.size() + count > kMostRows + 3 || std::max(width, table.columnCount()) > kMostColumns + 2)
             return std::nullopt;
         QStringList lines;
         for (int line = 0; line < count; ++line) {
             QStringList fields;
             for (int field = 0; field < width; ++field)
                 fields.append(random.fieldText());
             lines.append(fields.join(QLatin1Char('\t')));
         }
         // The number is the answer to the repair question: 1 (seven times in ten) repairs the
         // rows, 0 declines.
         return withText("importRows", {random.chance(0.7) ? 1 : 0}, lines.join(QLatin1Char('\n')));
     },
     [](const Table &, const Command &c) { return c.numbers.size() == 1 && !c.text.isEmpty(); },
     [](Table &table, const Command &c) {
         // The model reads the rows first and then records in `commandOutlook` whether a repair
         // alert is due. The window step reads that record to know whether to answer the alert.
         table.importRows(rowsOfImportText(c.text));
         // Once rows of different lengths were read, every Import asks to
         // repair them: repaired, or read-only.
         commandOutlook().rereads = true;
         commandOutlook().repairSheet = table.columnMismatch;
         if (table.columnMismatch && c.numbers[0] == 1)
             table.repairedRows();
         else if (table.columnMismatch)
             table.readOnly = true;
     },
     [](WindowDriver &driver, const Command &c) {
         // Writes the rows to a file and answers the open panel with its path, so Import needs no
         // user choice.
         const QString path = driver.writeFile(QStringLiteral("import.csv"), rowsOfImportText(c.text));
         DocumentController *controller = DocumentController::sharedDocumentController();
         if (path.isEmpty() || !controller)
             return false;
         controller->setOpenPanel([path](QWidget *, const QString &) { return QStringList{path}; });
         // The import assistant reads the file with commas, with no title row and with backslash
         // escapes off.
         ControllerTestSupport::answerAssistantWhenShown([](OpenAssistantWindow *assistant) {
             ControllerTestSupport::chooseSeparator(assistant, BRTCSVSeparatorComma);
             assistant->firstRowIsHeaderButton()->setChecked(false);
             // The file is written the common way (WindowDriver::writeFile).
             assistant->backslashEscapesButton()->setChecked(false);
         });
         if (!driver.chooseMenuItem(QStringLiteral("insertDocument")))
             return false;
         // The alert is answered only when the model expects one, accepting it when the command's
         // number is 1.
         return !commandOutlook().repairSheet || driver.answerAlert(c.numbers[0] == 1, 3000);
     }},

    // ---- Titles
    {"useRowAsTitles", 5,
     [](Random &random, const Table &table) -> std::optional<Command> {
         // The row chosen is a shown position, selected first as the menu item needs.
         return hasCells(table) ? std::optional(make("useRowAsTitles", {random.below(table.shownRowCount())}))
                                : std::nullopt;
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() == 1 && rowsFit(table, c.numbers) && table.columnCount() > 0;
     },
     [](Table &table, const Command &c) {
         table.selectRows({c.numbers[0]});
         table.useRowAsTitles(c.numbers[0]);
     },
     [](WindowDriver &driver, const Command &c) {
         driver.selectRows({c.numbers[0]});
         return driver.chooseMenuItem(QStringLiteral("selectedRowIsHeader"));
     }},
    // editTitle VIA ENDING COLUMN "TITLE": the title editor opened by a
    // double click on the header (0) or Columns > Edit Column Title (1),
    // ended with Return, its Cancel button or Escape.
    {"editTitle", 3,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (table.columnCount() == 0)
             return std::nullopt;
         // Numbers are the way in, the ending and the column. The menu way (1) is drawn only while
         // rows are shown. The ending is the first code seven times in ten.
         return withText("editTitle", {table.shownRowCount() > 0 ? random.below(2) : 0,
                                       random.chance(0.7) ? 0 : 1 + random.below(2),
                                       random.below(table.columnCount())},
                         typedTitle(random));
     },
     [](const Table &table, const Command &c) {
         // From the menu the column must be selected, which takes a row shown.
         return c.numbers.size() == 3 && endsAnEditor(c, 1) && columnsFit(table, {c.numbers[2]})
                && (c.numbers[0] == 0 || table.shownRowCount() > 0);
     },
     [](Table &table, const Command &c) {
         // Pressed, or double-clicked, the header selects its column.
         table.selectColumns({c.numbers[2]});
         // The model renames only on the accepting ending. Cancel and Escape leave the title,
         // though the column stays selected.
         if (endingOf(c.numbers[1]) == Ending::Ok)
             table.renameTitle(c.numbers[2], c.text);
     },
     [](WindowDriver &driver, const Command &c) {
         if (c.numbers[0] == 0) {
             driver.doubleClickHeader(c.numbers[2]);
         } else {
             driver.selectColumns({c.numbers[2]});
             if (!driver.chooseMenuItem(QStringLiteral("editTitleOfSelectedColumn")))
                 return false;
         }
         // The title editor is looked for as a line edit inside the window's attached window.
         // Without one, the command is not played.
         QWidget *editor = driver.window()->attachedWindow();
         QLineEdit *field = editor ? editor->findChild<QLineEdit *>() : nullptr;
         if (!field)
             return false;
         // Ctrl+A selects the old title, so the typed text replaces it.
         QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
         WindowDriver::typeInto(field, c.text);
         switch (endingOf(c.numbers[1])) {
         case Ending::Ok:
             QTest::keyClick(field, Qt::Key_Return);
             break;
         case Ending::Cancel:
             for (QPushButton *button : editor->findChildren<QPushButton *>()) {
                 // The push button tagged 0 is taken as Cancel.
                 if (Tag::tag(button, -1) == 0) {
                     driver.click(button);
                     break;
                 }
             }
             break;
         case Ending::Escape:
             QTest::keyClick(field, Qt::Key_Escape);
             break;
         }
         WindowDriver::settle();
         return true;
     }},

    // ---- Column content
    // fillText ENDING MODE COLUMN... "TEXT"
    {"fillText", 5,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (!hasCells(table))
             return std::nullopt;
         // Numbers are the ending, the fill mode (0 to 2) and one or two columns. The text is a
         // drawn field, possibly empty.
         return withText("fillText",
                         QList<int>{random.chance(0.7) ? 0 : 1 + random.below(2), random.below(3)}
                             + random.someOf(table.columnCount(), 2),
                         random.fieldText());
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() >= 3 && endsAnEditor(c, 0) && columnsFit(table, tail(c, 2)) && table.shownRowCount() > 0;
     },
     [](Table &table, const Command &c) {
         // The columns are selected on every ending, since the sheet is opened from them. Only the
         // accepting ending fills.
         table.selectColumns(tail(c, 2));
         if (endingOf(c.numbers[0]) == Ending::Ok)
             table.fillText(tail(c, 2), c.text, c.numbers[1]);
     },
     [](WindowDriver &driver, const Command &c) {
         return fillSheet(driver, tail(c, 2), endingOf(c.numbers[0]), [&](CSVFillColumnsSheet *sheet) {
             // Tab 0 is the text tab, and the mode picks a button of its matrix.
             sheet->fillTabView()->setCurrentIndex(0);
             driver.click(sheet->fillTextMatrix()->button(c.numbers[1]));
             WindowDriver::retype(sheet->fillTextField(), c.text);
         });
     }},
    // fillSeries ENDING MODE SEPARATOR STEP COLUMN... "START"
    {"fillSeries", 5,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (!hasCells(table))
             return std::nullopt;
         // The starts include a leading zero and a negative number. The numbers are ending, mode,
         // separator flag, a step from −1 to 2 (0 included) and the columns.
         static const char *const starts[] = {"1", "0", "007", "-3", "10", "25"};
         return withText("fillSeries",
                         QList<int>{random.chance(0.7) ? 0 : 1 + random.below(2), random.below(3), random.below(2),
                                    random.below(4) - 1}
                             + random.someOf(table.columnCount(), 2),
                         QString::fromLatin1(starts[random.below(int(std::size(starts)))]));
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() >= 5 && endsAnEditor(c, 0) && columnsFit(table, tail(c, 4)) && table.shownRowCount() > 0;
     },
     [](Table &table, const Command &c) {
         table.selectColumns(tail(c, 4));
         if (endingOf(c.numbers[0]) == Ending::Ok)
             table.fillSeries(tail(c, 4), c.text.toLongLong(), c.text, c.numbers[3], c.numbers[1], c.numbers[2] == 1);
     },
     [](WindowDriver &driver, const Command &c) {
         return fillSheet(driver, tail(c, 4), endingOf(c.numbers[0]), [&](CSVFillColumnsSheet *sheet) {
             setSeries(driver, sheet, c.numbers[1], c.text, QString::number(c.numbers[3]), c.numbers[2] == 1);
         });
     }},
    // fillRefused ENDING COLUMN... "STEP": a step the series cannot count
    // with is refused over the sheet; then the sheet is cancelled, or the
    // step mended to 2 and the fill done (start 1, put in).
    {"fillRefused", 5,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (!hasCells(table))
             return std::nullopt;
         // Steps the series cannot count with: fractions, a word and an empty field.
         static const char *const steps[] = {"0.25", "1.5", "two", ""};
         return withText("fillRefused", QList<int>{random.below(3)} + random.someOf(table.columnCount(), 2),
                         QString::fromLatin1(steps[random.below(int(std::size(steps)))]));
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() >= 2 && endsAnEditor(c, 0) && columnsFit(table, tail(c, 1)) && table.shownRowCount() > 0;
     },
     [](Table &table, const Command &c) {
         table.selectColumns(tail(c, 1));
         if (endingOf(c.numbers[0]) == Ending::Ok)
             table.fillSeries(tail(c, 1), 1, QStringLiteral("1"), 2, 0, false);
     },
     [](WindowDriver &driver, const Command &c) {
         driver.selectColumns(tail(c, 1));
         if (!driver.chooseMenuItem(QStringLiteral("fillSelectedColumns")))
             return false;
         auto *sheet = driver.shownSheet<CSVFillColumnsSheet>();
         if (!sheet)
             return false;
         setSeries(driver, sheet, 0, QStringLiteral("1"), c.text, false);
         driver.endSheet(sheet, Ending::Ok);
         // Refused: an alert over the sheet, which stays.
         if (!driver.answerAlert(true) || !sheet->isVisible())
             return false;
         const Ending ending = endingOf(c.numbers[0]);
         if (ending == Ending::Ok)
             WindowDriver::retype(sheet->fillNumberIncrementField(), QStringLiteral("2"));
         driver.endSheet(sheet, ending);
         return true;
     }},
    // transform TAG COLUMN...: tag 0 upper, 1 lower, 2 capitalized, 3 trimmed, 99 emptied
    {"transform", 5,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (!hasCells(table))
             return std::nullopt;
         static const int tags[] = {0, 1, 2, 3, 99};
         // Five tags are listed, so `below(5)` picks one evenly.
         return make("transform", QList<int>{tags[random.below(5)]} + random.someOf(table.columnCount(), 2));
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() >= 2 && columnsFit(table, tail(c, 1)) && table.shownRowCount() > 0;
     },
     [](Table &table, const Command &c) {
         static const QMap<int, Table::Transform> transforms{{0, Table::Transform::Upper},
                                                             {1, Table::Transform::Lower},
                                                             {2, Table::Transform::Capitalize},
                                                             {3, Table::Transform::Trim},
                                                             {99, Table::Transform::Empty}};
         table.selectColumns(tail(c, 1));
         // The tag is mapped to the model's transform. The window gets the tag directly as the
         // menu item's argument.
         table.transform(tail(c, 1), transforms.value(c.numbers[0]));
     },
     [](WindowDriver &driver, const Command &c) {
         driver.selectColumns(tail(c, 1));
         return driver.chooseMenuItem(QStringLiteral("convertColumnContent"), c.numbers[0]);
     }},
    // removeDuplicates COLUMN ENDING: -1 compares whole rows.
    {"removeDuplicates", 3,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (table.columnCount() == 0)
             return std::nullopt;
         // Whole rows (−1) half of the time. The ending is the first code six times in ten.
         return make("removeDuplicates", {random.chance(0.5) ? -1 : random.below(table.columnCount()),
                                          random.chance(0.6) ? 0 : 1 + random.below(2)});
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() == 2 && (c.numbers[0] == -1 || columnsFit(table, {c.numbers[0]})) && endsAnEditor(c, 1);
     },
     [](Table &table, const Command &c) {
         if (endingOf(c.numbers[1]) == Ending::Ok) {
             table.removeDuplicates(c.numbers[0] < 0 ? std::nullopt : std::optional(c.numbers[0]));
             return;
         }
         // The filter goes as the sheet opens.
         table.commitEditor();
         table.resetSearchField();
     },
     [](WindowDriver &driver, const Command &c) {
         if (!driver.chooseMenuItem(QStringLiteral("removeDuplicateRows")))
             return false;
         auto *sheet = driver.shownSheet<DuplicateRowsOptionSheet>();
         if (!sheet)
             return false;
         // "All columns", a separator, then the columns.
         sheet->columnPopUpButton()->setCurrentIndex(c.numbers[0] < 0 ? 0 : c.numbers[0] + 2);
         const Ending ending = endingOf(c.numbers[1]);
         if (ending != Ending::Ok) {
             driver.endSheet(sheet, ending);
             return true;
         }
         driver.click(sheet->okButton());
         // The result is told in an alert once the scan is done.
         return driver.answerAlert(5000);
     }},

    // ---- Undo
    {"undo", 4,
     [](Random &, const Table &table) -> std::optional<Command> {
         // Undo is drawn while there are steps to undo or while an editor is open.
         return table.undoSteps.isEmpty() && !table.editor ? std::nullopt : std::optional(make("undo"));
     },
     [](const Table &, const Command &) { return true; }, [](Table &table, const Command &) { table.undo(); },
     [](WindowDriver &driver, const Command &) { return undoOrRedo(driver, true); }},
    {"redo", 3,
     [](Random &, const Table &) -> std::optional<Command> {
         // Also with nothing to redo, which changes nothing.
         return std::optional(make("redo"));
     },
     [](const Table &, const Command &) { return true; }, [](Table &table, const Command &) { table.redo(); },
     [](WindowDriver &driver, const Command &) { return undoOrRedo(driver, false); }},
};

} // namespace

// A single record shared by every command, created on first use. Model steps set it, and the
// window step of the same command reads it.
CommandOutlook &commandOutlook()
{
    static CommandOutlook outlook;
    return outlook;
}

const QList<CommandKind> &commandKinds()
{
    // Built once: the editing kinds first, then the file and sheet kinds. `drawCommand` walks them
    // in this order.
    static const QList<CommandKind> all = editingKinds + fileAndSheetCommandKinds();
    return all;
}

// A linear search by name. It returns null for an unknown name, otherwise a pointer into the
// static list, which lives for the whole run.
const CommandKind *commandKind(const QString &name)
{
    for (const CommandKind &kind : commandKinds()) {
        if (name == QLatin1String(kind.name))
            return &kind;
    }
    return nullptr;
}

// In a read-only document, only kinds flagged for that state count. Each kind counts in proportion
// to its weight.
UserCommand drawCommand(Random &random, const PlainTable &table)
{
    // A read-only document takes only what changes nothing.
    const auto allowed = [&table](const CommandKind &kind) { return !table.readOnly || kind.whileReadOnly; };
    double total = 0;
    for (const CommandKind &kind : commandKinds())
        total += allowed(kind) ? kind.weight : 0;
    for (;;) {
        double pick = random.upTo(total);
        for (const CommandKind &kind : commandKinds()) {
            if (!allowed(kind))
                continue;
            pick -= kind.weight;
            // The kind is the one whose weight takes `pick` below zero. For example, with click 5
            // and type 8 first, a pick of 6.2 passes click (1.2 left) and lands on type (−6.8).
            if (pick >= 0)
                continue;
            if (std::optional<UserCommand> command = kind.draw(random, table))
                return *command;
            // A kind that cannot draw now starts a new weighted pick from the start, rather than
            // passing to the next kind.
            break;
        }
    }
}
