/*
 * Both entry points fill a FileIdentity through one shared conversion from stat data. Any failure
 * to look at the file returns the default identity, whose exists flag is false and whose other
 * fields are zero.
 */
#include "tabwright/platform/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace tabwright {

namespace {

FileIdentity identityOf(const struct stat &status)
{
    FileIdentity identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    // Nanoseconds are kept so that two writes within the same second still give different
    // identities.
    identity.modificationSeconds = status.st_mtim.tv_sec;
    identity.modificationNanoseconds = status.st_mtim.tv_nsec;
    identity.owner = status.st_uid;
    return identity;
}

} // namespace

FileIdentity FileIdentity::ofFile(const QString &path)
{
    struct stat status;
    // An empty path is refused before stat is called, so it reads as a missing file.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return identityOf(status);
}

FileIdentity FileIdentity::ofOpenFile(int descriptor)
{
    struct stat status;
    // A negative descriptor is refused the same way, so a failed open gives an identity that does
    // not exist.
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0)
        return {};
    return identityOf(status);
}

} // namespace tabwright
