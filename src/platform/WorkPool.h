// The threads the application's own work runs on: the pieces of a read, a
// sort or a write, and values let go in the background. Qt's global pool is
// left to Qt, whose raster engine fills large areas on it and waits for the
// pieces: a paint during long work of ours would otherwise wait for one of
// our pieces to end (seconds on a busy machine).
//
// Not a QThreadPool: when the system cannot make a thread (the address space
// used up under a limit), Qt's pool counts the thread all the same and loses
// its job, so that waiting for the pool never ends. Here a job that no
// thread can take is refused with std::bad_alloc, and the caller does it
// itself. Threads are made as jobs come, up to one per core, and end after
// a while without work. instance() is the application's pool, which at exit
// waits for the jobs under way; tests make pools of their own.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace tabwright {

class WorkPool
{
public:
    // Makes a thread that runs `run`; throws when the system makes none.
    using ThreadStart = std::function<void(std::function<void()> run)>;

    static WorkPool *instance();
    // A pool of its own, of at most `maxThreads` threads made by `startThread`
    // (tests make threads fail with it).
    WorkPool(int maxThreads, ThreadStart startThread);
    ~WorkPool();

    // Hands `job` to a free thread (made if needed and allowed). Throws
    // std::bad_alloc when no thread is there to take it and none can be made.
    void start(std::function<void()> job);
    int maxThreadCount() const { return m_maxThreads; }
    // Returns once no job is waiting or running.
    void waitForDone();
    // The same for at most `milliseconds`: false when work is still under
    // way then.
    bool waitForDone(int milliseconds);

    WorkPool(const WorkPool &) = delete;
    WorkPool &operator=(const WorkPool &) = delete;

private:
    void work();

    const int m_maxThreads;
    const ThreadStart m_startThread;
    std::mutex m_mutex;
    std::condition_variable m_jobAdded;
    std::condition_variable m_changed;   // a job ended, or a thread
    std::deque<std::function<void()>> m_jobs;
    int m_threads = 0;
    int m_waiting = 0;
    int m_running = 0;
    bool m_ending = false;
};

} // namespace tabwright
