// The note of a write in place, kept in the application's folder while the
// write goes on: the file being written (its path, device and inode), the
// copy of its previous contents (path, device, inode, size as made, and the
// device and inode of its folder, which tell a drive not mounted, whose
// empty mount point has the folder's name, from a copy that is gone) and, as the write goes on, what it wrote.
//
// A note is a keyed archive followed by records, each appended before what
// it announces is written. A record of the write says: the file's first
// `written` bytes are new contents with this digest, and up to `writingEnd`
// the write under way puts there the blocks whose digests it holds
// (BlockDigests); beyond, the bytes are still the copy's. The last record
// says so for the whole new contents, before the file is cut to their
// length. So every byte of a file as a kill left it is known: new up to one
// edge of a block, the copy's after it. A record of putting back says the
// copy is being written over the file, whose blocks' digests it holds; one
// of a later save says the file was saved whole since. Only the last whole
// record counts. Records of a write are not synced: one lost in a power
// cut only makes the file disagree, and a file that disagrees is kept as it
// is.
//
// WriteNoteFile is the writer's side: the note is made whole and synced
// under a lock before it gets its name, and the lock is held until the note
// is gone, so nobody reads a note in the making and a note whose writer is
// alive is never offered. A record that cannot be added fails the write:
// no byte is written that its note does not announce.
#pragma once

#include "tabwright/platform/ContentDigest.h"
#include "tabwright/platform/PosixFile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

struct WriteProgress
{
    enum class Kind {
        // New contents being written (see above).
        Writing,
        // The copy being written back over the file, which held `fileSize`
        // bytes with the digests `blocks` (cut also at the copy's size).
        PuttingBack,
        // The file was saved whole since: nothing the note says of it holds.
        WrittenSince,
    };
    Kind kind = Kind::Writing;
    qint64 written = 0;
    quint64 digest = ContentDigest().value();
    qint64 writingEnd = 0;
    // All new contents are written: the file is cut to `written` next.
    bool final = false;
    qint64 fileSize = 0;
    // The digests of the blocks being written over; null in the records of
    // older versions, which noted only how far a write might have got.
    QByteArray blocks;
};

struct WriteNote
{
    QByteArray file;
    QByteArray copy;
    quint64 fileDevice = 0;
    quint64 fileInode = 0;
    quint64 copyDevice = 0;
    quint64 copyInode = 0;
    qint64 copySize = -1;
    // The digest of the copy's whole contents: a copy found under another
    // device number (a volume mounted again) is known by it. None in the
    // notes of older versions.
    std::optional<quint64> copyDigest;
    // None (and 0) in the notes of older versions.
    std::optional<quint64> copyFolderDevice;
    quint64 copyFolderInode = 0;
    // The identity of the file's folder, by which a folder renamed since is
    // found; none (and 0) in the notes of older versions.
    std::optional<quint64> fileFolderDevice;
    quint64 fileFolderInode = 0;
    // False in the notes of older versions, which noted neither the file's
    // identity nor the write's progress.
    bool notesProgress = false;
    // The size of the blocks of the records' digests; 0 in the notes of
    // older versions, which noted none.
    qint64 blockSize = 0;
    // The last whole record; none before the file was first written.
    std::optional<WriteProgress> progress;
    // Where the whole records end (not stored: read from the note).
    qint64 wholeSize = 0;
    // The file and the copy as noted, where the note was taken to where
    // they are now (not stored).
    QByteArray notedFile;
    QByteArray notedCopy;
    // The file and the copy as noted, wherever they are now.
    const QByteArray &fileAsNoted() const { return notedFile.isEmpty() ? file : notedFile; }
    const QByteArray &copyAsNoted() const { return notedCopy.isEmpty() ? copy : notedCopy; }
    // The file at `file` was found by its contents, not its identity (it
    // moved to another device): its inode is not compared (not stored).
    bool foundByContents = false;

    QByteArray headerBytes() const;
    static QByteArray recordBytes(const WriteProgress &progress);
    // The note in `bytes`: its header and last whole record. Nothing when
    // the header cannot be read or lacks a file or a copy.
    static std::optional<WriteNote> fromBytes(const QByteArray &bytes);
    // The same, read from the file open at `descriptor` a part at a time;
    // with `headerOnly` no record is read.
    static std::optional<WriteNote> fromFile(int descriptor, bool headerOnly = false);
    // The file and copy a note's first bytes `start` name, as far as they
    // can be read from a header that cannot be read whole: each entry is
    // looked for on its own, so damage elsewhere (the first byte included)
    // hides neither.
    static void namesIn(const QByteArray &start, QByteArray *file, QByteArray *copy);
    // The folder of the file as noted, and its identity where the note
    // tells it (the copy's folder when the copy lay beside the file).
    QByteArray fileFolder() const;
    std::optional<std::pair<quint64, quint64>> fileFolderIdentity() const;
    // Whether the plain file at `path` (not a link to one) is the one the
    // note names, by its device and inode.
    bool isFileAt(const QByteArray &path) const;
    // The most bytes a note of a file of at most `largestSize` bytes (before
    // or after its write) can take: its header, the records of every write
    // of `largestSize` bytes and of many put backs cut off.
    static qint64 largestNoteOf(qint64 largestSize);

    // The note taken to where its file and copy are now (found by their
    // identity): what it noted of them stays in notedFile and notedCopy.
    WriteNote relocated(const QByteArray &fileNow, const QByteArray &copyNow) const;
};

class WriteNoteFile
{
public:
    // Makes, syncs and names the note of `note` in `folder`, locked; null
    // with `*error` set when it could not.
    static std::unique_ptr<WriteNoteFile> make(const WriteNote &note, const QByteArray &folder, int *error);
    ~WriteNoteFile();
    WriteNoteFile(const WriteNoteFile &) = delete;
    WriteNoteFile &operator=(const WriteNoteFile &) = delete;

    // `size` bytes of new contents at `data` are about to be written at
    // `offset` (which follows the last write); false with `*error` set when
    // that cannot be noted.
    bool aboutToWrite(qint64 offset, const char *data, qint64 size, int *error);
    // All new contents are written; the file is cut to them next.
    bool aboutToCut(int *error);
    // Whether a write or a cut was announced: until then the file is as it was.
    bool announcedAny() const { return m_announcedAny; }

    // The write is over: the copy goes (made to last first), then the note,
    // then its lock.
    void forget(const QByteArray &copy);
    // The note goes, and nothing else: it named no copy after all.
    void abandon();
    // So goes a copy and its note when the write is over, whoever ends it.
    static void removeCopyThenNote(const QByteArray &copy, const QByteArray &note);
    // Adds `progress` to the note open (and locked) at `descriptor` after
    // its whole records, which end at `wholeSize` (what a kill cut short
    // goes); synced when `durable`. False with `*error` set.
    static bool append(int descriptor, qint64 wholeSize, const WriteProgress &progress, bool durable, int *error);

private:
    WriteNoteFile(int descriptor, QByteArray path);
    bool add(const WriteProgress &progress, int *error);

    PosixFile::Descriptor m_descriptor;
    QByteArray m_path;
    qint64 m_noteSize = 0;
    bool m_announcedAny = false;
    ContentDigest m_digest;
};
