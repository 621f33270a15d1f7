// Replaces the process-wide launcher while it lives: only the programs
// named as installed are found, nothing really starts, and every start or
// run is recorded as the program followed by its arguments.
#pragma once

#include "tabwright/platform/ProcessLauncher.h"

#include <QList>
#include <QStringList>

class RecordingLauncher
{
public:
    explicit RecordingLauncher(QStringList installed) : m_saved(tabwright::ProcessLauncher::shared())
    {
        tabwright::ProcessLauncher &launcher = tabwright::ProcessLauncher::shared();
        launcher.findExecutable = [installed](const QString &program) {
            return installed.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
        };
        launcher.startDetached = [this](const QString &program, const QStringList &arguments) {
            started << (QStringList{program} + arguments);
            return true;
        };
        launcher.execute = [this](const QString &program, const QStringList &arguments) {
            started << (QStringList{program} + arguments);
            return exitCode;
        };
    }
    ~RecordingLauncher() { tabwright::ProcessLauncher::shared() = m_saved; }
    RecordingLauncher(const RecordingLauncher &) = delete;
    RecordingLauncher &operator=(const RecordingLauncher &) = delete;

    QList<QStringList> started;
    // What a run answers.
    int exitCode = 0;

private:
    tabwright::ProcessLauncher m_saved;
};
