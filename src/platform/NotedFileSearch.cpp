/*
 * Finds where the file named in a note of a cut-off write is now, once its noted path no longer
 * leads to it. folderNow works out the file's folder from the noted folder's identity: first at
 * its path, then beside the nearest folder above it that still exists, then among known folders.
 * byIdentity and byContents both go through firstMatch. firstMatch lists each distinct folder
 * once, with the entries in name order and the noted name moved to the front, and returns the
 * first path a predicate accepts. Nothing is kept between calls.
 */
#include "tabwright/platform/NotedFileSearch.h"

#include "tabwright/platform/InterruptedWriteCheck.h"
#include "tabwright/platform/PosixFile.h"

#include <algorithm>
#include <functional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Identity = std::pair<quint64, quint64>;

// Device and inode of `path`, following symlinks, so a link to a folder counts as that folder;
// none when stat fails, as for a missing or unreadable path.
std::optional<Identity> identityOf(const QByteArray &path)
{
    struct stat status;
    if (::stat(path.constData(), &status) != 0)
        return std::nullopt;
    return Identity(quint64(status.st_dev), quint64(status.st_ino));
}

// The names in `folder`, in name order, with the inode each entry gives.
QList<std::pair<QByteArray, quint64>> entriesOf(const QByteArray &folder)
{
    QList<std::pair<QByteArray, quint64>> entries;
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return entries;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            entries.append({name, quint64(entry->d_ino)});
    }
    ::closedir(listing);
    // Pairs sort by name first, and names are unique in a folder, so this is byte order of the
    // names: "B" comes before "a".
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Each folder once, by its identity, in the order given.
QList<QByteArray> distinctFolders(const QList<QByteArray> &folders)
{
    QList<QByteArray> distinct;
    QList<Identity> seen;
    for (const QByteArray &folder : folders) {
        const std::optional<Identity> identity = identityOf(folder);
        // Folders that cannot be stat'ed are dropped, and a second path to an already seen folder
        // (a symlink, or the same path twice) is skipped.
        if (identity && !seen.contains(*identity)) {
            seen.append(*identity);
            distinct.append(folder);
        }
    }
    return distinct;
}

// The first path in `folders` (the noted name first in each) for which
// `matches` holds, given the entry's inode.
QByteArray firstMatch(const WriteNote &note, const QList<QByteArray> &folders,
                      const std::function<bool(const QByteArray &path, quint64 inode)> &matches)
{
    const QByteArray notedName = PosixFile::nameOf(note.fileAsNoted());
    for (const QByteArray &folder : distinctFolders(folders)) {
        QList<std::pair<QByteArray, quint64>> entries = entriesOf(folder);
        // Moves the noted name ahead and keeps the rest in name order: with entries a, b, report
        // and noted name "report", the order tried is report, a, b.
        std::stable_partition(entries.begin(), entries.end(),
                              [&notedName](const auto &entry) { return entry.first == notedName; });
        // Folders are tried in turn, so any match in an earlier folder wins over the noted name in
        // a later one.
        for (const auto &[name, inode] : entries) {
            const QByteArray path = PosixFile::joined(folder, name);
            if (matches(path, inode))
                return path;
        }
    }
    return {};
}

} // namespace

std::optional<QByteArray> NotedFileSearch::folderNow(const WriteNote &note, const QList<QByteArray> &knownFolders)
{
    const QByteArray noted = note.fileFolder();
    const std::optional<Identity> wanted = note.fileFolderIdentity();
    // At its path, its inode tells it: a volume mounted again has another
    // device number.
    const std::optional<Identity> there = identityOf(noted);
    // At the noted path only the inode is compared: noted (dev 5, ino 100) against found (dev 9,
    // ino 100) is accepted. With no noted identity, any folder at that path is accepted.
    if (there && (!wanted || there->second == wanted->second))
        return noted;
    // Without a noted identity there is nothing to recognise the folder by elsewhere.
    if (!wanted)
        return std::nullopt;
    // Renamed beside where it was: among the folders of the nearest folder
    // above it that is there.
    for (QByteArray above = PosixFile::folderOf(noted);; above = PosixFile::folderOf(above)) {
        if (identityOf(above)) {
            for (const auto &[name, inode] : entriesOf(above)) {
                const QByteArray path = PosixFile::joined(above, name);
                struct stat status;
                // The entry's d_ino screens out most entries before any lstat. lstat does not
                // follow symlinks, and here device and inode must both match.
                if (inode == wanted->second && ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode)
                    && Identity(quint64(status.st_dev), quint64(status.st_ino)) == *wanted)
                    return path;
            }
            // Only the nearest existing folder above is searched; a miss there goes straight to
            // the known folders.
            break;
        }
        // Ends the climb at the root or when no parent is left, so the loop cannot run forever.
        if (above == "/" || above.isEmpty())
            break;
    }
    // Known folders need the full identity, following symlinks, and are tried in the order given.
    for (const QByteArray &folder : knownFolders) {
        if (identityOf(folder) == wanted)
            return folder;
    }
    return std::nullopt;
}

QByteArray NotedFileSearch::byIdentity(const WriteNote &note, const QList<QByteArray> &folders)
{
    if (!note.notesProgress)
        return {};
    return firstMatch(note, folders, [&note](const QByteArray &path, quint64 inode) {
        // The inode from the directory entry rules out most names before isFileAt is asked about
        // the path.
        return inode == note.fileInode && note.isFileAt(path);
    });
}

QByteArray NotedFileSearch::byContents(const WriteNote &note, const QList<QByteArray> &folders, int copy)
{
    // Only a write's record tells bytes no other file has: its new contents
    // up to an edge, the old ones after it.
    if (!note.notesProgress || !note.progress || note.progress->kind != WriteProgress::Kind::Writing
        || note.progress->final)
        return {};
    // The sizes a file left by this write can have. With copySize 4096, written 8192 and
    // writingEnd 12288, sizes 8192 to 12288 pass; with copySize 20000, only 20000 passes.
    const qint64 smallest = std::max(note.copySize, note.progress->written);
    const qint64 largest = std::max(note.copySize, note.progress->writingEnd);
    struct stat copyStatus;
    // The copy's own identity, so the copy is never taken for the file if it sits in one of the
    // folders.
    if (::fstat(copy, &copyStatus) != 0)
        return {};
    return firstMatch(note, folders, [&](const QByteArray &path, quint64) {
        struct stat status;
        // lstat, so symlinks and anything other than a plain file are rejected before any byte is
        // read.
        if (::lstat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < smallest
            || status.st_size > largest
            || (status.st_dev == copyStatus.st_dev && status.st_ino == copyStatus.st_ino))
            return false;
        // O_NOFOLLOW refuses a symlink put in place after the lstat; O_NONBLOCK keeps the open
        // from waiting if the entry became a FIFO.
        const PosixFile::Descriptor file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!file.isOpen())
            return false;
        // A copy of the note, pointed at this candidate and marked as found by contents, so the
        // check judges this path and the caller's note stays unchanged.
        WriteNote there = note;
        there.file = path;
        there.foundByContents = true;
        return InterruptedWriteCheck::fileState(there, file.get(), copy) == InterruptedWriteCheck::FileState::AsLeft;
    });
}
