// The commands of a model check that go through the file panels, the
// sheets and the alerts: Save, Save As and Export with their options (also
// cancelled), Revert, Reopen with Encoding, Insert Rows and Columns, Find &
// Replace, Merge, Select All and Invert Selection, each sheet confirmed or
// cancelled with its Cancel button or Escape.
#include "UserCommands.h"

#include "tabwright/application/Commands/CountField.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Saving/CSVPresetAccessoryView.h"
#include "tabwright/application/Saving/CSVSavePanel.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/application/Commands/ColumnContent/CSVMergeColumnsSheet.h"
#include "tabwright/application/Commands/FindReplace/FindReplaceSheet.h"
#include "tabwright/application/Commands/RowColumn/CSVInsertColumnsSheet.h"
#include "tabwright/application/Commands/RowColumn/CSVInsertRowsSheet.h"
#include "WindowDriver.h"

#include "TestSupport.h"
#include "ScreenPress.h"

#include "tabwright/BRTAppKit/BRTEncodingPopUpButton/BRTEncodingPopUpButton.h"
#include "tabwright/application/Presets/PresetPopUps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace tabwright;

namespace {

using namespace CommandMaking;

// The encodings the save panels offer a run: all three are in the list the
// pop-up shows by default.
const StringEncoding kSaveEncodings[] = {PlainCsv::Utf8, PlainCsv::Utf16, PlainCsv::WindowsLatin1};

// ---- Save panel options: separator, line end, encoding, title line,
// quotes; -1 leaves an option as the panel shows it.

QList<int> drawOptions(Random &random)
{
    const auto maybe = [&random](int count) { return random.chance(0.5) ? -1 : random.below(count); };
    return {maybe(3), maybe(3), maybe(int(std::size(kSaveEncodings))), maybe(2), random.chance(0.8) ? -1 : random.below(2)};
}

bool optionsFit(const QList<int> &options)
{
    return options.size() == 5 && options[0] >= -1 && options[0] < 3 && options[1] >= -1 && options[1] < 3
           && options[2] >= -1 && options[2] < int(std::size(kSaveEncodings)) && options[3] >= -1 && options[3] < 2
           && options[4] >= -1 && options[4] < 2;
}

FileSettings withOptions(FileSettings settings, const QList<int> &options)
{
    if (options[0] >= 0)
        settings.separator = options[0];
    if (options[1] >= 0)
        settings.lineEnd = options[1];
    if (options[2] >= 0)
        settings.encoding = kSaveEncodings[options[2]];
    if (options[3] >= 0)
        settings.titleLine = options[3] == 1;
    if (options[4] >= 0)
        settings.forceQuotes = options[4] == 1;
    return settings;
}

void setOptions(WindowDriver &driver, CSVPresetAccessoryView *view, const QList<int> &options)
{
    const auto chooseTag = [](QComboBox *popUp, qint64 tag) {
        for (int index = 0; index < popUp->count(); ++index) {
            if (popUp->itemData(index).toLongLong() == tag && popUp->itemText(index).size() > 0) {
                WindowDriver::choose(popUp, index);
                return;
            }
        }
    };
    if (options[0] >= 0)
        chooseTag(view->separatorPopup(), options[0]);
    if (options[1] >= 0)
        chooseTag(view->lineEndingPopup(), options[1]);
    if (options[2] >= 0) {
        BRTEncodingPopUpButton *popUp = view->encodingPopup();
        const int index = popUp->findData(QVariant::fromValue<quint64>(kSaveEncodings[options[2]]));
        if (index >= 0)
            WindowDriver::choose(popUp, index);
    }
    if (options[3] >= 0)
        driver.setChecked(view->firstRowIsHeaderButton(), options[3] == 1);
    if (options[4] >= 0)
        driver.setChecked(view->forceQuotesButton(), options[4] == 1);
}

// Ends a save panel: a file name typed and Return, its Cancel button, or
// Escape. The file name is new in the run's folder.
bool endPanel(WindowDriver &driver, QFileDialog *panel, Ending ending, const QString &name)
{
    // The panel deletes itself once it has closed.
    const QPointer<QFileDialog> shown(panel);
    switch (ending) {
    case Ending::Ok: {
        auto *field = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!field)
            return false;
        panel->setDirectory(driver.folder());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QDir(driver.folder()).filePath(name));
        QTest::keyClick(field, Qt::Key_Return);
        break;
    }
    case Ending::Cancel: {
        auto *box = panel->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QAbstractButton *cancel = box ? box->button(QDialogButtonBox::Cancel) : nullptr;
        if (!cancel)
            return false;
        driver.click(cancel);
        break;
    }
    case Ending::Escape:
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : panel, Qt::Key_Escape);
        break;
    }
    WindowDriver::settle();
    return !shown || !shown->isVisible();
}

// Chooses the item that opens a save panel and sets the options in the
// panel's accessory: the panel, or null with the reason said.
QFileDialog *panelWithOptions(WindowDriver &driver, const char *item, const QList<int> &options)
{
    if (!driver.chooseMenuItem(QString::fromLatin1(item)))
        return nullptr;
    QFileDialog *panel = driver.shownSavePanel();
    auto *view = panel ? qobject_cast<CSVPresetAccessoryView *>(CSVSavePanel::accessoryView(panel)) : nullptr;
    if (!view) {
        driver.refuse(QStringLiteral("no save panel came after %1").arg(QString::fromLatin1(item)));
        return nullptr;
    }
    setOptions(driver, view, options);
    return panel;
}

// A new file name for each Save As and Export of a run.
QString nextName(const char *stem)
{
    static int count = 0;
    return QStringLiteral("%1-%2.csv").arg(QString::fromLatin1(stem)).arg(++count);
}

// The document's file read again as the model knows it: its lines in
// `encoding` when that is not the encoding it was written in. Only the
// 8-bit encodings and UTF-8 trade places; text outside ASCII reads as its
// bytes say in the other encoding.
QList<QStringList> linesInEncoding(const Table &table, StringEncoding encoding)
{
    QList<QStringList> lines = table.fileLines;
    if (encoding == table.file.encoding)
        return lines;
    for (QStringList &line : lines) {
        for (QString &field : line)
            field = PlainCsv::decoded(PlainCsv::encoded(field, table.file.encoding).value_or(QByteArray()), encoding)
                        .value_or(field);
    }
    return lines;
}

// The encodings Reopen with Encoding offers a run for the file as it is:
// UTF-16 only for a file in UTF-16, UTF-8 only for bytes that are UTF-8.
QList<StringEncoding> reopenEncodings(const Table &table)
{
    // Read again without the repair sheet, rows of different lengths would
    // stay so, which the model leaves out: such a file is only reverted.
    if (std::any_of(table.fileLines.cbegin(), table.fileLines.cend(),
                    [&table](const QStringList &line) { return line.size() != table.fileLines.first().size(); }))
        return {};
    // A mark read as Latin text would stand before a quote that opens the
    // first field; the file is read only as what it is.
    if (table.file.encoding == PlainCsv::Utf16 || table.fileBytes.startsWith("\xEF\xBB\xBF"))
        return {table.file.encoding};
    QList<StringEncoding> encodings{PlainCsv::Latin1, PlainCsv::WindowsLatin1};
    if (PlainCsv::decoded(table.fileBytes, PlainCsv::Utf8))
        encodings.append(PlainCsv::Utf8);
    return encodings;
}

// The repair sheet of rows of different lengths, when the model says it
// comes: repaired, or read-only.
bool answerRepair(WindowDriver &driver, bool ragged, bool repair)
{
    return !ragged || driver.answerAlert(repair, 3000);
}

QString searchOf(const Command &c)
{
    return c.text.section(QLatin1Char('\t'), 0, 0);
}

QString replacementOf(const Command &c)
{
    return c.text.section(QLatin1Char('\t'), 1);
}

// The find sheet filled in and ended with `tag` (4 Replace, 5 Replace All),
// or cancelled.
bool useFindSheet(WindowDriver &driver, const Command &c, qint64 tag)
{
    if (!driver.chooseMenuItem(QStringLiteral("showSearchDialog")))
        return false;
    auto *sheet = driver.shownSheet<FindReplaceSheet>();
    if (!sheet)
        return false;
    WindowDriver::retype(sheet->findSearchTextField(), searchOf(c));
    WindowDriver::retype(sheet->findReplaceTextField(), replacementOf(c));
    // "All columns", a separator, then the columns.
    sheet->findColumnPopup()->setCurrentIndex(c.numbers[0] < 0 ? 0 : c.numbers[0] + 2);
    driver.setChecked(sheet->findIgnorCaseButton(), c.numbers[1] == 1);
    driver.setChecked(sheet->findUseRegexButton(), false);
    driver.setChecked(sheet->findSelectedRowsButton(), false);
    const Ending ending = endingOf(c.numbers[2]);
    if (ending == Ending::Ok)
        driver.click(sheet->buttonWithTag(tag));
    else
        driver.endSheet(sheet, ending);
    return true;
}

// A text as the find sheet's one-line fields take it: Return would end the
// sheet, Tab move on to the next field.
QString oneLine(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("[\\t\\x{000A}-\\x{000D}\\x{0085}\\x{2028}\\x{2029}]")));
    return text;
}

// A word that is in some shown field, or another now and then.
QString searchText(Random &random, const Table &table)
{
    const QList<const Table::Row *> rows = table.shownRows();
    if (!rows.isEmpty() && table.columnCount() > 0 && random.chance(0.8)) {
        const QString field =
            oneLine(table.shownFields(*rows.at(random.below(int(rows.size())))).at(random.below(table.columnCount())));
        if (!field.isEmpty()) {
            const int start = random.below(int(field.size()));
            return field.mid(start, 1 + random.below(2));
        }
    }
    return random.word();
}

bool replaceFits(const Table &table, const Command &c)
{
    return c.numbers.size() == 3 && (c.numbers[0] == -1 || (c.numbers[0] >= 0 && c.numbers[0] < table.columnCount()))
           && c.hasText && !searchOf(c).isEmpty() && table.columnCount() > 0;
}

const QList<CommandKind> kinds = {
    // save TAG: File > Save (0) or its keys (1).
    {"save", 4,
     [](Random &random, const Table &table) -> std::optional<Command> {
         return table.edited() ? std::optional(make("save", {random.below(2)})) : std::nullopt;
     },
     [](const Table &table, const Command &c) { return c.numbers.size() == 1 && table.edited(); },
     [](Table &table, const Command &) {
         table.commitEditor();
         const FileSettings settings = table.saveSettings();
         const std::optional<QByteArray> bytes = table.writtenBytes(table.writtenLines(settings.titleLine), settings);
         commandOutlook().writes = true;
         commandOutlook().written = bytes;
         if (bytes)
             table.saved(*bytes, settings, table.savedLines());
     },
     [](WindowDriver &driver, const Command &c) {
         if (c.numbers[0] == 1) {
             driver.key(Qt::Key_S, Qt::ControlModifier);
         } else if (!driver.save()) {
             return false;
         }
         // A character the encoding lacks: the save says so and writes nothing.
         return commandOutlook().written.has_value() || driver.answerAlert(true);
     },
     false, true},
    // saveAs SEPARATOR LINEEND ENCODING TITLES QUOTES ENDING
    {"saveAs", 3,
     [](Random &random, const Table &) -> std::optional<Command> {
         return make("saveAs", drawOptions(random) + QList<int>{random.below(3)});
     },
     [](const Table &, const Command &c) {
         return c.numbers.size() == 6 && optionsFit(c.numbers.mid(0, 5)) && WindowDriver::isEnding(c.numbers[5]);
     },
     [](Table &table, const Command &c) {
         table.commitEditor();
         commandOutlook().fileName = nextName("saved-as");
         if (endingOf(c.numbers[5]) != Ending::Ok)
             return;
         // The options take effect with the save they were chosen for, and
         // only when it is done.
         const FileSettings settings = withOptions(table.saveSettings(), c.numbers.mid(0, 5));
         const std::optional<QByteArray> bytes = table.writtenBytes(table.writtenLines(settings.titleLine), settings);
         commandOutlook().writes = true;
         commandOutlook().written = bytes;
         if (!bytes)
             return;
         table.save = settings;
         table.content.titleLine = settings.titleLine;
         table.saved(*bytes, settings, table.savedLines());
     },
     [](WindowDriver &driver, const Command &c) {
         QFileDialog *panel = panelWithOptions(driver, "saveDocumentAs", c.numbers.mid(0, 5));
         if (!panel)
             return false;
         const Ending ending = endingOf(c.numbers[5]);
         if (!endPanel(driver, panel, ending, commandOutlook().fileName))
             return driver.refuse(QStringLiteral("the save panel stayed open"));
         return ending != Ending::Ok || commandOutlook().written.has_value() || driver.answerAlert(true);
     },
     false, true},
    // export SEPARATOR LINEEND ENCODING TITLES QUOTES ENDING
    {"export", 2,
     [](Random &random, const Table &) -> std::optional<Command> {
         return make("export", drawOptions(random) + QList<int>{random.below(3)});
     },
     [](const Table &, const Command &c) {
         return c.numbers.size() == 6 && optionsFit(c.numbers.mid(0, 5)) && WindowDriver::isEnding(c.numbers[5]);
     },
     [](Table &table, const Command &c) {
         table.commitEditor();
         // Made from Save's settings the first time, then its own.
         if (!table.exportSettings)
             table.exportSettings = table.saveSettings();
         commandOutlook().fileName = nextName("exported");
         if (endingOf(c.numbers[5]) != Ending::Ok)
             return;
         // Like Save As, the options stay only with an export that was written.
         const FileSettings settings = withOptions(*table.exportSettings, c.numbers.mid(0, 5));
         commandOutlook().writes = true;
         commandOutlook().written = table.writtenBytes(table.writtenLines(settings.titleLine), settings);
         if (commandOutlook().written)
             table.exportSettings = settings;
     },
     [](WindowDriver &driver, const Command &c) {
         QFileDialog *panel = panelWithOptions(driver, "exportDocument", c.numbers.mid(0, 5));
         if (!panel)
             return false;
         const Ending ending = endingOf(c.numbers[5]);
         if (!endPanel(driver, panel, ending, commandOutlook().fileName))
             return driver.refuse(QStringLiteral("the export panel stayed open"));
         if (ending != Ending::Ok)
             return true;
         // Written a moment after the panel closes.
         if (!commandOutlook().written)
             return driver.answerAlert(true, 3000)
                    || driver.refuse(QStringLiteral("no alert said the export failed: the model says a character "
                                                    "has no form in its encoding"));
         const QString path = QDir(driver.folder()).filePath(commandOutlook().fileName);
         if (TestSupport::waitFor([&path] { return QFile::exists(path); }, 3000))
             return true;
         QStringList files = QDir(driver.folder()).entryList(QDir::Files);
         return driver.refuse(QStringLiteral("the export did not write %1; the folder holds %2")
                                  .arg(commandOutlook().fileName, files.join(QLatin1Char(' '))));
     },
     true, true},
    // revert ANSWER REPAIR: Revert (1) or Cancel (0) in the question; the
    // repair sheet, if the file's rows differ in length, answered.
    {"revert", 4,
     [](Random &random, const Table &table) -> std::optional<Command> {
         return table.edited() ? std::optional(make("revert", {random.chance(0.8) ? 1 : 0, random.chance(0.7) ? 1 : 0}))
                               : std::nullopt;
     },
     [](const Table &table, const Command &c) { return c.numbers.size() == 2 && table.edited(); },
     [](Table &table, const Command &c) {
         table.commitEditor();
         if (c.numbers[0] == 0)
             return;
         table.reread(table.fileLines, table.file);
         commandOutlook().rereads = true;
         // Once rows of different lengths were read, every Revert asks.
         commandOutlook().repairSheet = table.columnMismatch;
         if (commandOutlook().repairSheet) {
             if (c.numbers[1] == 1)
                 table.repairedRows();
             else
                 table.readOnly = true;
         }
     },
     [](WindowDriver &driver, const Command &c) {
         if (!driver.chooseMenuItem(QStringLiteral("revertDocumentToSaved")) || !driver.answerAlert(c.numbers[0] == 1))
             return false;
         return c.numbers[0] == 0 || answerRepair(driver, commandOutlook().repairSheet, c.numbers[1] == 1);
     },
     false, true},
    // reopen ENCODING ANSWER: Reopen with Encoding; an edited document asks
    // first: discard (1) or cancel (0).
    {"reopen", 3,
     [](Random &random, const Table &table) -> std::optional<Command> {
         const QList<StringEncoding> encodings = reopenEncodings(table);
         if (encodings.isEmpty())
             return std::nullopt;
         return make("reopen", {int(encodings.at(random.below(int(encodings.size())))), random.chance(0.8) ? 1 : 0});
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() == 2 && reopenEncodings(table).contains(StringEncoding(c.numbers[0]));
     },
     [](Table &table, const Command &c) {
         // An edited document asks first (the text of an open editor counts);
         // the question takes the keyboard, which ends the edit with its text.
         commandOutlook().asks = table.edited();
         if (commandOutlook().asks)
             table.commitEditor();
         if (commandOutlook().asks && c.numbers[1] == 0)
             return;
         const auto encoding = StringEncoding(c.numbers[0]);
         const QList<QStringList> lines = linesInEncoding(table, encoding);
         FileSettings settings = table.file;
         settings.encoding = encoding;
         table.fileLines = lines;
         table.reread(lines, settings);
         commandOutlook().rereads = true;
     },
     [](WindowDriver &driver, const Command &c) {
         const bool asks = commandOutlook().asks;
         auto *menu = driver.window()->findChild<QMenu *>(QStringLiteral("ReopenWithEncodingMenu"));
         if (!menu || !menu->menuAction()->isEnabled())
             return false;
         // Filled as it opens.
         emit menu->aboutToShow();
         QAction *item = nullptr;
         for (QAction *each : menu->actions()) {
             if (each->data().value<quint64>() == quint64(c.numbers[0]))
                 item = each;
         }
         if (!item)
             return false;
         item->trigger();
         WindowDriver::settle();
         return !asks || driver.answerAlert(c.numbers[1] == 1);
     },
     false, true},
    // insertRows COUNT POSITION ROW ENDING: at the top (0), the end (1) or
    // before the row clicked first (2).
    {"insertRows", 4,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (table.columnCount() == 0 || table.content.rows.size() > kMostRows)
             return std::nullopt;
         const int position = random.below(hasCells(table) ? 3 : 2);
         return make("insertRows", {random.below(3), position, position == 2 ? random.below(table.shownRowCount()) : -1,
                                    random.below(3)});
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() == 4 && table.columnCount() > 0 && c.numbers[1] >= 0 && c.numbers[1] < 3
                && (c.numbers[1] != 2 || (c.numbers[2] >= 0 && c.numbers[2] < table.shownRowCount()))
                && WindowDriver::isEnding(c.numbers[3]);
     },
     [](Table &table, const Command &c) {
         int position = 0;
         if (c.numbers[1] == 2) {
             table.clickRow(c.numbers[2]);
             position = table.storageIndexOfShownRow(c.numbers[2]);
         }
         table.commitEditor();
         // The sheet opens on all rows.
         table.resetSearchField();
         if (c.numbers[1] == 1)
             position = int(table.content.rows.size());
         if (endingOf(c.numbers[3]) == Ending::Ok)
             table.insertRows(c.numbers[0], position);
     },
     [](WindowDriver &driver, const Command &c) {
         if (c.numbers[1] == 2)
             driver.clickRow(c.numbers[2]);
         if (!driver.chooseMenuItem(QStringLiteral("insertRows")))
             return false;
         auto *sheet = driver.shownSheet<CSVInsertRowsSheet>();
         if (!sheet)
             return false;
         driver.click(sheet->insertAtMatrix()->button(c.numbers[1]));
         auto *count = sheet->numberOfRowsToInsert();
         ScreenPress::click(count);
         QTest::keyClick(count, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(count, QString::number(c.numbers[0]));
         driver.endSheet(sheet, endingOf(c.numbers[3]));
         return true;
     }},
    // insertColumns COUNT POSITION REFERENCE ENDING: first (0), last (1),
    // before (2) or after (3) the reference column.
    {"insertColumns", 4,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (table.columnCount() == 0 || table.columnCount() >= kMostColumns)
             return std::nullopt;
         return make("insertColumns",
                     {random.below(3), random.below(4), random.below(table.columnCount()), random.below(3)});
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() == 4 && c.numbers[1] >= 0 && c.numbers[1] < 4 && c.numbers[2] >= 0
                && c.numbers[2] < table.columnCount() && WindowDriver::isEnding(c.numbers[3]);
     },
     [](Table &table, const Command &c) {
         table.commitEditor();
         if (endingOf(c.numbers[3]) != Ending::Ok)
             return;
         const int position = c.numbers[1] == 0   ? 0
                              : c.numbers[1] == 1 ? table.columnCount()
                              : c.numbers[1] == 2 ? c.numbers[2]
                                                  : c.numbers[2] + 1;
         table.insertColumns(c.numbers[0], position);
     },
     [](WindowDriver &driver, const Command &c) {
         if (!driver.chooseMenuItem(QStringLiteral("insertColumns")))
             return false;
         auto *sheet = driver.shownSheet<CSVInsertColumnsSheet>();
         if (!sheet)
             return false;
         driver.click(sheet->insertAtColumnsMatrix()->button(c.numbers[1]));
         WindowDriver::choose(sheet->insertAtColumnsPopup(), c.numbers[2]);
         auto *count = sheet->numberOfColumnsToInsert();
         ScreenPress::click(count);
         QTest::keyClick(count, Qt::Key_A, Qt::ControlModifier);
         QTest::keyClicks(count, QString::number(c.numbers[0]));
         driver.endSheet(sheet, endingOf(c.numbers[3]));
         return true;
     }},
    // replaceAll COLUMN IGNORECASE ENDING "SEARCH\tREPLACEMENT": COLUMN -1 for all.
    {"replaceAll", 3,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (table.columnCount() == 0)
             return std::nullopt;
         const int column = random.chance(0.6) ? -1 : random.below(table.columnCount());
         const QString search = searchText(random, table);
         if (search.isEmpty())
             return std::nullopt;
         return withText("replaceAll", {column, random.below(2), random.below(3)},
                         search + QLatin1Char('\t') + random.fieldText());
     },
     replaceFits,
     [](Table &table, const Command &c) {
         table.commitEditor();
         if (endingOf(c.numbers[2]) != Ending::Ok)
             return;
         table.replaceAll(searchOf(c), replacementOf(c), c.numbers[0] < 0 ? std::nullopt : std::optional(c.numbers[0]),
                          c.numbers[1] == 1);
     },
     [](WindowDriver &driver, const Command &c) { return useFindSheet(driver, c, 5); }},
    // replaceNext COLUMN IGNORECASE ENDING "SEARCH\tREPLACEMENT": the sheet's
    // Replace finds the next field, Find > Replace replaces in it.
    {"replaceNext", 3,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (table.columnCount() == 0)
             return std::nullopt;
         const int column = random.chance(0.6) ? -1 : random.below(table.columnCount());
         QString search = table.findHit && random.chance(0.6) ? table.lastSearch : searchText(random, table);
         // A text other than the last starts from the top; the same one goes
         // on after the last hit, which the model knows only right after one.
         if (search.isEmpty() || (!table.findHit && search == table.lastSearch))
             return std::nullopt;
         return withText("replaceNext", {column, random.below(2), random.below(3)},
                         search + QLatin1Char('\t') + random.fieldText());
     },
     [](const Table &table, const Command &c) {
         return replaceFits(table, c) && (table.findHit || searchOf(c) != table.lastSearch);
     },
     [](Table &table, const Command &c) {
         table.commitEditor();
         if (endingOf(c.numbers[2]) != Ending::Ok)
             return;
         const bool found = table.replaceNext(searchOf(c), replacementOf(c),
                                              c.numbers[0] < 0 ? std::nullopt : std::optional(c.numbers[0]),
                                              c.numbers[1] == 1);
         commandOutlook().found = found;
     },
     [](WindowDriver &driver, const Command &c) {
         if (!useFindSheet(driver, c, 4))
             return false;
         if (endingOf(c.numbers[2]) != Ending::Ok || !commandOutlook().found)
             return true;
         return driver.chooseMenuItem(QStringLiteral("replaceAction"));
     }},
    // merge SEPARATOR REMOVE DESTINATION ENDING COLUMN... "CUSTOM"
    {"merge", 6,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (!hasCells(table) || table.columnCount() < 2)
             return std::nullopt;
         QList<int> columns;
         while (columns.size() < 2)
             columns = random.someOf(table.columnCount(), 3);
         return withText("merge",
                         QList<int>{random.below(3), random.below(2), random.below(int(columns.size())), random.below(3)}
                             + columns,
                         random.chance(0.5) ? QStringLiteral("-") : QStringLiteral(", "));
     },
     [](const Table &table, const Command &c) {
         const QList<int> columns = c.numbers.mid(4);
         return c.numbers.size() >= 6 && table.shownRowCount() > 0 && c.numbers[2] >= 0 && c.numbers[2] < columns.size()
                && std::all_of(columns.begin(), columns.end(),
                               [&table](int column) { return column >= 0 && column < table.columnCount(); })
                && WindowDriver::isEnding(c.numbers[3]);
     },
     [](Table &table, const Command &c) {
         const QList<int> columns = c.numbers.mid(4);
         table.selectColumns(columns);
         // Whatever the ending, all rows are shown afterwards.
         if (endingOf(c.numbers[3]) != Ending::Ok) {
             table.resetSearchField();
             return;
         }
         const QString separator = c.numbers[0] == 0 ? QString() : c.numbers[0] == 1 ? QStringLiteral(" ") : c.text;
         table.merge(columns, columns.at(c.numbers[2]), separator, c.numbers[1] == 1);
     },
     [](WindowDriver &driver, const Command &c) {
         driver.selectColumns(c.numbers.mid(4));
         if (!driver.chooseMenuItem(QStringLiteral("mergeSelectedColumns")))
             return false;
         auto *sheet = driver.shownSheet<CSVMergeColumnsSheet>();
         if (!sheet)
             return false;
         WindowDriver::choose(sheet->mergeDestinationColumnPopup(), c.numbers[2]);
         driver.click(sheet->mergeSeparatorMatrix()->button(c.numbers[0]));
         if (c.numbers[0] == 2)
             WindowDriver::retype(sheet->mergeSeparatorTextField(), c.text);
         driver.setChecked(sheet->mergeRemoveSourceColumnsButton(), c.numbers[1] == 1);
         driver.endSheet(sheet, endingOf(c.numbers[3]));
         return true;
     }},
    // selectAll ACTION: Edit > Select All, then copy the rows (0) or remove
    // them (1).
    {"selectAll", 3,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (!hasCells(table))
             return std::nullopt;
         return make("selectAll", {table.readOnly ? 0 : random.below(2)});
     },
     [](const Table &table, const Command &c) {
         return c.numbers.size() == 1 && hasCells(table) && (c.numbers[0] == 0 || !table.readOnly);
     },
     [](Table &table, const Command &c) {
         QList<int> rows(table.shownRowCount());
         std::iota(rows.begin(), rows.end(), 0);
         table.clickRow(0);
         table.selection = Table::Selection{false, table.shownKeys()};
         if (c.numbers[0] == 0) {
             table.copyRows(rows);
             return;
         }
         table.keyInTable();
         table.removeRows(rows);
     },
     [](WindowDriver &driver, const Command &c) {
         driver.clickRow(0);
         if (!driver.chooseMenuItem(QStringLiteral("selectAll")))
             return false;
         driver.key(c.numbers[0] == 0 ? Qt::Key_C : Qt::Key_Delete,
                    c.numbers[0] == 0 ? Qt::ControlModifier : Qt::NoModifier);
         return true;
     },
     false},
    // invertSelection ACTION ROW...: the rows clicked, Edit > Invert
    // Selection, then copy (0) or remove (1) what it selected.
    {"invertSelection", 3,
     [](Random &random, const Table &table) -> std::optional<Command> {
         if (!hasCells(table) || table.shownRowCount() < 2)
             return std::nullopt;
         return make("invertSelection", QList<int>{table.readOnly ? 0 : random.below(2)}
                                            + random.someOf(table.shownRowCount(), table.shownRowCount() - 1));
     },
     [](const Table &table, const Command &c) {
         const QList<int> rows = c.numbers.mid(1);
         return c.numbers.size() >= 2 && rows.size() < table.shownRowCount() && table.columnCount() > 0
                && std::all_of(rows.begin(), rows.end(), [&table](int row) { return row >= 0 && row < table.shownRowCount(); })
                && (c.numbers[0] == 0 || !table.readOnly);
     },
     [](Table &table, const Command &c) {
         QList<int> others;
         for (int row = 0; row < table.shownRowCount(); ++row) {
             if (!c.numbers.mid(1).contains(row))
                 others.append(row);
         }
         table.selectRows(c.numbers.mid(1));
         table.highlightRows(others, false);
         if (c.numbers[0] == 0) {
             table.copyRows(others);
             return;
         }
         table.keyInTable();
         table.removeRows(others);
     },
     [](WindowDriver &driver, const Command &c) {
         driver.selectRows(c.numbers.mid(1));
         if (!driver.chooseMenuItem(QStringLiteral("invertSelection")))
             return false;
         driver.key(c.numbers[0] == 0 ? Qt::Key_C : Qt::Key_Delete,
                    c.numbers[0] == 0 ? Qt::ControlModifier : Qt::NoModifier);
         return true;
     },
     false},
};

} // namespace

const QList<CommandKind> &fileAndSheetCommandKinds()
{
    return kinds;
}
