// The note of a write in place, kept in the application's folder while the
// write goes on: the file being written (its path, device and inode), the
// copy of its previous contents (path, device, inode, size as made) and, as
// the write goes on, how far it got.
//
// A note is a keyed archive followed by progress records, each appended
// before the stretch of the file it announces is written. A record says: the
// file's first `written` bytes are new contents with this digest; up to
// `writingEnd` its bytes may be new or old; beyond, they are still the
// copy's. The last record says so for the whole new contents, before the
// file is cut to their length. A file that agrees with its note's last
// record is as the write left it; one that does not was written since.
// Records are not synced: one lost in a power cut only makes the file
// disagree, and a file that disagrees is kept as it is.
//
// WriteNoteFile is the writer's side: the note is made whole and synced
// under a lock before it gets its name, and the lock is held until the note
// is gone, so nobody reads a note in the making and a note whose writer is
// alive is never offered. A note in a folder one cannot write to is no
// note: the write goes on without one.
#pragma once

#include "tabwright/platform/ContentDigest.h"
#include "tabwright/platform/PosixFile.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct WriteProgress
{
    qint64 written = 0;
    quint64 digest = ContentDigest().value();
    qint64 writingEnd = 0;
    // All new contents are written: the file is cut to `written` next.
    bool final = false;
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
    // False in the notes of older versions, which noted neither the file's
    // identity nor the write's progress.
    bool notesProgress = false;
    // The last whole record; none before the file was first written.
    std::optional<WriteProgress> progress;
    // When the note was last written to (read from the note file itself,
    // not stored in it), in nanoseconds since the epoch; 0 when unknown.
    qint64 lastRecordedNs = 0;

    QByteArray headerBytes() const;
    static QByteArray recordBytes(const WriteProgress &progress);
    // The note in `bytes`: its header and last whole record. Nothing when
    // the header cannot be read or lacks a file or a copy.
    static std::optional<WriteNote> fromBytes(const QByteArray &bytes);
};

class WriteNoteFile
{
public:
    // Makes, syncs and names the note of `note` in `folder`, locked; null
    // when it could not (the system's reason in the log).
    static std::unique_ptr<WriteNoteFile> make(const WriteNote &note, const QByteArray &folder);
    ~WriteNoteFile();
    WriteNoteFile(const WriteNoteFile &) = delete;
    WriteNoteFile &operator=(const WriteNoteFile &) = delete;

    // `size` bytes of new contents at `data` are about to be written at
    // `offset` (which follows the last write).
    void aboutToWrite(qint64 offset, const char *data, qint64 size);
    // All new contents are written; the file is cut to them next.
    void aboutToCut();

    // The write is over: the copy goes (made to last first), then the note,
    // then its lock.
    void forget(const QByteArray &copy);
    // So goes a copy and its note when the write is over, whoever ends it.
    static void removeCopyThenNote(const QByteArray &copy, const QByteArray &note);

private:
    WriteNoteFile(int descriptor, QByteArray path);
    void append(const WriteProgress &progress);

    PosixFile::Descriptor m_descriptor;
    QByteArray m_path;
    qint64 m_noteSize = 0;
    ContentDigest m_digest;
    qint64 m_announcedEnd = 0;
};
