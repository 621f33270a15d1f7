#include "tabwright/platform/DrawingThreads.h"

#include "tabwright/platform/AddressSpaceReserve.h"
#include "tabwright/platform/ThreadHandOff.h"

#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace tabwright {

namespace {

// Each task keeps its thread until every task has one, so that each runs on
// a thread of its own; a task the pool lost (no thread to be had) keeps the
// others only for a moment.
struct Gate
{
    explicit Gate(int count) : count(count) {}
    const int count;
    std::atomic<int> arrived{0};
    QSemaphore open;
};

constexpr int kLongestWaitMilliseconds = 1000;

} // namespace

void DrawingThreads::makeReady()
{
    AddressSpaceReserve::keepHeapArenasFew();
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const auto gate = std::make_shared<Gate>(pool->maxThreadCount());
    for (int i = 0; i < gate->count; ++i) {
        ThreadHandOff::send(
            [gate] {
                if (gate->arrived.fetch_add(1) + 1 == gate->count)
                    gate->open.release(gate->count);
                gate->open.tryAcquire(1, kLongestWaitMilliseconds);
            },
            [pool](auto &&job) { pool->start(std::move(job)); });
    }
}

} // namespace tabwright
