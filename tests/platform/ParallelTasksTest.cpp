#include "BusyThreadPool.h"
#include "TestSupport.h"
#include "tabwright/platform/ParallelTasks.h"


#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace tabwright;

// Every task runs once, also when every pool thread is busy elsewhere: the
// calling thread then runs them all itself instead of waiting for the pool.
TEST(ParallelTasks, RunsEveryTaskOnceEvenWhenThePoolIsBusy)
{
    WorkPool *pool = WorkPool::instance();
    std::vector<std::atomic<int>> runs(16);
    {
        TestSupport::BusyThreadPool busy;
        ParallelTasks::run(16, [&](int i) { ++runs[size_t(i)]; });
    }
    for (const std::atomic<int> &count : runs)
        EXPECT_EQ(count.load(), 1);

    // With a free pool too.
    std::vector<std::atomic<int>> again(5);
    ParallelTasks::run(5, [&](int i) { ++again[size_t(i)]; });
    ASSERT_TRUE(pool->waitForDone(TestSupport::kWaitMilliseconds));
    for (const std::atomic<int> &count : again)
        EXPECT_EQ(count.load(), 1);
}
