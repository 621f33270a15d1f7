#include "tabwright/platform/InterruptedWrites.h"

#include "tabwright/platform/BlockDigests.h"
#include "tabwright/platform/FileLocation.h"
#include "tabwright/platform/InterruptedWriteCheck.h"
#include "tabwright/platform/NotedFileSearch.h"
#include "tabwright/platform/PosixFile.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/WriteNote.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using InterruptedWriteCheck::FileState;
using PosixFile::Descriptor;

namespace {

QString text(const char *key)
{
    return StringsTable::localizedString(QStringLiteral("Document"), QLatin1String(key));
}

// Held by whoever holds notes in this process: the lock on a note is the
// open file's, so two threads of one process would take each other's notes
// for ones another copy acts on, and skip them.
QMutex &notesInUse()
{
    static QMutex mutex;
    return mutex;
}

// A note open (for adding records where it may be) and locked for as long
// as this lives.
struct HeldNote
{
    Descriptor descriptor;
    QByteArray path;
    // None when it cannot be read, is larger than any note of its file, or
    // was not read.
    std::optional<WriteNote> note;
};

// The suffix of a note that could not be read, set aside where readers of
// notes do not look.
constexpr char UnreadableSuffix[] = ".damaged";

// The names of the notes in the notes' folder; with `newestFirst`, the
// newest first. Ordered by the times the system keeps, never by a local
// time: that takes the C library's time zone lock, from any thread.
QStringList noteNames(bool newestFirst = false)
{
    const QDir folder(InterruptedWrites::folder());
    QStringList names = folder.entryList({QStringLiteral("note-*")}, QDir::Files, QDir::Name);
    names.removeIf([](const QString &name) { return name.endsWith(QLatin1String(UnreadableSuffix)); });
    if (!newestFirst)
        return names;
    QList<std::pair<std::pair<qint64, qint64>, QString>> dated;
    for (const QString &name : names) {
        struct stat status {};
        ::stat(QFile::encodeName(folder.filePath(name)).constData(), &status);
        dated.append({{qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec)}, name});
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto &one, const auto &other) { return one.first > other.first; });
    names.clear();
    for (const auto &[time, name] : dated)
        names.append(name);
    return names;
}

// The note open at `descriptor`, of `size` bytes: its header is read first,
// and a note larger than any the application writes for a file of its size
// is refused without being read whole.
std::optional<WriteNote> readBounded(int descriptor, qint64 size)
{
    const std::optional<WriteNote> header = WriteNote::fromFile(descriptor, true);
    if (!header || !header->notesProgress)
        return header;
    struct stat file;
    const qint64 fileSize = ::stat(header->file.constData(), &file) == 0 ? qint64(file.st_size) : 0;
    if (size > WriteNote::largestNoteOf(std::max(fileSize, header->copySize)))
        return std::nullopt;
    return WriteNote::fromFile(descriptor);
}

// Whether the note may be of the file at `location` (where a name leads):
// by its path, or by its identity (the file or its folder renamed since).
bool mayBeOf(const WriteNote &note, const QByteArray &location)
{
    return note.file == location || note.isFileAt(location);
}

// Whether the folder of the note's file is gone from a device that is
// there: renamed or removed, not on a drive that is not mounted (whose
// empty mount point, or the folder above it, lies on another device).
bool folderGone(const WriteNote &note)
{
    const QByteArray folder = note.fileFolder();
    const std::optional<std::pair<quint64, quint64>> identity = note.fileFolderIdentity();
    const quint64 inode = identity ? identity->second : 0;
    struct stat status;
    if (!note.notesProgress)
        return false;
    if (::stat(folder.constData(), &status) == 0)
        return quint64(status.st_dev) == note.fileDevice && inode != 0 && quint64(status.st_ino) != inode;
    int error = errno;
    for (QByteArray above = PosixFile::folderOf(folder); error == ENOENT; above = PosixFile::folderOf(above)) {
        if (::stat(above.constData(), &status) == 0)
            return quint64(status.st_dev) == note.fileDevice;
        error = errno;
        if (above == "/")
            break;
    }
    return false;
}

// The file and copy the unreadable note open at `descriptor` names, as far
// as its start tells.
void namesOfUnreadable(int descriptor, QByteArray *file, QByteArray *copy)
{
    QByteArray start(64 << 10, Qt::Uninitialized);
    int error = 0;
    start.resize(PosixFile::readAt(descriptor, start.data(), start.size(), 0, &error));
    WriteNote::namesIn(start, file, copy);
}

// Sets the unreadable note at `path` (open at `descriptor`) aside under a
// name no reader looks at, and tells what it can of the write it speaks of.
void setAside(const QByteArray &path, int descriptor, InterruptedWrite *write)
{
    namesOfUnreadable(descriptor, &write->file, &write->copy);
    const QByteArray aside = path + UnreadableSuffix;
    if (::rename(path.constData(), aside.constData()) == 0) {
        PosixFile::syncFolder(PosixFile::folderOf(aside));
        write->note = QFile::decodeName(aside);
    } else {
        qWarning().noquote() << "Could not set aside the unreadable note" << FileLocation::shown(path) << "-"
                             << qt_error_string(errno);
    }
}

// How much of a note is read when it is held: what an action needs of it.
enum class Reading {
    Nothing,
    Header, // readRecords() reads the rest
    Whole,
};

// The note at `path`, locked and read as `reading` says; nothing when its
// writer (or another running copy acting on it) holds the lock, or it is
// no longer there.
std::optional<HeldNote> hold(const QString &path, Reading reading = Reading::Whole)
{
    HeldNote held;
    held.path = QFile::encodeName(path);
    for (const int access : {O_RDWR, O_RDONLY}) {
        held.descriptor.reset(::open(held.path.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (held.descriptor.isOpen() || (errno != EACCES && errno != EROFS))
            break;
    }
    if (!held.descriptor.isOpen() || ::flock(held.descriptor.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    // Removed, or another in its place, while it was being opened.
    struct stat opened, named;
    if (::fstat(held.descriptor.get(), &opened) != 0 || ::lstat(held.path.constData(), &named) != 0
        || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino || !S_ISREG(opened.st_mode))
        return std::nullopt;
    if (reading == Reading::Header)
        held.note = WriteNote::fromFile(held.descriptor.get(), true);
    else if (reading == Reading::Whole)
        held.note = readBounded(held.descriptor.get(), opened.st_size);
    return held;
}

// The records of the note `held` holds, after its header alone was read:
// false when it cannot be read or is larger than any note of its file.
bool readRecords(HeldNote *held)
{
    struct stat status;
    if (::fstat(held->descriptor.get(), &status) != 0)
        return false;
    held->note = readBounded(held->descriptor.get(), status.st_size);
    return held->note.has_value();
}

// The note of `write` held again for an action on it, read as `reading`
// says (its header at least), taken to where the file and copy were found;
// nothing (and `*taken`) when another start has acted on it since, or acts
// on it now.
std::optional<HeldNote> holdAgain(const InterruptedWrite &write, bool *taken, Reading reading = Reading::Whole)
{
    std::optional<HeldNote> held = hold(write.note, reading);
    const QByteArray &noted = write.notedFile.isEmpty() ? write.file : write.notedFile;
    const bool same = held && held->note && held->note->file == noted
                      && PosixFile::nameOf(held->note->copy) == PosixFile::nameOf(write.copy);
    if (taken)
        *taken = !same;
    if (!same)
        return std::nullopt;
    held->note = held->note->relocated(write.file, write.copy);
    held->note->foundByContents = write.foundByContents;
    return held;
}

// The same with the note's copy open when it is still the one made; false
// with the reason when either is not.
bool holdAgain(const InterruptedWrite &write, std::optional<HeldNote> *held, Descriptor *copy, QString *reason,
               bool *taken, Reading reading = Reading::Whole)
{
    *held = holdAgain(write, taken, reading);
    if (!*held) {
        *reason = text("NoteTakenReason");
        return false;
    }
    bool gone = false;
    copy->reset(InterruptedWriteCheck::openCopy(*(*held)->note, &gone, reason));
    if (gone) {
        // Whoever removed the copy dealt with the save; its note goes too.
        PosixFile::remove((*held)->path);
        *reason = text("NoteTakenReason");
        if (taken)
            *taken = true;
    } else if (!copy->isOpen() && reason->isEmpty()) {
        *reason = qt_error_string(ENOENT); // out of reach for now
    }
    return copy->isOpen();
}

Descriptor openFile(const QByteArray &file, int access)
{
    // Not through a link put in its place since, nor waiting on a pipe.
    return Descriptor(::open(file.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

// Writes the copy's contents into `target` from its start, cut to their
// length and synced.
bool copyInto(int copy, int target, qint64 length, int *error)
{
    std::vector<char> buffer(1 << 20);
    return PosixFile::copyAll(copy, target, buffer, error) && PosixFile::truncate(target, length, error)
           && PosixFile::sync(target, error);
}

// The file of `note` (its copy open at `copy`) where it is now, and
// whether it was found by its bytes; empty when it is nowhere to be found.
// `folder` is the file's folder now, where it was found; `opened`, a file
// being opened, is the name it is found under where it is that file.
std::pair<QByteArray, bool> whereFileIs(const WriteNote &note, const std::optional<QByteArray> &folder,
                                        const QList<QByteArray> &knownFolders, int copy, const QByteArray &opened)
{
    if (!opened.isEmpty() && note.isFileAt(opened))
        return {opened, false};
    QList<QByteArray> folders = knownFolders;
    if (folder) {
        // At its name in its folder: a volume mounted again keeps the inode
        // under another device number, and every byte is compared.
        const QByteArray atName = PosixFile::joined(*folder, PosixFile::nameOf(note.file));
        struct stat status;
        if (::lstat(atName.constData(), &status) == 0 && S_ISREG(status.st_mode)
            && quint64(status.st_ino) == note.fileInode)
            return {atName, false};
        folders.prepend(*folder);
    }
    if (const QByteArray found = NotedFileSearch::byIdentity(note, folders); !found.isEmpty())
        return {found, false};
    if (const QByteArray found = NotedFileSearch::byContents(note, folders, copy); !found.isEmpty())
        return {found, true};
    return {};
}

// The notes `take` answers for, judged where their files are now (see
// pending(); `opened` is a file being opened); with `atStart`, also the
// notes that cannot be read (set aside) and those whose file's folder is
// gone.
QList<InterruptedWrite> found(const std::function<bool(const WriteNote &)> &take,
                              const QList<QByteArray> &knownFolders, bool atStart, const QByteArray &opened = {})
{
    QList<InterruptedWrite> writes;
    const QDir notes(InterruptedWrites::folder());
    // Notes a writer was cut off while making (where notes cannot be made
    // without a name): never whole, so never read.
    for (const QString &name : notes.entryList({QStringLiteral(".note-*")}, QDir::Files | QDir::Hidden)) {
        if (const std::optional<HeldNote> held = hold(notes.filePath(name), Reading::Nothing))
            PosixFile::remove(held->path);
    }
    for (const QString &name : noteNames(true)) {
        const QString path = notes.filePath(name);
        // The header first: a note that names no copy made for its file is
        // told from it, however large the records after it.
        std::optional<HeldNote> held = hold(path, Reading::Header);
        if (!held)
            continue;
        InterruptedWrite write;
        write.note = path;
        const auto unreadable = [&] {
            if (atStart) {
                setAside(held->path, held->descriptor.get(), &write);
                write.finding = InterruptedWrite::Finding::Unreadable;
                writes.append(write);
            }
        };
        if (!held->note) {
            unreadable();
            continue;
        }
        if (!take(*held->note))
            continue;
        WriteNote note = held->note->relocated(held->note->file, held->note->copy);
        write.file = write.notedFile = note.file;
        // A copy beside the file went with its folder.
        const std::optional<QByteArray> folder = NotedFileSearch::folderNow(note, knownFolders);
        if (folder && PosixFile::folderOf(note.copy) == note.fileFolder())
            note.copy = PosixFile::joined(*folder, PosixFile::nameOf(note.copy));
        write.copy = note.copy;
        bool gone = false;
        const Descriptor copy(InterruptedWriteCheck::openCopy(note, &gone, &write.problem));
        if (gone) {
            // The write got as far as removing its copy.
            PosixFile::remove(held->path);
            continue;
        }
        if (!copy.isOpen() && !write.problem.isEmpty()) {
            write.finding = InterruptedWrite::Finding::NotValid;
            writes.append(write);
            continue;
        }
        // Renamed or removed, not on a drive that is not mounted.
        const bool folderGone = !folder && ::folderGone(note);
        if (!copy.isOpen()) {
            // Out of reach for now: the note waits for a later start, and is
            // named where the copy's folder went with the file's.
            if (atStart && folderGone) {
                write.finding = InterruptedWrite::Finding::FolderGone;
                writes.append(write);
            }
            continue;
        }
        // A file whose folder is out of reach (its copy in the notes'
        // folder) is not missing: it waits too.
        if (!folder && !folderGone && note.notesProgress)
            continue;
        if (!readRecords(&*held)) {
            unreadable();
            continue;
        }
        note.progress = held->note->progress;
        note.wholeSize = held->note->wholeSize;
        auto [fileNow, byContents] = whereFileIs(note, folder, knownFolders, copy.get(), opened);
        // Nowhere but a file of its name stands at its path: that file is
        // the one judged, as written since.
        struct stat standing;
        if (fileNow.isEmpty() && ::lstat(note.file.constData(), &standing) == 0)
            fileNow = note.file;
        if (fileNow.isEmpty()) {
            // No path of its leads to it: named at start only.
            if (atStart) {
                write.finding = InterruptedWrite::Finding::FileGone;
                writes.append(write);
            }
            continue;
        }
        note = note.relocated(fileNow, note.copy);
        note.foundByContents = byContents;
        write.file = fileNow;
        write.foundByContents = byContents;
        const Descriptor file = openFile(note.file, O_RDONLY);
        switch (InterruptedWriteCheck::fileState(note, file.get(), copy.get())) {
        case FileState::HoldsNewContents:
        case FileState::HoldsOldContents:
            // Nothing to choose between: a whole version stands in the file.
            WriteNoteFile::removeCopyThenNote(note.copy, held->path);
            continue;
        case FileState::AsLeft:
            write.finding = InterruptedWrite::Finding::Interrupted;
            break;
        case FileState::ChangedSince:
            write.finding = InterruptedWrite::Finding::ChangedSince;
            break;
        case FileState::Unknown:
            write.finding = InterruptedWrite::Finding::Unconfirmed;
            break;
        }
        writes.append(write);
    }
    return writes;
}

// The folders of `files`, each once.
QList<QByteArray> foldersOf(const QStringList &files)
{
    QList<QByteArray> folders;
    for (const QString &file : files) {
        const QByteArray folder = PosixFile::folderOf(FileLocation::whereNameLeads(file));
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

// Writes the first `length` bytes of the copy open at `copy` into a new file
// at `path`, whole and synced before it takes that name, which it never
// takes from a file there: a kill on the way leaves no part of a file there.
bool writeNewFile(int copy, qint64 length, const QByteArray &path, mode_t mode, int *error)
{
    const QByteArray folder = PosixFile::folderOf(path);
    QByteArray madePath;
    Descriptor made(PosixFile::createUnnamed(folder, mode, error));
    if (!made.isOpen())
        made.reset(PosixFile::createExclusively(folder, PosixFile::besideName(PosixFile::nameOf(path), "new"), mode,
                                                &madePath, error));
    bool written = made.isOpen() && copyInto(copy, made.get(), length, error);
    if (written && madePath.isEmpty())
        written = PosixFile::giveNameAt(made.get(), path, error);
    else if (written && ::link(madePath.constData(), path.constData()) != 0) {
        *error = errno;
        written = false;
    }
    if (!madePath.isEmpty())
        PosixFile::remove(madePath);
    if (written)
        PosixFile::syncFolder(folder);
    return written;
}

// Makes the folder at `path` and those above it that are missing, with
// `mode` (less the umask), one at a time, so that the step that fails tells
// why.
bool makeFolders(const QByteArray &path, mode_t mode, int *error)
{
    for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
        const QByteArray level = slash == -1 ? path : path.left(slash);
        if (::mkdir(level.constData(), mode) != 0 && errno != EEXIST) {
            *error = errno;
            return false;
        }
        if (slash == -1)
            return true;
    }
}

// `base` cut to at most `size` bytes, never inside a character.
QByteArray cutName(const QByteArray &base, qsizetype size)
{
    if (base.size() <= size)
        return base;
    qsizetype cut = std::max<qsizetype>(size, 0);
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80)
        --cut;
    return base.left(cut);
}

} // namespace

QString InterruptedWrites::folder()
{
    return FileLocation::applicationDataFolder() + QStringLiteral("/Interrupted Saves");
}

std::unique_ptr<WriteNoteFile> InterruptedWrites::note(const QByteArray &file, const struct stat &fileStatus,
                                                       const QByteArray &copy, int copyDescriptor, int *error)
{
    struct stat copyStatus, copyFolderStatus, fileFolderStatus;
    if (::fstat(copyDescriptor, &copyStatus) != 0
        || ::stat(PosixFile::folderOf(copy).constData(), &copyFolderStatus) != 0
        || ::stat(PosixFile::folderOf(file).constData(), &fileFolderStatus) != 0) {
        *error = errno;
        return nullptr;
    }
    const QByteArray notes = QFile::encodeName(folder());
    if (!makeFolders(notes, 0700, error))
        return nullptr;
    WriteNote note;
    note.file = file;
    note.copy = copy;
    note.fileDevice = quint64(fileStatus.st_dev);
    note.fileInode = quint64(fileStatus.st_ino);
    note.copyDevice = quint64(copyStatus.st_dev);
    note.copyInode = quint64(copyStatus.st_ino);
    note.copySize = copyStatus.st_size;
    quint64 digest = 0;
    if (!InterruptedWriteCheck::digestOf(copyDescriptor, copyStatus.st_size, &digest)) {
        *error = errno != 0 ? errno : EIO;
        return nullptr;
    }
    note.copyDigest = digest;
    note.copyFolderDevice = quint64(copyFolderStatus.st_dev);
    note.copyFolderInode = quint64(copyFolderStatus.st_ino);
    note.fileFolderDevice = quint64(fileFolderStatus.st_dev);
    note.fileFolderInode = quint64(fileFolderStatus.st_ino);
    note.notesProgress = true;
    note.blockSize = BlockDigests::BlockSize;
    return WriteNoteFile::make(note, notes, error);
}

QList<InterruptedWrite> InterruptedWrites::pending(const QStringList &knownFiles)
{
    const QMutexLocker inUse(&notesInUse());
    return found([](const WriteNote &) { return true; }, foldersOf(knownFiles), true);
}

QList<InterruptedWrite> InterruptedWrites::pendingFor(const QString &path)
{
    const QMutexLocker inUse(&notesInUse());
    const QByteArray location = FileLocation::whereNameLeads(path);
    // Its folder (or the file) renamed since: found there by its identity.
    return found([&location](const WriteNote &note) { return mayBeOf(note, location); },
                 {PosixFile::folderOf(location)}, false, location);
}

bool InterruptedWrites::anyNoteNames(const QString &path)
{
    const QByteArray location = FileLocation::whereNameLeads(path);
    const QDir notes(folder());
    for (const QString &name : noteNames()) {
        const Descriptor note = openFile(QFile::encodeName(notes.filePath(name)), O_RDONLY);
        if (!note.isOpen())
            continue;
        if (const std::optional<WriteNote> header = WriteNote::fromFile(note.get(), true)) {
            if (mayBeOf(*header, location))
                return true;
            continue;
        }
        QByteArray file, copy;
        namesOfUnreadable(note.get(), &file, &copy);
        if (file.isEmpty() || file == location)
            return true;
    }
    return false;
}

bool InterruptedWrites::putBack(const InterruptedWrite &write, QString *reason, bool *taken)
{
    const QMutexLocker inUse(&notesInUse());
    std::optional<HeldNote> held;
    Descriptor copy;
    if (!holdAgain(write, &held, &copy, reason, taken))
        return false;
    const WriteNote &note = *held->note;
    if (write.finding == InterruptedWrite::Finding::FileGone) {
        int error = 0;
        // The folders missing on the way are made as the user's own.
        if (!makeFolders(PosixFile::folderOf(note.file), 0777, &error)
            || !writeNewFile(copy.get(), note.copySize, note.file, 0666, &error)) {
            *reason = error == EEXIST ? text("FileThereAgainReason") : qt_error_string(error);
            return false;
        }
        WriteNoteFile::removeCopyThenNote(note.copy, held->path);
        return true;
    }
    // In place, as the write was: the file keeps its links, owner and group.
    const Descriptor file = openFile(note.file, O_RDWR);
    if (!file.isOpen() && errno != ENOENT && errno != ELOOP) {
        *reason = qt_error_string(errno);
        return false;
    }
    switch (InterruptedWriteCheck::fileState(note, file.get(), copy.get())) {
    case FileState::AsLeft:
        break;
    case FileState::HoldsOldContents:
        WriteNoteFile::removeCopyThenNote(note.copy, held->path);
        return true;
    default:
        *reason = text("WrittenSinceReason");
        return false;
    }
    // Noted first, and on the disk: a put back cut off is offered again as
    // one, the file being the copy's up to one edge and as it is now after.
    WriteProgress puttingBack;
    puttingBack.kind = WriteProgress::Kind::PuttingBack;
    struct stat status {};
    int error = 0;
    if (::fstat(file.get(), &status) != 0)
        error = errno;
    puttingBack.fileSize = status.st_size;
    if (error != 0
        || !BlockDigests::ofFile(file.get(), 0, puttingBack.fileSize, note.copySize, &puttingBack.blocks, &error)
        || !WriteNoteFile::append(held->descriptor.get(), note.wholeSize, puttingBack, true, &error)) {
        *reason = text("NoteNotWrittenReason").arg(FileLocation::shown(held->path), qt_error_string(error));
        return false;
    }
    if (!copyInto(copy.get(), file.get(), note.copySize, &error)) {
        *reason = qt_error_string(error);
        return false;
    }
    WriteNoteFile::removeCopyThenNote(note.copy, held->path);
    return true;
}

QByteArray InterruptedWrites::besidePath(const InterruptedWrite &write)
{
    constexpr qsizetype LongestName = 255;
    const QByteArray folder = PosixFile::folderOf(write.file);
    const QByteArray name = PosixFile::nameOf(write.file);
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray base = dot > 0 ? name.left(dot) : name;
    const QByteArray extension = dot > 0 ? name.mid(dot) : QByteArray();
    for (int number = 1;; ++number) {
        const QByteArray suffix =
            ' '
            + QFile::encodeName(number == 1 ? text("PreviousContentsSuffix")
                                            : text("PreviousContentsNumberedSuffix").arg(number));
        const QByteArray candidate = PosixFile::joined(
            folder, cutName(base, LongestName - suffix.size() - extension.size()) + suffix + extension);
        // A name that cannot be looked at is tried: making it says why.
        struct stat status;
        if (::lstat(candidate.constData(), &status) != 0 || number == 1000)
            return candidate;
    }
}

bool InterruptedWrites::putBackBeside(const InterruptedWrite &write, const QByteArray &beside, QString *reason,
                                      bool *taken)
{
    const QMutexLocker inUse(&notesInUse());
    std::optional<HeldNote> held;
    Descriptor copy;
    // The copy is written whole: nothing of the records counts.
    if (!holdAgain(write, &held, &copy, reason, taken, Reading::Header))
        return false;
    // The file's own permissions where it is still there: the contents are
    // the same table's.
    struct stat status;
    const mode_t mode = ::stat(write.file.constData(), &status) == 0 ? (status.st_mode & 0666) : 0600;
    int error = 0;
    if (!writeNewFile(copy.get(), held->note->copySize, beside, mode, &error)) {
        *reason = qt_error_string(error);
        return false;
    }
    WriteNoteFile::removeCopyThenNote(held->note->copy, held->path);
    return true;
}

bool InterruptedWrites::discard(const InterruptedWrite &write, QString *reason, bool *taken)
{
    const QMutexLocker inUse(&notesInUse());
    QString unused;
    if (!reason)
        reason = &unused;
    // The file is read whole below: nothing of the records counts.
    const std::optional<HeldNote> held = holdAgain(write, taken, Reading::Header);
    if (!held) {
        *reason = text("NoteTakenReason");
        return false;
    }
    bool gone = false;
    QString problem;
    const Descriptor copy(InterruptedWriteCheck::openCopy(*held->note, &gone, &problem));
    if (!copy.isOpen() && (gone || !problem.isEmpty())) {
        // A file no longer the copy made is not removed.
        PosixFile::remove(held->path);
        return true;
    }
    // The copy goes only while a whole file stands where it was found: read
    // whole now, not as it was when the user was asked.
    const Descriptor file = openFile(held->note->file, O_RDONLY);
    struct stat status;
    quint64 digest = 0;
    if (!write.mayKeepFile() || !file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || !InterruptedWriteCheck::digestOf(file.get(), status.st_size, &digest)) {
        *reason = text("FileNotThereToKeepReason").arg(FileLocation::shown(held->note->file));
        return false;
    }
    WriteNoteFile::removeCopyThenNote(held->note->copy, held->path);
    return true;
}

bool InterruptedWrite::mayKeepFile() const
{
    return finding == Finding::Interrupted || finding == Finding::ChangedSince || finding == Finding::Unconfirmed;
}

bool InterruptedWrite::mayForgetNote() const
{
    return finding == Finding::FolderGone;
}

bool InterruptedWrites::dropNote(const InterruptedWrite &write, bool *taken)
{
    if (write.finding != InterruptedWrite::Finding::NotValid && !write.mayForgetNote())
        return false;
    const QMutexLocker inUse(&notesInUse());
    // Its header tells that it is still the note that was found: a note not
    // valid may be large, and nothing of its records counts here.
    const std::optional<HeldNote> held = holdAgain(write, taken, Reading::Header);
    if (!held)
        return false;
    PosixFile::remove(held->path);
    return true;
}

void InterruptedWrites::savedWhole(const QByteArray &file, const struct stat &fileStatus)
{
    const QDir notes(folder());
    for (const QString &name : noteNames()) {
        const std::optional<HeldNote> held = hold(notes.filePath(name));
        // The same file: its inode, and its path or device (the file moved,
        // or its volume was mounted again).
        if (!held || !held->note || !held->note->notesProgress
            || held->note->fileInode != quint64(fileStatus.st_ino)
            || (held->note->file != file && held->note->fileDevice != quint64(fileStatus.st_dev))
            || (held->note->progress && held->note->progress->kind == WriteProgress::Kind::WrittenSince))
            continue;
        WriteProgress writtenSince;
        writtenSince.kind = WriteProgress::Kind::WrittenSince;
        int error = 0;
        // Without it the file still differs from what the note says, unless
        // the save wrote the very bytes the cut-off write had left.
        if (!WriteNoteFile::append(held->descriptor.get(), held->note->wholeSize, writtenSince, true, &error))
            qWarning().noquote() << "Could not note that" << FileLocation::shown(file) << "was saved since, in"
                                 << FileLocation::shown(held->path) << "-" << qt_error_string(error);
    }
}
