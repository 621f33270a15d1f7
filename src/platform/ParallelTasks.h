// Runs a few independent tasks on Qt's global thread pool and the calling
// thread, and returns when all are done: the pieces of a sort or of a file
// read on every core.
#pragma once

#include <QThreadPool>

#include <latch>

namespace ParallelTasks {

// task(0) .. task(count - 1); task(0) runs on the calling thread.
template<typename Task>
void run(int count, Task task)
{
    if (count <= 1) {
        if (count == 1)
            task(0);
        return;
    }
    std::latch done(count - 1);
    for (int i = 1; i < count; ++i) {
        QThreadPool::globalInstance()->start([&, i] {
            task(i);
            done.count_down();
        });
    }
    task(0);
    done.wait();
}

} // namespace ParallelTasks
