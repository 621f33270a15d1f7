// The user's standard folders. Each answers the first folder the platform's
// search finds (a leading "~" expanded to the home folder), or the empty
// string when it finds none; callers build their paths on the answer as it
// is. Nothing is created.
#pragma once

#include <QString>
#include <QStringList>

namespace BRTNSFileManagerExtension {

QString documentsDirectory();
// Where the user's preferences are kept (~/.config).
QString preferencesDirectory();
// The folder that holds the users' home folders (/home).
QString usersDirectory();
// The user's data folder, shared by applications (~/.local/share); each
// application appends its own folder name.
QString applicationSupportDirectory();
QString temporaryFolder();

// The first of `searchResults`, tilde expanded; empty when there is none.
QString firstFoundFolder(const QStringList &searchResults);

} // namespace BRTNSFileManagerExtension
