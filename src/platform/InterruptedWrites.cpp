#include "InterruptedWrites.h"

#include "FileLocation.h"
#include "KeyedArchive.h"
#include "PosixFile.h"

#include <QCborMap>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString FileKey = QStringLiteral("file");
const QString CopyKey = QStringLiteral("copy");
const QString CopyDeviceKey = QStringLiteral("copyDevice");
const QString CopyInodeKey = QStringLiteral("copyInode");
const QString CopySizeKey = QStringLiteral("copySize");

// Notes of writes this process has under way.
QSet<QString> &notesUnderWay()
{
    static QSet<QString> notes;
    return notes;
}

bool writeAll(int descriptor, const QByteArray &bytes)
{
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t step = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}

std::optional<InterruptedWrite> readNote(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QCborMap> root = KeyedArchive::unarchivedRootObject(file.readAll());
    if (!root)
        return std::nullopt;
    InterruptedWrite write;
    write.file = root->value(FileKey).toByteArray();
    write.copy = root->value(CopyKey).toByteArray();
    write.note = path;
    write.copyDevice = KeyedArchive::decodeUInt64ForKey(*root, CopyDeviceKey);
    write.copyInode = KeyedArchive::decodeUInt64ForKey(*root, CopyInodeKey);
    write.copySize = KeyedArchive::decodeInt64ForKey(*root, CopySizeKey, -1);
    if (write.file.isEmpty() || write.copy.isEmpty())
        return std::nullopt;
    return write;
}

// Opens the copy when it is still the one the note describes: in a folder
// others may write to, something else may have taken its name.
int openCopy(const InterruptedWrite &write)
{
    const int descriptor = ::open(write.copy.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || quint64(status.st_dev) != write.copyDevice
        || quint64(status.st_ino) != write.copyInode || status.st_size != write.copySize) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

void removeNote(const QString &note)
{
    if (note.isEmpty())
        return;
    notesUnderWay().remove(note);
    QFile::remove(note);
}

} // namespace

QString InterruptedWrites::folder()
{
    return FileLocation::applicationDataFolder() + QStringLiteral("/Interrupted Saves");
}

QString InterruptedWrites::note(const QByteArray &file, const QByteArray &copy, int copyDescriptor)
{
    struct stat status;
    if (::fstat(copyDescriptor, &status) != 0)
        return {};
    QCborMap root;
    root.insert(FileKey, file);
    root.insert(CopyKey, copy);
    KeyedArchive::encodeUInt64ForKey(root, CopyDeviceKey, quint64(status.st_dev));
    KeyedArchive::encodeUInt64ForKey(root, CopyInodeKey, quint64(status.st_ino));
    KeyedArchive::encodeInt64ForKey(root, CopySizeKey, status.st_size);
    const QByteArray bytes = KeyedArchive::archivedDataWithRootObject(root);

    const QString notes = folder();
    if (!QDir().mkpath(notes))
        return {};
    const QByteArray encodedFolder = QFile::encodeName(notes);
    QByteArray path;
    int error = 0;
    PosixFile::Descriptor descriptor(PosixFile::createExclusively(encodedFolder, "note-", 0600, &path, &error));
    if (!descriptor.isOpen() || !writeAll(descriptor.get(), bytes) || ::fsync(descriptor.get()) != 0) {
        qWarning().noquote() << "Could not note the copy" << FileLocation::shown(copy) << "-"
                             << qt_error_string(descriptor.isOpen() ? errno : error);
        if (!path.isEmpty())
            ::unlink(path.constData());
        return {};
    }
    PosixFile::syncFolder(encodedFolder);
    const QString note = QFile::decodeName(path);
    notesUnderWay().insert(note);
    return note;
}

void InterruptedWrites::forget(const QString &note, const QByteArray &copy)
{
    // The copy first: a note without its copy is dropped at the next start,
    // a copy without its note would be found by nobody.
    ::unlink(copy.constData());
    PosixFile::syncFolder(PosixFile::folderOf(copy));
    removeNote(note);
}

QList<InterruptedWrite> InterruptedWrites::pending()
{
    QList<InterruptedWrite> writes;
    const QDir notes(folder());
    for (const QString &name : notes.entryList({QStringLiteral("note-*")}, QDir::Files | QDir::Hidden, QDir::Time)) {
        const QString path = notes.filePath(name);
        if (notesUnderWay().contains(path))
            continue;
        const std::optional<InterruptedWrite> write = readNote(path);
        const int copy = write ? openCopy(*write) : -1;
        if (copy < 0) {
            // Nothing left to offer: the write got as far as removing its
            // copy, or the copy is no longer the one it made.
            if (write && QFile::exists(QFile::decodeName(write->copy)))
                qWarning().noquote() << "The copy" << FileLocation::shown(write->copy)
                                     << "is no longer the one set aside; it is left alone";
            QFile::remove(path);
            continue;
        }
        ::close(copy);
        writes.append(*write);
    }
    return writes;
}

std::optional<InterruptedWrite> InterruptedWrites::pendingFor(const QString &path)
{
    const QByteArray location = FileLocation::whereNameLeads(path);
    for (const InterruptedWrite &write : pending()) {
        if (write.file == location)
            return write;
    }
    return std::nullopt;
}

bool InterruptedWrites::putBack(const InterruptedWrite &write, QString *reason)
{
    PosixFile::Descriptor copy(openCopy(write));
    if (!copy.isOpen()) {
        *reason = qt_error_string(ENOENT);
        return false;
    }
    // In place, as the write was: the file keeps its links, owner and group.
    PosixFile::Descriptor file(::open(write.file.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    std::vector<char> buffer(1 << 20);
    int error = file.isOpen() ? 0 : errno;
    if (error == 0 && PosixFile::copyAll(copy.get(), file.get(), buffer, &error)
        && (::ftruncate(file.get(), write.copySize) != 0 || ::fsync(file.get()) != 0))
        error = errno;
    if (error != 0) {
        *reason = qt_error_string(error);
        return false;
    }
    forget(write.note, write.copy);
    return true;
}

void InterruptedWrites::discard(const InterruptedWrite &write)
{
    forget(write.note, write.copy);
}
