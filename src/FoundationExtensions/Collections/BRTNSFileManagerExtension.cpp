/*
 * Finds standard folders with Qt's path search: each one asks QStandardPaths for a location list
 * and hands it to firstFoundFolder, which keeps the first entry and expands a leading tilde.
 */
#include "tabwright/FoundationExtensions/Collections/BRTNSFileManagerExtension.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString firstStandardLocation(QStandardPaths::StandardLocation location)
{
    return BRTNSFileManagerExtension::firstFoundFolder(QStandardPaths::standardLocations(location));
}

} // namespace

QString BRTNSFileManagerExtension::firstFoundFolder(const QStringList &searchResults)
{
    if (searchResults.isEmpty())
        return QString();
    const QString &first = searchResults.first();
    if (first == QLatin1String("~"))
        return QDir::homePath();
    if (first.startsWith(QLatin1String("~/")))
        return QDir::homePath() + first.mid(1);
    return first;
}

QString BRTNSFileManagerExtension::documentsDirectory()
{
    return firstStandardLocation(QStandardPaths::DocumentsLocation);
}

QString BRTNSFileManagerExtension::preferencesDirectory()
{
    return firstStandardLocation(QStandardPaths::GenericConfigLocation);
}

QString BRTNSFileManagerExtension::usersDirectory()
{
    const QString home = QDir::homePath();
    // This is the parent of the home folder, so a home of /home/user gives /home. An empty home
    // path gives an empty answer rather than a relative parent.
    return home.isEmpty() ? QString() : QFileInfo(home).absolutePath();
}

QString BRTNSFileManagerExtension::applicationSupportDirectory()
{
    return firstStandardLocation(QStandardPaths::GenericDataLocation);
}

QString BRTNSFileManagerExtension::temporaryFolder()
{
    return QDir::tempPath();
}
