#include "tabwright/platform/ConsoleLog.h"

#include "tabwright/platform/CrashLog.h"
#include "tabwright/platform/InfoDictionary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstdio>
#include <unistd.h>

namespace tabwright {

namespace {

QMutex logMutex;
QString logPath;

// Set by the same variable Qt's own handler honours, for a developer who
// wants the lines in the terminal as well.
const bool alsoToStandardError = qEnvironmentVariableIntValue("QT_FORCE_STDERR_LOGGING") != 0;

bool appendToLog(const QByteArray &lines)
{
    if (logPath.isEmpty())
        return false;
    if (QFileInfo(logPath).size() + lines.size() > ConsoleLog::MaximumSize) {
        QFile::remove(logPath + QStringLiteral(".1"));
        QFile::rename(logPath, logPath + QStringLiteral(".1"));
    }
    QFile file(logPath);
    const bool isNew = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (isNew)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(lines) == lines.size();
}

// Each line of `message` after `prefix`.
QByteArray prefixedLines(const QString &prefix, const QString &message)
{
    QString lines;
    for (const QStringView line : QStringView(message).split(QLatin1Char('\n')))
        lines.append(prefix).append(line).append(QLatin1Char('\n'));
    return lines.toUtf8();
}

void writeToStandardError(const QByteArray &lines)
{
    std::fwrite(lines.constData(), 1, size_t(lines.size()), stderr);
    std::fflush(stderr);
}

void handleMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const QString stamp = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + ConsoleLog::linePrefix();
    QMutexLocker lock(&logMutex);
    // Standard error when the log cannot take the lines, so that they are
    // not lost; in normal use the terminal stays quiet, but for the message
    // the application ends with.
    const QByteArray lines = prefixedLines(stamp, message);
    if (!appendToLog(lines) || alsoToStandardError)
        writeToStandardError(lines);
    else if (type == QtFatalMsg)
        ConsoleLog::writeToStandardError(message);
}

} // namespace

QString ConsoleLog::logFilePath()
{
    return CrashLog::diagnosticsFolder() + QStringLiteral("/Logs/console.log");
}

QString ConsoleLog::linePrefix()
{
    static const QString prefix = QStringLiteral("%1[%2]: ").arg(InfoDictionary::executableName()).arg(::getpid());
    return prefix;
}

void ConsoleLog::writeToStandardError(const QString &message)
{
    QStringView text(message);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    tabwright::writeToStandardError(prefixedLines(InfoDictionary::executableName() + QStringLiteral(": "), text.toString()));
}

QtMessageHandler ConsoleLog::install(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QMutexLocker lock(&logMutex);
        logPath = path;
    }
    return qInstallMessageHandler(handleMessage);
}

} // namespace tabwright
