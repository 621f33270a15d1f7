// What a start makes of its command line: the help and the version end it
// before the application exists, an unknown option ends it with an error,
// and everything after "--" is a file, whatever Qt made of it.
#include "tabwright/application/Controller/CommandLine.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QStringList words(const char *line)
{
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(CommandLine, HelpAndVersionAnswerBeforeTheApplicationStarts)
{
    struct Case
    {
        const char *arguments;
        const char *expectedStart; // nullptr: the start goes on
    };
    const Case cases[] = {
        {"tabwright --help", "Usage: tabwright [options] [files...]\n"},
        {"/usr/bin/tabwright -h a.csv", "Usage: tabwright [options] [files...]\n"},
        {"tabwright -help", "Usage: tabwright [options] [files...]\n"},
        // Qt's own options are not known yet and do not get in the way.
        {"tabwright -platform offscreen --help", "Usage: tabwright"},
        {"tabwright --version", "Tabwright "},
        {"tabwright -v", "Tabwright "},
        {"tabwright --version --help", "Usage: tabwright"},
        {"tabwright -- --help", nullptr},
        {"tabwright a.csv -- -v", nullptr},
        {"tabwright -reverse", nullptr},
        {"tabwright", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::optional<CommandLineAnswer> answer = CommandLine(words(c.arguments)).answerBeforeStart();
        if (!c.expectedStart) {
            EXPECT_FALSE(answer.has_value());
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->exitStatus, 0);
        EXPECT_TRUE(answer->standardOutput.startsWith(QString::fromUtf8(c.expectedStart))) << answer->standardOutput.toStdString();
        EXPECT_TRUE(answer->standardError.isEmpty());
    }
}

// An unknown option ends the start before the windowing system is reached
// (so without a display too); Qt's own options, with their values, are left
// to Qt.
TEST(CommandLine, UnknownOptionsAreRefusedBeforeTheApplicationStarts)
{
    struct Case
    {
        const char *arguments;
        const char *unknown; // nullptr: the start goes on
    };
    const Case cases[] = {
        {"tabwright --bogus", "bogus"},
        // Asking for the help or the version does not hide the fault.
        {"tabwright --bogus --help", "bogus"},
        {"tabwright --version --bogus", "bogus"},
        {"tabwright -h -x", "x"},
        {"tabwright a.csv -x b.csv", "x"},
        {"/opt/bin/tabwright -platform offscreen --bogus a.csv", "bogus"},
        {"tabwright -reverse -z", "z"},
        {"tabwright -platform=offscreen", "platform"},
        {"tabwright -platform offscreen -platformtheme gtk3 -style fusion -stylesheet a.qss -reverse a.csv", nullptr},
        {"tabwright --platform offscreen --reverse --style=fusion -stylesheet=a.qss -session=s1 a.csv", nullptr},
        {"tabwright -qwindowgeometry 10x10 -qwindowtitle T -qwindowicon i.png -plugin evdev a.csv", nullptr},
        {"tabwright -display :0 -name n -geometry 10x10 -title t -icon i.png -visual 1 -sync -nograb a.csv", nullptr},
        {"tabwright -testability -widgetcount -qmljsdebugger=port:1 -session s2 a.csv", nullptr},
        // A value is the value, whatever it looks like.
        {"tabwright -qwindowtitle --bogus a.csv", nullptr},
        {"tabwright -- --bogus -x", nullptr},
        {"tabwright a.csv -- -z", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::optional<CommandLineAnswer> answer = CommandLine(words(c.arguments)).answerBeforeStart();
        if (!c.unknown) {
            EXPECT_FALSE(answer.has_value()) << answer->standardError.toStdString();
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->exitStatus, CommandLine::UsageError);
        EXPECT_TRUE(answer->standardOutput.isEmpty());
        EXPECT_EQ(answer->standardError, QStringLiteral("tabwright: Unknown option '%1'.\nTry 'tabwright --help' for more "
                                                        "information.\n")
                                             .arg(QString::fromUtf8(c.unknown)));
    }
}

// An option that takes no value refuses one, and one that needs a value
// refuses its absence, before the help or the version is answered and
// before the windowing system is reached.
TEST(CommandLine, OptionValuesGivenOrMissingAreRefusedBeforeTheApplicationStarts)
{
    struct Case
    {
        const char *arguments;
        const char *fault; // nullptr: the start goes on or answers a question
    };
    const Case cases[] = {
        {"tabwright --version=1", "Unexpected value after '--version'."},
        {"tabwright -v=", "Unexpected value after '-v'."},
        {"tabwright --help=all a.csv", "Unexpected value after '--help'."},
        {"tabwright --bogus --version=1", "Unexpected value after '--version'."},
        {"tabwright -reverse=yes a.csv", "Unexpected value after '-reverse'."},
        {"tabwright --sync=1", "Unexpected value after '--sync'."},
        {"tabwright -platform", "Missing value after '-platform'."},
        {"tabwright a.csv --style", "Missing value after '--style'."},
        {"tabwright -reverse -display", "Missing value after '-display'."},
        // Values where they belong, and arguments after "--", are no fault.
        {"tabwright -platform offscreen -style=fusion a.csv", nullptr},
        {"tabwright -qwindowtitle --version=1", nullptr},
        {"tabwright -- --version=1 -platform", nullptr},
        {"tabwright --version", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::optional<CommandLineAnswer> answer = CommandLine(words(c.arguments)).answerBeforeStart();
        if (!c.fault) {
            EXPECT_TRUE(!answer.has_value() || answer->exitStatus == 0) << answer->standardError.toStdString();
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->exitStatus, CommandLine::UsageError);
        EXPECT_TRUE(answer->standardOutput.isEmpty());
        EXPECT_EQ(answer->standardError,
                  QStringLiteral("tabwright: %1\nTry 'tabwright --help' for more information.\n").arg(QString::fromUtf8(c.fault)));
    }
}

TEST(CommandLine, TheHelpNamesEveryOptionAndTheVersionIsOneLine)
{
    const QString help = CommandLine(words("tabwright --help")).answerBeforeStart()->standardOutput;
    for (const char *expected : {"  -h, --help ", "  -v, --version ", "  files ", " --, "})
        EXPECT_TRUE(help.contains(QString::fromUtf8(expected))) << expected << "\n" << help.toStdString();

    const QString version = CommandLine(words("tabwright --version")).answerBeforeStart()->standardOutput;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Tabwright [0-9]+\\.[0-9]+\\.[0-9]+\\n$")).match(version).hasMatch())
        << version.toStdString();
}

TEST(CommandLine, AfterQtTookItsOptionsTheRestAreFilesOrAnError)
{
    struct Case
    {
        const char *given;
        const char *leftByQt;
        const char *files;
        const char *error; // nullptr: no error
    };
    const Case cases[] = {
        {"tabwright a.csv b.tsv", "tabwright a.csv b.tsv", "a.csv b.tsv", nullptr},
        {"tabwright -platform offscreen a.csv", "tabwright a.csv", "a.csv", nullptr},
        // Qt does not stop at "--": what follows comes from the command line.
        {"tabwright -- --help -reverse -v", "tabwright -- --help -v", "--help -reverse -v", nullptr},
        {"tabwright a.csv -- -- -x", "tabwright a.csv -- -- -x", "a.csv -- -x", nullptr},
        {"tabwright --bogus a.csv", "tabwright --bogus a.csv", "",
         "tabwright: Unknown option 'bogus'.\nTry 'tabwright --help' for more information.\n"},
        {"/opt/bin/tabwright -x", "/opt/bin/tabwright -x", "",
         "tabwright: Unknown option 'x'.\nTry 'tabwright --help' for more information.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        CommandLine commandLine(words(c.given));
        const std::optional<CommandLineAnswer> answer = commandLine.answerAfterStart(words(c.leftByQt));
        EXPECT_EQ(commandLine.files(), words(c.files));
        if (!c.error) {
            EXPECT_FALSE(answer.has_value());
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->exitStatus, CommandLine::UsageError);
        EXPECT_EQ(answer->standardError, QString::fromUtf8(c.error));
        EXPECT_TRUE(answer->standardOutput.isEmpty());
    }
}

} // namespace
