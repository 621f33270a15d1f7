// A file the application cannot read is set aside as "<name>.damaged" before
// a new one replaces it, so the user can still recover it by hand. The user
// is told once per run and file: the copies made since the last telling are
// collected here until the application shows them.
#pragma once

#include <QString>
#include <QStringList>

namespace tabwright {

namespace DamagedFile {

// Copies the file to "<path>.damaged" (replacing an older copy) and logs it;
// answers the copy's path.
QString keep(const QString &path, const char *what);

// The copies kept since the last call, each file once per run; the list is
// emptied.
QStringList takeCopiesToTell();

} // namespace DamagedFile

} // namespace tabwright
