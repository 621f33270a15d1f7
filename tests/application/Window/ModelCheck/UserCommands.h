// The commands of a model check: what a user does to a document window,
// each drawn at random for the table as it stands, applied to the window
// through its own items and real mouse and key events, and applied to the
// plain model. A command prints as one line ("paste 1 0 2", 'type "ab c"')
// that reads back into the same command, so that a run can be replayed.
#pragma once

#include "PlainTable.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <random>

class WindowDriver;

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
    // an accent, digits, spaces, commas, quotes and "#"; empty now and then.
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
};

// Every command, by name.
const QList<CommandKind> &commandKinds();
const CommandKind *commandKind(const QString &name);
// A command drawn by the weights among those that fit.
UserCommand drawCommand(Random &random, const PlainTable &table);
