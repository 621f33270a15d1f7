// The files the user opened most recently, newest first, kept in the user
// defaults under "RecentDocumentPaths" for the Open Recent menu. Holds at
// most maximumCount() absolute paths, each once. Stateless over the defaults.
#pragma once

#include <QString>
#include <QStringList>

namespace RecentDocuments {

inline const QString DefaultsKey = QStringLiteral("RecentDocumentPaths");

qsizetype maximumCount();

// The remembered files, newest first; files that no longer exist are left out.
QStringList recentDocumentPaths();

// Puts `path` first (moving it up when it is already there), dropping the
// oldest beyond the maximum.
void noteNewRecentDocumentPath(const QString &path);

void clearRecentDocuments();

} // namespace RecentDocuments
