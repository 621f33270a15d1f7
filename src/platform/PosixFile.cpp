/*
 * Wraps single POSIX calls on byte paths. Each fills an errno value through an out parameter and,
 * on success, tells the optional recorder the device and inode it touched. createExclusively,
 * giveName and freeName share tryNames, which tries a prefix plus six random characters and
 * retries only while the attempt fails with EEXIST. A file made by createUnnamed gets its name
 * later through its /proc/self/fd entry. Recording stats the descriptor after the step, or the
 * path before it when the step removes it.
 */
#include "tabwright/platform/PosixFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabwright {

namespace {

// The recorder sits in a function-local static, made on first use; setRecorder assigns it and
// every record call reads it.
std::function<void(const PosixFile::RecordedStep &)> &recorder()
{
    static std::function<void(const PosixFile::RecordedStep &)> told;
    return told;
}

void record(PosixFile::Step step, const struct stat &status, const QByteArray &path)
{
    recorder()({step, quint64(status.st_dev), quint64(status.st_ino), path});
}

void recordDescriptor(PosixFile::Step step, int descriptor, const QByteArray &path = {})
{
    struct stat status {};
    // The recorder is checked before fstat, so nothing is looked up when no one listens; a failed
    // fstat drops the record without notice.
    if (recorder() && ::fstat(descriptor, &status) == 0)
        record(step, status, path);
}

void recordPath(PosixFile::Step step, const QByteArray &path)
{
    struct stat status {};
    // lstat records a link itself rather than whatever it leads to.
    if (recorder() && ::lstat(path.constData(), &status) == 0)
        record(step, status, path);
}

} // namespace

void PosixFile::setRecorder(std::function<void(const RecordedStep &)> told)
{
    recorder() = std::move(told);
}

void PosixFile::Descriptor::reset(int descriptor)
{
    // A negative value means empty; the default -1 closes the held descriptor and leaves the
    // holder empty.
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
    // A path with no slash, or one only at the start, gives "/": "x" and "/x" both do, and "/a/b"
    // gives "/a".
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray PosixFile::nameOf(const QByteArray &path)
{
    // With no slash, lastIndexOf is -1, so the whole path is the name; "/a/" gives an empty name.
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
    // Twenty-four UTF-16 units may end on the first half of a surrogate pair; dropping that half
    // keeps the pair whole and leaves 23 units.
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
        // sizeof counts the closing NUL, so minus one draws from the 62 letters and digits only.
        for (int n = 0; n < 6; ++n)
            candidate += Characters[QRandomGenerator::global()->bounded(int(sizeof Characters - 1))];
        const int error = make(candidate);
        if (error == 0)
            *path = candidate;
        // Success and any error other than EEXIST both end the search; only a taken name moves on
        // to a fresh candidate.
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
        // O_CREAT with O_EXCL fails with EEXIST when the candidate exists, which sends tryNames on
        // to another name.
        descriptor = ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        return descriptor >= 0 ? 0 : errno;
    });
    // The descriptor stays -1 when every attempt failed, and only a file that was made is
    // recorded.
    if (descriptor >= 0)
        recordDescriptor(Step::Create, descriptor, *path);
    return descriptor;
}

int PosixFile::createNamed(const QByteArray &path, mode_t mode, int *error)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (descriptor < 0)
        *error = errno;
    else
        recordDescriptor(Step::Create, descriptor, path);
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
    // O_TMPFILE opens the folder as the home of a file that has no entry in it.
    const int descriptor = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (descriptor < 0)
        *error = errno;
    else
        recordDescriptor(Step::Create, descriptor);
    return descriptor;
}

namespace {

// Links `from` (a name, or the descriptor itself where it is empty) at `to`.
int linkAt(int descriptor, const QByteArray &from, const QByteArray &to)
{
    // Linking the descriptor itself needs a privilege; its entry under
    // /proc, followed, does not.
    const QByteArray source = from.isEmpty() ? "/proc/self/fd/" + QByteArray::number(descriptor) : from;
    // AT_SYMLINK_FOLLOW makes linkat resolve the /proc entry to the open file; a given name is
    // linked as it stands.
    const int flags = from.isEmpty() ? AT_SYMLINK_FOLLOW : 0;
    // linkat adds a name and fails with EEXIST when `to` exists, so it never replaces one.
    return ::linkat(AT_FDCWD, source.constData(), AT_FDCWD, to.constData(), flags) == 0 ? 0 : errno;
}

} // namespace

bool PosixFile::giveName(int descriptor, const QByteArray &folder, const QByteArray &prefix, QByteArray *path,
                         int *error, const QByteArray &currentPath)
{
    *error = tryNames(folder, prefix, path,
                      [&](const QByteArray &candidate) { return linkAt(descriptor, currentPath, candidate); });
    // A `currentPath` keeps its name, since linking adds a name; the file is recorded under the
    // new one.
    if (*error == 0)
        recordDescriptor(Step::Name, descriptor, *path);
    return *error == 0;
}

bool PosixFile::giveNameAt(int descriptor, const QByteArray &path, int *error)
{
    *error = linkAt(descriptor, {}, path);
    if (*error == 0)
        recordDescriptor(Step::Name, descriptor, path);
    return *error == 0;
}

QByteArray PosixFile::freeName(const QByteArray &folder, const QByteArray &prefix)
{
    QByteArray path;
    // Creates nothing and only looks: any candidate lstat can see counts as taken. When all 100
    // are taken, `path` stays empty and is answered.
    tryNames(folder, prefix, &path, [](const QByteArray &candidate) {
        struct stat status;
        return ::lstat(candidate.constData(), &status) == 0 ? EEXIST : 0;
    });
    return path;
}

bool PosixFile::copyAll(int from, int to, std::vector<char> &buffer, int *error)
{
    for (off_t offset = 0;;) {
        // pread at explicit offsets copies from the start of both files whatever their positions,
        // and leaves those positions as they were.
        const ssize_t read = ::pread(from, buffer.data(), buffer.size(), offset);
        if (read < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        if (read == 0)
            return true;
        // Nothing truncates `to`, so bytes past the copied length stay as they were.
        if (!writeAll(to, buffer.data(), read, offset, error))
            return false;
        offset += read;
    }
}

qint64 PosixFile::readAt(int descriptor, char *data, qint64 size, qint64 offset, int *error)
{
    qint64 got = 0;
    while (got < size) {
        // pread may return fewer bytes than asked, so the loop reads on from where it stopped.
        const ssize_t step = ::pread(descriptor, data + got, size_t(size - got), off_t(offset + got));
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            *error = errno;
        // Zero is the file's end and negative a failure; either way the count got so far is
        // answered.
        if (step <= 0)
            break;
        got += step;
    }
    return got;
}

bool PosixFile::writeAll(int descriptor, const char *data, qint64 size, qint64 offset, int *error)
{
    for (qint64 written = 0; written < size;) {
        const ssize_t step = ::pwrite(descriptor, data + written, size_t(size - written), off_t(offset + written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            // A write that takes nothing without a cause is a full disk.
            *error = step < 0 ? errno : ENOSPC;
            return false;
        }
        written += step;
    }
    // Recorded once for the whole write, not for each pwrite it took.
    recordDescriptor(Step::Write, descriptor);
    return true;
}

bool PosixFile::truncate(int descriptor, qint64 size, int *error)
{
    if (::ftruncate(descriptor, off_t(size)) != 0) {
        *error = errno;
        return false;
    }
    recordDescriptor(Step::Truncate, descriptor);
    return true;
}

bool PosixFile::sync(int descriptor, int *error)
{
    if (::fsync(descriptor) != 0) {
        *error = errno;
        return false;
    }
    recordDescriptor(Step::Sync, descriptor);
    return true;
}

bool PosixFile::rename(const QByteArray &from, const QByteArray &to, int *error)
{
    if (::rename(from.constData(), to.constData()) != 0) {
        *error = errno;
        return false;
    }
    // Recorded by `to`, the only name the file has after the rename.
    recordPath(Step::Rename, to);
    return true;
}

bool PosixFile::remove(const QByteArray &path)
{
    // Looked at first: once removed, the name tells nothing.
    struct stat status {};
    const bool known = recorder() && ::lstat(path.constData(), &status) == 0;
    // Unlike the other steps, a failed unlink answers only false, with no error number.
    if (::unlink(path.constData()) != 0)
        return false;
    if (known)
        record(Step::Remove, status, path);
    return true;
}

void PosixFile::syncFolder(const QByteArray &folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    // fsync on the folder makes its entries last; the descriptor is closed whether or not it
    // succeeded, and a folder that cannot be opened is skipped silently.
    if (::fsync(descriptor) == 0)
        recordDescriptor(Step::SyncFolder, descriptor, folder);
    ::close(descriptor);
}

} // namespace tabwright
