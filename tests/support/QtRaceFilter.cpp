// Under the thread sanitizer: leaves out the races that lie wholly inside Qt.
//
// Debian builds Qt without the sanitizer, so it sees neither Qt's locks nor
// its atomics, only the copies, allocations and frees Qt makes through the C
// library. Where Qt hands memory of its own to another thread under those
// locks (an event posted to another thread's queue, a file dialog's helper
// thread filling the dialog's model, the network thread's wake-ups) the
// hand-over looks unordered. Many of those paths run through Qt functions
// without exported names, which a suppression file cannot name.
//
// So a race report is left out only when
// - both racing accesses are such calls made by Qt itself (or by GLib's
//   event loop, which Qt's event dispatcher drives), and
// - the report names the memory, and each block it names is one Qt (or
//   GLib) allocated, or a descriptor it opened, with no frame of ours on
//   the stack that asked for it.
// The one exception to the first rule: a QPointer of ours letting go of
// the weak count Qt made for its object (an atomic step our code inlines)
// while Qt frees that count on another thread. Qt's own count step before
// the free orders the two, and the sanitizer cannot see it. Where the
// report comes as the count is freed, it names no block: then our step
// must be on the very address QObject's destructor frees.
// A queued signal hands its arguments from the emitting thread to the
// receiving one through Qt's event queue, whose lock the sanitizer cannot
// see either: Qt copies the arguments into an event it allocates there, and
// the receiver reads them (and Qt frees them) on its own thread. So every
// emitted signal counts as a release and every queued call delivered as an
// acquire of one sync object, which orders what the emitting thread wrote
// before the emit; what it writes after the emit still races with what the
// receiver reads. The event and the argument copies Qt allocates during the
// emit, after that release: a race of delivery (the receiver's slot, or Qt
// freeing the event) with Qt's allocation of the block is left out too.
// A block freed by Qt on one of its own threads while no code of ours runs
// there (a pool thread deleting its finished job, or the job or queue page
// Qt's drawing made for it) after Qt's own call made or copied it on
// another thread, or one Qt made or filled on such a thread and frees on
// another (the arguments a file dialog's helper thread queues, a reply's
// buffer the network thread grew, an image whose stripes Qt's drawing
// filled on its pool): Qt handed the block over under its own lock. The
// report names no block, as the block is gone by then; had our code passed
// it on, or touched it, that access of ours would be a race of its own.
// And a block Qt made (also at our request) that Qt's calls copy on two
// threads, one of them a thread of Qt's own running no code of ours: the
// post-event list a file dialog's or the network's helper thread queues
// to, an image whose stripes Qt's drawing fills on its pool. Such a thread
// reaches only what Qt gave it, under a lock (or a semaphore) of Qt's own.
// Every other race is reported: one in which our code reads or writes, one
// on memory our code allocated (a QString or QByteArray our code made
// included) or mapped (a report without a location), also where Qt copies,
// moves or frees it on threads that run code of ours; and every race when
// TABWRIGHT_TSAN_ALL_RACES is set. scripts/sanitizers/race-probe.cpp holds
// a race written to be found for each of these rules.
#if defined(__SANITIZE_THREAD__)
#define TW_RACE_FILTER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TW_RACE_FILTER 1
#endif
#endif

#ifdef TW_RACE_FILTER
#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <QEvent>
#include <QSharedPointer>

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

// True when the stack runs the delivery of a posted event: Qt's event
// handling calls the slot of a queued call, or frees the event after it.
TW_UNCHECKED bool isDeliveringPostedEvent(void *const *trace, int frames)
{
    for (int i = 1; i < frames; ++i) {
        if (!isQtCode(trace[i]))
            continue;
        const char *name = interceptedName(trace[i]);
        if (equals(name, "_ZN7QObject5eventEP6QEvent")
            || equals(name, "_ZN23QCoreApplicationPrivate16sendPostedEventsEP7QObjectiP11QThreadData")
            || startsWith(name, "_ZN14QMetaCallEventD")
            || equals(name, "_ZN9QInternal17activateCallbacksENS_8CallbackEPPv")) // acquireOnQueuedCall
            return true;
    }
    return false;
}

// True when a stack's first frame is Qt's own allocation call.
TW_UNCHECKED bool isQtAllocation(void *const *trace, int frames)
{
    if (!isQtCall(trace, frames))
        return false;
    const char *name = interceptedName(trace[0]);
    return equals(name, "malloc") || equals(name, "calloc") || startsWith(name, "_Znw") || startsWith(name, "_Zna");
}

// The name Qt exports for the function that makes an object's weak count.
TW_UNCHECKED bool isWeakCountAllocation(void *const *trace, int frames)
{
    return frames >= 2 && isInterceptedCall(trace[0])
           && equals(interceptedName(trace[1]), "_ZN15QtSharedPointer20ExternalRefCountData9getAndRefEPK7QObject");
}

using WeakCount = QtSharedPointer::ExternalRefCountData;

// One racing access as the sanitizer reports it.
struct Access
{
    void *address = nullptr;
    int size = 0;
    bool write = false;
    bool atomic = false;
    bool byQt = false;
    bool qtFree = false;
    bool qtAllocation = false;
    bool delivering = false;
    bool noCodeOfOurs = false; // nothing of ours on the thread's stack
    bool freedByObjectEnd = false; // Qt's free in QObject's destructor
};

// One block the report names.
struct Block
{
    unsigned long start = 0;
    unsigned long size = 0;
    const char *type = nullptr;
    bool qtsOwn = false;
    bool byQt = false; // made by Qt's call, whoever asked
    bool weakCount = false;
};

// The QPointer pattern: our code's atomic step down on the weak count Qt
// made (the count is the first member), against Qt's free of that count.
TW_UNCHECKED bool isWeakCountRelease(const Access &ours, const Access &qts, const Block &block)
{
    return ours.atomic && ours.write && !ours.byQt && ours.size == int(sizeof(int)) && qts.qtFree
           && block.weakCount && block.size == sizeof(WeakCount)
           && reinterpret_cast<unsigned long>(ours.address) == block.start;
}

// The free of a block Qt handed between threads: Qt's free on a thread that
// runs no code of ours after Qt's call on another, or Qt's free of a block
// Qt made, moved or filled on a thread that runs no code of ours.
// The sanitizer names the current access first, the earlier one second.
TW_UNCHECKED bool isQtsHandOverOfItsOwnBlock(const Access &current, const Access &earlier)
{
    return current.qtFree && earlier.byQt && (current.noCodeOfOurs || earlier.noCodeOfOurs);
}

// A heap block Qt made, copied by Qt on two threads, one of them Qt's own.
TW_UNCHECKED bool isQtsBlockSharedWithItsOwnThread(const Access &current, const Access &earlier, const Block &block)
{
    return equals(block.type, "heap") && block.byQt && (current.noCodeOfOurs || earlier.noCodeOfOurs);
}

// The QPointer pattern where the report names no block: our code's atomic
// step down on a count, then QObject's destructor freeing the block that
// starts at that very address (the weak count is its first member).
TW_UNCHECKED bool isWeakCountReleaseBeforeItsFree(const Access &ours, const Access &qts)
{
    return ours.atomic && ours.write && !ours.byQt && ours.size == int(sizeof(int)) && qts.freedByObjectEnd
           && ours.address == qts.address;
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

    Access accesses[2];
    for (int i = 0; i < mops; ++i) {
        int tid = 0, size = 0, write = 0, atomic = 0;
        void *trace[capacity] = {};
        Access &access = accesses[i];
        if (!__tsan_get_report_mop(report, i, &tid, &access.address, &size, &write, &atomic, trace, capacity))
            return false;
        access.size = size;
        access.write = write;
        access.atomic = atomic;
        const int frames = frameCount(trace, capacity);
        access.byQt = isQtCall(trace, frames);
        access.qtFree = access.byQt && isFreeCall(trace[0]);
        access.qtAllocation = isQtAllocation(trace, frames);
        access.delivering = isDeliveringPostedEvent(trace, frames);
        access.noCodeOfOurs = isQtsOwnCall(trace, frames);
        access.freedByObjectEnd = access.qtFree && startsWith(interceptedName(trace[1]), "_ZN7QObjectD");
    }
    if (locations == 0)
        return isQtsHandOverOfItsOwnBlock(accesses[0], accesses[1])
               || isWeakCountReleaseBeforeItsFree(accesses[1], accesses[0]);

    Block block;
    {
        const char *&type = block.type;
        void *address = nullptr;
        int tid = 0, fd = 0, suppressable = 0;
        void *trace[capacity] = {};
        if (!__tsan_get_report_loc(report, 0, &type, &address, &block.start, &block.size, &tid, &fd, &suppressable,
                                   trace, capacity))
            return false;
        if (!(equals(type, "heap") || equals(type, "fd")))
            return false;
        const int frames = frameCount(trace, capacity);
        block.qtsOwn = isQtsOwnCall(trace, frames);
        block.byQt = isQtAllocation(trace, frames) || (isQtCall(trace, frames) && equals(interceptedName(trace[0]), "realloc"));
        block.weakCount = equals(type, "heap") && isWeakCountAllocation(trace, frames);
    }

    // The sanitizer names the current access first, the earlier one second.
    if (equals(block.type, "heap") && accesses[1].qtAllocation && accesses[0].delivering)
        return true;
    if (accesses[0].byQt && accesses[1].byQt)
        return block.qtsOwn || isQtsBlockSharedWithItsOwnThread(accesses[0], accesses[1], block);
    return isWeakCountRelease(accesses[0], accesses[1], block) || isWeakCountRelease(accesses[1], accesses[0], block);
}

// The sync object of the queued calls (its address is all that counts).
char queuedCalls;

void releaseOnEmit(QObject *, int, void **)
{
    __tsan_release(&queuedCalls);
}

void releaseAfterEmit(QObject *, int)
{
    __tsan_release(&queuedCalls);
}

// Called before every event Qt delivers, on the receiving thread; false lets
// Qt deliver it.
bool acquireOnQueuedCall(void **data)
{
    const QEvent *event = static_cast<const QEvent *>(data[1]);
    if (event && event->type() == QEvent::MetaCall)
        __tsan_acquire(&queuedCalls);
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

const bool queuedCallsOrdered = [] {
    static SignalSpyCallbacks callbacks{releaseOnEmit, nullptr, releaseAfterEmit, nullptr};
    qt_register_signal_spy_callbacks(reinterpret_cast<QSignalSpyCallbackSet *>(&callbacks));
    return QInternal::registerCallback(QInternal::EventNotifyCallback, acquireOnQueuedCall);
}();

} // namespace

// The sanitizer asks this before it prints a report; true leaves it out.
namespace __tsan {
struct ReportDesc;
TW_UNCHECKED bool OnReport(const ReportDesc *report, bool suppressed)
{
    return suppressed
           || (!std::getenv("TABWRIGHT_TSAN_ALL_RACES") && liesWhollyInsideQt(const_cast<ReportDesc *>(report)));
}
} // namespace __tsan
#endif
