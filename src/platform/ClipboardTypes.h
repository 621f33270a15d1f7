// What the clipboard holds, by type, read once per change of the clipboard.
// Menus ask whether Paste can work far more often than the clipboard
// changes, and while another program owns the clipboard every read is a
// round trip to it. Main thread only.
#pragma once

#include <QString>
#include <QStringList>

namespace tabwright {

namespace ClipboardTypes {

// The types on the clipboard now (as QMimeData::formats() names them).
QStringList formats();
bool hasFormat(const QString &type);
// Text of some kind, as QMimeData::hasText() answers.
bool hasText();

// How often the clipboard itself was asked since the start: for tests.
qint64 readCount();

} // namespace ClipboardTypes

} // namespace tabwright
