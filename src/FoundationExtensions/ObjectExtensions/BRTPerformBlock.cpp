/*
 * Runs a receiver's block later on this thread, on a given thread, on the main thread, on a new
 * thread or on a thread pool, every path ending in invokeTargetBlock. Delayed runs sit in a
 * per-thread list keyed by their single-shot timer; a timeout finds and unlists its entry before
 * running it, and cancelling removes matching entries and stops their timers. Cross-thread runs go
 * through ThreadHandOff with a posting function. A waiting run keeps any exception in a WaitedRun
 * and rethrows it on the caller's thread. Receivers are watched through QPointer, so a destroyed
 * receiver skips its block.
 */
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTPerformBlock.h"

#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/ThreadHandOff.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

using namespace tabwright;

namespace BRTNSObject_Extension {

namespace {

// Delayed runs pending on this thread, so that a handle can find its timer.
// Only this thread's event loop fires or cancels them.
struct DelayedPerform
{
    const QObject *target; // identity for cancelling, even once destroyed
    QPointer<QObject> receiver;
    PerformHandle block;
    QTimer *timer;
};

std::vector<DelayedPerform> &pendingDelayedPerforms()
{
    // Each thread has its own list; a timer is created without a parent on the scheduling thread,
    // so its timeout arrives on that same thread and finds its entry here, while a cancel from
    // another thread finds nothing.
    thread_local std::vector<DelayedPerform> pending;
    return pending;
}

void fireDelayedPerform(QTimer *timer)
{
    std::vector<DelayedPerform> &pending = pendingDelayedPerforms();
    const auto found = std::find_if(pending.begin(), pending.end(),
                                    [timer](const DelayedPerform &entry) { return entry.timer == timer; });
    // A timer that is no longer listed runs nothing.
    if (found == pending.end())
        return;
    // Unlisted before running, so the block may schedule or cancel freely.
    const DelayedPerform entry = std::move(*found);
    pending.erase(found);
    // deleteLater, not delete, because this runs inside the timer's own timeout emission.
    timer->deleteLater();
    if (entry.receiver)
        invokeTargetBlock(entry.receiver, *entry.block);
}

std::chrono::milliseconds delayInterval(double seconds)
{
    if (!(seconds > 0)) // also NaN
        return std::chrono::milliseconds(0);
    const double ms = std::min(seconds * 1000.0, double(std::numeric_limits<int>::max()));
    return std::chrono::milliseconds(std::llround(ms));
}

bool isCurrentThread(const QThread *thread)
{
    return thread == QThread::currentThread();
}

// Runs on the caller's thread, keeping an exception for the waiting caller.
struct WaitedRun
{
    // Carries the block's exception from the thread that ran it back to the thread waiting for it.
    std::exception_ptr failure;

    void run(QObject *receiver, const TargetBlock &block)
    {
        try {
            if (receiver)
                invokeTargetBlock(receiver, block);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    void rethrow() const
    {
        if (failure)
            std::rethrow_exception(failure);
    }
};

} // namespace

// An empty std::function is skipped instead of being called, which would throw
// std::bad_function_call.
void invokeTargetBlock(QObject *self, const TargetBlock &block)
{
    if (block)
        block(self);
}

void cancelPreviousPerformRequestsWithTargetBlock(const QObject *target, const PerformHandle &block)
{
    if (!target || !block)
        return;
    std::vector<DelayedPerform> &pending = pendingDelayedPerforms();
    // Matching is by the handle's address, not by the block's contents, and by the raw target
    // address, so a destroyed target can still be cancelled; a stopped timer never fires and is
    // deleted later.
    std::erase_if(pending, [&](const DelayedPerform &entry) {
        if (entry.target != target || entry.block != block)
            return false;
        entry.timer->stop();
        entry.timer->deleteLater();
        return true;
    });
}

namespace detail {

PerformHandle performAfterDelay(QObject *self, TargetBlock block, double delay)
{
    // Nothing scheduled yields a null handle, which cancelling ignores.
    if (!self || !block)
        return {};
    // The list and the caller share this one copy; its address is what cancelling compares.
    auto handle = std::make_shared<const TargetBlock>(std::move(block));
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    // The timer is also the connection's context, so the slot runs on its thread and disconnects
    // when it is deleted.
    QObject::connect(timer, &QTimer::timeout, timer, [timer] { fireDelayedPerform(timer); });
    // The raw pointer is the identity for cancelling; the QPointer tells whether the receiver
    // still exists when the timer fires.
    pendingDelayedPerforms().push_back({self, self, handle, timer});
    timer->start(delayInterval(delay));
    return handle;
}

void performOnThread(QObject *self, TargetBlock block, QThread *thread, bool wait)
{
    if (!self)
        return;
    if (!thread) {
        qWarning("performBlockOnThreadWaitUntilDone: no thread given; the block does not run");
        return;
    }
    // A blocking queued call to the current thread would deadlock, so a wait from that thread runs
    // the block directly.
    if (wait && isCurrentThread(thread)) {
        invokeTargetBlock(self, block);
        return;
    }
    const QCoreApplication *app = QCoreApplication::instance();
    const bool isMainThread = app && app->thread() == thread;
    // A thread other than the application's that is not running would never take the blocking
    // call, and the caller would wait forever.
    if (wait && !isMainThread && !thread->isRunning()) {
        qWarning("performBlockOnThreadWaitUntilDone: the thread does not run; the block does not run");
        return;
    }

    // Queued calls need a context object living in the target thread.
    auto *context = new QObject;
    context->moveToThread(thread);
    QPointer<QObject> receiver(self);
    if (!wait) {
        ThreadHandOff::send(
            [context, receiver, block = std::move(block)] {
                context->deleteLater();
                if (receiver)
                    invokeTargetBlock(receiver, block);
            },
            [context](auto &&job) { QMetaObject::invokeMethod(context, std::move(job), Qt::QueuedConnection); });
        return;
    }
    // The job refers to these locals by reference; the blocking connection holds the caller until
    // the job has run, and the caller then collects the order.
    WaitedRun waited;
    ThreadHandOff::Order finished;
    ThreadHandOff::send(
        [&] {
            context->deleteLater();
            waited.run(receiver, block);
        },
        [context](auto &&job) { QMetaObject::invokeMethod(context, std::move(job), Qt::BlockingQueuedConnection); },
        &finished);
    finished.collect();
    waited.rethrow();
}

void performOnMainThread(QObject *self, TargetBlock block, bool wait)
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application nothing can be posted: a waiting call runs on the caller's thread, a
    // non-waiting one is dropped with a warning.
    if (!app) {
        if (wait)
            invokeTargetBlock(self, block);
        else
            qWarning("performBlockOnMainThreadWaitUntilDone: no application; the block does not run");
        return;
    }
    performOnThread(self, std::move(block), app->thread(), wait);
}

void performInBackground(QObject *self, TargetBlock block)
{
    if (!self)
        return;
    QPointer<QObject> receiver(self);
    // The block moves into the new thread's function, which runs once when it starts.
    QThread *thread = QThread::create([receiver, block = std::move(block)] {
        if (receiver)
            invokeTargetBlock(receiver, block);
    });
    thread->setObjectName(QStringLiteral("BRTPerformBlockInBackground"));
    // Cleaned up by the main event loop, whatever the caller's thread runs.
    if (const QCoreApplication *app = QCoreApplication::instance())
        thread->moveToThread(app->thread());
    // The thread object deletes itself once its function has returned.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void performOnQueue(QObject *self, TargetBlock block, QThreadPool *queue, bool wait)
{
    if (!self)
        return;
    if (!queue) {
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("aQueue is NULL (in '%1')").arg(u"performBlockOnQueueWaitUntilDone"));
    }
    QPointer<QObject> receiver(self);
    // start() queues the job even when every pool thread is busy.
    if (!wait) {
        ThreadHandOff::send(
            [receiver, block = std::move(block)] {
                if (receiver)
                    invokeTargetBlock(receiver, block);
            },
            [queue](auto &&job) { queue->start(std::move(job)); });
        return;
    }
    WaitedRun waited;
    QSemaphore done;
    ThreadHandOff::Order finished;
    // tryStart runs the job only if a pool thread is free; otherwise it returns false and the job
    // never runs there.
    bool started = false;
    ThreadHandOff::send(
        [&] {
            waited.run(receiver, block);
            finished.post();
            done.release();
        },
        [&](auto &&job) { started = queue->tryStart(std::move(job)); });
    if (started) {
        // The job releases the semaphore after running, so acquiring waits for it on the pool
        // thread.
        done.acquire();
        finished.collect();
    } else
        waited.run(receiver, block);
    waited.rethrow();
}

} // namespace detail

} // namespace BRTNSObject_Extension
