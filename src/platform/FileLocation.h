// Where a file name leads on disk, in the bytes the system uses for it.
// A save compares where its document's name leads now with where it led when
// the document and the file last agreed: a link put in the file's place, or
// one that now points elsewhere, is then seen before anything is written.
// Names whose bytes are not valid UTF-8 come to Qt as text that no longer
// names them; openablePath() finds such a file by its bytes. Stateless.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tabwright {

namespace FileLocation {

// The absolute path, in bytes, of the file that a write to `path` reaches:
// every link followed (also one that leads to nothing yet) and the folder's
// own links resolved, so that two ways to one file compare equal.
QByteArray whereNameLeads(const QString &path);
// Whether `path` itself, not what it leads to, is a symbolic link.
bool isLink(const QString &path);
// A location for a message: the path as text, with the system's separators.
QString shown(const QByteArray &location);

// The application's own folder for what it keeps between runs.
QString applicationDataFolder();

// `path` when it names something; else, when its text stands for a name
// whose bytes are not valid UTF-8 (each such byte read as U+FFFD), a path to
// that file Qt can use: a link under the application's folder, named as the
// file is shown, to the file's bytes. Empty when neither names a file (or
// more than one name reads the same). Links whose file is gone are cleared
// away, but never one of `inUse` (the paths open documents go by: a file
// moved under an open document leaves its link leading where it was).
QString openablePath(const QString &path, const QStringList &inUse = {});

} // namespace FileLocation

} // namespace tabwright
