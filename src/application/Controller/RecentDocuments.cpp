#include "tabwright/application/Controller/RecentDocuments.h"

#include "tabwright/platform/UserDefaults.h"

#include <QFileInfo>

using namespace tabwright;

qsizetype RecentDocuments::maximumCount()
{
    return 10;
}

namespace {

// The stored list as far as it is kept: a preferences file written by
// hand or by another program may hold any number of entries, of any kind,
// and each one left in would cost a look at the disk per menu opening.
QStringList storedPaths()
{
    QStringList paths;
    for (const QVariant &value : UserDefaults::standardUserDefaults()->arrayForKey(RecentDocuments::DefaultsKey)) {
        if (paths.size() == RecentDocuments::maximumCount())
            break;
        const QString path = value.typeId() == QMetaType::QString ? value.toString() : QString();
        if (!path.isEmpty() && !paths.contains(path))
            paths.append(path);
    }
    return paths;
}

} // namespace

QStringList RecentDocuments::recentDocumentPaths()
{
    QStringList paths;
    for (const QString &path : storedPaths()) {
        if (QFileInfo(path).isFile())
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
