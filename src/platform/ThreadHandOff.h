// Work handed to another thread through Qt's thread pool or event queue.
// Debian's Qt is not built with the thread sanitizer, so the order its locks
// give is invisible to it and every such hand-over looks like a race. In
// thread-sanitized builds a hand-over tells the sanitizer that what the
// sending thread did happens before the job, and what the job did happens
// before a waiter's `collect()`; everywhere else all of this is nothing.
#pragma once

#include <memory>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define TABWRIGHT_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TABWRIGHT_THREAD_SANITIZER 1
#endif
#endif

#ifdef TABWRIGHT_THREAD_SANITIZER
extern "C" {
void __tsan_acquire(void *address);
void __tsan_release(void *address);
void AnnotateIgnoreWritesBegin(const char *file, int line);
void AnnotateIgnoreWritesEnd(const char *file, int line);
}
#endif

namespace ThreadHandOff {

// What a thread did before post() happens before what another thread does
// after a later collect(), as a lock the sanitizer cannot see would order it.
class Order
{
public:
    void post()
    {
#ifdef TABWRIGHT_THREAD_SANITIZER
        __tsan_release(this);
#endif
    }
    void collect()
    {
#ifdef TABWRIGHT_THREAD_SANITIZER
        __tsan_acquire(this);
#endif
    }
};

// Passes `job` to `queue` (a callable that hands it to QThreadPool::start,
// QMetaObject::invokeMethod with a queued connection, ...), which must not
// run it on this thread. When `finished` is given, the job posts to it as
// it ends, for a waiter to collect.
template<typename Job, typename Queue>
void send(Job &&job, Queue &&queue, Order *finished = nullptr)
{
#ifdef TABWRIGHT_THREAD_SANITIZER
    auto sent = std::make_shared<Order>();
    sent->post();
    // Qt's copies of the job into its queue are ordered by its own locks.
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    queue([sent, finished, job = std::forward<Job>(job)]() mutable {
        sent->collect();
        job();
        if (finished)
            finished->post();
    });
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
#else
    (void)finished;
    queue(std::forward<Job>(job));
#endif
}

// What this thread did with a block shared by a reference count (an image's
// pixels) happens before the block is freed, on whichever thread lets go of
// the last reference. Qt's count orders the two, and the sanitizer cannot
// see it: the test programs' race filter takes a free for an acquire of the
// block's own address, and this releases that address.
inline void doneWithSharedBlock(const void *block)
{
#ifdef TABWRIGHT_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(block));
#else
    (void)block;
#endif
}

} // namespace ThreadHandOff
