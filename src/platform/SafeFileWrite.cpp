#include "SafeFileWrite.h"

#include "StringsTable.h"
#include "WholeWriteDevice.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QString text(const char *key)
{
    return StringsTable::localizedString(QStringLiteral("Document"), QLatin1String(key));
}

QString systemReason(int error)
{
    return qt_error_string(error);
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Replacing a large file frees its blocks in the rename that replaces it, a
// good part of saving a big document. A handle held on the old file over the
// rename leaves that work to the handle's closing, which a pool thread does.
class ReplacedFileHandle
{
public:
    explicit ReplacedFileHandle(const QString &path)
        : m_descriptor(::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~ReplacedFileHandle()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    ReplacedFileHandle(const ReplacedFileHandle &) = delete;
    ReplacedFileHandle &operator=(const ReplacedFileHandle &) = delete;

    void closeInBackground()
    {
        if (m_descriptor >= 0)
            QThreadPool::globalInstance()->start([descriptor = m_descriptor] { ::close(descriptor); });
        m_descriptor = -1;
    }

private:
    int m_descriptor;
};

bool isOwnGroup(gid_t group)
{
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(got, 0), group) != groups.begin() + std::max(got, 0);
}

// Whether a new file made by this process may be given the owner and group
// of `original`.
bool canTakeOverOwnership(const struct stat &original)
{
    return ::geteuid() == 0 || (original.st_uid == ::geteuid() && isOwnGroup(original.st_gid));
}

// The extended attributes a user may set on a file of their own.
bool isUserAttribute(const char *name)
{
    return std::strncmp(name, "user.", 5) == 0;
}

void copyUserAttributes(const QString &from, int toDescriptor)
{
    const QByteArray path = encoded(from);
    const ssize_t listSize = ::listxattr(path.constData(), nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(listSize));
    const ssize_t got = ::listxattr(path.constData(), names.data(), names.size());
    for (ssize_t at = 0; at < got; at += ssize_t(std::strlen(names.data() + at)) + 1) {
        const char *name = names.data() + at;
        if (!isUserAttribute(name))
            continue;
        const ssize_t valueSize = ::getxattr(path.constData(), name, nullptr, 0);
        if (valueSize < 0)
            continue;
        std::vector<char> value(static_cast<size_t>(valueSize));
        const ssize_t read = ::getxattr(path.constData(), name, value.data(), value.size());
        if (read < 0 || ::fsetxattr(toDescriptor, name, value.data(), size_t(read), 0) != 0)
            qWarning().noquote() << "Could not keep the attribute" << name << "of" << from << "-"
                                 << systemReason(errno);
    }
}

// Gives the new file at `descriptor` what the replaced one had besides its
// contents.
void keepOwnershipModeAndAttributes(int descriptor, const QString &original, const struct stat &status)
{
    const uid_t owner = ::geteuid() == 0 ? status.st_uid : uid_t(-1);
    if (::fchown(descriptor, owner, status.st_gid) != 0)
        qWarning().noquote() << "Could not keep the group of" << original << "-" << systemReason(errno);
    // Changing the owner clears set-id bits; the mode is set after it.
    if (::fchmod(descriptor, status.st_mode & 07777) != 0)
        qWarning().noquote() << "Could not keep the mode of" << original << "-" << systemReason(errno);
    copyUserAttributes(original, descriptor);
}

// Checks that everything handed to `device` reached `file` and is on the
// disk. With `truncate`, a file written in place first loses what lay
// beyond the new end.
bool finishWriting(QFileDevice &file, const WholeWriteDevice &device, bool truncate, QString *reason)
{
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
    const qint64 requested = device.requestedBytes();
    if (file.pos() != requested) {
        *reason = text("ShortWriteReason").arg(QString::number(file.pos()), QString::number(requested));
        return false;
    }
    const int descriptor = file.handle();
    if (truncate && ::ftruncate(descriptor, requested) != 0) {
        *reason = systemReason(errno);
        return false;
    }
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        *reason = systemReason(errno);
        return false;
    }
    if (status.st_size != requested) {
        *reason = text("ShortWriteReason").arg(QString::number(status.st_size), QString::number(requested));
        return false;
    }
    // A file system that allocates late reports a full disk only here.
    if (::fsync(descriptor) != 0) {
        *reason = systemReason(errno);
        return false;
    }
    return true;
}

// Copies all of `from` (from its start) into `to`.
bool copyContents(QFile &from, QIODevice &to, QString *reason)
{
    if (!from.seek(0)) {
        *reason = from.errorString();
        return false;
    }
    constexpr qint64 ChunkSize = 1 << 20;
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = from.read(chunk.data(), ChunkSize);
        if (read < 0) {
            *reason = from.errorString();
            return false;
        }
        if (read == 0)
            return true;
        if (to.write(chunk.constData(), read) != read) {
            *reason = to.errorString();
            return false;
        }
    }
}

// The folder's entry for a renamed file reaches the disk with the folder.
void syncFolderOf(const QString &path)
{
    const int folder = ::open(encoded(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

} // namespace

SafeFileWrite::SafeFileWrite(QString path) : m_path(std::move(path)) {}

SafeFileWrite::Outcome SafeFileWrite::write(const Contents &contents, Error *contentsError)
{
    m_failureReason.clear();
    m_wroteInPlace = false;
    m_fileUnchanged = true;
    // A link is written through: its target is the file that is kept.
    const QFileInfo info(m_path);
    const QString target = info.exists() ? info.canonicalFilePath() : m_path;
    struct stat status;
    const bool exists = ::stat(encoded(target).constData(), &status) == 0 && S_ISREG(status.st_mode);
    const bool keepsFileInPlace = exists && (status.st_nlink > 1 || !canTakeOverOwnership(status))
                                  && ::access(encoded(target).constData(), W_OK) == 0;
    if (keepsFileInPlace)
        return writeInPlace(target, contents, contentsError);
    return writeReplacing(target, exists, contents, contentsError);
}

SafeFileWrite::Outcome SafeFileWrite::writeReplacing(const QString &target, bool exists, const Contents &contents,
                                                     Error *contentsError)
{
    // The contents go to a temporary beside the target, which replaces the
    // target in one rename on commit.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_failureReason = file.errorString();
        return Outcome::OpenFailed;
    }
    struct stat status;
    if (exists && ::stat(encoded(target).constData(), &status) == 0)
        keepOwnershipModeAndAttributes(file.handle(), target, status);
    WholeWriteDevice device(&file);
    if (!contents(device, contentsError)) {
        file.cancelWriting();
        return Outcome::ContentsFailed;
    }
    if (!finishWriting(file, device, false, &m_failureReason)) {
        file.cancelWriting();
        return Outcome::WriteFailed;
    }
    ReplacedFileHandle replaced(target);
    if (!file.commit()) {
        m_failureReason = file.errorString();
        return Outcome::WriteFailed;
    }
    replaced.closeInBackground();
    syncFolderOf(target);
    return Outcome::Written;
}

SafeFileWrite::Outcome SafeFileWrite::writeInPlace(const QString &target, const Contents &contents,
                                                   Error *contentsError)
{
    QFile original(target);
    if (!original.open(QIODevice::ReadOnly)) {
        m_failureReason = original.errorString();
        return Outcome::OpenFailed;
    }
    // The copy lies beside the file where the folder allows, else with the
    // other temporaries.
    const QString name = QFileInfo(target).fileName();
    QTemporaryFile copy(QFileInfo(target).dir().filePath(QStringLiteral(".") + name + QStringLiteral(".XXXXXX")));
    if (!copy.open()) {
        copy.setFileTemplate(QDir::temp().filePath(name + QStringLiteral(".XXXXXX")));
        if (!copy.open()) {
            m_failureReason = text("CopyAsideFailedReason").arg(copy.errorString());
            return Outcome::OpenFailed;
        }
    }
    {
        WholeWriteDevice copyDevice(&copy);
        QString reason;
        if (!copyContents(original, copyDevice, &reason) || !finishWriting(copy, copyDevice, false, &reason)) {
            m_failureReason = text("CopyAsideFailedReason").arg(reason);
            return Outcome::OpenFailed;
        }
    }
    original.close();

    QFile file(target);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        m_failureReason = file.errorString();
        return Outcome::OpenFailed;
    }
    m_wroteInPlace = true;
    WholeWriteDevice device(&file);
    const bool written = contents(device, contentsError);
    if (written && finishWriting(file, device, true, &m_failureReason))
        return Outcome::Written;
    file.close();

    // Put back from the copy, on a fresh handle: the failed one keeps its error.
    QFile restored(target);
    QString restoreReason;
    bool isRestored = restored.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (isRestored) {
        WholeWriteDevice restoreDevice(&restored);
        isRestored = copyContents(copy, restoreDevice, &restoreReason)
                     && finishWriting(restored, restoreDevice, true, &restoreReason);
    } else {
        restoreReason = restored.errorString();
    }
    if (isRestored)
        return written ? Outcome::WriteFailed : Outcome::ContentsFailed;
    // The file is damaged after all: the copy stays, and the message says where.
    copy.setAutoRemove(false);
    m_fileUnchanged = false;
    qWarning().noquote() << "Could not put back" << target << "from" << copy.fileName() << "-" << restoreReason;
    const QString cause = written || !contentsError ? m_failureReason : contentsError->localizedDescription();
    const QString kept = text("OriginalKeptAsideReason").arg(QDir::toNativeSeparators(copy.fileName()));
    m_failureReason = cause.isEmpty() ? kept : cause + QLatin1String(cause.endsWith(u'.') ? " " : ". ") + kept;
    return Outcome::WriteFailed;
}
