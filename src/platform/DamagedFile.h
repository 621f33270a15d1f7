// A file the application cannot read is set aside as "<name>.damaged" before
// a new one replaces it, so the user can still recover it by hand.
#pragma once

#include <QString>

namespace DamagedFile {

// Copies the file to "<path>.damaged" (replacing an older copy) and logs it;
// answers the copy's path.
QString keep(const QString &path, const char *what);

} // namespace DamagedFile
