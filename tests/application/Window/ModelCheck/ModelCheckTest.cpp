// What the table shows is what is saved: seeded runs of random user commands
// (typing, the editing keys, adding, removing and moving rows and columns,
// filter, sort, the clipboard, titles, fill and transform, duplicates, undo
// and redo) applied to a real document window and to a plain model of the
// table. After every command the window must show the model's titles and
// rows (and the model's current cell and editor text, where the model knows
// them), and saving must write what reading gives back as the model's lines.
//
// CI runs 50 seeds of 200 commands; the model_check target runs 5,000 in
// parallel processes. More: TABWRIGHT_MODEL_SEEDS=5000 (and
// TABWRIGHT_MODEL_FIRST_SEED) runs 200 to 500 commands a seed;
// TABWRIGHT_MODEL_STEPS fixes the number. A failing run prints its commands;
// saved to a file, they run again with TABWRIGHT_MODEL_REPLAY=<file>.
// TABWRIGHT_MODEL_SHRINK=1 first looks for a shorter list that fails the
// same way; TABWRIGHT_MODEL_TRACE=1 prints each command with the selection
// and the keyboard after it, and what each kind of command cost.
#include "PlainTable.h"
#include "UserCommands.h"
#include "WindowDriver.h"

#include "../../Controller/ControllerTestSupport.h"

#include "AppController.h"
#include "ApplicationDefaults.h"
#include "BRTAppKitSuppressAlertsAndWarnings.h"
#include "CSVDocumentWindow.h"
#include "CSVTableView.h"
#include "DocumentController.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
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

// The file a run starts from: a few rows of a few columns, with a title
// line or without.
struct FirstFile
{
    QList<QStringList> lines;
    bool titleLine = false;

    static FirstFile forSeed(quint32 seed)
    {
        Random random(seed * 7919u + 13u);
        FirstFile file;
        file.titleLine = random.chance(0.5);
        const int columns = 2 + random.below(3);
        const int rows = 2 + random.below(4) + (file.titleLine ? 1 : 0);
        for (int row = 0; row < rows; ++row) {
            QStringList fields;
            for (int column = 0; column < columns; ++column)
                fields.append(row == 0 && file.titleLine ? random.word() : random.fieldText());
            file.lines.append(fields);
        }
        return file;
    }
};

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
        const QString path = WindowDriver::writeFileAt(
            QDir(m_folder->path()).filePath(QStringLiteral("run-%1.csv").arg(seed)), first.lines);
        if (path.isEmpty()) {
            outcome.failure = QStringLiteral("the first file could not be written");
            return outcome;
        }

        CSVDocumentWindow *window = open(path, first.titleLine);
        if (!window) {
            outcome.failure = QStringLiteral("the document did not open");
            return outcome;
        }
        WindowDriver driver(window, m_folder->path());
        PlainTable model = PlainTable::opened(first.lines, first.titleLine);
        QGuiApplication::clipboard()->clear();
        QList<QStringList> lastSaved;
        outcome.failure = difference(model, driver, lastSaved);

        Random random(seed);
        const int total = commands ? int(commands->size()) : count;
        for (int index = 0; index < total && outcome.failure.isEmpty(); ++index) {
            const UserCommand command = commands ? commands->at(index) : drawCommand(random, model);
            const CommandKind *kind = commandKind(command.name);
            if (!kind || !kind->fits(model, command))
                continue; // a shortened list: the command no longer fits
            outcome.commands.append(command);
            outcome.failure = apply(*kind, command, model, driver, lastSaved);
        }
        close(window);
        return outcome;
    }

    void printCosts() const
    {
        if (!m_trace)
            return;
        for (auto it = m_costs.cbegin(); it != m_costs.cend(); ++it)
            std::cout << it.key().toStdString() << ": " << it->second << " x "
                      << it->first / std::max(1, it->second) / 1000 << " us" << std::endl;
    }

private:
    // Applies the command to the model and to the window; how they then
    // differ, empty when they do not.
    QString apply(const CommandKind &kind, const UserCommand &command, PlainTable &model, WindowDriver &driver,
                  QList<QStringList> &lastSaved)
    {
        kind.applyToModel(model, command);
        driver.clearRefusal();
        QElapsedTimer clock;
        clock.start();
        const bool applied = kind.applyToWindow(driver, command);
        driver.activateWhenNoWindowIs();
        noteCost(command.name, clock.nsecsElapsed());
        if (m_trace)
            trace(command, driver);
        if (!applied)
            return QStringLiteral("the window refused the command: ") + driver.refusal();
        clock.restart();
        const QString failure = difference(model, driver, lastSaved);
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
        std::cout << command.toString().toStdString() << "\n    selected rows " << list(driver.window()->selectedRowIndexes())
                  << " columns " << list(driver.window()->selectedColumnIndexes()) << ", keys to "
                  << (focus ? focus->metaObject()->className() : "nothing") << std::endl;
    }

    // As the open assistant opens it with the comma and the title switch;
    // the assistant itself is not what is checked here.
    CSVDocumentWindow *open(const QString &path, bool titleLine)
    {
        CSVImportExportPreset preset;
        preset.setSeparatorType(BRTCSVSeparatorComma);
        preset.setFirstRowIsHeader(titleLine);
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
        window->resize(2000, 700);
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

    // How the window differs from the model; empty when it does not. The
    // document is saved and read back whenever the lines it should save
    // differ from `lastSaved`, which is then updated.
    static QString difference(const PlainTable &model, WindowDriver &driver, QList<QStringList> &lastSaved)
    {
        if (driver.titles() != model.titles())
            return QStringLiteral("titles shown %1, model %2").arg(shown(driver.titles()), shown(model.titles()));
        if (driver.shownRows() != model.shownTable())
            return QStringLiteral("rows shown %1, model %2").arg(shown(driver.shownRows()), shown(model.shownTable()));
        const std::optional<WindowDriver::Cell> current = driver.currentCell();
        if (model.current && (!current || current->row != model.current->row || current->column != model.current->column))
            return QStringLiteral("current cell %1,%2, model %3,%4")
                .arg(current ? current->row : -1)
                .arg(current ? current->column : -1)
                .arg(model.current->row)
                .arg(model.current->column);
        const std::optional<QString> editor = driver.editorText();
        if (editor.has_value() != model.editor.has_value() || (editor && *editor != model.editor->text))
            return QStringLiteral("cell editor %1, model %2")
                .arg(editor ? QLatin1Char('[') + *editor + QLatin1Char(']') : QStringLiteral("closed"),
                     model.editor ? QLatin1Char('[') + model.editor->text + QLatin1Char(']') : QStringLiteral("closed"));
        // Saving would end the edit; it is checked once the editor is closed.
        const QList<QStringList> expected = model.savedLines();
        if (model.editor || (!lastSaved.isEmpty() && expected == lastSaved))
            return QString();
        if (!driver.save())
            return QStringLiteral("File > Save was disabled");
        const QList<QStringList> saved = driver.readSavedFile();
        if (saved != expected)
            return QStringLiteral("saved %1, model %2").arg(shown(saved), shown(expected));
        lastSaved = saved;
        return QString();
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

TEST(ModelCheck, TheWindowShowsAndSavesWhatTheModelHolds)
{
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

    const bool plainRun = qEnvironmentVariableIsEmpty("TABWRIGHT_MODEL_SEEDS");
    const int seeds = environmentNumber("TABWRIGHT_MODEL_SEEDS", kSeedsInCI);
    const int first = environmentNumber("TABWRIGHT_MODEL_FIRST_SEED", 1);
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
