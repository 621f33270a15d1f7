// What the command line asks of a start. `tabwright --help` and `--version`
// print their answer and end before the application object exists, so they
// need no display and touch no session; anything else opens the files named.
//
// Qt takes its own options (-platform, -style, -reverse ...) out of the
// arguments when the application object is made. answerBeforeStart() leaves
// those it knows to be Qt's (and their values) to Qt and refuses any other
// unknown option before the windowing system is reached, so that a start
// without a display says so too; so are a value given to an option that
// takes none (`--version=1`, `-reverse=1`) and an option left without the
// value it needs (`-platform` last). answerAfterStart() judges again what Qt
// left (an option that only X11 takes, given elsewhere). Qt does not stop at
// "--", so the arguments after it are taken from the original command line:
// a file named "--help" or "-reverse" still opens.
#pragma once

#include <QStringList>

#include <optional>

// A start that ends at once: what it prints and how it exits.
struct CommandLineAnswer
{
    int exitStatus = 0;
    QString standardOutput;
    QString standardError;
};

class CommandLine
{
public:
    // Exit status of a command line that cannot be read.
    static constexpr int UsageError = 2;

    // `arguments` as the program got them, the program's name first.
    explicit CommandLine(QStringList arguments);
    static CommandLine fromMain(int argc, char **argv);

    // An error for an option given a value it does not take or lacking one
    // it needs, or for an option that is neither the program's nor Qt's
    // (also beside --help or --version); else the help or the version,
    // when asked for before any "--".
    std::optional<CommandLineAnswer> answerBeforeStart() const;
    // An error for an option that neither Qt nor the program knows, else
    // none, and files() names what to open.
    std::optional<CommandLineAnswer> answerAfterStart(const QStringList &argumentsLeftByQt);
    const QStringList &files() const { return m_files; }

    // Writes the answer to standard output and standard error; returns its
    // exit status.
    static int print(const CommandLineAnswer &answer);

private:
    QStringList m_arguments;
    QStringList m_files;
};
