#include "tabwright/platform/FileAccess.h"

#include "tabwright/platform/Document.h"
#include "tabwright/platform/StringsTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabwright {

namespace {

Error accessError(const char *key, const QString &argument, const QString &cause = {})
{
    const QString format = StringsTable::localizedString(QStringLiteral("Document"), QLatin1String(key));
    return Error(Document::ErrorDomain, Document::FileReadError,
                 cause.isEmpty() ? format.arg(argument) : format.arg(argument, cause));
}

} // namespace

bool FileAccess::checkReadableRegularFile(const QString &path, Error *error)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    if (path.isEmpty() || ::stat(encoded.constData(), &status) != 0) {
        const int cause = errno;
        if (path.isEmpty() || cause == ENOENT || cause == ENOTDIR)
            reportError(error, accessError("FileNotFoundMessage", path));
        else
            reportError(error, accessError("FileUnreadableMessage", QFileInfo(path).fileName(),
                                           QString::fromLocal8Bit(std::strerror(cause))));
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    if (S_ISDIR(status.st_mode)) {
        reportError(error, accessError("FileIsFolderMessage", name));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reportError(error, accessError("FileIsSpecialMessage", name));
        return false;
    }
    // Opening a regular file never blocks; it is the one true test of the
    // permissions (access() would ask for the real user instead).
    const int descriptor = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        reportError(error, accessError("FileUnreadableMessage", name, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    ::close(descriptor);
    return true;
}

bool FileAccess::checkWritableFolderFor(const QString &path, Error *error)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The effective user's rights, as the save itself will have them.
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return true;
    const int cause = errno;
    if (cause != EACCES && cause != EPERM && cause != EROFS)
        return true; // not a matter of the folder's rights: the save says what it is
    const QString format = StringsTable::localizedString(QStringLiteral("Document"), QStringLiteral("FolderNotWritableMessage"));
    // One arg() call, so that a "%2" inside a name stays as it is.
    reportError(error, Error(Document::ErrorDomain, Document::FileWriteError,
                             format.arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(folder),
                                        QString::fromLocal8Bit(std::strerror(cause)))));
    return false;
}

} // namespace tabwright
