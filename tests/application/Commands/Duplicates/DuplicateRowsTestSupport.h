// Shared by the duplicate-row tests: running the event loop until a scan's
// result has arrived.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace DuplicateRowsTestSupport {

// Runs the event loop until `condition` holds; false after `milliseconds`.
inline bool waitFor(const std::function<bool()> &condition, int milliseconds = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace DuplicateRowsTestSupport
