#include "FileAccess.h"

#include "Document.h"
#include "StringsTable.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
