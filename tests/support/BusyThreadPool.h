// Keeps every thread of the work pool busy while it lives: work that uses
// the pool must then finish on the calling thread instead of waiting.
#pragma once

#include "TestSupport.h"
#include "tabwright/platform/WorkPool.h"

#include <QSemaphore>
#include <gtest/gtest.h>

namespace TestSupport {

class BusyThreadPool
{
public:
    BusyThreadPool() : m_busy(tabwright::WorkPool::instance()->maxThreadCount())
    {
        for (int i = 0; i < m_busy; ++i) {
            tabwright::WorkPool::instance()->start([this] {
                m_started.release();
                passGate(m_release);
            });
        }
        passGate(m_started, m_busy);
    }
    ~BusyThreadPool()
    {
        m_release.release(m_busy);
        EXPECT_TRUE(tabwright::WorkPool::instance()->waitForDone(kWaitMilliseconds));
    }
    BusyThreadPool(const BusyThreadPool &) = delete;
    BusyThreadPool &operator=(const BusyThreadPool &) = delete;

private:
    const int m_busy;
    QSemaphore m_started;
    QSemaphore m_release;
};

} // namespace TestSupport
