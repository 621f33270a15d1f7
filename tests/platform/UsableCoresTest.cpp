// Work spread over cores gets the cores other work leaves free, never more
// than the process may use, and on a busy machine at least half of them.
#include "tabwright/platform/UsableCores.h"
#include "TestSupport.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <sched.h>

using namespace tabwright;

TEST(UsableCores, FreeCoresAreTheAllowedOnesLessTheOtherRunnableTasks)
{
    struct Case
    {
        int allowed;
        int runnable;   // the caller's thread among them
        int expected;
    };
    const Case cases[] = {
        {8, 1, 8},    // a quiet machine: every core
        {8, 0, 8},    // a count taken before the caller ran again
        {8, 4, 5},    // three others ready to run
        {8, 9, 1},    // a core's worth of work each: one thread
        {8, 40, 1},   // far busier than the machine
        {1, 1, 1},
        {2, 3, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UsableCores::freeOf(c.allowed, c.runnable), c.expected) << c.allowed << " cores, " << c.runnable;
}

TEST(UsableCores, ABusyMachineGetsFewerThreadsButAtLeastHalfItsCores)
{
    struct Case
    {
        int allowed;
        int free;
        int expected;
    };
    const Case cases[] = {
        {8, 8, 8},   // a quiet machine: every core
        {8, 5, 5},   // some busy: the free ones
        {8, 1, 4},   // every core busy: half of them
        {8, 64, 8},  // never more than allowed
        {2, 1, 2},   // two cores: never one thread alone
        {3, 1, 2},
        {1, 1, 1},
        {0, 1, 1},   // an affinity that could not be read
    };
    for (const Case &c : cases)
        EXPECT_EQ(UsableCores::threadsOf(c.allowed, c.free), c.expected) << c.allowed << " cores, " << c.free;
}

TEST(UsableCores, NeverMoreThanTheAffinityAllows)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(UsableCores::allowed(), CPU_COUNT(&set));
    const int free = UsableCores::freeNow();
    EXPECT_GE(free, 1);
    EXPECT_LE(free, UsableCores::allowed());
    EXPECT_GE(UsableCores::threadsNow(), std::min(2, UsableCores::allowed()));
    EXPECT_LE(UsableCores::threadsNow(), UsableCores::allowed());
}

// Threads of this test spinning on every allowed core: a machine as busy as
// it can be. A count of the ready tasks is taken at one moment, so a few
// looks are allowed before the spinning threads all show.
TEST(UsableCores, UnderLoadFewerThreadsThanAllowed)
{
    const int allowed = UsableCores::allowed();
    if (allowed < 2)
        GTEST_SKIP() << "one core: there is no fewer";
    std::atomic<bool> stop{false};
    std::atomic<int> spinning{0};
    std::vector<std::thread> spinners;
    for (int i = 0; i < allowed; ++i)
        spinners.emplace_back([&] {
            ++spinning;
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    for (const QDeadlineTimer started(TestSupport::kWaitMilliseconds); spinning.load() < allowed;) {
        if (started.hasExpired()) {
            ADD_FAILURE() << spinning.load() << " of " << allowed << " spinners started";
            break;
        }
        std::this_thread::yield();
    }
    // Half of the cores, where that is fewer than all of them.
    const int halfOfThem = std::min(allowed, std::max(2, allowed / 2));
    int fewestFree = allowed;
    int fewestThreads = allowed;
    for (const QDeadlineTimer deadline(3000); !deadline.hasExpired() && (fewestFree > 1 || fewestThreads > halfOfThem);) {
        fewestFree = std::min(fewestFree, UsableCores::freeNow());
        fewestThreads = std::min(fewestThreads, UsableCores::threadsNow());
    }
    stop = true;
    for (std::thread &spinner : spinners)
        spinner.join();
    EXPECT_EQ(fewestFree, 1);
    EXPECT_EQ(fewestThreads, halfOfThem);
}
