// Looks at a path before anything opens it: opening a pipe, socket or device
// for reading can block forever, and a folder or an unreadable file deserves
// its own message rather than an empty preview or "not found".
#pragma once

#include "tabwright/platform/Error.h"

#include <QString>

namespace tabwright {

namespace FileAccess {

// True when `path` names a regular file (links followed) that this process
// can open for reading; otherwise false with an error (in the document error
// domain) that says which of those it is not.
bool checkReadableRegularFile(const QString &path, Error *error);

// True when a file may be made in the folder that holds `path`; otherwise
// false with an error (in the document error domain) that names the folder,
// as a save there would fail for the folder and not for the file.
bool checkWritableFolderFor(const QString &path, Error *error);

} // namespace FileAccess

} // namespace tabwright
