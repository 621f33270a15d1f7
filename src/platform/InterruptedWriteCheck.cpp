#include "tabwright/platform/InterruptedWriteCheck.h"

#include "tabwright/platform/ContentDigest.h"
#include "tabwright/platform/InterruptedWrites.h"
#include "tabwright/platform/StringsTable.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long after its record a stretch may still have been written: much
// longer than writing one takes, even on a busy machine.
constexpr qint64 kStretchWriteSlackNs = qint64(30) * 1000000000;

constexpr qint64 ReadSize = 1 << 20;

QString text(const char *key)
{
    return StringsTable::localizedString(QStringLiteral("Document"), QLatin1String(key));
}

bool isCopyName(const QByteArray &name, const QByteArray &file)
{
    const QByteArray prefix = PosixFile::besideName(PosixFile::nameOf(file), "kept");
    if (!name.startsWith(prefix) || name.size() != prefix.size() + 6)
        return false;
    return std::all_of(name.begin() + prefix.size(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Why the copy open at `descriptor` (as `status` describes it) is not the
// one noted; empty when it is.
QString copyProblem(const WriteNote &note, const struct stat &status)
{
    if (!S_ISREG(status.st_mode))
        return text("NoteCopyNotAFileReason");
    if (status.st_uid != ::geteuid())
        return text("NoteCopyOtherOwnerReason");
    if (status.st_nlink != 1)
        return text("NoteCopyLinkedReason");
    if (quint64(status.st_dev) != note.copyDevice || quint64(status.st_ino) != note.copyInode
        || status.st_size != note.copySize)
        return text("NoteCopyNotAsNotedReason");
    return {};
}

// Reads `size` bytes at `offset`; false when the file has fewer.
bool readAt(int descriptor, char *buffer, qint64 size, qint64 offset)
{
    for (qint64 got = 0; got < size;) {
        const ssize_t read = ::pread(descriptor, buffer + got, size_t(size - got), off_t(offset + got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return false;
        got += read;
    }
    return true;
}

quint64 digestOfStart(int descriptor, qint64 length, bool *readable)
{
    std::vector<char> buffer(size_t(std::min(ReadSize, std::max<qint64>(length, 1))));
    ContentDigest digest;
    for (qint64 at = 0; at < length;) {
        const qint64 size = std::min<qint64>(qint64(buffer.size()), length - at);
        if (!readAt(descriptor, buffer.data(), size, at)) {
            *readable = false;
            return 0;
        }
        digest.add(buffer.data(), size);
        at += size;
    }
    *readable = true;
    return digest.value();
}

bool sameBytes(int first, int second, qint64 from, qint64 to)
{
    std::vector<char> one(size_t(std::min(ReadSize, std::max<qint64>(to - from, 1))));
    std::vector<char> other(one.size());
    for (qint64 at = from; at < to;) {
        const qint64 size = std::min<qint64>(qint64(one.size()), to - at);
        if (!readAt(first, one.data(), size, at) || !readAt(second, other.data(), size, at)
            || std::memcmp(one.data(), other.data(), size_t(size)) != 0)
            return false;
        at += size;
    }
    return true;
}

} // namespace

int InterruptedWriteCheck::openCopy(const WriteNote &note, bool *gone, QString *problem)
{
    *gone = false;
    const QByteArray folder = PosixFile::folderOf(note.copy);
    const bool inItsPlace = note.file.startsWith('/')
                            && (folder == PosixFile::folderOf(note.file)
                                || folder == QFile::encodeName(InterruptedWrites::folder()));
    if (!inItsPlace || !isCopyName(PosixFile::nameOf(note.copy), note.file)) {
        *problem = text("NoteCopyNotMadeHereReason");
        return -1;
    }
    // Not blocking: a pipe in its place would wait for a writer for good.
    const int descriptor = ::open(note.copy.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // Gone only from a folder that is there: a folder that is not (a
        // drive not mounted now) leaves the problem empty, to be looked at
        // again later.
        struct stat folderStatus;
        if (errno == ENOENT)
            *gone = ::stat(folder.constData(), &folderStatus) == 0;
        else
            *problem = errno == ELOOP ? text("NoteCopyNotAFileReason") : qt_error_string(errno);
        return -1;
    }
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        *problem = qt_error_string(errno);
    else
        *problem = copyProblem(note, status);
    if (!problem->isEmpty()) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

InterruptedWriteCheck::FileState InterruptedWriteCheck::fileState(const WriteNote &note, int file, int copy)
{
    if (!note.notesProgress)
        return FileState::Unknown;
    struct stat status;
    if (file < 0 || ::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)
        || quint64(status.st_dev) != note.fileDevice || quint64(status.st_ino) != note.fileInode)
        return FileState::ChangedSince;
    // Before the first record nothing was written.
    const WriteProgress progress = note.progress.value_or(WriteProgress{});
    const qint64 size = status.st_size;
    const qint64 oldSize = note.copySize;
    bool readable = false;
    if (progress.final && size == progress.written)
        return digestOfStart(file, size, &readable) == progress.digest && readable ? FileState::HoldsNewContents
                                                                                    : FileState::ChangedSince;
    // Beyond what was written the file keeps its old length, or grows with
    // the stretch under way.
    const bool sizeAsLeft = progress.final ? size == std::max(oldSize, progress.written)
                                           : size >= std::max(oldSize, progress.written)
                                                 && size <= std::max(oldSize, progress.writingEnd);
    if (!sizeAsLeft || digestOfStart(file, progress.written, &readable) != progress.digest || !readable)
        return FileState::ChangedSince;
    const qint64 oldFrom = progress.final ? progress.written : progress.writingEnd;
    if (oldFrom < oldSize && !sameBytes(file, copy, oldFrom, oldSize))
        return FileState::ChangedSince;
    if (progress.written == 0 && size == oldSize && sameBytes(file, copy, 0, std::min(oldFrom, oldSize)))
        return FileState::HoldsOldContents;
    // The stretch under way is compared with nothing: a file written there
    // since, by another program and keeping its length, shows only by its
    // time, well after the write's last record.
    const qint64 modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    if (!progress.final && note.lastRecordedNs > 0 && modifiedNs > note.lastRecordedNs + kStretchWriteSlackNs)
        return FileState::ChangedSince;
    return FileState::AsLeft;
}
