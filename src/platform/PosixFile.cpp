#include "PosixFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

void PosixFile::Descriptor::reset(int descriptor)
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = descriptor;
}

int PosixFile::Descriptor::release()
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return descriptor;
}

QByteArray PosixFile::folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray PosixFile::nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray PosixFile::joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray PosixFile::besideName(const QByteArray &name, const char *kind)
{
    // Cut as text, so that no character is split.
    constexpr qsizetype ShownCharacters = 24;
    QString shown = QFile::decodeName(name).left(ShownCharacters);
    if (!shown.isEmpty() && shown.back().isHighSurrogate())
        shown.chop(1);
    return '.' + QFile::encodeName(shown) + '.' + kind + '-';
}

namespace {

// Tries names of `prefix` and six random characters in `folder` until
// `make` makes one (0) or fails for another reason than the name being
// taken (its error number).
int tryNames(const QByteArray &folder, const QByteArray &prefix, QByteArray *path,
             const std::function<int(const QByteArray &)> &make)
{
    static const char Characters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = PosixFile::joined(folder, prefix);
        for (int n = 0; n < 6; ++n)
            candidate += Characters[QRandomGenerator::global()->bounded(int(sizeof Characters - 1))];
        const int error = make(candidate);
        if (error == 0)
            *path = candidate;
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

} // namespace

int PosixFile::createExclusively(const QByteArray &folder, const QByteArray &prefix, mode_t mode, QByteArray *path,
                                 int *error)
{
    int descriptor = -1;
    *error = tryNames(folder, prefix, path, [&](const QByteArray &candidate) {
        descriptor = ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        return descriptor >= 0 ? 0 : errno;
    });
    return descriptor;
}

int PosixFile::createUnnamed(const QByteArray &folder, mode_t mode, int *error)
{
    // Without /proc such a file could not be given its name.
    static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
    if (!canName) {
        *error = EOPNOTSUPP;
        return -1;
    }
    const int descriptor = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (descriptor < 0)
        *error = errno;
    return descriptor;
}

bool PosixFile::giveName(int descriptor, const QByteArray &folder, const QByteArray &prefix, QByteArray *path,
                         int *error)
{
    // Linking the descriptor itself needs a privilege; its entry under
    // /proc, followed, does not.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(descriptor);
    *error = tryNames(folder, prefix, path, [&](const QByteArray &candidate) {
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                          : errno;
    });
    return *error == 0;
}

bool PosixFile::copyAll(int from, int to, std::vector<char> &buffer, int *error)
{
    off_t offset = 0;
    for (;;) {
        const ssize_t read = ::pread(from, buffer.data(), buffer.size(), offset);
        if (read < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        if (read == 0)
            return true;
        for (ssize_t written = 0; written < read;) {
            const ssize_t step = ::pwrite(to, buffer.data() + written, size_t(read - written), offset + written);
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0) {
                // A write that takes nothing without a cause is a full disk.
                *error = step < 0 ? errno : ENOSPC;
                return false;
            }
            written += step;
        }
        offset += read;
    }
}

void PosixFile::syncFolder(const QByteArray &folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}
