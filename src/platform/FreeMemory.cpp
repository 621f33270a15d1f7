/*
 * Estimates free memory as the smaller of the kernel's MemAvailable figure and the room
 * AddressSpaceReserve reports. Either source is used alone when the other gives none, and the
 * result is none when both give none.
 */
#include "tabwright/platform/FreeMemory.h"

#include "tabwright/platform/AddressSpaceReserve.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <limits>

namespace tabwright {

namespace {

std::optional<qint64> availableMemory()
{
    QFile info(QStringLiteral("/proc/meminfo"));
    if (!info.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray key("MemAvailable:");
    for (QByteArray line = info.readLine(); !line.isEmpty(); line = info.readLine()) {
        if (!line.startsWith(key))
            continue;
        bool ok = false;
        // A line such as "MemAvailable:   123456 kB" yields its first word after the key, 123456
        // kilobytes, which is 126418944 bytes.
        const qint64 kilobytes = line.mid(key.size()).simplified().split(' ').value(0).toLongLong(&ok);
        return ok ? std::optional<qint64>(kilobytes * 1024) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> FreeMemory::bytes()
{
    std::optional<qint64> free = availableMemory();
    if (const std::optional<size_t> room = AddressSpaceReserve::roomLeft()) {
        // The size_t is capped at the qint64 maximum before conversion, so a huge room cannot wrap
        // to a negative value.
        const qint64 left = qint64(std::min<size_t>(*room, size_t(std::numeric_limits<qint64>::max())));
        free = free ? std::min(*free, left) : left;
    }
    return free;
}

} // namespace tabwright
