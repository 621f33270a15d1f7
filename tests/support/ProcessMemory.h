// The memory of the test process as the kernel counts it, for tests that run
// a child under a lowered address-space limit or measure what some work holds
// at its peak. Sanitizer builds reserve and hold memory of their own, so such
// tests skip there (kSanitizedBuild).
#pragma once

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>

namespace ProcessMemory {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// A line of /proc/self/status in bytes ("VmSize", "VmRSS", "VmHWM"); 0 when
// it cannot be read.
inline quint64 statusBytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toULongLong() * 1024;
    }
    return 0;
}

inline quint64 addressSpaceInUse()
{
    return statusBytes("VmSize");
}

// Lowers the limit on the address space to what is in use plus `headroom`;
// answers the limit before, to be put back.
inline rlimit limitAddressSpace(quint64 headroom)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    const rlimit previous = limit;
    limit.rlim_cur = addressSpaceInUse() + headroom;
    ::setrlimit(RLIMIT_AS, &limit);
    return previous;
}

// Starts the peak of the resident memory over from what is resident now;
// false where the system cannot.
inline bool resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace ProcessMemory
