/*
 * Builds a launcher whose three function members call QStandardPaths and QProcess directly, and
 * keeps one such launcher in a static answered by shared().
 */
#include "tabwright/platform/ProcessLauncher.h"

#include <QProcess>
#include <QStandardPaths>

namespace tabwright {

ProcessLauncher ProcessLauncher::systemLauncher()
{
    ProcessLauncher launcher;
    launcher.findExecutable = [](const QString &program) { return QStandardPaths::findExecutable(program); };
    launcher.startDetached = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    launcher.execute = [](const QString &program, const QStringList &arguments) {
        QProcess process;
        process.start(program, arguments);
        // A process that fails to start or does not exit normally answers -1 instead of an exit
        // code.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    };
    return launcher;
}

ProcessLauncher &ProcessLauncher::shared()
{
    // shared() answers a reference to this static, so changing its members changes the launcher
    // every later caller gets.
    static ProcessLauncher launcher = systemLauncher();
    return launcher;
}

} // namespace tabwright
