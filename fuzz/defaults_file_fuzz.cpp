// libFuzzer target for the preferences file check. Whatever the bytes, the
// check must end without a crash, and what it lets through must be read by
// Qt's recursive QDataStream reader without a crash either (the reason the
// check exists: deep nesting exhausts the stack). A map so read must be
// written again in a form the check lets through, and read back from it
// equal: its second writing is the same bytes as its first (bytes, not
// values, so that a NaN compares equal to itself).
#include "tabwright/platform/DefaultsFileCheck.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QSettings>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

std::optional<QSettings::SettingsMap> read(const QByteArray &bytes)
{
    if (!DefaultsFileCheck::isSafeToRead(bytes))
        return std::nullopt;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    QSettings::SettingsMap map;
    in >> map;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return map;
}

QByteArray written(const QSettings::SettingsMap &map)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << map;
    if (out.status() != QDataStream::Ok)
        fail("a map that was read cannot be written");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QSettings::SettingsMap> map = read(bytes);
    if (!map)
        return 0;
    const QByteArray first = written(*map);
    const std::optional<QSettings::SettingsMap> again = read(first);
    if (!again)
        fail("a map that was read is refused once written");
    if (again->size() != map->size() || written(*again) != first)
        fail("a map that was read reads back otherwise once written");
    return 0;
}
