#include "tabwright/platform/PrivateFolder.h"

#include <QFile>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabwright {

bool PrivateFolder::isPrivate(const QString &path, uint owner)
{
    struct stat status {};
    // lstat: a link planted in place of the folder is not the folder.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == owner && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::optional<QString> PrivateFolder::ensure(const QString &path, uint owner)
{
    if (path.isEmpty())
        return std::nullopt;
    // Made here with the right mode, or found and checked; never stat first
    // and make later, which another user could race.
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!isPrivate(path, owner))
        return std::nullopt;
    return path;
}

uint PrivateFolder::currentUser()
{
    return uint(::geteuid());
}

std::optional<uint> PrivateFolder::peerUser(qintptr socketDescriptor)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (socketDescriptor < 0
        || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return std::nullopt;
    return uint(credentials.uid);
}

} // namespace tabwright
