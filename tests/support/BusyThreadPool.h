// Keeps every thread of Qt's global pool busy while it lives: work that uses
// the pool must then finish on the calling thread instead of waiting.
#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace TestSupport {

class BusyThreadPool
{
public:
    BusyThreadPool() : m_busy(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_busy; ++i) {
            QThreadPool::globalInstance()->start([this] {
                m_started.release();
                m_release.acquire();
            });
        }
        m_started.acquire(m_busy);
    }
    ~BusyThreadPool()
    {
        m_release.release(m_busy);
        QThreadPool::globalInstance()->waitForDone();
    }
    BusyThreadPool(const BusyThreadPool &) = delete;
    BusyThreadPool &operator=(const BusyThreadPool &) = delete;

private:
    const int m_busy;
    QSemaphore m_started;
    QSemaphore m_release;
};

} // namespace TestSupport
