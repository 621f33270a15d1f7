// A job that no thread can take is refused, so that the caller does it
// itself: kept in the queue it would never run, and whatever it was to let
// go (a replaced file's descriptor, say) would stay held.
#include "tabwright/platform/WorkPool.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QSemaphore>

#include <atomic>
#include <cerrno>
#include <new>
#include <system_error>
#include <thread>

using namespace tabwright;

namespace {

// Makes threads while `allowed` says so, else fails as the system does when
// it has no room for another.
WorkPool::ThreadStart threadsWhile(const std::atomic<bool> &allowed, std::atomic<int> &made)
{
    return [&allowed, &made](std::function<void()> run) {
        if (!allowed)
            throw std::system_error(EAGAIN, std::generic_category(), "no thread");
        ++made;
        std::thread(std::move(run)).detach();
    };
}

TEST(WorkPool, AJobNoThreadCanTakeIsRefusedAndNeverRunsLater)
{
    std::atomic<bool> allowed = false;
    std::atomic<int> made = 0;
    WorkPool pool(2, threadsWhile(allowed, made));
    std::atomic<int> refusedRuns = 0;
    EXPECT_THROW(pool.start([&refusedRuns] { ++refusedRuns; }), std::bad_alloc) << "no thread, and none can be made";

    // Threads can be made again: the next job runs, the refused one does not.
    allowed = true;
    std::atomic<int> laterRuns = 0;
    pool.start([&laterRuns] { ++laterRuns; });
    ASSERT_TRUE(pool.waitForDone(TestSupport::kWaitMilliseconds));
    EXPECT_EQ(laterRuns.load(), 1);
    EXPECT_EQ(refusedRuns.load(), 0) << "the caller did the refused job";
}

TEST(WorkPool, AJobWaitsForABusyThreadWhenNoOtherCanBeMade)
{
    std::atomic<bool> allowed = true;
    std::atomic<int> made = 0;
    QSemaphore started;
    QSemaphore release; // outlives the pool, which waits for its job
    WorkPool pool(4, threadsWhile(allowed, made));
    pool.start([&] {
        started.release();
        TestSupport::passGate(release);
    });
    ASSERT_TRUE(TestSupport::passGate(started));
    allowed = false;
    std::atomic<int> runs = 0;
    EXPECT_NO_THROW(pool.start([&runs] { ++runs; })) << "a thread of the pool takes it once free";
    release.release();
    ASSERT_TRUE(pool.waitForDone(TestSupport::kWaitMilliseconds));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(made.load(), 1);
}

} // namespace
