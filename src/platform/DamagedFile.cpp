#include "DamagedFile.h"

#include <QDebug>
#include <QFile>

QString DamagedFile::keep(const QString &path, const char *what)
{
    const QString copy = path + QLatin1String(".damaged");
    QFile::remove(copy);
    QFile::copy(path, copy);
    qWarning().noquote() << what << path << "is damaged; it was copied to" << copy << "and will be replaced";
    return copy;
}
