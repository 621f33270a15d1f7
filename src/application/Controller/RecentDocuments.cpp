#include "RecentDocuments.h"

#include "UserDefaults.h"

#include <QFileInfo>

qsizetype RecentDocuments::maximumCount()
{
    return 10;
}

namespace {

QStringList storedPaths()
{
    QStringList paths;
    for (const QVariant &value : UserDefaults::standardUserDefaults()->arrayForKey(RecentDocuments::DefaultsKey))
        paths.append(value.toString());
    return paths;
}

} // namespace

QStringList RecentDocuments::recentDocumentPaths()
{
    QStringList paths;
    for (const QString &path : storedPaths()) {
        if (!path.isEmpty() && QFileInfo(path).isFile())
            paths.append(path);
    }
    return paths;
}

void RecentDocuments::noteNewRecentDocumentPath(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString absolutePath = QFileInfo(path).absoluteFilePath();
    QStringList paths = storedPaths();
    paths.removeAll(absolutePath);
    paths.prepend(absolutePath);
    QVariantList values;
    for (const QString &each : paths.mid(0, maximumCount()))
        values.append(each);
    UserDefaults::standardUserDefaults()->setObjectForKey(values, DefaultsKey);
}

void RecentDocuments::clearRecentDocuments()
{
    UserDefaults::standardUserDefaults()->removeObjectForKey(DefaultsKey);
}
