// Qt's QDataStream reader of QVariant nests a call per nested list or map, so
// a preferences file of deeply nested lists exhausts the stack before the
// reader can tell it is damaged. This walks the stream without recursion
// first and refuses what is too deep, too large or of a kind the preferences
// never hold.
#pragma once

#include <QByteArrayView>

namespace tabwright {

namespace DefaultsFileCheck {

// Deeper than any value the application stores.
inline constexpr int MaximumDepth = 64;
// Far above any real preferences file.
inline constexpr qsizetype MaximumFileSize = 32 * 1024 * 1024;

// Whether `data` holds one QSettings map (QString keys, QVariant values, as
// QDataStream writes it at version Qt_6_0) of plain values, strings, data,
// lists and maps nested at most MaximumDepth deep; bytes after it are left to
// the reader.
bool isSafeToRead(QByteArrayView data);

} // namespace DefaultsFileCheck

} // namespace tabwright
