#include "CommandLine.h"

#include "InfoDictionary.h"
#include "StringsTable.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {

const QString EndOfOptions = QStringLiteral("--");
const QString HelpOption = QStringLiteral("help");
const QString VersionOption = QStringLiteral("version");

// The options and arguments the program takes. Single-dash words are long
// options, as Qt's own are ("-platform"), so "-reverse" never reads as
// "-r -e -v ...".
void describeOptions(QCommandLineParser &parser)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(localizedString(QStringLiteral("LSCommandLineDescription")));
    parser.addOption(QCommandLineOption({QStringLiteral("h"), HelpOption},
                                        localizedString(QStringLiteral("LSCommandLineHelpOption"))));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), VersionOption},
                                        localizedString(QStringLiteral("LSCommandLineVersionOption"))));
    parser.addPositionalArgument(QStringLiteral("files"), localizedString(QStringLiteral("LSCommandLineFiles")),
                                 localizedString(QStringLiteral("LSCommandLineFilesSyntax")));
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
    // Qt's options are still here and unknown to the parser: only what was
    // recognised counts.
    QCommandLineParser parser;
    describeOptions(parser);
    parser.parse(m_arguments);
    return answerToQuestion(parser, programName(m_arguments));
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
    if (!parser.parse(arguments)) {
        const QString message = localizedString(QStringLiteral("LSCommandLineError")).arg(program, parser.errorText());
        return CommandLineAnswer{UsageError, {}, message + QLatin1Char('\n')};
    }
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
