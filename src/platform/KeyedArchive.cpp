/*
 * Writes a keyed archive as a single CBOR map and reads it back through typed accessors. A decoder
 * that finds the key missing, or holding another type, answers its fallback or a null value, so
 * such entries decode without an error. unarchivedRootObject accepts only data that is exactly one
 * well-formed map.
 */
#include "tabwright/platform/KeyedArchive.h"

#include "tabwright/platform/ColorArchive.h"

#include <QBuffer>
#include <QCborArray>
#include <QCborStreamReader>
#include <QCborValue>

#include <algorithm>
#include <limits>

namespace tabwright {

namespace KeyedArchive {

QByteArray archivedDataWithRootObject(const QCborMap &root)
{
    return QCborValue(root).toCbor();
}

std::optional<QCborMap> unarchivedRootObject(const QByteArray &data, Error *error)
{
    QCborStreamReader reader(data);
    // fromCbor reads a single item, which leaves the reader's offset at the end of that item for
    // the trailing-bytes test.
    QCborValue root = QCborValue::fromCbor(reader);
    QString problem;
    if (reader.lastError() != QCborError::NoError)
        problem = reader.lastError().toString();
    else if (!root.isMap())
        problem = QStringLiteral("The archive's root is not a keyed container.");
    else if (reader.currentOffset() != data.size())
        problem = QStringLiteral("The archive has trailing bytes.");
    if (!problem.isEmpty()) {
        reportError(error, Error(ErrorDomain, NotAnArchive, problem));
        return std::nullopt;
    }
    return root.toMap();
}

void encodeInt64ForKey(QCborMap &coder, const QString &key, qint64 value)
{
    coder.insert(key, value);
}

// CBOR values here hold signed 64-bit integers; an unsigned value is stored
// by its bit pattern so that all 64 bits come back.
void encodeUInt64ForKey(QCborMap &coder, const QString &key, quint64 value)
{
    // The bits are kept as they are: 2^64 − 1 is stored as −1, and decodeUInt64ForKey casts it
    // back to 2^64 − 1.
    coder.insert(key, static_cast<qint64>(value));
}

void encodeBoolForKey(QCborMap &coder, const QString &key, bool value)
{
    coder.insert(key, value);
}

qint64 decodeInt64ForKey(const QCborMap &coder, const QString &key, qint64 fallback)
{
    const QCborValue value = coder.value(key);
    // A double, even 3.0, is not an integer, so it gives the fallback.
    return value.isInteger() ? value.toInteger() : fallback;
}

quint64 decodeUInt64ForKey(const QCborMap &coder, const QString &key, quint64 fallback)
{
    const QCborValue value = coder.value(key);
    // This cast reverses the one in encodeUInt64ForKey, so a negative stored integer comes back as
    // a large unsigned value.
    return value.isInteger() ? static_cast<quint64>(value.toInteger()) : fallback;
}

bool decodeBoolForKey(const QCborMap &coder, const QString &key, bool fallback)
{
    const QCborValue value = coder.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

bool containsValueForKey(const QCborMap &coder, const QString &key)
{
    return coder.contains(key);
}

void encodeInt32ForKey(QCborMap &coder, const QString &key, qint32 value)
{
    coder.insert(key, value);
}

qint32 decodeInt32ForKey(const QCborMap &coder, const QString &key, qint32 fallback)
{
    const QCborValue value = coder.value(key);
    if (!value.isInteger())
        return fallback;
    const qint64 number = value.toInteger();
    // A value outside the 32-bit range, such as 2^31, gives the fallback rather than wrapping
    // around.
    return number >= std::numeric_limits<qint32>::min() && number <= std::numeric_limits<qint32>::max()
               ? qint32(number)
               : fallback;
}

void encodeColorForKey(QCborMap &coder, const QString &key, const QColor &color)
{
    // An invalid color writes no key, so decoding it answers an invalid QColor.
    if (color.isValid())
        coder.insert(key, ColorArchive::archived(color));
}

QColor decodeColorForKey(const QCborMap &coder, const QString &key)
{
    return ColorArchive::colorFromArchive(coder.value(key)).value_or(QColor());
}

void encodeImageForKey(QCborMap &coder, const QString &key, const QImage &image)
{
    // A null image writes no key, and decoding it answers a null QImage.
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    coder.insert(key, png);
}

QImage decodeImageForKey(const QCborMap &coder, const QString &key)
{
    const QCborValue value = coder.value(key);
    // Bytes that are not a readable PNG make fromData answer a null image.
    return value.isByteArray() ? QImage::fromData(value.toByteArray(), "PNG") : QImage();
}

void encodeFontForKey(QCborMap &coder, const QString &key, const QFont &font)
{
    coder.insert(key, font.toString());
}

QFont decodeFontForKey(const QCborMap &coder, const QString &key, const QFont &fallback)
{
    const QCborValue value = coder.value(key);
    QFont font;
    // A string that QFont cannot parse gives the fallback, just as a missing key does.
    return value.isString() && font.fromString(value.toString()) ? font : fallback;
}

} // namespace KeyedArchive

} // namespace tabwright
