// Makes pieces of work on the work pool (WorkPool.h) and the calling thread and
// hands them back to the calling thread in order: a large file written on
// every core, piece by piece. A fixed number of slots bounds the pieces in
// flight (and so the memory); each slot holds one piece from the moment it
// is prepared until it is consumed.
//
// The calling thread prepares each piece in its slot, consumes the oldest
// piece as soon as it is made, and makes pieces itself while it waits, so a
// busy pool (or a call from inside the pool) makes it slower, never stuck.
// No piece holds up the others beyond the slots' reach: a thread that the
// system puts aside delays only its own piece.
#pragma once

#include "tabwright/platform/WorkPool.h"

#include <QtGlobal>

#include <atomic>
#include <exception>
#include <new>
#include <utility>
#include <memory>
#include <vector>

namespace tabwright {

namespace OrderedPipeline {

// prepare(slot) sets up the next piece in `slot` and answers false when
// there is none; make(slot) makes it, on any thread; consume(slot) takes
// it, in the order of preparing, and answers false to stop. prepare and
// consume run on the calling thread only. Answers false when consume did;
// pieces not begun then are dropped, and run() waits for those under way.
template<typename Prepare, typename Make, typename Consume>
bool run(int slotCount, Prepare prepare, Make make, Consume consume)
{
    enum State : int { Idle, Prepared, Making, Made };
    struct Shared
    {
        explicit Shared(int count) : states(size_t(count)), errors(size_t(count)) {}
        std::vector<std::atomic<int>> states;
        // What make threw for a slot, handed to the calling thread with it.
        std::vector<std::exception_ptr> errors;
    };
    const auto shared = std::make_shared<Shared>(slotCount);
    auto &states = shared->states;
    auto &errors = shared->errors;
    const auto claim = [&states](int slot) {
        int expected = Prepared;
        return states[size_t(slot)].compare_exchange_strong(expected, Making, std::memory_order_acquire);
    };
    const auto makeClaimed = [&states, &errors, &make](int slot) {
        // An exception (a failure to allocate) must not end a pool thread,
        // which would end the process.
        try {
            make(slot);
        } catch (...) {
            errors[size_t(slot)] = std::current_exception();
        }
        states[size_t(slot)].store(Made, std::memory_order_release);
        states[size_t(slot)].notify_all();
    };
    // A pool thread that starts late finds its slot taken or done and only
    // touches `shared`, which it keeps alive; run() does not return while a
    // slot is being made, so `make` outlives every use.
    const auto makeOnPool = [shared, claim, makeClaimed](int slot) {
        if (claim(slot))
            makeClaimed(slot);
    };

    qint64 prepared = 0;
    qint64 consumed = 0;
    bool more = true;
    const auto prepareNext = [&] {
        const int slot = int(prepared % slotCount);
        if (!prepare(slot)) {
            more = false;
            return;
        }
        states[size_t(slot)].store(Prepared, std::memory_order_release);
        // A piece no thread can take is made here, when its turn comes.
        try {
            WorkPool::instance()->start([makeOnPool, slot] { makeOnPool(slot); });
        } catch (const std::bad_alloc &) {
        }
        ++prepared;
    };
    // Waits for `slot` to be made, making other prepared pieces meanwhile.
    const auto await = [&](int slot) {
        for (;;) {
            if (claim(slot)) {
                makeClaimed(slot);
                return;
            }
            const int state = states[size_t(slot)].load(std::memory_order_acquire);
            if (state == Made)
                return;
            bool helped = false;
            for (qint64 later = consumed + 1; later < prepared && !helped; ++later) {
                const int other = int(later % slotCount);
                if (claim(other)) {
                    makeClaimed(other);
                    helped = true;
                }
            }
            if (!helped)
                states[size_t(slot)].wait(state, std::memory_order_acquire);
        }
    };

    // Drops the pieces not begun and waits for those under way.
    const auto stop = [&] {
        for (; consumed < prepared; ++consumed) {
            const int other = int(consumed % slotCount);
            if (!claim(other)) {
                for (int state; (state = states[size_t(other)].load(std::memory_order_acquire)) != Made;)
                    states[size_t(other)].wait(state, std::memory_order_acquire);
            }
            states[size_t(other)].store(Idle, std::memory_order_relaxed);
        }
    };
    // The first exception of any step is thrown again once nothing is
    // under way, so that no pool thread outlives what it refers to.
    std::exception_ptr failure;
    bool stopped = false;
    try {
        while (more && prepared < slotCount)
            prepareNext();
        while (consumed < prepared) {
            const int slot = int(consumed % slotCount);
            await(slot);
            failure = std::exchange(errors[size_t(slot)], nullptr);
            const bool goOn = !failure && consume(slot);
            states[size_t(slot)].store(Idle, std::memory_order_relaxed);
            ++consumed;
            if (!goOn) {
                stopped = true;
                break;
            }
            if (more)
                prepareNext();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stopped && !failure)
        return true;
    stop();
    if (failure)
        std::rethrow_exception(failure);
    return false;
}

} // namespace OrderedPipeline

} // namespace tabwright
