/*
 * Checks OrderedPipeline::run with slotCount slots and three callbacks. The first fills a slot
 * with the next piece and answers false when there are none. The second makes the slot's result,
 * on a pool thread or the caller. The third consumes slots in the order they were filled, always
 * on the calling thread, and answering false stops the run, so run answers false. The tests cover
 * order and thread of consumption, an early stop, a pool with no free thread, and an exception
 * thrown while making. Each test waits for the pool to go idle before it ends.
 */
#include "BusyThreadPool.h"
#include "TestSupport.h"
#include "tabwright/platform/OrderedPipeline.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace tabwright;

namespace {

// Pieces 0 ..< count, each made into its slot as its square; answers the
// pieces in the order consumed (stopping after `stopAfter` when given) and
// what run() answered.
struct Outcome
{
    std::vector<qint64> consumed;
    bool finished = false;
    bool consumedOffTheCallingThread = false;
};

// Filling takes the next piece number, making squares it, and consuming checks the square and
// records the piece.
Outcome runSquares(qint64 count, int slotCount, qint64 stopAfter = -1)
{
    struct Slot
    {
        qint64 piece = 0;
        qint64 square = 0;
    };
    // Cells are indexed by the slot numbers the pipeline hands to the callbacks.
    std::vector<Slot> cells(static_cast<size_t>(slotCount));
    Outcome outcome;
    QThread *caller = QThread::currentThread();
    qint64 next = 0;
    outcome.finished = OrderedPipeline::run(
        slotCount,
        [&](int slot) {
            if (next == count)
                return false;
            cells[size_t(slot)].piece = next++;
            return true;
        },
        [&](int slot) { cells[size_t(slot)].square = cells[size_t(slot)].piece * cells[size_t(slot)].piece; },
        [&](int slot) {
            // The flag stays set once any consumption runs off the caller's thread.
            outcome.consumedOffTheCallingThread |= QThread::currentThread() != caller;
            const Slot &made = cells[size_t(slot)];
            EXPECT_EQ(made.square, made.piece * made.piece);
            outcome.consumed.push_back(made.piece);
            // A stopAfter of -1 never equals a count, so by default every piece is consumed. A
            // stopAfter of 50 stops after the 50th piece.
            return qint64(outcome.consumed.size()) != stopAfter;
        });
    return outcome;
}

std::vector<qint64> upTo(qint64 count)
{
    std::vector<qint64> pieces;
    for (qint64 i = 0; i < count; ++i)
        pieces.push_back(i);
    return pieces;
}

} // namespace

TEST(OrderedPipeline, HandsBackEveryPieceInOrderOnTheCallingThread)
{
    // Zero pieces, fewer pieces than slots, a single slot, and many pieces over many slots.
    const struct { qint64 count; int slotCount; } cases[] = {{0, 4}, {1, 4}, {3, 4}, {1000, 1}, {1000, 3}, {5000, 16}};
    for (const auto &c : cases) {
        const Outcome outcome = runSquares(c.count, c.slotCount);
        EXPECT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.consumed, upTo(c.count)) << c.count << " pieces, " << c.slotCount << " slots";
        EXPECT_FALSE(outcome.consumedOffTheCallingThread);
    }
    ASSERT_TRUE(WorkPool::instance()->waitForDone(TestSupport::kWaitMilliseconds));
}

TEST(OrderedPipeline, StopsWhenConsumingFails)
{
    const Outcome outcome = runSquares(1000, 8, 50);
    // run answers false, and exactly pieces 0 to 49 were consumed, in order.
    EXPECT_FALSE(outcome.finished);
    EXPECT_EQ(outcome.consumed, upTo(50));
    ASSERT_TRUE(WorkPool::instance()->waitForDone(TestSupport::kWaitMilliseconds));
}

// With every pool thread busy elsewhere the calling thread makes every piece.
TEST(OrderedPipeline, FinishesWhenThePoolIsBusy)
{
    Outcome outcome;
    {
        // The pool stays busy only inside this scope, so it is free again before the checks.
        TestSupport::BusyThreadPool busy;
        outcome = runSquares(200, 4);
    }
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.consumed, upTo(200));
}

// A piece that cannot get its memory, on whichever thread it is made: the
// failure reaches the calling thread once nothing is under way, and no
// piece after it is consumed.
TEST(OrderedPipeline, AnExceptionWhileMakingReachesTheCallingThread)
{
    // The failing piece is the first one, one in the middle, or the last of the 100 pieces (0 to
    // 99).
    for (const qint64 failing : {0, 7, 99}) {
        SCOPED_TRACE(failing);
        std::vector<qint64> pieces(8);
        std::vector<qint64> consumed;
        qint64 next = 0;
        // run rethrows the bad_alloc on the calling thread.
        EXPECT_THROW(OrderedPipeline::run(
                         8,
                         [&](int slot) {
                             if (next == 100)
                                 return false;
                             pieces[size_t(slot)] = next++;
                             return true;
                         },
                         [&](int slot) {
                             if (pieces[size_t(slot)] == failing)
                                 throw std::bad_alloc();
                         },
                         [&](int slot) {
                             consumed.push_back(pieces[size_t(slot)]);
                             return true;
                         }),
                     std::bad_alloc);
        // Every piece before the failing one is consumed, in order, and none after it. When piece
        // 0 fails, nothing is consumed.
        EXPECT_EQ(consumed, upTo(failing));
    }
    ASSERT_TRUE(WorkPool::instance()->waitForDone(TestSupport::kWaitMilliseconds));
}
