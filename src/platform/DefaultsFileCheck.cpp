#include "tabwright/platform/DefaultsFileCheck.h"

#include <QMetaType>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace tabwright {

namespace {

class StreamWalker
{
public:
    explicit StreamWalker(QByteArrayView data) : m_data(data) {}

    bool walkSettingsMap();

private:
    // A list's elements are values; a map's are a key and a value each.
    struct Container
    {
        bool isMap;
        quint64 remaining;
    };

    bool readUInt32(quint32 &value);
    bool skip(quint64 count);
    bool readCount(quint64 &count, qsizetype smallestElement);
    bool skipStringOrBytes(bool isString);
    bool walkValue(std::vector<Container> &open);

    QByteArrayView m_data;
    qsizetype m_position = 0;
};

constexpr quint32 NullMarker = 0xffffffff;
constexpr quint32 ExtendedSizeMarker = 0xfffffffe;
// The fewest bytes a string (its length) and a value (type and null flag)
// take in the stream.
constexpr qsizetype StringSize = 4;
constexpr qsizetype ValueSize = 5;

bool StreamWalker::readUInt32(quint32 &value)
{
    if (m_data.size() - m_position < 4)
        return false;
    value = qFromBigEndian<quint32>(m_data.data() + m_position);
    m_position += 4;
    return true;
}

bool StreamWalker::skip(quint64 count)
{
    if (count > quint64(m_data.size() - m_position))
        return false;
    m_position += qsizetype(count);
    return true;
}

bool StreamWalker::readCount(quint64 &count, qsizetype smallestElement)
{
    // Qt reserves room for the count it reads before it reads the elements:
    // a count the remaining bytes cannot hold would ask for gigabytes. The
    // 64-bit form of a size (0xfffffffe, then 8 bytes) is refused, as Qt
    // before 6.7 does not know it; the preferences never need it.
    quint32 small = 0;
    if (!readUInt32(small) || small >= ExtendedSizeMarker)
        return false;
    count = small;
    return count <= quint64((m_data.size() - m_position) / smallestElement);
}

bool StreamWalker::skipStringOrBytes(bool isString)
{
    quint32 length = 0;
    if (!readUInt32(length))
        return false;
    if (length == NullMarker)
        return true;
    // Qt marks a string of an odd number of bytes corrupt but reads on, so
    // what follows would no longer be what this walk saw.
    if (isString && length % 2 != 0)
        return false;
    return length != ExtendedSizeMarker && skip(length);
}

bool StreamWalker::walkValue(std::vector<Container> &open)
{
    quint32 type = 0;
    if (!readUInt32(type) || !skip(1)) // the type, then the null flag
        return false;
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return true;
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return skip(1);
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::QChar:
        return skip(2);
    case QMetaType::Int:
    case QMetaType::UInt:
        return skip(4);
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float: // written at double precision
        return skip(8);
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return skipStringOrBytes(type == QMetaType::QString);
    case QMetaType::QStringList: {
        quint64 count = 0;
        if (!readCount(count, StringSize))
            return false;
        for (quint64 index = 0; index < count; ++index) {
            if (!skipStringOrBytes(true))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const bool isMap = type != QMetaType::QVariantList;
        quint64 count = 0;
        if (!readCount(count, isMap ? StringSize + ValueSize : ValueSize)
            || open.size() >= size_t(DefaultsFileCheck::MaximumDepth))
            return false;
        open.push_back({isMap, count});
        return true;
    }
    default:
        // Other types (user types above all) are never stored; their layout
        // cannot be skipped without reading them.
        return false;
    }
}

bool StreamWalker::walkSettingsMap()
{
    std::vector<Container> open;
    quint64 count = 0;
    if (!readCount(count, StringSize + ValueSize))
        return false;
    open.push_back({true, count});
    while (!open.empty()) {
        Container &innermost = open.back();
        if (innermost.remaining == 0) {
            open.pop_back();
            continue;
        }
        --innermost.remaining;
        if (innermost.isMap && !skipStringOrBytes(true))
            return false;
        if (!walkValue(open))
            return false;
    }
    return true;
}

} // namespace

bool DefaultsFileCheck::isSafeToRead(QByteArrayView data)
{
    return data.size() <= MaximumFileSize && StreamWalker(data).walkSettingsMap();
}

} // namespace tabwright
