#include "tabwright/application/Controller/CommandLine.h"

#include "tabwright/platform/InfoDictionary.h"
#include "tabwright/platform/StringsTable.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

const QString EndOfOptions = QStringLiteral("--");
const QString HelpOption = QStringLiteral("help");
const QString VersionOption = QStringLiteral("version");

// The options the program takes, none of which takes a value. Single-dash
// words are long options, as Qt's own are ("-platform"), so "-reverse"
// never reads as "-r -e -v ...".
QList<QCommandLineOption> programOptions()
{
    return {QCommandLineOption({QStringLiteral("h"), HelpOption},
                               localizedString(QStringLiteral("LSCommandLineHelpOption"))),
            QCommandLineOption({QStringLiteral("v"), VersionOption},
                               localizedString(QStringLiteral("LSCommandLineVersionOption")))};
}

void describeOptions(QCommandLineParser &parser)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(localizedString(QStringLiteral("LSCommandLineDescription")));
    parser.addOptions(programOptions());
    parser.addPositionalArgument(QStringLiteral("files"), localizedString(QStringLiteral("LSCommandLineFiles")),
                                 localizedString(QStringLiteral("LSCommandLineFilesSyntax")));
}

// Qt's own options, as the application object and the X11 platform take
// them out of the arguments, written with one dash or two: those that take
// the next argument as their value, those that stand alone, and those that
// may carry their value after "=". The platforms other than X11 take none.
constexpr QLatin1StringView QtOptionsWithValue[] = {
    QLatin1StringView("platform"), QLatin1StringView("platformpluginpath"), QLatin1StringView("platformtheme"),
    QLatin1StringView("plugin"), QLatin1StringView("qwindowgeometry"), QLatin1StringView("geometry"),
    QLatin1StringView("qwindowtitle"), QLatin1StringView("title"), QLatin1StringView("qwindowicon"),
    QLatin1StringView("icon"), QLatin1StringView("session"), QLatin1StringView("style"),
    QLatin1StringView("stylesheet"), QLatin1StringView("qmljsdebugger"), QLatin1StringView("display"),
    QLatin1StringView("name"), QLatin1StringView("visual")};
constexpr QLatin1StringView QtFlags[] = {
    QLatin1StringView("reverse"), QLatin1StringView("testability"), QLatin1StringView("widgetcount"),
    QLatin1StringView("qdevel"), QLatin1StringView("qdebug"), QLatin1StringView("nograb"), QLatin1StringView("dograb"),
    QLatin1StringView("sync")};
constexpr QLatin1StringView QtOptionsWithEquals[] = {
    QLatin1StringView("session"), QLatin1StringView("style"), QLatin1StringView("stylesheet"),
    QLatin1StringView("qmljsdebugger")};

template<size_t Count>
bool isAmong(QStringView name, const QLatin1StringView (&names)[Count])
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// An option as written: its name without the one or two dashes, and
// whether a value follows it after "=".
struct WrittenOption
{
    QStringView name;
    bool hasValue = false;
};

WrittenOption writtenOption(const QString &argument)
{
    const QStringView name = QStringView(argument).sliced(argument.startsWith(EndOfOptions) ? 2 : 1);
    const qsizetype equals = name.indexOf(u'=');
    return equals > 0 ? WrittenOption{name.first(equals), true} : WrittenOption{name, false};
}

// The arguments less Qt's own options and their values, up to "--": what
// the application object would leave, judged before it exists. Qt would
// take a missing value from nowhere and a value given to one of its flags
// for an unknown option; both are faults of their own.
struct ArgumentsLeftToTheProgram
{
    QStringList arguments;
    QString fault;
};

ArgumentsLeftToTheProgram withoutQtOptions(const QStringList &arguments)
{
    ArgumentsLeftToTheProgram left;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (i > 0 && argument == EndOfOptions) {
            left.arguments += arguments.mid(i);
            break;
        }
        if (i == 0 || !argument.startsWith(u'-')) {
            left.arguments.append(argument);
            continue;
        }
        const auto [name, hasValue] = writtenOption(argument);
        if (hasValue && isAmong(name, QtOptionsWithEquals))
            continue;
        if (hasValue && isAmong(name, QtFlags)) {
            left.fault = QCommandLineParser::tr("Unexpected value after '%1'.").arg(argument.section(u'=', 0, 0));
            break;
        }
        if (!hasValue && isAmong(name, QtFlags))
            continue;
        if (!hasValue && isAmong(name, QtOptionsWithValue)) {
            if (++i == arguments.size())
                left.fault = QCommandLineParser::tr("Missing value after '%1'.").arg(argument);
            continue;
        }
        left.arguments.append(argument);
    }
    return left;
}

QString programName(const QStringList &arguments)
{
    return arguments.isEmpty() ? InfoDictionary::executableName() : QFileInfo(arguments.constFirst()).fileName();
}

QString versionText()
{
    return QStringLiteral("%1 %2\n").arg(InfoDictionary::stringForKey(InfoDictionary::BundleName),
                                         InfoDictionary::stringForKey(InfoDictionary::BundleShortVersionString));
}

CommandLineAnswer usageError(const QString &fault, const QString &program)
{
    const QString message = localizedString(QStringLiteral("LSCommandLineError")).arg(program, fault);
    return CommandLineAnswer{CommandLine::UsageError, {}, message + QLatin1Char('\n')};
}

// Help before version, as Qt's own parser has it.
std::optional<CommandLineAnswer> answerToQuestion(const QCommandLineParser &parser, const QString &program)
{
    if (parser.isSet(HelpOption)) {
        // Qt names the program by its path as started, or, before the
        // application object exists, not at all: the usage line takes its
        // file name, as the error message does.
        QString help = parser.helpText();
        const qsizetype nameStart = help.indexOf(QLatin1String(": ")) + 2;
        const qsizetype nameEnd = help.indexOf(QLatin1String(" [options]"));
        if (nameStart >= 2 && nameEnd > nameStart)
            help.replace(nameStart, nameEnd - nameStart, program);
        return CommandLineAnswer{0, help, {}};
    }
    if (parser.isSet(VersionOption))
        return CommandLineAnswer{0, versionText(), {}};
    return std::nullopt;
}

} // namespace

CommandLine::CommandLine(QStringList arguments)
    : m_arguments(std::move(arguments))
{
}

CommandLine CommandLine::fromMain(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return CommandLine(arguments);
}

std::optional<CommandLineAnswer> CommandLine::answerBeforeStart() const
{
    // Every fault ends the start before the windowing system is reached,
    // with or without a display, also beside --help or --version: a fault
    // in the use of Qt's options, then any option the program does not
    // know or does not take so; only a command line without a fault is
    // answered with the help or the version.
    const QString program = programName(m_arguments);
    const ArgumentsLeftToTheProgram left = withoutQtOptions(m_arguments);
    if (!left.fault.isEmpty())
        return usageError(left.fault, program);
    QCommandLineParser parser;
    describeOptions(parser);
    if (!parser.parse(left.arguments))
        return usageError(parser.errorText(), program);
    return answerToQuestion(parser, program);
}

std::optional<CommandLineAnswer> CommandLine::answerAfterStart(const QStringList &argumentsLeftByQt)
{
    QStringList arguments = argumentsLeftByQt;
    const qsizetype endLeft = arguments.indexOf(EndOfOptions, 1);
    const qsizetype endGiven = m_arguments.indexOf(EndOfOptions, 1);
    if (endLeft > 0 && endGiven > 0)
        arguments = arguments.mid(0, endLeft + 1) + m_arguments.mid(endGiven + 1);

    QCommandLineParser parser;
    describeOptions(parser);
    const QString program = programName(m_arguments);
    if (!parser.parse(arguments))
        return usageError(parser.errorText(), program);
    if (std::optional<CommandLineAnswer> answer = answerToQuestion(parser, program))
        return answer;
    m_files = parser.positionalArguments();
    return std::nullopt;
}

int CommandLine::print(const CommandLineAnswer &answer)
{
    std::fputs(answer.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(answer.standardError.toLocal8Bit().constData(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    return answer.exitStatus;
}
