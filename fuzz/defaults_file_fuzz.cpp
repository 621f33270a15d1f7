// libFuzzer target for the preferences file check. Whatever the bytes, the
// check must end without a crash, and what it lets through must be read by
// Qt's recursive QDataStream reader without a crash either (the reason the
// check exists: deep nesting exhausts the stack). A map so read must be
// written again in a form the check lets through, and read back from it
// equal: its second writing is the same bytes as its first (bytes, not
// values, so that a NaN compares equal to itself). And a file the check must
// let through, one Qt writes from a map of the kinds the preferences hold
// (made of the input's bytes, a few levels deep), must be let through and
// read back the same: a check that refused too much would pass the rest.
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

// A map of the kinds the preferences hold, made of `bytes`: text, data,
// numbers, a truth value, and lists and maps of them a few levels deep.
QSettings::SettingsMap mapOf(const QByteArray &bytes)
{
    QVariant nested = QString::fromUtf8(bytes);
    for (int depth = 0; depth < 1 + bytes.size() % 8; ++depth)
        nested = depth % 2 ? QVariant(QVariantList{nested, depth}) : QVariant(QVariantMap{{QString::number(depth), nested}});
    QVariantList numbers;
    for (const char byte : bytes.left(16))
        numbers.append(byte % 2 ? QVariant(int(byte)) : QVariant(double(byte) / 3));
    return {{QStringLiteral("text"), QString::fromLatin1(bytes)},
            {QStringLiteral("data"), bytes},
            {QStringLiteral("numbers"), numbers},
            {QStringLiteral("flag"), bytes.size() % 2 == 0},
            {QString::fromUtf8(bytes.left(8)), nested}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray wellFormed = written(mapOf(bytes));
    const std::optional<QSettings::SettingsMap> accepted = read(wellFormed);
    if (!accepted)
        fail("a map Qt wrote, of the kinds the preferences hold, is refused");
    if (written(*accepted) != wellFormed)
        fail("a map Qt wrote reads back otherwise");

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
