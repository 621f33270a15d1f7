// Under the thread sanitizer: leaves out the races that lie wholly inside Qt,
// and tells the sanitizer of the one order Qt's queued calls make.
//
// Debian builds Qt without the sanitizer, so it sees neither Qt's locks nor
// its atomics, only the copies, allocations and frees Qt makes through the C
// library. Where Qt hands memory of its own to another thread under those
// locks (a pool thread ending its job, a file dialog's helper thread filling
// the dialog's model, the network thread's wake-ups) the hand-over looks
// unordered. Many of those paths run through Qt functions without exported
// names, which a suppression file cannot name.
//
// Queued calls. A signal emitted to a receiver on another thread is copied
// into an event Qt posts to that thread's queue; the delivery of that event
// comes after the emit. So the emitting thread releases the event's own
// address as its emit ends (and once as Qt makes the event, for a blocking
// call, whose emit ends only after the delivery), and the receiving thread
// acquires it as the event is delivered, waiting a moment if the emit has
// not yet ended. Nothing else is ordered: an emit nobody queues a call for,
// a call posted without an emit (our own hand-overs say their order
// themselves: ThreadHandOff.h), or one emit against the delivery of
// another. Within the emit, what runs after Qt posts the event (a slot
// connected later) is ordered before the delivery too, which Qt does not
// promise: no hook runs between the post and the emit's end.
//
// On delivery the event is known by its type (QEvent::MetaCall). As Qt
// makes it during the emit, only its size tells it from Qt's other blocks:
// no hook runs between its allocation and its post, and the size of the
// class stands only in Qt's private headers, which Qt's development package
// leaves out. Every delivery checks that size, so a Qt whose event differs
// stops the run instead of leaving queued calls unordered.
//
// Reports. A rule that leaves out a race names what each of the two threads
// runs, and one of the two always runs none of our code: only Qt's call,
// with nothing of ours below it on the stack.
// - A block Qt made (or a descriptor Qt opened) that Qt's calls copy,
//   allocate or free on two threads, one of them a thread of Qt's own
//   running none of our code: a pool thread deleting its finished job, the
//   post-event list a file dialog's or the network's helper thread queues
//   to, an image whose stripes Qt's drawing fills on its pool. Such a
//   thread reaches only what Qt gave it, under a lock of Qt's own.
// - Qt's free of a block after Qt's call on another thread, one of the two
//   on a thread running none of our code. The report names no block, as
//   the block is gone by then; had our code passed it on or touched it,
//   that access of ours would be a race of its own.
// Every other race is reported: one in which our code reads or writes, one
// on memory our code allocated (a QString or QByteArray our code made
// included) or mapped (a report without a location), one of two threads
// both running code of ours, also where only Qt's calls touch the memory.
// TABWRIGHT_TSAN_ALL_RACES=1 drops every rule and the ordering of queued
// calls. scripts/sanitizers/race-probe.cpp holds races written to be found
// past each of these rules.
#if defined(__SANITIZE_THREAD__)
#define TW_RACE_FILTER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TW_RACE_FILTER 1
#endif
#endif

#ifdef TW_RACE_FILTER
#include <dlfcn.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/tsan_interface.h>
#include <sched.h>
#include <time.h>

#include <QEvent>

#include <cstdio>
#include <cstdlib>

extern "C" {
int __tsan_get_report_data(void *report, const char **description, int *count, int *stack_count, int *mop_count,
                           int *loc_count, int *mutex_count, int *thread_count, int *unique_tid_count,
                           void **sleep_trace, unsigned long trace_size);
int __tsan_get_report_mop(void *report, unsigned long idx, int *tid, void **addr, int *size, int *write,
                          int *atomic, void **trace, unsigned long trace_size);
int __tsan_get_report_loc(void *report, unsigned long idx, const char **type, void **addr, unsigned long *start,
                          unsigned long *size, int *tid, int *fd, int *suppressable, void **trace,
                          unsigned long trace_size);
}

extern "C" {
void AnnotateIgnoreReadsBegin(const char *file, int line);
void AnnotateIgnoreReadsEnd(const char *file, int line);
}

struct QSignalSpyCallbackSet;
void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callbacks);

namespace {

// The filter runs inside the sanitizer's report, so it is not instrumented
// itself and calls no intercepted function.
#define TW_UNCHECKED __attribute__((no_sanitize("thread")))

// What follows `prefix` in `text`; null when `text` does not start with it.
TW_UNCHECKED const char *afterPrefix(const char *text, const char *prefix)
{
    if (!text)
        return nullptr;
    for (; *prefix; ++text, ++prefix)
        if (*text != *prefix)
            return nullptr;
    return text;
}

TW_UNCHECKED bool startsWith(const char *text, const char *prefix)
{
    return afterPrefix(text, prefix) != nullptr;
}

TW_UNCHECKED bool equals(const char *text, const char *other)
{
    const char *rest = afterPrefix(text, other);
    return rest && *rest == '\0';
}

// The base name of the file that holds `pc`.
TW_UNCHECKED const char *moduleOf(void *pc)
{
    Dl_info info{};
    if (!pc || !dladdr(pc, &info) || !info.dli_fname)
        return nullptr;
    const char *name = info.dli_fname;
    for (const char *c = name; *c; ++c)
        if (*c == '/')
            name = c + 1;
    return name;
}

// Qt's libraries, and GLib, whose event loop Qt's event dispatcher runs.
TW_UNCHECKED bool isQtCode(void *pc)
{
    const char *module = moduleOf(pc);
    return startsWith(module, "libQt6") || startsWith(module, "libglib-2.0.so");
}

// The name of the function that holds `pc`, without the "__interceptor_"
// prefix of the sanitizer's stand-ins; null when it has no exported name.
TW_UNCHECKED const char *interceptedName(void *pc)
{
    Dl_info info{};
    if (!pc || !dladdr(pc, &info) || !info.dli_sname)
        return nullptr;
    const char *rest = afterPrefix(info.dli_sname, "__interceptor_");
    return rest ? rest : info.dli_sname;
}

// True when `pc` is the stand-in for free, operator delete or realloc
// (which frees the block it moves).
TW_UNCHECKED bool isFreeCall(void *pc)
{
    const char *name = interceptedName(pc);
    return equals(name, "free") || equals(name, "realloc") || startsWith(name, "_Zdl") || startsWith(name, "_Zda");
}

// The sanitizer's stand-ins for the C library's copying, allocating and
// descriptor calls.
TW_UNCHECKED bool isInterceptedCall(void *pc)
{
    const char *name = interceptedName(pc);
    if (!name)
        return false;
    if (isFreeCall(pc) || startsWith(name, "_Znw") || startsWith(name, "_Zna"))
        return true; // free, operator new and delete
    static const char *const calls[] = {"malloc", "calloc", "realloc", "posix_memalign", "memalign",
                                        "aligned_alloc", "memcpy", "memmove", "memset", "memchr", "memrchr",
                                        "memcmp", "bcmp", "strlen", "strnlen", "wcslen", "read", "write",
                                        "eventfd", "close", "pipe", "pipe2"};
    for (const char *call : calls)
        if (equals(name, call))
            return true;
    return false;
}

// True when a stack's first frame is an intercepted call made straight from
// Qt's code.
TW_UNCHECKED bool isQtCall(void *const *trace, int frames)
{
    return frames >= 2 && isInterceptedCall(trace[0]) && isQtCode(trace[1]);
}

TW_UNCHECKED int frameCount(void *const *trace, int capacity)
{
    int frames = 0;
    while (frames < capacity && trace[frames])
        ++frames;
    return frames;
}

// A stack of an allocation or an open that Qt made of its own accord: Qt's
// call with no function of ours below it. The sanitizer keeps one frame for
// each instrumented function on the stack (the address it was called from),
// and only our code is instrumented: a frame past Qt's call means that code
// of ours was running, and so asked for the block, even where it called
// into Qt straight away (a QByteArray made on a worker thread of ours).
TW_UNCHECKED bool isQtsOwnCall(void *const *trace, int frames)
{
    return frames == 2 && isQtCall(trace, frames);
}

// True when a stack's first frame is Qt's own allocation call.
TW_UNCHECKED bool isQtAllocation(void *const *trace, int frames)
{
    if (!isQtCall(trace, frames))
        return false;
    const char *name = interceptedName(trace[0]);
    return equals(name, "malloc") || equals(name, "calloc") || startsWith(name, "_Znw") || startsWith(name, "_Zna");
}

// One racing access as the sanitizer reports it.
struct Access
{
    bool byQt = false; // Qt's copy, allocation or free
    bool qtFree = false;
    bool noCodeOfOurs = false; // Qt's call, and nothing of ours on the thread's stack
};

// Qt's call on each of the two threads, one of them running none of our code.
TW_UNCHECKED bool areQtsCallsOnAThreadOfItsOwn(const Access &current, const Access &earlier)
{
    return current.byQt && earlier.byQt && (current.noCodeOfOurs || earlier.noCodeOfOurs);
}

TW_UNCHECKED bool liesWhollyInsideQt(void *report)
{
    constexpr int capacity = 64;
    const char *description = nullptr;
    int count = 0, stacks = 0, mops = 0, locations = 0, mutexes = 0, threads = 0, uniqueThreads = 0;
    void *sleep[4] = {};
    if (!__tsan_get_report_data(report, &description, &count, &stacks, &mops, &locations, &mutexes, &threads,
                                &uniqueThreads, sleep, 4))
        return false;
    // Memory the report does not name (a block our code mapped, a stack,
    // a global) is no block Qt allocated, unless Qt freed it.
    if (!equals(description, "data-race") || mops != 2 || locations > 1)
        return false;

    // The sanitizer names the current access first, the earlier one second.
    Access accesses[2];
    for (int i = 0; i < mops; ++i) {
        int tid = 0, size = 0, write = 0, atomic = 0;
        void *address = nullptr;
        void *trace[capacity] = {};
        if (!__tsan_get_report_mop(report, i, &tid, &address, &size, &write, &atomic, trace, capacity))
            return false;
        const int frames = frameCount(trace, capacity);
        Access &access = accesses[i];
        access.byQt = isQtCall(trace, frames);
        access.qtFree = access.byQt && isFreeCall(trace[0]);
        access.noCodeOfOurs = isQtsOwnCall(trace, frames);
    }
    if (!areQtsCallsOnAThreadOfItsOwn(accesses[0], accesses[1]))
        return false;
    if (locations == 0) // the block is gone: Qt's free after Qt's call
        return accesses[0].qtFree;

    const char *type = nullptr;
    void *address = nullptr;
    unsigned long start = 0, size = 0;
    int tid = 0, fd = 0, suppressable = 0;
    void *trace[capacity] = {};
    if (!__tsan_get_report_loc(report, 0, &type, &address, &start, &size, &tid, &fd, &suppressable, trace, capacity))
        return false;
    const int frames = frameCount(trace, capacity);
    if (equals(type, "fd"))
        return isQtsOwnCall(trace, frames);
    return equals(type, "heap")
           && (isQtAllocation(trace, frames) || (isQtCall(trace, frames) && equals(interceptedName(trace[0]), "realloc")));
}

// Queued calls: the emit that posts an event happens before its delivery.

// The size of Qt's queued call event, by which the allocation hook tells it
// from Qt's other blocks (Qt 6.4 on a 64-bit system); checked on delivery.
constexpr unsigned long queuedCallEventSize = 120;

// The events posted by emits that have not yet ended, so that a delivery
// can wait for its emit. An address in a slot is a pending event; with its
// lowest bit set, one whose emit has ended. Plain atomic builtins in
// unchecked functions: an atomic the sanitizer saw would order the threads
// itself.
constexpr int pendingSlots = 4096;
constexpr unsigned long emptySlot = 0;
constexpr unsigned long freedSlot = 2; // reusable; a search goes on past it
constexpr unsigned long emitEnded = 1;
unsigned long pendingEvents[pendingSlots];

TW_UNCHECKED unsigned long load(const unsigned long &slot)
{
    return __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
}

TW_UNCHECKED bool exchange(unsigned long &slot, unsigned long expected, unsigned long desired)
{
    return __atomic_compare_exchange_n(&slot, &expected, desired, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
}

TW_UNCHECKED int firstSlotOf(unsigned long event)
{
    return int((event >> 4) * 0x9E3779B97F4A7C15ul >> 52) % pendingSlots;
}

// The slot holding `event` (pending or ended); null when none does.
TW_UNCHECKED unsigned long *slotOf(unsigned long event)
{
    for (int i = 0, slot = firstSlotOf(event); i < pendingSlots; ++i, slot = (slot + 1) % pendingSlots) {
        const unsigned long value = load(pendingEvents[slot]);
        if (value == emptySlot)
            return nullptr;
        if ((value & ~emitEnded) == event)
            return &pendingEvents[slot];
    }
    return nullptr;
}

// False when the table is full: the event then goes unwaited for.
TW_UNCHECKED bool addPending(unsigned long event)
{
    for (int i = 0, slot = firstSlotOf(event); i < pendingSlots; ++i, slot = (slot + 1) % pendingSlots)
        if (exchange(pendingEvents[slot], emptySlot, event) || exchange(pendingEvents[slot], freedSlot, event))
            return true;
    return false;
}

TW_UNCHECKED void forget(unsigned long event)
{
    if (unsigned long *slot = slotOf(event)) {
        const unsigned long value = load(*slot);
        exchange(*slot, value, freedSlot);
    }
}

// The emits under way on this thread (nested where a slot emits), each
// with the queued call events made while it was the innermost one.
struct Emit
{
    static constexpr int capacity = 16;
    unsigned long events[capacity];
    int count;
};
constexpr int nestedEmits = 32;
thread_local Emit emits[nestedEmits];
thread_local int emitDepth;

TW_UNCHECKED Emit *innermostEmit()
{
    return emitDepth > 0 && emitDepth <= nestedEmits ? &emits[emitDepth - 1] : nullptr;
}

TW_UNCHECKED bool isEmittedHere(unsigned long event)
{
    for (int depth = 0; depth < emitDepth && depth < nestedEmits; ++depth)
        for (int i = 0; i < emits[depth].count; ++i)
            if (emits[depth].events[i] == event)
                return true;
    return false;
}

TW_UNCHECKED void beginEmit(QObject *, int, void **)
{
    if (++emitDepth <= nestedEmits)
        emits[emitDepth - 1].count = 0;
}

TW_UNCHECKED void endEmit(QObject *, int)
{
    if (Emit *current = innermostEmit())
        for (int i = 0; i < current->count; ++i) {
            const unsigned long event = current->events[i];
            unsigned long *slot = slotOf(event);
            if (slot && load(*slot) == event) {
                __tsan_release(reinterpret_cast<void *>(event));
                exchange(*slot, event, event | emitEnded);
            }
        }
    if (emitDepth > 0)
        --emitDepth;
}

// Every allocation of the process: an event Qt makes during an emit.
TW_UNCHECKED void onAllocation(const volatile void *block, size_t size)
{
    Emit *current = innermostEmit();
    if (!current || size != queuedCallEventSize)
        return;
    const auto event = reinterpret_cast<unsigned long>(block);
    // A blocking call is delivered before its emit ends; what the emit did
    // before it made the event is ordered all the same.
    __tsan_release(const_cast<void *>(block));
    if (current->count < Emit::capacity && addPending(event))
        current->events[current->count++] = event;
}

// Every free of the process. A block shared by reference count (a QString's
// or QByteArray's data, an object's weak count: the count is the block's
// first word) is freed by Qt after its own atomic step down on the count,
// which the sanitizer cannot see, while the steps our code inlines are
// releases on that very word: the free acquires them. An event deleted
// undelivered (its receiver gone) leaves the table.
TW_UNCHECKED void onFree(const volatile void *block)
{
    if (!block)
        return;
    __tsan_acquire(const_cast<void *>(block));
    if (__sanitizer_get_allocated_size(const_cast<void *>(block)) == queuedCallEventSize)
        forget(reinterpret_cast<unsigned long>(block));
}

TW_UNCHECKED long monotonicMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Called before every event Qt delivers, on the receiving thread; false lets
// Qt deliver it.
TW_UNCHECKED bool acquireOnQueuedCall(void **data)
{
    const QEvent *event = static_cast<const QEvent *>(data[1]);
    if (!event)
        return false;
    // Its type is read before the acquire that orders it (the call reading
    // it is instrumented).
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    const bool queuedCall = event->type() == QEvent::MetaCall;
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    if (!queuedCall)
        return false;
    const auto address = reinterpret_cast<unsigned long>(event);
    const size_t size = __sanitizer_get_allocated_size(event);
    if (size != 0 && size != queuedCallEventSize) {
        std::fprintf(stderr, "QtRaceFilter: Qt's queued call event is %zu bytes, not %lu: set queuedCallEventSize.\n",
                     size, queuedCallEventSize);
        std::abort();
    }
    if (!isEmittedHere(address)) {
        // The emit is on another thread and ends in a moment, unless it
        // waits for this thread: bounded.
        const long deadline = monotonicMilliseconds() + 1000;
        for (unsigned long *slot = slotOf(address); slot && load(*slot) == address;) {
            if (monotonicMilliseconds() > deadline)
                break;
            sched_yield();
        }
    }
    __tsan_acquire(const_cast<QEvent *>(event));
    forget(address);
    return false;
}

// Qt's hook into every signal emitted (the one QTest's signal dump uses).
struct SignalSpyCallbacks
{
    void (*signalBegin)(QObject *, int, void **);
    void (*slotBegin)(QObject *, int, void **);
    void (*signalEnd)(QObject *, int);
    void (*slotEnd)(QObject *, int);
};

const bool seesEveryRace = std::getenv("TABWRIGHT_TSAN_ALL_RACES") != nullptr;

const bool queuedCallsOrdered = [] {
    if (seesEveryRace)
        return false;
    static SignalSpyCallbacks callbacks{beginEmit, nullptr, endEmit, nullptr};
    qt_register_signal_spy_callbacks(reinterpret_cast<QSignalSpyCallbackSet *>(&callbacks));
    __sanitizer_install_malloc_and_free_hooks(onAllocation, onFree);
    return QInternal::registerCallback(QInternal::EventNotifyCallback, acquireOnQueuedCall);
}();

} // namespace

// The sanitizer asks this before it prints a report; true leaves it out.
namespace __tsan {
struct ReportDesc;
TW_UNCHECKED bool OnReport(const ReportDesc *report, bool suppressed)
{
    return suppressed || (!seesEveryRace && liesWhollyInsideQt(const_cast<ReportDesc *>(report)));
}
} // namespace __tsan
#endif
