// libFuzzer target for the preferences file check. Whatever the bytes, the
// check must end without a crash, and what it lets through must be read by
// Qt's recursive QDataStream reader without a crash either (the reason the
// check exists: deep nesting exhausts the stack).
#include "tabwright/platform/DefaultsFileCheck.h"

#include <QByteArray>
#include <QDataStream>
#include <QSettings>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!DefaultsFileCheck::isSafeToRead(bytes))
        return 0;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    QSettings::SettingsMap map;
    in >> map;
    return 0;
}
