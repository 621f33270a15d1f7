#include "tabwright/platform/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

FileIdentity FileIdentity::ofFile(const QString &path)
{
    FileIdentity identity;
    struct stat status;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modificationSeconds = status.st_mtim.tv_sec;
    identity.modificationNanoseconds = status.st_mtim.tv_nsec;
    identity.owner = status.st_uid;
    return identity;
}
