/*
 * Keeps a copy of an unreadable file, and queues its path to be told to the user, under one lock
 * shared by keep() and takeCopiesToTell().
 */
#include "tabwright/platform/DamagedFile.h"

#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QSet>

namespace tabwright {

namespace {

QMutex toTellLock;
QStringList copiesToTell;
QSet<QString> toldPaths; // every file kept in this run

} // namespace

QString DamagedFile::keep(const QString &path, const char *what)
{
    const QString copy = path + QLatin1String(".damaged");
    // QFile::copy does not overwrite an existing file, so the older copy goes first.
    QFile::remove(copy);
    QFile::copy(path, copy);
    qWarning().noquote() << what << path << "is damaged; it was copied to" << copy << "and will be replaced";
    QMutexLocker locker(&toTellLock);
    // Keeping the same file again refreshes the copy but does not queue it a second time.
    if (!toldPaths.contains(path)) {
        toldPaths.insert(path);
        copiesToTell.append(copy);
    }
    return copy;
}

QStringList DamagedFile::takeCopiesToTell()
{
    QMutexLocker locker(&toTellLock);
    return std::exchange(copiesToTell, {});
}

} // namespace tabwright
