#include "tabwright/platform/AddressSpaceReserve.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tabwright {

namespace {

constexpr size_t kDrawingBytes = size_t(32) << 20;
constexpr size_t kSmallestLookedAt = size_t(64) << 10;

// What a new thread maps: its stack (the default the threads of a pool get)
// and a guard page.
size_t threadBytes()
{
    size_t stack = size_t(8) << 20;
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
    }
    return stack + size_t(::sysconf(_SC_PAGESIZE));
}

// The address space in use, as the limit counts it; 0 when unknown.
size_t addressSpaceInUse()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[64] = {};
    const ssize_t read = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (read <= 0)
        return 0;
    return size_t(std::strtoull(text, nullptr, 10)) * size_t(::sysconf(_SC_PAGESIZE));
}

// The bytes held back: room for a thread per core (their stacks) and for
// drawing.
size_t reservedBytes()
{
    static const size_t bytes = kDrawingBytes + size_t(std::max(1, QThread::idealThreadCount())) * threadBytes();
    return bytes;
}

// The limit on the address space, if there is one.
std::optional<size_t> addressSpaceLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return size_t(limit.rlim_cur);
}

} // namespace

bool AddressSpaceReserve::allows(size_t bytes)
{
    if (bytes < kSmallestLookedAt)
        return true;
    const std::optional<size_t> limit = addressSpaceLimit();
    if (!limit)
        return true;
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread())
        return true;
    const size_t inUse = addressSpaceInUse();
    if (inUse == 0)
        return true;
    const size_t wanted = inUse + reservedBytes();
    return wanted <= *limit && bytes <= *limit - wanted;
}

std::optional<size_t> AddressSpaceReserve::roomLeft()
{
    const std::optional<size_t> limit = addressSpaceLimit();
    const size_t inUse = addressSpaceInUse();
    if (!limit || inUse == 0)
        return std::nullopt;
    const size_t wanted = inUse + reservedBytes();
    return wanted < *limit ? *limit - wanted : 0;
}

void AddressSpaceReserve::check(size_t bytes)
{
    if (!allows(bytes))
        throw std::bad_alloc();
}

void AddressSpaceReserve::keepHeapArenasFew()
{
    if (!addressSpaceLimit())
        return;
    constexpr int kArenas = 2;
    ::mallopt(M_ARENA_MAX, kArenas);
}

} // namespace tabwright
