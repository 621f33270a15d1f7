#include "tabwright/platform/WriteNote.h"

#include "tabwright/platform/BlockDigests.h"
#include "tabwright/platform/FileLocation.h"
#include "tabwright/platform/KeyedArchive.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString FileKey = QStringLiteral("file");
const QString CopyKey = QStringLiteral("copy");
const QString FileDeviceKey = QStringLiteral("fileDevice");
const QString FileInodeKey = QStringLiteral("fileInode");
const QString CopyDeviceKey = QStringLiteral("copyDevice");
const QString CopyInodeKey = QStringLiteral("copyInode");
const QString CopySizeKey = QStringLiteral("copySize");
const QString CopyDigestKey = QStringLiteral("copyDigest");
const QString CopyFolderDeviceKey = QStringLiteral("copyFolderDevice");
const QString CopyFolderInodeKey = QStringLiteral("copyFolderInode");
const QString FileFolderDeviceKey = QStringLiteral("fileFolderDevice");
const QString FileFolderInodeKey = QStringLiteral("fileFolderInode");
const QString NotesProgressKey = QStringLiteral("notesProgress");
const QString BlockSizeKey = QStringLiteral("blockSize");
const QString WrittenKey = QStringLiteral("written");
const QString DigestKey = QStringLiteral("digest");
const QString WritingEndKey = QStringLiteral("writingEnd");
const QString FinalKey = QStringLiteral("final");
const QString BlocksKey = QStringLiteral("blocks");
const QString PutBackKey = QStringLiteral("putBack");
const QString FileSizeKey = QStringLiteral("fileSize");
const QString WrittenSinceKey = QStringLiteral("writtenSince");

// Where a note is read a part at a time, how much it takes each time, and
// the most one record may take: the blocks of a file of 30 GB. A header
// holds two paths and a few numbers: it is read in small parts and may take
// no more than HeaderLimit.
constexpr qint64 ReadSize = 4 << 20;
constexpr qint64 LargestItem = 64 << 20;
constexpr qint64 HeaderReadSize = 16 << 10;
constexpr qint64 HeaderLimit = 64 << 10;
// What a record takes beside its digests (about 80 bytes), with room, and
// how many put backs cut off one after another a note may hold.
constexpr qint64 LargestRecordOverhead = 256;
constexpr qint64 PutBacksAllowed = 64;

std::optional<WriteProgress> progressFrom(const QCborValue &value)
{
    if (!value.isMap())
        return std::nullopt;
    const QCborMap record = value.toMap();
    WriteProgress progress;
    const QCborValue blocks = record.value(BlocksKey);
    if (blocks.isByteArray())
        progress.blocks = blocks.toByteArray();
    if (KeyedArchive::decodeBoolForKey(record, WrittenSinceKey)) {
        progress.kind = WriteProgress::Kind::WrittenSince;
        return progress;
    }
    if (KeyedArchive::decodeBoolForKey(record, PutBackKey)) {
        progress.kind = WriteProgress::Kind::PuttingBack;
        progress.fileSize = KeyedArchive::decodeInt64ForKey(record, FileSizeKey, -1);
        if (progress.fileSize < 0 || progress.blocks.isNull())
            return std::nullopt;
        return progress;
    }
    progress.written = KeyedArchive::decodeInt64ForKey(record, WrittenKey, -1);
    progress.digest = KeyedArchive::decodeUInt64ForKey(record, DigestKey);
    progress.writingEnd = KeyedArchive::decodeInt64ForKey(record, WritingEndKey, -1);
    progress.final = KeyedArchive::decodeBoolForKey(record, FinalKey);
    if (progress.written < 0 || progress.writingEnd < progress.written
        || !KeyedArchive::containsValueForKey(record, DigestKey))
        return std::nullopt;
    return progress;
}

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

// Hands each whole item of what `more` gives, a part at a time, to `item`
// with the offset where it ends, while `item` answers true; stops at the
// first item that is not whole (a kill cut it short), or larger than a
// header (the first) or a record may be. Only the part an item needs is
// kept.
void readItems(const std::function<QByteArray()> &more,
               const std::function<bool(const QCborValue &, qint64 end)> &item)
{
    QByteArray window;
    qsizetype at = 0;         // where the next item starts in `window`
    qint64 windowStart = 0;   // where `window` starts in what `more` gave
    for (bool ended = false;;) {
        qsizetype offset = at;
        const QCborValue value = at < window.size() ? itemAt(window, &offset) : QCborValue(QCborValue::Invalid);
        if (!value.isInvalid()) {
            at = offset;
            if (!item(value, windowStart + at))
                return;
            continue;
        }
        if (ended || window.size() - at > (windowStart + at == 0 ? HeaderLimit : LargestItem))
            return;
        window.remove(0, at);
        windowStart += at;
        at = 0;
        const QByteArray next = more();
        ended = next.isEmpty();
        window += next;
    }
}

std::optional<WriteNote> noteFrom(const std::function<QByteArray()> &more, bool headerOnly = false)
{
    std::optional<WriteNote> read;
    readItems(more, [&read, headerOnly](const QCborValue &value, qint64 end) {
        if (read) {
            const std::optional<WriteProgress> progress = progressFrom(value);
            if (!progress)
                return false; // what follows a record not understood is not trusted
            read->progress = progress;
            read->wholeSize = end;
            return true;
        }
        if (!value.isMap())
            return false;
        const QCborMap root = value.toMap();
        WriteNote note;
        note.file = root.value(FileKey).toByteArray();
        note.copy = root.value(CopyKey).toByteArray();
        note.fileDevice = KeyedArchive::decodeUInt64ForKey(root, FileDeviceKey);
        note.fileInode = KeyedArchive::decodeUInt64ForKey(root, FileInodeKey);
        note.copyDevice = KeyedArchive::decodeUInt64ForKey(root, CopyDeviceKey);
        note.copyInode = KeyedArchive::decodeUInt64ForKey(root, CopyInodeKey);
        note.copySize = KeyedArchive::decodeInt64ForKey(root, CopySizeKey, -1);
        if (KeyedArchive::containsValueForKey(root, CopyDigestKey))
            note.copyDigest = KeyedArchive::decodeUInt64ForKey(root, CopyDigestKey);
        if (KeyedArchive::containsValueForKey(root, CopyFolderDeviceKey))
            note.copyFolderDevice = KeyedArchive::decodeUInt64ForKey(root, CopyFolderDeviceKey);
        note.copyFolderInode = KeyedArchive::decodeUInt64ForKey(root, CopyFolderInodeKey);
        if (KeyedArchive::containsValueForKey(root, FileFolderDeviceKey))
            note.fileFolderDevice = KeyedArchive::decodeUInt64ForKey(root, FileFolderDeviceKey);
        note.fileFolderInode = KeyedArchive::decodeUInt64ForKey(root, FileFolderInodeKey);
        note.notesProgress = KeyedArchive::decodeBoolForKey(root, NotesProgressKey);
        note.blockSize = KeyedArchive::decodeInt64ForKey(root, BlockSizeKey);
        note.wholeSize = end;
        if (note.file.isEmpty() || note.copy.isEmpty())
            return false;
        read = note;
        return note.notesProgress && !headerOnly;
    });
    return read;
}

// The path (a byte string) that follows the key `key` somewhere in
// `bytes`, the start of a header that cannot be read whole: the entries are
// not walked in order, so a damaged byte before the key, or a damaged entry
// between, hides nothing. Empty when no whole path follows any such key.
QByteArray pathAfterKey(const QByteArray &bytes, const QString &key)
{
    // A key of fewer than 24 bytes, as written: its length in the head byte
    // of a text string, then the text.
    const QByteArray latin = key.toLatin1();
    const QByteArray encoded = char(0x60 + latin.size()) + latin;
    for (qsizetype at = bytes.indexOf(encoded); at >= 0; at = bytes.indexOf(encoded, at + 1)) {
        const qsizetype head = at + encoded.size();
        if (head >= bytes.size())
            break;
        // A byte string: its length in the head (below 24) or in the 1, 2,
        // 4 or 8 bytes after it.
        const auto byte = [&bytes](qsizetype index) { return quint64(static_cast<unsigned char>(bytes[index])); };
        const unsigned first = unsigned(byte(head));
        if ((first >> 5) != 2)
            continue;
        const unsigned small = first & 0x1f;
        const qsizetype lengthBytes = small < 24 ? 0 : small <= 27 ? (qsizetype(1) << (small - 24)) : -1;
        if (lengthBytes < 0 || head + 1 + lengthBytes > bytes.size())
            continue;
        quint64 length = small < 24 ? small : 0;
        for (qsizetype n = 0; n < lengthBytes; ++n)
            length = (length << 8) | byte(head + 1 + n);
        const qsizetype data = head + 1 + lengthBytes;
        if (length == 0 || length > quint64(bytes.size() - data))
            continue;
        const QByteArray path = bytes.mid(data, qsizetype(length));
        if (path.startsWith('/') && !path.contains('\0'))
            return path;
    }
    return {};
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
    if (copyDigest)
        KeyedArchive::encodeUInt64ForKey(root, CopyDigestKey, *copyDigest);
    if (copyFolderDevice) {
        KeyedArchive::encodeUInt64ForKey(root, CopyFolderDeviceKey, *copyFolderDevice);
        KeyedArchive::encodeUInt64ForKey(root, CopyFolderInodeKey, copyFolderInode);
    }
    if (fileFolderDevice) {
        KeyedArchive::encodeUInt64ForKey(root, FileFolderDeviceKey, *fileFolderDevice);
        KeyedArchive::encodeUInt64ForKey(root, FileFolderInodeKey, fileFolderInode);
    }
    KeyedArchive::encodeBoolForKey(root, NotesProgressKey, notesProgress);
    if (blockSize > 0)
        KeyedArchive::encodeInt64ForKey(root, BlockSizeKey, blockSize);
    return KeyedArchive::archivedDataWithRootObject(root);
}

QByteArray WriteNote::recordBytes(const WriteProgress &progress)
{
    QCborMap record;
    switch (progress.kind) {
    case WriteProgress::Kind::WrittenSince:
        KeyedArchive::encodeBoolForKey(record, WrittenSinceKey, true);
        break;
    case WriteProgress::Kind::PuttingBack:
        KeyedArchive::encodeBoolForKey(record, PutBackKey, true);
        KeyedArchive::encodeInt64ForKey(record, FileSizeKey, progress.fileSize);
        break;
    case WriteProgress::Kind::Writing:
        KeyedArchive::encodeInt64ForKey(record, WrittenKey, progress.written);
        KeyedArchive::encodeUInt64ForKey(record, DigestKey, progress.digest);
        KeyedArchive::encodeInt64ForKey(record, WritingEndKey, progress.writingEnd);
        KeyedArchive::encodeBoolForKey(record, FinalKey, progress.final);
        break;
    }
    if (!progress.blocks.isNull())
        record.insert(BlocksKey, progress.blocks);
    return KeyedArchive::archivedDataWithRootObject(record);
}

std::optional<WriteNote> WriteNote::fromBytes(const QByteArray &bytes)
{
    bool given = false;
    return noteFrom([&] { return std::exchange(given, true) ? QByteArray() : bytes; });
}

std::optional<WriteNote> WriteNote::fromFile(int descriptor, bool headerOnly)
{
    qint64 at = 0;
    return noteFrom(
        [&]() -> QByteArray {
            // The header alone is read in small parts, and never more than a
            // header may take: a note refused for its size is never read
            // whole, and one read on the interface thread costs little.
            if (headerOnly && at >= HeaderLimit)
                return QByteArray();
            QByteArray part(headerOnly ? std::min(HeaderReadSize, HeaderLimit - at) : ReadSize, Qt::Uninitialized);
            int error = 0;
            part.resize(PosixFile::readAt(descriptor, part.data(), part.size(), at, &error));
            at += part.size();
            return part;
        },
        headerOnly);
}

void WriteNote::namesIn(const QByteArray &start, QByteArray *file, QByteArray *copy)
{
    *file = pathAfterKey(start, FileKey);
    *copy = pathAfterKey(start, CopyKey);
}

QByteArray WriteNote::fileFolder() const
{
    return PosixFile::folderOf(file);
}

std::optional<std::pair<quint64, quint64>> WriteNote::fileFolderIdentity() const
{
    if (fileFolderDevice)
        return std::pair(*fileFolderDevice, fileFolderInode);
    // Older notes: a copy beside the file tells the folder.
    if (copyFolderDevice && PosixFile::folderOf(copy) == PosixFile::folderOf(file))
        return std::pair(*copyFolderDevice, copyFolderInode);
    return std::nullopt;
}

bool WriteNote::isFileAt(const QByteArray &path) const
{
    struct stat status;
    return notesProgress && ::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode)
           && quint64(status.st_dev) == fileDevice && quint64(status.st_ino) == fileInode;
}

qint64 WriteNote::largestNoteOf(qint64 largestSize)
{
    // A write notes a record before each write of at least a block (smaller
    // ones are gathered), each with a digest per block it touches; a put back
    // one with a digest per block of the file. Generous on every count.
    const qint64 blocks = std::max<qint64>(largestSize, 0) / BlockDigests::BlockSize + 2;
    return HeaderLimit + blocks * (LargestRecordOverhead + 2 * BlockDigests::DigestSize)
           + PutBacksAllowed * (LargestRecordOverhead + blocks * BlockDigests::DigestSize);
}

WriteNote WriteNote::relocated(const QByteArray &fileNow, const QByteArray &copyNow) const
{
    WriteNote moved = *this;
    moved.notedFile = fileAsNoted();
    moved.notedCopy = copyAsNoted();
    moved.file = fileNow;
    moved.copy = copyNow;
    return moved;
}

std::unique_ptr<WriteNoteFile> WriteNoteFile::make(const WriteNote &note, const QByteArray &folder, int *error)
{
    *error = 0;
    QByteArray madePath;
    // Unnamed where the file system can, else under a name no reader looks at.
    PosixFile::Descriptor descriptor(PosixFile::createUnnamed(folder, 0600, error));
    if (!descriptor.isOpen())
        descriptor.reset(PosixFile::createExclusively(folder, ".note-", 0600, &madePath, error));
    const QByteArray header = note.headerBytes();
    QByteArray path;
    const bool made = [&] {
        if (!descriptor.isOpen())
            return false;
        if (::flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0) {
            *error = errno;
            return false;
        }
        return PosixFile::writeAll(descriptor.get(), header.constData(), header.size(), 0, error)
               && PosixFile::sync(descriptor.get(), error)
               && PosixFile::giveName(descriptor.get(), folder, "note-", &path, error, madePath);
    }();
    if (!madePath.isEmpty())
        PosixFile::remove(madePath);
    if (!made)
        return nullptr;
    PosixFile::syncFolder(folder);
    std::unique_ptr<WriteNoteFile> file(new WriteNoteFile(descriptor.release(), path));
    file->m_noteSize = header.size();
    return file;
}

WriteNoteFile::WriteNoteFile(int descriptor, QByteArray path) : m_descriptor(descriptor), m_path(std::move(path)) {}

WriteNoteFile::~WriteNoteFile() = default;

bool WriteNoteFile::append(int descriptor, qint64 wholeSize, const WriteProgress &progress, bool durable, int *error)
{
    const QByteArray record = WriteNote::recordBytes(progress);
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        *error = errno;
        return false;
    }
    return (status.st_size == wholeSize || PosixFile::truncate(descriptor, wholeSize, error))
           && PosixFile::writeAll(descriptor, record.constData(), record.size(), wholeSize, error)
           && (!durable || PosixFile::sync(descriptor, error));
}

bool WriteNoteFile::aboutToWrite(qint64 offset, const char *data, qint64 size, int *error)
{
    WriteProgress progress;
    progress.written = offset;
    progress.digest = m_digest.value();
    progress.writingEnd = offset + size;
    progress.blocks = BlockDigests::ofBytes(data, offset, size);
    if (!add(progress, error))
        return false;
    m_digest.add(data, size);
    return true;
}

bool WriteNoteFile::aboutToCut(int *error)
{
    WriteProgress progress;
    progress.written = m_digest.size();
    progress.digest = m_digest.value();
    progress.writingEnd = m_digest.size();
    progress.final = true;
    return add(progress, error);
}

bool WriteNoteFile::add(const WriteProgress &progress, int *error)
{
    const QByteArray record = WriteNote::recordBytes(progress);
    // Not synced (see above).
    if (!PosixFile::writeAll(m_descriptor.get(), record.constData(), record.size(), m_noteSize, error))
        return false;
    m_noteSize += record.size();
    m_announcedAny = true;
    return true;
}

void WriteNoteFile::forget(const QByteArray &copy)
{
    removeCopyThenNote(copy, m_path);
    m_descriptor.reset();
}

void WriteNoteFile::abandon()
{
    PosixFile::remove(m_path);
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
