/*
 * Tests the helpers that run a block with its receiver later or elsewhere. A block can run after a
 * delay on the calling thread, with a handle for cancelling, or on the main thread, a given
 * QThread, a new background thread or a QThreadPool. Each of these either waits for the run or
 * returns at once. Delayed and queued runs on the main thread are only delivered while its event
 * loop turns, so tests poll through spinUntil rather than sleeping. Runs on other threads are
 * observed through atomics and the same polling, and threads started by a test are quit and joined
 * before they go out of scope.
 */
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTPerformBlock.h"
#include "tabwright/platform/ProgrammerError.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace tabwright;

using namespace BRTNSObject_Extension;

namespace {

// Runs the main event loop until `done` holds or `ms` have passed.
bool spinUntil(const std::function<bool()> &done, int ms = 3000)
{
    // processEvents handles events for at most 10 ms per pass; done is checked once more at the
    // end, so a condition met on the last pass still counts.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void spinFor(int ms)
{
    // The condition never holds, so this turns the event loop for the full time, giving a run that
    // must not happen the chance to show up.
    spinUntil([] { return false; }, ms);
}

QThread *mainThread()
{
    // The thread the application object lives in, used as the main thread the tests compare
    // against.
    return QCoreApplication::instance()->thread();
}

TEST(PerformBlockAfterDelay, RunsWithTheReceiverOnThisThreadAfterTheDelay)
{
    QTimer receiver; // any QObject; the block sees its own type
    QTimer *seen = nullptr;
    QThread *ranOn = nullptr;
    // The delay is told by the order of the timers due around it, which the
    // event loop keeps however late it gets to them.
    QStringList order;
    // Precise timers keep millisecond accuracy, so the 40 and 60 ms bounds are not coarsened
    // around the 50 ms run.
    QTimer::singleShot(40, Qt::PreciseTimer, &receiver, [&order] { order << "40 ms"; });
    // The delay is in seconds: 0.05 places the run at 50 ms, between the 40 and 60 ms timers.
    const PerformHandle handle = performBlockAfterDelay(&receiver, [&](QTimer *self) {
        seen = self;
        ranOn = QThread::currentThread();
        order << "block";
    }, 0.05);
    QTimer::singleShot(60, Qt::PreciseTimer, &receiver, [&order] { order << "60 ms"; });
    ASSERT_TRUE(handle);
    ASSERT_TRUE(spinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(seen, &receiver);
    EXPECT_EQ(ranOn, QThread::currentThread());
    EXPECT_EQ(order, QStringList({"40 ms", "block", "60 ms"}));
}

TEST(PerformBlockAfterDelay, OnlyTheReturnedHandleCancels)
{
    QObject receiver, otherTarget;
    int runs = 0;
    const auto count = [&](QObject *) { ++runs; };
    // Both runs are due after 20 ms and share the same function, so only their handles tell them
    // apart.
    const PerformHandle cancelled = performBlockAfterDelay(&receiver, count, 0.02);
    const PerformHandle kept = performBlockAfterDelay(&receiver, count, 0.02);

    // The same function, but not a handle of a scheduled run.
    cancelPreviousPerformRequestsWithTargetBlock(&receiver, std::make_shared<const TargetBlock>(count));
    // The right handle with another target, and null arguments.
    cancelPreviousPerformRequestsWithTargetBlock(&otherTarget, kept);
    cancelPreviousPerformRequestsWithTargetBlock(nullptr, kept);
    cancelPreviousPerformRequestsWithTargetBlock(&receiver, nullptr);
    cancelPreviousPerformRequestsWithTargetBlock(&receiver, cancelled);

    // The two were due at the same moment: once one has run, the other
    // would have too.
    ASSERT_TRUE(spinUntil([&] { return runs > 0; }));
    // After the first run, 50 more ms give the second run ample time to appear if it had not been
    // cancelled.
    spinFor(50);
    EXPECT_EQ(runs, 1);
    // Cancelling a run that is over changes nothing.
    cancelPreviousPerformRequestsWithTargetBlock(&receiver, kept);
}

TEST(PerformBlockAfterDelay, AReceiverDestroyedBeforehandIsNotCalled)
{
    auto receiver = std::make_unique<QObject>();
    bool ran = false;
    // The 10 ms run is still pending when its receiver is destroyed; 80 ms of event processing
    // would have delivered it.
    const PerformHandle handle = performBlockAfterDelay(receiver.get(), [&](QObject *) { ran = true; }, 0.01);
    receiver.reset();
    spinFor(80);
    EXPECT_FALSE(ran);
    // The call carries no expectation; the test only needs it to return, given a target that is
    // not a live object and a handle whose run never happened.
    cancelPreviousPerformRequestsWithTargetBlock(reinterpret_cast<QObject *>(0x1), handle);
}

TEST(PerformBlockAfterDelay, NothingIsScheduledForANullReceiverOrBlock)
{
    QObject receiver;
    // The explicit template argument is needed because nullptr cannot deduce the receiver type; a
    // null receiver or a null block yields an empty handle.
    EXPECT_FALSE(performBlockAfterDelay<QObject>(nullptr, [](QObject *) {}, 0));
    EXPECT_FALSE(performBlockAfterDelay(&receiver, nullptr, 0));
    const QStringList modes = {QStringLiteral("NSDefaultRunLoopMode")};
    bool ran = false;
    // The modes variant still schedules with a list of mode names, and a zero delay runs once the
    // loop turns.
    EXPECT_TRUE(performBlockAfterDelayInModes(&receiver, [&](QObject *) { ran = true; }, 0, modes));
    EXPECT_TRUE(spinUntil([&] { return ran; }));
}

TEST(PerformBlockAfterDelay, ABlockMayScheduleAnotherFromItsRun)
{
    QObject receiver;
    int runs = 0;
    performBlockAfterDelay(&receiver, [&](QObject *self) {
        ++runs;
        // Scheduling from inside a running block must be accepted; the count reaches 2 only if the
        // inner request runs too.
        performBlockAfterDelay(self, [&](QObject *) { ++runs; }, 0);
    }, 0);
    EXPECT_TRUE(spinUntil([&] { return runs == 2; }));
}

TEST(PerformBlockOnMainThread, WaitingOnTheMainThreadRunsAtOnce)
{
    QObject receiver;
    bool ran = false;
    // Waiting from the main thread itself runs the block before the call returns.
    performBlockOnMainThreadWaitUntilDone(&receiver, [&](QObject *) { ran = true; }, true);
    EXPECT_TRUE(ran);

    bool queued = false;
    // Without waiting, the block is queued and runs only once the event loop turns.
    performBlockOnMainThreadWaitUntilDoneModes(&receiver, [&](QObject *) { queued = true; }, false, {});
    EXPECT_FALSE(queued);
    EXPECT_TRUE(spinUntil([&] { return queued; }));
}

TEST(PerformBlockOnMainThread, AWorkerWaitsUntilTheMainThreadRanTheBlock)
{
    QObject receiver;
    std::atomic<QThread *> ranOn = nullptr;
    std::atomic<bool> returned = false, ranBeforeReturn = false;
    // The worker blocks until the main thread has run the block, so the main thread must keep its
    // event loop turning through spinUntil or the two would wait on each other.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        performBlockOnMainThreadWaitUntilDone(&receiver, [&](QObject *) {
            QThread::msleep(30);
            ranOn = QThread::currentThread();
        }, true);
        // Read right after the waiting call returns, so it is set only if the 30 ms block had
        // finished by then.
        ranBeforeReturn = ranOn.load() != nullptr;
        returned = true;
    }));
    worker->start();
    ASSERT_TRUE(spinUntil([&] { return returned.load(); }));
    // Joins the worker before the locals its lambda captures go out of scope.
    ASSERT_TRUE(worker->wait(TestSupport::kWaitMilliseconds));
    EXPECT_EQ(ranOn.load(), mainThread());
    EXPECT_TRUE(ranBeforeReturn);
}

TEST(PerformBlockOnThread, RunsOnTheGivenThreadAndWaitsWhenAsked)
{
    QThread thread;
    thread.start();
    QObject receiver;
    QThread *ranOn = nullptr;
    // With waiting, the block has run on the given thread by the time the call returns.
    performBlockOnThreadWaitUntilDone(&receiver, [&](QObject *) { ranOn = QThread::currentThread(); }, &thread, true);
    EXPECT_EQ(ranOn, &thread);

    std::atomic<QThread *> queuedOn = nullptr;
    performBlockOnThreadWaitUntilDone(&receiver, [&](QObject *) { queuedOn = QThread::currentThread(); },
                                      &thread, false);
    // Without waiting, the result is polled until the thread has run the block.
    EXPECT_TRUE(spinUntil([&] { return queuedOn.load() != nullptr; }));
    EXPECT_EQ(queuedOn.load(), &thread);
    // Quit and join before destruction: a QThread destroyed while still running aborts the
    // program.
    thread.quit();
    ASSERT_TRUE(thread.wait(TestSupport::kWaitMilliseconds));

    // A thread that no longer runs cannot be waited on: nothing runs.
    bool ran = false;
    // The thread has finished, so the waiting call returns without running the block instead of
    // blocking forever.
    performBlockOnThreadWaitUntilDone(&receiver, [&](QObject *) { ran = true; }, &thread, true);
    EXPECT_FALSE(ran);
}

TEST(PerformBlockOnThread, AnExceptionOfAWaitedBlockReachesTheCaller)
{
    QThread thread;
    thread.start();
    QObject receiver;
    // Waiting carries the block's exception from the other thread back to this caller.
    EXPECT_THROW(performBlockOnThreadWaitUntilDone(&receiver, [](QObject *) {
        throw std::runtime_error("failed");
    }, &thread, true), std::runtime_error);
    thread.quit();
    ASSERT_TRUE(thread.wait(TestSupport::kWaitMilliseconds));
}

TEST(PerformBlockInBackground, RunsOnANewThread)
{
    QObject receiver;
    std::atomic<QThread *> ranOn = nullptr;
    std::atomic<QObject *> seen = nullptr;
    performBlockInBackground(&receiver, [&](QObject *self) {
        seen = self;
        ranOn = QThread::currentThread();
    });
    ASSERT_TRUE(spinUntil([&] { return ranOn.load() != nullptr; }));
    // Any thread but the main one passes; the test does not pin down which.
    EXPECT_NE(ranOn.load(), mainThread());
    EXPECT_EQ(seen.load(), &receiver);
}

TEST(PerformBlockOnQueue, ANullQueueIsRefused)
{
    QObject receiver;
    for (bool wait : {true, false}) {
        try {
            // A null pool is rejected with the same error whether or not the call would wait.
            performBlockOnQueueWaitUntilDone(&receiver, [](QObject *) {}, nullptr, wait);
            ADD_FAILURE() << "no exception";
        } catch (const ProgrammerError &error) {
            EXPECT_EQ(error.name(), "NSInvalidArgumentException");
            EXPECT_EQ(error.reason(), "aQueue is NULL (in 'performBlockOnQueueWaitUntilDone')");
        }
    }
}

TEST(PerformBlockOnQueue, RunsOnThePoolAndWaitsWhenAsked)
{
    QThreadPool pool;
    QObject receiver;
    QThread *ranOn = nullptr;
    // The waited block sleeps 20 ms, so a non-null ranOn right after the call shows that the call
    // waited.
    performBlockOnQueueWaitUntilDone(&receiver, [&](QObject *) {
        QThread::msleep(20);
        ranOn = QThread::currentThread();
    }, &pool, true);
    ASSERT_NE(ranOn, nullptr);
    EXPECT_NE(ranOn, mainThread());

    std::atomic<int> runs = 0;
    for (int i = 0; i < 8; ++i)
        performBlockOnQueueWaitUntilDone(&receiver, [&](QObject *) { ++runs; }, &pool, false);
    // The unwaited runs are joined through the pool itself before their count is read.
    ASSERT_TRUE(pool.waitForDone(TestSupport::kWaitMilliseconds));
    EXPECT_EQ(runs.load(), 8);

    EXPECT_THROW(performBlockOnQueueWaitUntilDone(&receiver, [](QObject *) {
        throw std::runtime_error("failed");
    }, &pool, true), std::runtime_error);
}

TEST(PerformBlockOnQueue, AWaitFromInsideABusyPoolDoesNotDeadlock)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QObject receiver;
    std::atomic<bool> innerRan = false;
    // The pool has one thread, and the outer block holds it while waiting on the inner one; a
    // plain queue-and-wait could never return here, so reaching the check is the test.
    performBlockOnQueueWaitUntilDone(&receiver, [&](QObject *self) {
        performBlockOnQueueWaitUntilDone(self, [&](QObject *) { innerRan = true; }, &pool, true);
    }, &pool, true);
    EXPECT_TRUE(innerRan.load());
}

} // namespace
