// Running a block with its receiver later, on the main thread, on another
// thread, on a new background thread or on a thread pool. The block gets the
// receiver as its one argument, on the thread the function names.
//
// The receiver is watched, not owned: a receiver destroyed before its block
// runs makes the block not run. The block is owned by the scheduled run
// until it has run. A delayed run is cancelled only through the handle its
// scheduling returned. Threads that receive blocks must run an event loop.
// Run-loop modes have no Qt equivalent: the "modes" forms accept them and
// behave as the plain forms (a delayed block may thus run while a modal
// dialog or a menu runs its own event loop).
#pragma once

#include <QObject>
#include <QStringList>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

class QThread;
class QThreadPool;

namespace BRTNSObject_Extension {

using TargetBlock = std::function<void(QObject *receiver)>;

// The scheduled copy of a delayed block; cancelling matches this very copy.
// Null when nothing was scheduled.
using PerformHandle = std::shared_ptr<const TargetBlock>;

template<class Receiver>
using BlockFor = std::type_identity_t<std::function<void(Receiver *)>>;

// Runs `block` with `self`; an empty block is ignored. Every form below runs
// its block through this one step.
void invokeTargetBlock(QObject *self, const TargetBlock &block);

namespace detail {

template<class Receiver>
TargetBlock targetBlock(std::function<void(Receiver *)> block)
{
    if (!block)
        return {};
    if constexpr (std::is_same_v<Receiver, QObject>)
        return block;
    else
        return [block = std::move(block)](QObject *receiver) { block(static_cast<Receiver *>(receiver)); };
}

PerformHandle performAfterDelay(QObject *self, TargetBlock block, double delay);
void performOnThread(QObject *self, TargetBlock block, QThread *thread, bool wait);
void performOnMainThread(QObject *self, TargetBlock block, bool wait);
void performInBackground(QObject *self, TargetBlock block);
void performOnQueue(QObject *self, TargetBlock block, QThreadPool *queue, bool wait);

} // namespace detail

// Runs the block on the current thread's event loop after `delay` seconds.
// Returns the handle that cancels it.
template<std::derived_from<QObject> Receiver>
PerformHandle performBlockAfterDelay(Receiver *self, BlockFor<Receiver> block, double delay)
{
    return detail::performAfterDelay(self, detail::targetBlock(std::move(block)), delay);
}

template<std::derived_from<QObject> Receiver>
PerformHandle performBlockAfterDelayInModes(Receiver *self, BlockFor<Receiver> block, double delay,
                                            const QStringList &modes)
{
    Q_UNUSED(modes);
    return performBlockAfterDelay(self, std::move(block), delay);
}

// Runs the block on the main thread. When waiting, the caller blocks until it
// has run; called on the main thread, it runs at once.
template<std::derived_from<QObject> Receiver>
void performBlockOnMainThreadWaitUntilDone(Receiver *self, BlockFor<Receiver> block, bool wait)
{
    detail::performOnMainThread(self, detail::targetBlock(std::move(block)), wait);
}

template<std::derived_from<QObject> Receiver>
void performBlockOnMainThreadWaitUntilDoneModes(Receiver *self, BlockFor<Receiver> block, bool wait,
                                                const QStringList &modes)
{
    Q_UNUSED(modes);
    performBlockOnMainThreadWaitUntilDone(self, std::move(block), wait);
}

// Runs the block on `thread`'s event loop; when waiting, the caller blocks
// until it has run (at once when `thread` is the current thread). Waiting on
// a thread that does not run sets nothing in motion and returns.
template<std::derived_from<QObject> Receiver>
void performBlockOnThreadWaitUntilDone(Receiver *self, BlockFor<Receiver> block, QThread *thread, bool wait)
{
    detail::performOnThread(self, detail::targetBlock(std::move(block)), thread, wait);
}

template<std::derived_from<QObject> Receiver>
void performBlockOnThreadWaitUntilDoneModes(Receiver *self, BlockFor<Receiver> block, QThread *thread,
                                            bool wait, const QStringList &modes)
{
    Q_UNUSED(modes);
    performBlockOnThreadWaitUntilDone(self, std::move(block), thread, wait);
}

// Runs the block on a new thread of its own.
template<std::derived_from<QObject> Receiver>
void performBlockInBackground(Receiver *self, BlockFor<Receiver> block)
{
    detail::performInBackground(self, detail::targetBlock(std::move(block)));
}

// Runs the block on a thread of `queue`. When waiting and the pool has no
// free thread, it runs on the caller's thread instead, so that a wait from
// inside the pool cannot deadlock. A null queue raises
// NSInvalidArgumentException.
template<std::derived_from<QObject> Receiver>
void performBlockOnQueueWaitUntilDone(Receiver *self, BlockFor<Receiver> block, QThreadPool *queue, bool wait)
{
    detail::performOnQueue(self, detail::targetBlock(std::move(block)), queue, wait);
}

// Cancels the pending delayed run of `block` (a handle returned by
// performBlockAfterDelay() on this thread) for `target`; anything else,
// including a null target or handle, cancels nothing.
void cancelPreviousPerformRequestsWithTargetBlock(const QObject *target, const PerformHandle &block);

} // namespace BRTNSObject_Extension
