// Runs a few independent tasks on the work pool (WorkPool.h) and the calling
// thread, and returns when all are done: the pieces of a sort or of a file
// read on every core.
#pragma once

#include "tabwright/platform/WorkPool.h"

#include <atomic>
#include <exception>
#include <latch>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace tabwright {

namespace ParallelTasks {

// task(0) .. task(count - 1). The calling thread takes every task that no
// pool thread has taken yet, so a pool that is busy (or a call from inside
// the pool) only makes it slower, never stuck.
template<typename Task>
void run(int count, Task task)
{
    if (count <= 1) {
        if (count == 1)
            task(0);
        return;
    }
    struct Shared
    {
        explicit Shared(int count) : claimed(size_t(count)), done(count) {}
        std::vector<std::atomic<bool>> claimed;
        std::latch done;   // counts finished tasks
    };
    const auto shared = std::make_shared<Shared>(count);
    // A pool thread that starts after every task was claimed finds nothing
    // to do and touches only `shared`, which it keeps alive.
    const auto runIfFree = [&task](Shared &state, int i) {
        if (!state.claimed[size_t(i)].exchange(true)) {
            task(i);
            state.done.count_down();
        }
    };
    // A task that cannot be handed to the pool (no memory for it) is done
    // here like every task no pool thread took; leaving by the exception
    // would leave the tasks handed over with `task` gone.
    try {
        for (int i = 1; i < count; ++i)
            WorkPool::instance()->start([shared, runIfFree, i] { runIfFree(*shared, i); });
    } catch (const std::bad_alloc &) {
    }
    for (int i = 0; i < count; ++i)
        runIfFree(*shared, i);
    shared->done.wait();
}

// As run(), for tasks that may throw (a failure to allocate, a broken
// contract): a task's exception ends that task only, and the first one is
// thrown again on the calling thread once every task is done.
template<typename Task>
void runRethrowingFirstError(int count, Task task)
{
    std::mutex lock;
    std::exception_ptr first;
    run(count, [&](int i) {
        try {
            task(i);
        } catch (...) {
            const std::lock_guard<std::mutex> locked(lock);
            if (!first)
                first = std::current_exception();
        }
    });
    if (first)
        std::rethrow_exception(first);
}

} // namespace ParallelTasks

} // namespace tabwright
