// The application's own crash logs, which stand in for a system crash
// reporter. installHandler() runs first thing in main(): from then on a
// fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) writes
// "<exe>_<launch time>_<pid>.crash" (mode 0600) into the crash folder with
// the signal, version, pid and a backtrace, and then lets the signal take
// its usual course. The handler runs on its own stack and uses only
// async-signal-safe calls; everything it writes is prepared at install.
#pragma once

#include <QDateTime>
#include <QString>

namespace tabwright {

namespace CrashLog {

// ~/.local/share/Tabwright: the folder of crash logs and the console log.
QString diagnosticsFolder();
// <diagnostics folder>/CrashReports
QString crashReportsFolder();

// "<exe>_<yyyy-MM-dd-HHmmss>_<pid>.crash"
QString crashFileName(const QString &executable, const QDateTime &launchTime, qint64 pid);

// Creates `folder` and installs the handler. Later calls only move it.
void installHandler(const QString &folder = crashReportsFolder());

} // namespace CrashLog

} // namespace tabwright
