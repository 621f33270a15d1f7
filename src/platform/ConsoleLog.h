// The application's console log: every Qt message is appended to
// <diagnostics folder>/Logs/console.log as
// "<ISO time> <exe>[<pid>]: <message>", each line of a message prefixed, so
// the crash reporter can tell the application's lines by "<exe>[". The file
// is private (0600) and kept under 1 MB: a full log moves to console.log.1.
// Standard error gets a fatal message (as "<exe>: <message>"), and every
// message when the log cannot be written (or QT_FORCE_STDERR_LOGGING is set).
#pragma once

#include <QString>
#include <QtGlobal>

namespace tabwright {

namespace ConsoleLog {

inline constexpr qint64 MaximumSize = 1024 * 1024;

QString logFilePath();
// Installs the message handler, writing to `path`; answers the handler it
// replaced.
QtMessageHandler install(const QString &path = logFilePath());
// The line prefix "<exe>[<pid>]: " that every line of this process carries.
QString linePrefix();
// Writes each line of `message` to standard error as "<exe>: <line>".
void writeToStandardError(const QString &message);

} // namespace ConsoleLog

} // namespace tabwright
