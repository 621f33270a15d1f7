// Starting helper programs of the desktop (a sound player, the mail
// composer). Programs always get an argument list, never a shell string.
// One process-wide launcher; tests replace it to see what would run.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tabwright {

struct ProcessLauncher
{
    // The full path of an installed program, or an empty string.
    std::function<QString(const QString &program)> findExecutable;
    // Starts without waiting; answers whether it started.
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    // Runs to the end; answers the exit code, -1 when it did not start or crashed.
    std::function<int(const QString &program, const QStringList &arguments)> execute;

    static ProcessLauncher &shared();
    // The launcher over QProcess and the executable search path.
    static ProcessLauncher systemLauncher();
};

} // namespace tabwright
