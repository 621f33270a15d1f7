#include "TestWatchdog.h"

#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The C library's own function, past a sanitizer's stand-in: the thread
// sanitizer holds a signal back until the thread next calls a function it
// watches, which a thread waiting in Qt's uninstrumented code never does,
// and its stand-ins must not run inside a signal they did not see.
template<typename Function>
Function *libraryFunction(const char *name)
{
    return reinterpret_cast<Function *>(dlsym(RTLD_NEXT, name));
}

using Backtrace = int(void **, int);
using BacktraceSymbols = void(void *const *, int, int);
Backtrace *const takeBacktrace = libraryFunction<Backtrace>("backtrace");
BacktraceSymbols *const printBacktrace = libraryFunction<BacktraceSymbols>("backtrace_symbols_fd");

// Each thread prints its own stack in a handler of this signal, one thread
// at a time. A signal of the real-time range, which neither Qt nor the
// sanitizers use, handled only once the program is to end.
int stackSignal()
{
    return SIGRTMAX - 3;
}

sem_t stackPrinted;

void printThisThreadsStack(int)
{
    const int savedErrno = errno;
    void *frames[128];
    printBacktrace(frames, takeBacktrace(frames, 128), STDERR_FILENO);
    sem_post(&stackPrinted);
    errno = savedErrno;
}

std::vector<pid_t> threadsOfTheProcess()
{
    std::vector<pid_t> threads;
    if (DIR *tasks = opendir("/proc/self/task")) {
        while (const dirent *entry = readdir(tasks))
            if (const pid_t thread = pid_t(std::atoi(entry->d_name)); thread > 0)
                threads.push_back(thread);
        closedir(tasks);
    }
    return threads;
}

std::string nameOfThread(pid_t thread)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/comm", int(thread));
    char name[64] = {};
    if (FILE *file = std::fopen(path, "r")) {
        if (!std::fgets(name, sizeof name, file))
            name[0] = '\0';
        std::fclose(file);
    }
    name[std::strcspn(name, "\n")] = '\0';
    return name;
}

// The stack of every other thread. A thread that does not answer within a
// second (one that keeps the signal blocked) is named without one.
void printEveryStack()
{
    std::vector<pid_t> threads = threadsOfTheProcess();
    const pid_t self = pid_t(syscall(SYS_gettid));
    sem_init(&stackPrinted, 0, 0);
    struct sigaction action = {};
    action.sa_handler = printThisThreadsStack;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    using Sigaction = int(int, const struct sigaction *, struct sigaction *);
    libraryFunction<Sigaction>("sigaction")(stackSignal(), &action, nullptr);
    for (const pid_t thread : threads) {
        if (thread == self)
            continue;
        std::fprintf(stderr, "\nThread %d (%s)%s:\n", int(thread), nameOfThread(thread).c_str(),
                     thread == getpid() ? ", the main thread" : "");
        std::fflush(stderr);
        if (syscall(SYS_tgkill, getpid(), thread, stackSignal()) != 0)
            continue;
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += 1;
        while (sem_timedwait(&stackPrinted, &deadline) != 0 && errno == EINTR) {
        }
    }
}

// The watchdog of this program, if one runs.
std::atomic<TestWatchdog *> runningWatchdog{nullptr};

} // namespace

void TestWatchdog::limitThisTest(std::chrono::seconds limit)
{
    if (TestWatchdog *watchdog = runningWatchdog.load())
        watchdog->shortenTo(limit);
}

void TestWatchdog::shortenTo(std::chrono::seconds limit)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_deadline || m_started + limit >= *m_deadline)
            return;
        m_deadline = m_started + limit;
        m_runningLimit = limit;
    }
    m_changed.notify_all();
}

std::optional<std::chrono::seconds> TestWatchdog::limitFromEnvironment()
{
    const char *value = std::getenv("TABWRIGHT_TEST_TIME_LIMIT");
    if (!value || !*value)
        return kDefaultLimit;
    const long seconds = std::strtol(value, nullptr, 10);
    if (seconds <= 0)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

TestWatchdog::TestWatchdog(std::chrono::seconds limit)
    : m_limit(limit)
{
    // The first call loads the unwinder, which a signal handler must not.
    void *frame;
    takeBacktrace(&frame, 1);
    m_thread = std::thread([this] { run(); });
    runningWatchdog = this;
}

TestWatchdog::~TestWatchdog()
{
    runningWatchdog = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void TestWatchdog::OnTestSuiteStart(const ::testing::TestSuite &suite)
{
    watch(std::string("the set-up of ") + suite.name());
}

void TestWatchdog::OnTestStart(const ::testing::TestInfo &test)
{
    watch(std::string(test.test_suite_name()) + '.' + test.name());
}

void TestWatchdog::OnTestEnd(const ::testing::TestInfo &test)
{
    watch(std::string("the tear-down of ") + test.test_suite_name());
}

void TestWatchdog::OnTestSuiteEnd(const ::testing::TestSuite &)
{
    stopWatching();
}

void TestWatchdog::watch(std::string what)
{
    {
        std::lock_guard lock(m_mutex);
        m_running = std::move(what);
        m_started = Clock::now();
        m_deadline = m_started + m_limit;
        m_runningLimit = m_limit;
    }
    m_changed.notify_all();
}

void TestWatchdog::stopWatching()
{
    {
        std::lock_guard lock(m_mutex);
        m_deadline.reset();
    }
    m_changed.notify_all();
}

void TestWatchdog::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_ending) {
        if (!m_deadline) {
            m_changed.wait(lock, [this] { return m_ending || m_deadline; });
            continue;
        }
        const Clock::time_point deadline = *m_deadline;
        if (!m_changed.wait_until(lock, deadline, [&] { return m_ending || m_deadline != deadline; }))
            endProgram();
    }
}

// With the lock held: what runs cannot go on to the next test meanwhile.
void TestWatchdog::endProgram() const
{
    std::fprintf(stderr,
                 "\n%s has run for %lld s, past %s: it waits for something that never comes, or loops for ever. The "
                 "stacks of its threads:\n",
                 m_running.c_str(), static_cast<long long>(m_runningLimit.count()),
                 m_runningLimit == m_limit ? "the time limit of one test (TABWRIGHT_TEST_TIME_LIMIT)"
                                           : "the time limit it set itself");
    printEveryStack();
    const auto ran = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_started);
    std::fprintf(stderr, "\n[  FAILED  ] %s (%lld ms)\n", m_running.c_str(), static_cast<long long>(ran.count()));
    std::fflush(stderr);
    std::_Exit(1);
}
