#include "tabwright/platform/WorkPool.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>

using namespace tabwright;

namespace tabwright {

namespace {

constexpr std::chrono::seconds kIdleThreadLifetime{30};

} // namespace

WorkPool *WorkPool::instance()
{
    static WorkPool pool(QThread::idealThreadCount(), [](std::function<void()> run) { std::thread(std::move(run)).detach(); });
    return &pool;
}

WorkPool::WorkPool(int maxThreads, ThreadStart startThread)
    : m_maxThreads(std::max(1, maxThreads)), m_startThread(std::move(startThread))
{
}

WorkPool::~WorkPool()
{
    // The threads refer to the pool: they end before it does.
    std::unique_lock lock(m_mutex);
    m_ending = true;
    m_jobAdded.notify_all();
    m_changed.wait(lock, [this] { return m_threads == 0; });
}

void WorkPool::start(std::function<void()> job)
{
    std::unique_lock lock(m_mutex);
    m_jobs.push_back(std::move(job));
    if (size_t(m_waiting) >= m_jobs.size() || m_threads >= m_maxThreads) {
        m_jobAdded.notify_one();
        return;
    }
    ++m_threads;
    try {
        m_startThread([this] { work(); });
    } catch (const std::exception &) {
        --m_threads;
        // Another thread takes the job when it is free.
        if (m_threads > 0) {
            m_jobAdded.notify_one();
            return;
        }
        m_jobs.pop_back();
        throw std::bad_alloc();
    }
}

void WorkPool::waitForDone()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.empty() && m_running == 0; });
}

bool WorkPool::waitForDone(int milliseconds)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return m_jobs.empty() && m_running == 0; });
}

void WorkPool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_waiting;
        // A job queued while threads are there always finds one: a thread
        // ends only with nothing queued.
        const bool hasJob =
            m_jobAdded.wait_for(lock, kIdleThreadLifetime, [this] { return !m_jobs.empty() || m_ending; });
        --m_waiting;
        if (!hasJob || m_jobs.empty()) {
            --m_threads;
            m_changed.notify_all();
            return;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_running;
        lock.unlock();
        job();
        // What the job holds goes before a waiter is told it is done.
        job = nullptr;
        lock.lock();
        --m_running;
        m_changed.notify_all();
    }
}

} // namespace tabwright
