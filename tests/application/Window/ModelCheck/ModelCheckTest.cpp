// What the table shows is what is saved: seeded runs of random user commands
// (typing, the editing keys, adding, removing and moving rows and columns,
// filter, sort, the clipboard, titles, fill and transform, duplicates, undo
// and redo, every sheet confirmed and cancelled, Save, Save As and Export
// with their options, Revert, Reopen with Encoding) applied to a real
// document window and to a plain model of the table, from a file written as
// other programs write them (FirstFile). After every command the window must
// show the model's titles and rows, what the model highlights, the model's
// current cell (which lies in what is highlighted, and in view) and editor
// text, and its edited mark; what File > Save
// would write must be the bytes the model's own writer makes of its lines,
// which the model's own reader reads back as those lines; the document's
// file must hold what the model says it holds. After a save the file is
// also opened again as a new document.
//
// CI runs 50 seeds of 200 commands, in five blocks of ten: each block is a
// suite of its own (ModelCheckSeeds/0 to /4), so that CTest runs the blocks
// side by side. The model_check target runs 5,000 in parallel processes. More: TABWRIGHT_MODEL_SEEDS=5000 (and
// TABWRIGHT_MODEL_FIRST_SEED) runs 200 to 500 commands a seed;
// TABWRIGHT_MODEL_STEPS fixes the number. A failing run prints its commands;
// saved to a file, they run again with TABWRIGHT_MODEL_REPLAY=<file>.
// TABWRIGHT_MODEL_SHRINK=1 first looks for a shorter list that fails the
// same way; TABWRIGHT_MODEL_TRACE=1 prints each command with the selection
// and the keyboard after it, and what each kind of command cost.
#include "FirstFile.h"
#include "PlainTable.h"
#include "UserCommands.h"
#include "WindowDriver.h"

#include "../../Controller/ControllerTestSupport.h"

#include "tabwright/application/Controller/AppController.h"
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/FoundationExtensions/Alerts/BRTAppKitSuppressAlertsAndWarnings.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/application/Controller/DocumentController.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

using namespace ControllerTestSupport;

namespace {

constexpr int kSeedsInCI = 50;

int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

QString shown(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted.append(QLatin1Char('[') + field + QLatin1Char(']'));
    return quoted.join(QString());
}

QString shown(const QList<QStringList> &lines)
{
    QStringList each;
    for (const QStringList &line : lines)
        each.append(shown(line));
    return each.join(QStringLiteral(" / "));
}

// The application, started once for all runs, and where runs keep their files.
class ModelCheck
{
public:
    ModelCheck()
    {
        resetApplicationState();
        UserDefaults *defaults = UserDefaults::standardUserDefaults();
        // The confirmations of removals are answered "yes, and do not ask again".
        for (const QString &identifier : {TBWDefaultRowDeleteAlertSuppress, TBWDefaultColumnDeleteAlertSuppress})
            BRTAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(*defaults, false, identifier);
        m_app = std::make_unique<AppController>();
        m_app->applicationWillFinishLaunching();
        // Saved every command: a folder in memory where there is one.
        const QString memory = QStringLiteral("/dev/shm");
        m_folder = std::make_unique<QTemporaryDir>(
            (QFileInfo(memory).isWritable() ? memory : QDir::tempPath()) + QStringLiteral("/tabwright-model-XXXXXX"));
    }
    ~ModelCheck()
    {
        m_app.reset();
        QApplication::processEvents();
    }

    // What the last check of Save's bytes compared.
    struct Checked
    {
        std::optional<QByteArray> saveBytes;
        bool saveFails = false;
        bool done = false;
    };

    struct Outcome
    {
        QList<UserCommand> commands; // those applied, the failing one last
        QString failure;             // empty when the run held
    };

    // Applies `commands`, or `count` commands drawn from `seed`, to a
    // document opened from the seed's first file.
    Outcome run(quint32 seed, int count, const std::optional<QList<UserCommand>> &commands = std::nullopt)
    {
        Outcome outcome;
        const FirstFile first = FirstFile::forSeed(seed);
        const QString path = QDir(m_folder->path()).filePath(QStringLiteral("run-%1.csv").arg(seed));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(first.bytes) != first.bytes.size()) {
            outcome.failure = QStringLiteral("the first file could not be written");
            return outcome;
        }
        file.close();

        CSVDocumentWindow *window = open(path, first.settings);
        if (!window) {
            outcome.failure = QStringLiteral("the document did not open");
            return outcome;
        }
        WindowDriver driver(window, m_folder->path());
        PlainTable model = PlainTable::opened(first.lines, first.settings, first.bytes);
        if (m_trace)
            std::cout << "first file: " << PlainCsv::shownBytes(first.bytes).toStdString() << " ("
                      << first.settings.toString().toStdString()
                      << (first.ragged ? first.repair ? ", repaired" : ", read-only" : "") << ")" << std::endl;
        QGuiApplication::clipboard()->clear();
        // Rows of different lengths: the document asks to repair them.
        if (first.ragged) {
            if (!driver.answerAlert(first.repair, 3000))
                outcome.failure = QStringLiteral("the repair sheet did not come");
            else if (first.repair)
                model.repairedRows();
            else
                model.readOnly = true;
            driver.activateWhenNoWindowIs();
        }
        Checked checked;
        if (outcome.failure.isEmpty())
            outcome.failure = difference(model, driver, checked, false);

        Random random(seed);
        const int total = commands ? int(commands->size()) : count;
        for (int index = 0; index < total && outcome.failure.isEmpty(); ++index) {
            const UserCommand command = commands ? commands->at(index) : drawCommand(random, model);
            const CommandKind *kind = commandKind(command.name);
            if (!kind || !kind->fits(model, command) || (model.readOnly && !kind->whileReadOnly))
                continue; // a shortened list: the command no longer fits
            outcome.commands.append(command);
            outcome.failure = apply(*kind, command, model, driver, checked);
        }
        close(window);
        // The save panels list this folder: it holds one run's files at a time.
        QDir folder(m_folder->path());
        for (const QString &name : folder.entryList(QDir::Files))
            folder.remove(name);
        return outcome;
    }

    // With TABWRIGHT_MODEL_TRACE=1 or TABWRIGHT_MODEL_COSTS=1: how often each
    // kind of command ran, its share of the steps and its mean cost.
    void printCosts() const
    {
        if (!m_trace && qEnvironmentVariableIntValue("TABWRIGHT_MODEL_COSTS") != 1)
            return;
        int steps = 0;
        for (auto it = m_costs.cbegin(); it != m_costs.cend(); ++it)
            steps += it.key() == QLatin1String("(check)") ? 0 : it->second;
        for (auto it = m_costs.cbegin(); it != m_costs.cend(); ++it)
            std::cout << it.key().toStdString() << ": " << it->second << " ("
                      << QString::number(100.0 * it->second / std::max(1, steps), 'f', 1).toStdString() << "%) x "
                      << it->first / std::max(1, it->second) / 1000 << " us" << std::endl;
    }

private:
    // Applies the command to the model and to the window; how they then
    // differ, empty when they do not.
    QString apply(const CommandKind &kind, const UserCommand &command, PlainTable &model, WindowDriver &driver,
                  Checked &checked)
    {
        commandOutlook() = CommandOutlook();
        // The model knows the hit of a find only right after it.
        if (command.name != QLatin1String("replaceNext"))
            model.findHit.reset();
        kind.applyToModel(model, command);
        driver.clearRefusal();
        QElapsedTimer clock;
        clock.start();
        // A table with cells always has a current cell: the first one, when
        // a change left it none.
        if (!model.current)
            model.makeCurrent(0, 0);
        const bool applied = kind.applyToWindow(driver, command);
        driver.activateWhenNoWindowIs();
        noteCost(command.name, clock.nsecsElapsed());
        if (m_trace)
            trace(command, driver);
        if (!applied)
            return QStringLiteral("the window refused the command: ") + driver.refusal();
        clock.restart();
        // A sheet the model does not expect after a read would come a moment later.
        if (commandOutlook().rereads && !commandOutlook().repairSheet)
            TestSupport::waitForAlert(250);
        QString failure = kind.filesCommand ? panelWriteDifference(model, driver) : QString();
        if (failure.isEmpty())
            failure = difference(model, driver, checked, kind.filesCommand);
        noteCost(QStringLiteral("(check)"), clock.nsecsElapsed());
        return failure;
    }

    void noteCost(const QString &name, qint64 nanoseconds)
    {
        m_costs[name].first += nanoseconds;
        ++m_costs[name].second;
    }

    static void trace(const UserCommand &command, const WindowDriver &driver)
    {
        const auto list = [](const IndexSet &indexes) {
            QStringList numbers;
            for (qint64 index : indexes)
                numbers.append(QString::number(index));
            return numbers.join(QLatin1Char(',')).toStdString();
        };
        QWidget *focus = QApplication::focusWidget();
        const std::optional<WindowDriver::Cell> current = driver.currentCell();
        std::cout << command.toString().toStdString() << "\n    selected rows " << list(driver.window()->selectedRowIndexes())
                  << " columns " << list(driver.window()->selectedColumnIndexes()) << ", current cell "
                  << (current ? QStringLiteral("%1,%2").arg(current->row).arg(current->column).toStdString() : "none")
                  << ", keys to " << (focus ? focus->metaObject()->className() : "nothing") << " in "
                  << (focus ? focus->window()->metaObject()->className() : "nothing")
                  << (focus && !focus->window()->isVisible() ? " (hidden)" : "") << std::endl;
    }

    // As the open assistant opens it with the comma and the title switch;
    // the assistant itself is not what is checked here.
    CSVDocumentWindow *open(const QString &path, const FileSettings &settings)
    {
        CSVImportExportPreset preset;
        preset.setSeparatorType(settings.separator);
        preset.setStringEncoding(settings.encoding);
        preset.setFirstRowIsHeader(settings.titleLine);
        preset.setBackslashEscapes(settings.backslashEscapes);
        // Found by reading, as the assistant finds it.
        preset.setLineEndingType(NotFound);
        std::unique_ptr<CSVDocument> read =
            CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType, preset, nullptr);
        if (!read)
            return nullptr;
        CSVDocument *document = m_app->documentController()->addDocument(std::move(read));
        m_app->documentController()->showDocument(document);
        if (!document || document->windows().isEmpty())
            return nullptr;
        auto *window = qobject_cast<CSVDocumentWindow *>(document->windows().first());
        // Wide enough for every column: a header is dragged within its view.
        // Some eight rows high: a table of more scrolls, and the current cell
        // must be scrolled into view.
        window->resize(2000, 320);
        window->activateWindow();
        // What is shown is read from the table's model: painting some
        // million pixels after every key would only take the time.
        window->setUpdatesEnabled(false);
        window->tableView()->setFocus();
        TestSupport::waitFor([window] { return window->tableView()->hasFocus(); }, 2000);
        return window;
    }

    static void close(CSVDocumentWindow *window)
    {
        TestSupport::closeAlerts();
        if (CSVDocument *document = window->document())
            document->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // How the window differs from the model; empty when it does not. What
    // File > Save would write is written into a file of its own and
    // compared whenever the model says it changed, and after every command
    // that reads or writes a file.
    QString difference(const PlainTable &model, WindowDriver &driver, Checked &checked, bool filesCommand)
    {
        if (QDialog *dialog = openDialog(driver))
            return QStringLiteral("a window is open: %1 %2").arg(QString::fromLatin1(dialog->metaObject()->className()),
                                                                 dialog->windowTitle());
        if (driver.titles() != model.titles())
            return QStringLiteral("titles shown %1, model %2").arg(shown(driver.titles()), shown(model.titles()));
        if (driver.shownRows() != model.shownTable())
            return QStringLiteral("rows shown %1, model %2").arg(shown(driver.shownRows()), shown(model.shownTable()));
        const auto listed = [](const QList<int> &indexes) {
            QStringList numbers;
            for (int index : indexes)
                numbers.append(QString::number(index));
            return QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}');
        };
        const WindowDriver::Highlight highlight = driver.highlight();
        if (highlight.rows != model.selectedRowPositions() || highlight.columns != model.selectedColumnPositions())
            return QStringLiteral("highlighted rows %1 columns %2, model rows %3 columns %4")
                .arg(listed(highlight.rows), listed(highlight.columns), listed(model.selectedRowPositions()),
                     listed(model.selectedColumnPositions()));
        const std::optional<WindowDriver::Cell> current = driver.currentCell();
        const auto cellText = [](const auto &cell) {
            return cell ? QStringLiteral("%1,%2").arg(cell->row).arg(cell->column) : QStringLiteral("none");
        };
        if (current.has_value() != model.current.has_value()
            || (current && (current->row != model.current->row || current->column != model.current->column)))
            return QStringLiteral("current cell %1, model %2").arg(cellText(current), cellText(model.current));
        if (const QString where = driver.currentCellOutsideHighlightOrView(); !where.isEmpty())
            return where;
        const std::optional<QString> editor = driver.editorText();
        if (editor.has_value() != model.editor.has_value() || (editor && *editor != model.editor->text))
            return QStringLiteral("cell editor %1, model %2")
                .arg(editor ? QLatin1Char('[') + *editor + QLatin1Char(']') : QStringLiteral("closed"),
                     model.editor ? QLatin1Char('[') + model.editor->text + QLatin1Char(']') : QStringLiteral("closed"));
        if (driver.isReadOnly() != model.readOnly)
            return QStringLiteral("read-only %1, model %2").arg(driver.isReadOnly()).arg(model.readOnly);
        if (driver.edited() != model.edited())
            return QStringLiteral("edited mark %1, model %2").arg(driver.edited()).arg(model.edited());
        const QByteArray onDisk = TestSupport::fileContents(driver.filePath());
        if (onDisk != model.fileBytes)
            return QStringLiteral("the file holds %1, model %2")
                .arg(PlainCsv::shownBytes(onDisk), PlainCsv::shownBytes(model.fileBytes));
        // Save would end the edit, and a read-only document has no Save:
        // checked once the editor is closed.
        if (model.editor || model.readOnly)
            return QString();
        const FileSettings settings = model.saveSettings();
        const std::optional<QByteArray> expected = model.writtenBytes(model.writtenLines(settings.titleLine), settings);
        if (checked.done && !filesCommand && expected == checked.saveBytes && checked.saveFails == !expected)
            return QString();
        const QString path = QDir(m_folder->path()).filePath(QStringLiteral("what-save-writes.csv"));
        QFile::remove(path);
        const std::optional<QString> failure = driver.writeWhatSaveWrites(path);
        checked = {expected, !expected, true};
        if (!expected) {
            return failure ? QString()
                           : QStringLiteral("Save wrote %1 in %2; the model says a character has no form there")
                                 .arg(PlainCsv::shownBytes(TestSupport::fileContents(path)), settings.toString());
        }
        if (failure)
            return QStringLiteral("Save failed: %1").arg(*failure);
        const QByteArray bytes = TestSupport::fileContents(path);
        if (bytes != *expected)
            return QStringLiteral("Save writes %1, model %2 (%3)")
                .arg(PlainCsv::shownBytes(bytes), PlainCsv::shownBytes(*expected), settings.toString());
        const std::optional<QString> text = PlainCsv::decoded(bytes, settings.encoding);
        const std::optional<QList<QStringList>> read = text ? PlainCsv::read(*text, settings.separator, settings.backslashEscapes) : std::nullopt;
        if (!read || *read != model.savedLines())
            return QStringLiteral("the model's writer and reader disagree: %1 read as %2")
                .arg(PlainCsv::shownBytes(bytes), read ? shown(*read) : QStringLiteral("nothing"));
        return QString();
    }

    // After a command of the file panels: what it wrote where. A file the
    // document saved is opened again as a new document too.
    QString panelWriteDifference(const PlainTable &model, WindowDriver &driver) const
    {
        const CommandOutlook &outlook = commandOutlook();
        if (!outlook.writes)
            return QString();
        const QString path = outlook.fileName.isEmpty() ? driver.filePath()
                                                        : QDir(m_folder->path()).filePath(outlook.fileName);
        if (!outlook.written) {
            if (!outlook.fileName.isEmpty() && QFile::exists(path))
                return QStringLiteral("a failed write made %1").arg(outlook.fileName);
            return QString();
        }
        if (driver.filePath() != path && !outlook.fileName.startsWith(QLatin1String("exported")))
            return QStringLiteral("the document's file is %1, not %2").arg(driver.filePath(), path);
        const QByteArray bytes = TestSupport::fileContents(path);
        if (bytes != *outlook.written)
            return QStringLiteral("wrote %1, model %2").arg(PlainCsv::shownBytes(bytes), PlainCsv::shownBytes(*outlook.written));
        if (path != driver.filePath())
            return QString();
        // Opened again, the saved file is the table the model holds.
        const PlainTable again = PlainTable::opened(model.fileLines, model.file, bytes);
        const auto reopened = WindowDriver::reopened(path, model.file);
        if (!reopened)
            return QStringLiteral("the saved file does not open");
        if (reopened->first != again.titles() || reopened->second != again.shownTable())
            return QStringLiteral("the saved file opens as %1 / %2, model %3 / %4")
                .arg(shown(reopened->first), shown(reopened->second), shown(again.titles()), shown(again.shownTable()));
        return QString();
    }

    // A dialog, sheet or alert left open over the window.
    static QDialog *openDialog(WindowDriver &driver)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (dialog && dialog->isVisible())
                return dialog;
        }
        for (QDialog *dialog : driver.window()->findChildren<QDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    std::unique_ptr<AppController> m_app;
    std::unique_ptr<QTemporaryDir> m_folder;
    const bool m_trace = qEnvironmentVariableIntValue("TABWRIGHT_MODEL_TRACE") == 1;
    QMap<QString, std::pair<qint64, int>> m_costs; // time and count by command
};

QString printed(quint32 seed, const QList<UserCommand> &commands)
{
    QStringList lines{QStringLiteral("seed %1").arg(seed)};
    for (const UserCommand &command : commands)
        lines.append(command.toString());
    return lines.join(QLatin1Char('\n'));
}

// A shorter list of commands that still fails: drops runs of commands,
// halving their length, while the rest fails.
QList<UserCommand> shrunk(ModelCheck &check, quint32 seed, QList<UserCommand> commands, const QString &failure)
{
    // The same check fails ("rows shown", "cell editor", ...), not another one.
    const auto sameKind = [](const QString &a, const QString &b) {
        return !a.isEmpty() && a.section(QLatin1Char(' '), 0, 1) == b.section(QLatin1Char(' '), 0, 1);
    };
    for (qsizetype chunk = commands.size() / 2; chunk >= 1; chunk /= 2) {
        for (qsizetype start = 0; start < commands.size();) {
            QList<UserCommand> fewer = commands;
            fewer.remove(start, std::min(chunk, fewer.size() - start));
            const ModelCheck::Outcome outcome = check.run(seed, 0, fewer);
            if (sameKind(outcome.failure, failure))
                commands = outcome.commands;
            else
                start += chunk;
        }
    }
    return commands;
}

void report(ModelCheck &check, quint32 seed, ModelCheck::Outcome outcome)
{
    if (qEnvironmentVariableIntValue("TABWRIGHT_MODEL_SHRINK") == 1) {
        const QList<UserCommand> fewer = shrunk(check, seed, outcome.commands, outcome.failure);
        outcome = check.run(seed, 0, fewer);
    }
    ADD_FAILURE() << "Seed " << seed << ", command " << outcome.commands.size() << ": "
                  << outcome.failure.toStdString() << "\nTo run it again, save the lines between the marks as a "
                  << "file and run with TABWRIGHT_MODEL_REPLAY=<file>:\n---\n"
                  << printed(seed, outcome.commands).toStdString() << "\n---";
}

} // namespace

// A block of the seeds CI runs. A replay, or the seeds asked for in the
// environment, run in the first block alone.
template <int Index>
struct SeedBlock {
    static constexpr int index = Index;
};

template <typename Block>
class ModelCheckSeeds : public testing::Test {};

// Five blocks of the 50 seeds.
constexpr int kSeedsInABlock = kSeedsInCI / 5;
using SeedBlocks = testing::Types<SeedBlock<0>, SeedBlock<1>, SeedBlock<2>, SeedBlock<3>, SeedBlock<4>>;
TYPED_TEST_SUITE(ModelCheckSeeds, SeedBlocks);

TYPED_TEST(ModelCheckSeeds, TheWindowShowsAndSavesWhatTheModelHolds)
{
    const int block = TypeParam::index;
    const bool plainRun = qEnvironmentVariableIsEmpty("TABWRIGHT_MODEL_SEEDS")
                          && qEnvironmentVariableIsEmpty("TABWRIGHT_MODEL_REPLAY");
    if (!plainRun && block != 0)
        GTEST_SKIP() << "the seeds asked for run in the first block";
    ModelCheck check;
    if (const QString replay = qEnvironmentVariable("TABWRIGHT_MODEL_REPLAY"); !replay.isEmpty()) {
        QFile file(replay);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << replay.toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        const quint32 seed = lines.first().section(QLatin1Char(' '), 1).toUInt();
        QList<UserCommand> commands;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const std::optional<UserCommand> command = UserCommand::parse(lines.at(i));
            ASSERT_TRUE(command) << lines.at(i).toStdString();
            commands.append(*command);
        }
        const ModelCheck::Outcome outcome = check.run(seed, 0, commands);
        if (!outcome.failure.isEmpty())
            report(check, seed, outcome);
        return;
    }

    const int seeds = plainRun ? kSeedsInABlock : environmentNumber("TABWRIGHT_MODEL_SEEDS", kSeedsInCI);
    const int first = plainRun ? 1 + block * kSeedsInABlock : environmentNumber("TABWRIGHT_MODEL_FIRST_SEED", 1);
    const int steps = environmentNumber("TABWRIGHT_MODEL_STEPS", 0);
    int failures = 0;
    QElapsedTimer timer;
    timer.start();
    for (int seed = first; seed < first + seeds && failures < 5; ++seed) {
        // 200 to 500 commands, as the seed says, when seeds are asked for;
        // 200 in the plain run CI makes, to keep it short.
        const int count = steps > 0 ? steps
                          : plainRun ? 200
                                     : 200 + Random(quint32(seed) ^ 0x5bd1e995u).below(301);
        const ModelCheck::Outcome outcome = check.run(quint32(seed), count);
        if (!outcome.failure.isEmpty()) {
            report(check, quint32(seed), outcome);
            ++failures;
        }
    }
    check.printCosts();
    std::cout << "model check: " << seeds << " seeds in " << timer.elapsed() << " ms" << std::endl;
}
