// Work spread over cores gets the cores other work leaves free, and never
// fewer than one nor more than the process may use.
#include "tabwright/platform/UsableCores.h"

#include <gtest/gtest.h>

#include <sched.h>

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

TEST(UsableCores, NeverMoreThanTheAffinityAllows)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(UsableCores::allowed(), CPU_COUNT(&set));
    const int free = UsableCores::freeNow();
    EXPECT_GE(free, 1);
    EXPECT_LE(free, UsableCores::allowed());
}
