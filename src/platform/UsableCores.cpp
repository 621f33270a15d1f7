/*
 * Takes the core count from the affinity mask and subtracts the other runnable tasks read from
 * /proc/loadavg. threadsOf() then keeps the result between half the cores (at least two) and all
 * of them.
 */
#include "tabwright/platform/UsableCores.h"

#include <QThread>

#include <algorithm>
#include <cstdio>

#include <sched.h>

namespace tabwright {

namespace UsableCores {

int allowed()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // If the affinity call fails, Qt's ideal thread count is used instead.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, QThread::idealThreadCount());
}

int freeOf(int allowedCores, int runnable)
{
    // Example: 8 cores and 4 runnable tasks, the caller among them, leave 5 free; 20 runnable
    // would go below 1 and is clamped to 1.
    return std::clamp(allowedCores - std::max(0, runnable - 1), 1, std::max(1, allowedCores));
}

int freeNow()
{
    const int cores = allowed();
    // The fourth field of the load line: tasks ready to run now / all tasks.
    FILE *file = std::fopen("/proc/loadavg", "r");
    if (!file)
        return cores;
    double load[3] = {};
    int runnable = 0;
    int total = 0;
    // If any field fails to parse, the load is treated as none, so every allowed core counts as
    // free.
    const bool read = std::fscanf(file, "%lf %lf %lf %d/%d", &load[0], &load[1], &load[2], &runnable, &total) == 5;
    std::fclose(file);
    return read ? freeOf(cores, runnable) : cores;
}

int threadsOf(int allowedCores, int freeCores)
{
    const int cores = std::max(1, allowedCores);
    // Example: 8 cores and 1 free give least 4, so 4 threads; with 1 core, least is min(1, 2),
    // which is 1.
    const int least = std::min(cores, std::max(2, cores / 2));
    return std::clamp(freeCores, least, cores);
}

int threadsNow()
{
    return threadsOf(allowed(), freeNow());
}

} // namespace UsableCores

} // namespace tabwright
