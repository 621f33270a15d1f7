// Keyed archives: named values kept in a CBOR map and written as CBOR bytes.
// One format for everything the application stores as an archive (presets,
// per-file store records, window state). CBOR keeps 64-bit integers exact,
// which the "none found" value and large encoding numbers need.
#pragma once

#include "tabwright/platform/Error.h"

#include <QByteArray>
#include <QCborMap>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <optional>

namespace tabwright {

namespace KeyedArchive {

inline const QString ErrorDomain = QStringLiteral("KeyedArchiveErrorDomain");
// NestedTooDeep: a value nests deeper than its decoder reads, so it is not
// archived.
enum ErrorCode : qint64 { NotAnArchive = 1, NestedTooDeep = 2 };

// The bytes of an archive whose root is `root`.
QByteArray archivedDataWithRootObject(const QCborMap &root);

// The root of an archive, or nothing (and `error`) when the bytes are not
// exactly one CBOR map.
std::optional<QCborMap> unarchivedRootObject(const QByteArray &data, Error *error = nullptr);

// Typed values. A decode answers `fallback` when the key is missing or holds
// a value of another kind. Unsigned values keep all 64 bits.
void encodeInt64ForKey(QCborMap &coder, const QString &key, qint64 value);
void encodeUInt64ForKey(QCborMap &coder, const QString &key, quint64 value);
void encodeBoolForKey(QCborMap &coder, const QString &key, bool value);
qint64 decodeInt64ForKey(const QCborMap &coder, const QString &key, qint64 fallback = 0);
quint64 decodeUInt64ForKey(const QCborMap &coder, const QString &key, quint64 fallback = 0);
bool decodeBoolForKey(const QCborMap &coder, const QString &key, bool fallback = false);
bool containsValueForKey(const QCborMap &coder, const QString &key);

// A 32-bit value. A stored number that does not fit 32 bits is refused as a
// value of another kind is (the fallback), never cut to its low bits.
void encodeInt32ForKey(QCborMap &coder, const QString &key, qint32 value);
qint32 decodeInt32ForKey(const QCborMap &coder, const QString &key, qint32 fallback = 0);

// A colour is kept as its red, green, blue and alpha components (0 to 1).
// An invalid colour stands for "no colour": it is not stored, and a missing
// or malformed value decodes as an invalid colour.
void encodeColorForKey(QCborMap &coder, const QString &key, const QColor &color);
QColor decodeColorForKey(const QCborMap &coder, const QString &key);

// A picture is kept as PNG bytes. A null image is not stored; a missing or
// unreadable value decodes as a null image.
void encodeImageForKey(QCborMap &coder, const QString &key, const QImage &image);
QImage decodeImageForKey(const QCborMap &coder, const QString &key);

// A font is kept as its description (QFont::toString()), which names its
// family, face, size and every setting. A missing or unreadable value
// decodes as `fallback`.
void encodeFontForKey(QCborMap &coder, const QString &key, const QFont &font);
QFont decodeFontForKey(const QCborMap &coder, const QString &key, const QFont &fallback = QFont());

} // namespace KeyedArchive

} // namespace tabwright
