#include "tabwright/platform/WriteNote.h"

#include "tabwright/platform/FileLocation.h"
#include "tabwright/platform/KeyedArchive.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QDebug>

#include <algorithm>
#include <cerrno>

#include <sys/file.h>

namespace {

const QString FileKey = QStringLiteral("file");
const QString CopyKey = QStringLiteral("copy");
const QString FileDeviceKey = QStringLiteral("fileDevice");
const QString FileInodeKey = QStringLiteral("fileInode");
const QString CopyDeviceKey = QStringLiteral("copyDevice");
const QString CopyInodeKey = QStringLiteral("copyInode");
const QString CopySizeKey = QStringLiteral("copySize");
const QString NotesProgressKey = QStringLiteral("notesProgress");
const QString WrittenKey = QStringLiteral("written");
const QString DigestKey = QStringLiteral("digest");
const QString WritingEndKey = QStringLiteral("writingEnd");
const QString FinalKey = QStringLiteral("final");

// How much of the file one record announces at least: the stretch whose
// bytes may be new or old after a kill, and one record per stretch.
constexpr qint64 AnnouncedStretch = 4 << 20;

std::optional<WriteProgress> progressFrom(const QCborValue &value)
{
    if (!value.isMap())
        return std::nullopt;
    const QCborMap record = value.toMap();
    WriteProgress progress;
    progress.written = KeyedArchive::decodeInt64ForKey(record, WrittenKey, -1);
    progress.digest = KeyedArchive::decodeUInt64ForKey(record, DigestKey);
    progress.writingEnd = KeyedArchive::decodeInt64ForKey(record, WritingEndKey, -1);
    progress.final = KeyedArchive::decodeBoolForKey(record, FinalKey);
    if (progress.written < 0 || progress.writingEnd < progress.written
        || !KeyedArchive::containsValueForKey(record, DigestKey))
        return std::nullopt;
    return progress;
}

} // namespace

QByteArray WriteNote::headerBytes() const
{
    QCborMap root;
    root.insert(FileKey, file);
    root.insert(CopyKey, copy);
    KeyedArchive::encodeUInt64ForKey(root, FileDeviceKey, fileDevice);
    KeyedArchive::encodeUInt64ForKey(root, FileInodeKey, fileInode);
    KeyedArchive::encodeUInt64ForKey(root, CopyDeviceKey, copyDevice);
    KeyedArchive::encodeUInt64ForKey(root, CopyInodeKey, copyInode);
    KeyedArchive::encodeInt64ForKey(root, CopySizeKey, copySize);
    KeyedArchive::encodeBoolForKey(root, NotesProgressKey, notesProgress);
    return KeyedArchive::archivedDataWithRootObject(root);
}

QByteArray WriteNote::recordBytes(const WriteProgress &progress)
{
    QCborMap record;
    KeyedArchive::encodeInt64ForKey(record, WrittenKey, progress.written);
    KeyedArchive::encodeUInt64ForKey(record, DigestKey, progress.digest);
    KeyedArchive::encodeInt64ForKey(record, WritingEndKey, progress.writingEnd);
    KeyedArchive::encodeBoolForKey(record, FinalKey, progress.final);
    return KeyedArchive::archivedDataWithRootObject(record);
}

namespace {

// The CBOR item at `*offset` of `bytes`, which then moves past it; an
// invalid value when none is whole there.
QCborValue itemAt(const QByteArray &bytes, qsizetype *offset)
{
    // Each item is read on its own: a reader stops after the first.
    QCborStreamReader reader(bytes.constData() + *offset, bytes.size() - *offset);
    const QCborValue item = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError)
        return QCborValue(QCborValue::Invalid);
    *offset += reader.currentOffset();
    return item;
}

} // namespace

std::optional<WriteNote> WriteNote::fromBytes(const QByteArray &bytes)
{
    qsizetype offset = 0;
    const QCborValue header = itemAt(bytes, &offset);
    if (!header.isMap())
        return std::nullopt;
    const QCborMap root = header.toMap();
    WriteNote note;
    note.file = root.value(FileKey).toByteArray();
    note.copy = root.value(CopyKey).toByteArray();
    note.fileDevice = KeyedArchive::decodeUInt64ForKey(root, FileDeviceKey);
    note.fileInode = KeyedArchive::decodeUInt64ForKey(root, FileInodeKey);
    note.copyDevice = KeyedArchive::decodeUInt64ForKey(root, CopyDeviceKey);
    note.copyInode = KeyedArchive::decodeUInt64ForKey(root, CopyInodeKey);
    note.copySize = KeyedArchive::decodeInt64ForKey(root, CopySizeKey, -1);
    note.notesProgress = KeyedArchive::decodeBoolForKey(root, NotesProgressKey);
    if (note.file.isEmpty() || note.copy.isEmpty())
        return std::nullopt;
    // A record cut short by a kill ends the records.
    while (note.notesProgress && offset < bytes.size()) {
        const std::optional<WriteProgress> progress = progressFrom(itemAt(bytes, &offset));
        if (!progress)
            break;
        note.progress = progress;
    }
    return note;
}

std::unique_ptr<WriteNoteFile> WriteNoteFile::make(const WriteNote &note, const QByteArray &folder)
{
    int error = 0;
    QByteArray madePath;
    // Unnamed where the file system can, else under a name no reader looks at.
    PosixFile::Descriptor descriptor(PosixFile::createUnnamed(folder, 0600, &error));
    if (!descriptor.isOpen())
        descriptor.reset(PosixFile::createExclusively(folder, ".note-", 0600, &madePath, &error));
    const QByteArray header = note.headerBytes();
    QByteArray path;
    const bool made = [&] {
        if (!descriptor.isOpen())
            return false;
        if (::flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0) {
            error = errno;
            return false;
        }
        return PosixFile::writeAll(descriptor.get(), header.constData(), header.size(), 0, &error)
               && PosixFile::sync(descriptor.get(), &error)
               && PosixFile::giveName(descriptor.get(), folder, "note-", &path, &error, madePath);
    }();
    if (!madePath.isEmpty())
        PosixFile::remove(madePath);
    if (!made) {
        qWarning().noquote() << "Could not note the copy" << FileLocation::shown(note.copy) << "-"
                             << qt_error_string(error);
        return nullptr;
    }
    PosixFile::syncFolder(folder);
    std::unique_ptr<WriteNoteFile> file(new WriteNoteFile(descriptor.release(), path));
    file->m_noteSize = header.size();
    return file;
}

WriteNoteFile::WriteNoteFile(int descriptor, QByteArray path) : m_descriptor(descriptor), m_path(std::move(path)) {}

WriteNoteFile::~WriteNoteFile() = default;

void WriteNoteFile::append(const WriteProgress &progress)
{
    const QByteArray record = WriteNote::recordBytes(progress);
    int error = 0;
    // Not synced (see above); one that fails leaves the file disagreeing.
    if (PosixFile::writeAll(m_descriptor.get(), record.constData(), record.size(), m_noteSize, &error))
        m_noteSize += record.size();
}

void WriteNoteFile::aboutToWrite(qint64 offset, const char *data, qint64 size)
{
    if (offset + size > m_announcedEnd) {
        m_announcedEnd = offset + std::max(size, AnnouncedStretch);
        append({offset, m_digest.value(), m_announcedEnd, false});
    }
    m_digest.add(data, size);
}

void WriteNoteFile::aboutToCut()
{
    append({m_digest.size(), m_digest.value(), m_digest.size(), true});
}

void WriteNoteFile::forget(const QByteArray &copy)
{
    removeCopyThenNote(copy, m_path);
    m_descriptor.reset();
}

void WriteNoteFile::removeCopyThenNote(const QByteArray &copy, const QByteArray &note)
{
    // A note without its copy is dropped at the next start, a copy without
    // its note would be found by nobody.
    PosixFile::remove(copy);
    PosixFile::syncFolder(PosixFile::folderOf(copy));
    PosixFile::remove(note);
}
