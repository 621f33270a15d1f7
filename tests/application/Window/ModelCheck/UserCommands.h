// The commands of a model check: what a user does to a document window,
// each drawn at random for the table as it stands, applied to the window
// through its own items and real mouse and key events, and applied to the
// plain model. A command prints as one line ("paste 1 0 2", 'type "ab c"')
// that reads back into the same command, so that a run can be replayed.
#pragma once

#include "PlainTable.h"
#include "WindowDriver.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <random>

// Keeps the document small: a command that adds rows or columns is drawn
// only below these.
inline constexpr int kMostRows = 12;
inline constexpr int kMostColumns = 7;

struct UserCommand
{
    QString name;
    QList<int> numbers;
    QString text;
    bool hasText = false;

    QString toString() const;
    static std::optional<UserCommand> parse(const QString &line);
};

class Random
{
public:
    explicit Random(quint32 seed) : m_engine(seed) {}
    // 0 ..< count.
    int below(int count);
    // 0 <= x < limit.
    double upTo(double limit);
    bool chance(double probability);
    // A non-empty selection of 0 ..< count, ascending, at most `most` long.
    QList<int> someOf(int count, int most);
    // A field's text: a few pieces that are letters of both cases and with
    // an accent, digits, spaces, commas, quotes and "#"; empty now and then,
    // rarely with a letter that Latin-1 lacks.
    QString fieldText();
    // A word of letters and digits that the search filter may look for.
    QString word();

private:
    std::mt19937 m_engine;
};

struct CommandKind
{
    const char *name;
    double weight; // how often it is drawn, against the others
    // A command for the table as it stands, or nothing when none fits now.
    std::function<std::optional<UserCommand>(Random &, const PlainTable &)> draw;
    // Whether a command read back from a list still fits the table (a list
    // may have been shortened by hand).
    std::function<bool(const PlainTable &, const UserCommand &)> fits;
    std::function<void(PlainTable &, const UserCommand &)> applyToModel;
    // False when the window refused it: a missing or disabled item, a sheet
    // or alert that did not come.
    std::function<bool(WindowDriver &, const UserCommand &)> applyToWindow;
    // Drawn in a read-only document too.
    bool whileReadOnly = false;
    // Reads or writes a file: what Save writes is checked afterwards even
    // when the model says it did not change.
    bool filesCommand = false;
};

// What the model, having taken a command, expects the window to show while
// it runs: a file written and its bytes, questions and sheets.
struct CommandOutlook
{
    QString fileName;                    // of a Save As or Export, in the run's folder
    std::optional<QByteArray> written;   // the bytes written; nothing when the write fails
    bool writes = false;                 // a write is made (or fails)
    bool rereads = false;                // a file is read: a sheet may follow a moment later
    bool repairSheet = false;            // rows of different lengths read: the repair sheet comes
    bool asks = false;                   // a question comes first
    bool found = false;                  // a find found its field
};
// The outlook of the command being run; ModelCheck empties it before each.
CommandOutlook &commandOutlook();

// Pieces of the command tables.
namespace CommandMaking {

using Table = PlainTable;
using Command = UserCommand;
using Ending = WindowDriver::Ending;
constexpr auto endingOf = &WindowDriver::endingOf;

inline UserCommand make(const char *name, QList<int> numbers = {})
{
    return UserCommand{QString::fromLatin1(name), std::move(numbers), QString(), false};
}

inline UserCommand withText(const char *name, QList<int> numbers, const QString &text)
{
    return UserCommand{QString::fromLatin1(name), std::move(numbers), text, true};
}

inline bool hasCells(const PlainTable &table)
{
    return table.columnCount() > 0 && table.shownRowCount() > 0;
}

} // namespace CommandMaking

// Every command, by name.
const QList<CommandKind> &commandKinds();
// Those of files, sheets and alerts (FileAndSheetCommands.cpp).
const QList<CommandKind> &fileAndSheetCommandKinds();
const CommandKind *commandKind(const QString &name);
// A command drawn by the weights among those that fit.
UserCommand drawCommand(Random &random, const PlainTable &table);
