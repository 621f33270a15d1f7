#include "tabwright/platform/WindowingSystemStart.h"

#include "tabwright/platform/ConsoleLog.h"

#include <QMutex>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace tabwright {

namespace {

QMutex keptMutex;
QStringList kept;
QtMessageHandler previous = nullptr;

// The most a start logs before it fails; the first lines hold the reason.
constexpr qsizetype kMostKeptLines = 50;

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg) {
        QMutexLocker lock(&keptMutex);
        if (kept.size() < kMostKeptLines)
            kept.append(qFormatLogMessage(type, context, message));
    } else {
        QMutexLocker lock(&keptMutex);
        for (const QString &line : std::as_const(kept))
            ConsoleLog::writeToStandardError(line);
    }
    if (previous)
        previous(type, context, message);
    if (type == QtFatalMsg) {
        std::fflush(stderr);
        // Not exit(): the half-made application must not be torn down.
        std::_Exit(1);
    }
}

} // namespace

void WindowingSystemStart::begin()
{
    previous = qInstallMessageHandler(handleMessage);
}

void WindowingSystemStart::end()
{
    qInstallMessageHandler(previous);
    previous = nullptr;
    QMutexLocker lock(&keptMutex);
    kept.clear();
}

} // namespace tabwright
