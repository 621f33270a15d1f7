#include "tabwright/platform/InterruptedWriteCheck.h"

#include "tabwright/platform/BlockDigests.h"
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

using InterruptedWriteCheck::FileState;

namespace {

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
// one noted; empty when it is. Device numbers change between mounts (of a
// removable drive, a network or user-space file system): under another one,
// the copy's size and the digest of its bytes decide, or, in the notes of
// older versions, which noted no digest, its inode and size.
QString copyProblem(const WriteNote &note, int descriptor, const struct stat &status)
{
    if (!S_ISREG(status.st_mode))
        return text("NoteCopyNotAFileReason");
    if (status.st_uid != ::geteuid())
        return text("NoteCopyOtherOwnerReason");
    if (status.st_nlink != 1)
        return text("NoteCopyLinkedReason");
    const bool sameIdentity = quint64(status.st_ino) == note.copyInode && status.st_size == note.copySize;
    if (sameIdentity && quint64(status.st_dev) == note.copyDevice)
        return {};
    quint64 digest = 0;
    const bool sameContents = note.copyDigest && status.st_size == note.copySize
                              && InterruptedWriteCheck::digestOf(descriptor, status.st_size, &digest)
                              && digest == *note.copyDigest;
    if (sameContents || (!note.copyDigest && sameIdentity))
        return {};
    return text("NoteCopyNotAsNotedReason");
}

// Reads `size` bytes at `offset`; false when the file has fewer.
bool readAt(int descriptor, char *buffer, qint64 size, qint64 offset)
{
    int error = 0;
    return PosixFile::readAt(descriptor, buffer, size, offset, &error) == size;
}

// Whether the first `length` bytes of the file have `digest`.
bool startHasDigest(int descriptor, qint64 length, quint64 digest)
{
    quint64 read = 0;
    return InterruptedWriteCheck::digestOf(descriptor, length, &read) && read == digest;
}

// The first offset of [from, to) where the two files differ (or either
// ends); `to` when none.
qint64 firstDifference(int first, int second, qint64 from, qint64 to)
{
    std::vector<char> one(size_t(std::min(ReadSize, std::max<qint64>(to - from, 1))));
    std::vector<char> other(one.size());
    for (qint64 at = from; at < to;) {
        const qint64 size = std::min<qint64>(qint64(one.size()), to - at);
        if (!readAt(first, one.data(), size, at) || !readAt(second, other.data(), size, at))
            return at;
        const auto differs = std::mismatch(one.begin(), one.begin() + size, other.begin());
        if (differs.first != one.begin() + size)
            return at + (differs.first - one.begin());
        at += size;
    }
    return to;
}

bool sameBytes(int first, int second, qint64 from, qint64 to)
{
    return from >= to || firstDifference(first, second, from, to) == to;
}

// The device of the folder of the note's copy, as noted or as it follows
// from where the copy lies; none when the note does not tell.
std::optional<quint64> copyFolderDevice(const WriteNote &note)
{
    if (note.copyFolderDevice)
        return note.copyFolderDevice;
    // Older notes: a copy beside the file lay on the file's device.
    if (note.notesProgress && PosixFile::folderOf(note.copyAsNoted()) == PosixFile::folderOf(note.fileAsNoted()))
        return note.fileDevice;
    return std::nullopt;
}

// A write's record: new contents up to an edge, then the copy's.
FileState stateAfterWriting(const WriteNote &note, const WriteProgress &progress, int file, int copy, qint64 size)
{
    const qint64 oldSize = note.copySize;
    if (progress.final && size == progress.written)
        return startHasDigest(file, size, progress.digest) ? FileState::HoldsNewContents : FileState::ChangedSince;
    if (!startHasDigest(file, progress.written, progress.digest))
        return FileState::ChangedSince;
    // Where the new contents end: each block of the write under way is new
    // or not; the system stops a killed write only on the edge of a block.
    const bool blocksNoted = note.blockSize == BlockDigests::BlockSize && !progress.blocks.isNull();
    qint64 edge = progress.written;
    if (!progress.final && blocksNoted)
        edge = BlockDigests::endOfMatchingBlocks(file, size, progress.written, progress.writingEnd,
                                                 progress.writingEnd, progress.blocks);
    // Beyond it the file keeps its old length and bytes.
    if (size == std::max(oldSize, edge) && sameBytes(file, copy, edge, oldSize))
        return FileState::AsLeft;
    // An older version noted only how far the write under way might have
    // got: what lies there cannot be told from newer contents.
    if (!progress.final && !blocksNoted && size >= std::max(oldSize, progress.written)
        && size <= std::max(oldSize, progress.writingEnd) && sameBytes(file, copy, progress.writingEnd, oldSize))
        return FileState::Unknown;
    return FileState::ChangedSince;
}

// A put back's record: the copy's bytes up to an edge, then what the file
// held before it (as its blocks' digests say).
FileState stateAfterPuttingBack(const WriteNote &note, const WriteProgress &progress, int file, int copy,
                                qint64 size)
{
    const qint64 oldSize = note.copySize;
    const qint64 before = progress.fileSize;
    const qint64 written = std::min(size, oldSize);
    const qint64 differs = firstDifference(file, copy, 0, written);
    const qint64 edge = differs < written ? differs / BlockDigests::BlockSize * BlockDigests::BlockSize : written;
    if (size != std::max(before, edge))
        return FileState::ChangedSince;
    if (edge >= before)
        return FileState::AsLeft;
    const std::optional<QByteArray> rest = BlockDigests::fromBlockAt(progress.blocks, 0, oldSize, edge);
    if (!rest || BlockDigests::endOfMatchingBlocks(file, size, edge, before, oldSize, *rest) != before)
        return FileState::ChangedSince;
    return FileState::AsLeft;
}

} // namespace

bool InterruptedWriteCheck::digestOf(int descriptor, qint64 length, quint64 *digest)
{
    std::vector<char> buffer(size_t(std::min(ReadSize, std::max<qint64>(length, 1))));
    ContentDigest read;
    for (qint64 at = 0; at < length;) {
        const qint64 size = std::min<qint64>(qint64(buffer.size()), length - at);
        if (!readAt(descriptor, buffer.data(), size, at))
            return false;
        read.add(buffer.data(), size);
        at += size;
    }
    *digest = read.value();
    return true;
}

bool InterruptedWriteCheck::outOfReach(const QByteArray &folder, std::optional<quint64> device, quint64 inode)
{
    struct stat status;
    return !device || ::stat(folder.constData(), &status) != 0 || quint64(status.st_dev) != *device
           || (inode != 0 && quint64(status.st_ino) != inode);
}

int InterruptedWriteCheck::openCopy(const WriteNote &note, bool *gone, QString *problem)
{
    *gone = false;
    // Where it was made is judged as noted; the folder it is in now, where
    // it went with the file's folder, was found by that folder's identity.
    const QByteArray &notedFile = note.fileAsNoted();
    const QByteArray &notedCopy = note.copyAsNoted();
    const QByteArray notedFolder = PosixFile::folderOf(notedCopy);
    const QByteArray folder = PosixFile::folderOf(note.copy);
    const QByteArray notesFolder = QFile::encodeName(InterruptedWrites::folder());
    const bool inItsPlace = notedFile.startsWith('/')
                            && (notedFolder == PosixFile::folderOf(notedFile) || notedFolder == notesFolder);
    if (!inItsPlace || PosixFile::nameOf(note.copy) != PosixFile::nameOf(notedCopy)
        || !isCopyName(PosixFile::nameOf(note.copy), notedFile)) {
        *problem = text("NoteCopyNotMadeHereReason");
        return -1;
    }
    // Not blocking: a pipe in its place would wait for a writer for good.
    const int descriptor = ::open(note.copy.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        // Gone only from the folder it was made in: one not there, or not
        // that one (a drive not mounted now), leaves the problem empty, to
        // be looked at again later. The notes' own folder is the one the
        // note was just read from.
        if (errno == ENOENT)
            *gone = folder == notesFolder || !outOfReach(folder, copyFolderDevice(note), note.copyFolderInode);
        else
            *problem = errno == ELOOP ? text("NoteCopyNotAFileReason") : qt_error_string(errno);
        return -1;
    }
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        *problem = qt_error_string(errno);
    else
        *problem = copyProblem(note, descriptor, status);
    if (!problem->isEmpty()) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

FileState InterruptedWriteCheck::fileState(const WriteNote &note, int file, int copy)
{
    if (!note.notesProgress)
        return FileState::Unknown;
    // Replaced files are new ones; a file on a volume mounted again keeps
    // its inode under another device number, and every byte is compared.
    struct stat status;
    if (file < 0 || ::fstat(file, &status) != 0 || !S_ISREG(status.st_mode)
        || (quint64(status.st_ino) != note.fileInode && !note.foundByContents))
        return FileState::ChangedSince;
    const qint64 size = status.st_size;
    // Nothing written yet, or all of it put back.
    if (size == note.copySize && sameBytes(file, copy, 0, size))
        return FileState::HoldsOldContents;
    if (!note.progress)
        return FileState::ChangedSince;
    switch (note.progress->kind) {
    case WriteProgress::Kind::Writing:
        return stateAfterWriting(note, *note.progress, file, copy, size);
    case WriteProgress::Kind::PuttingBack:
        return stateAfterPuttingBack(note, *note.progress, file, copy, size);
    case WriteProgress::Kind::WrittenSince:
        break;
    }
    return FileState::ChangedSince;
}
