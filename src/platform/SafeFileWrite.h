// Writes a whole file so that a failure at any step leaves the file on disk
// as it was. Every step is checked: each write, the size that reached the
// file against the bytes the writer handed over, and the sync to the disk
// before the new contents take the file's place, so a full disk or a failing
// device is reported with its cause instead of leaving an empty or cut file.
//
// An existing file keeps what careful editors keep: its mode, owner and group
// (as far as the user may set them) and its user extended attributes. The
// new contents normally go to a temporary beside the file (with a short name,
// whatever the file's, given only once it is whole) that replaces it in one
// rename. A file with more than
// one hard link, or whose owner or group a new file could not take over, is
// written in place instead so that it stays the same file: its contents are
// first copied to a named file, synced and noted (InterruptedWrites), and put
// back from it, with the file's times, if the write fails in any way after
// its first byte, a thrown exception included; the copy goes only once the
// new contents are on the disk. No byte is
// written in place that the note does not announce first: where the note
// cannot be made or added to, the write stops and the file stays as it was.
//
// A write goes where the name leads, links followed, unless the caller says
// where it must lead (setExpectedLocation()): a save over a document's own
// file never follows a link that appeared since the file was opened.
#pragma once

#include "tabwright/platform/Error.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>

namespace tabwright {

class SafeFileWrite
{
public:
    enum class Outcome {
        Written,
        // The file (or its temporary, or the copy aside) could not be
        // opened or made; nothing changed.
        OpenFailed,
        // The writer answered false with its own error; nothing changed.
        ContentsFailed,
        // Writing, syncing or replacing failed; nothing changed unless
        // fileUnchanged() says otherwise.
        WriteFailed,
        // The name no longer leads to the expected location; nothing written.
        LocationChanged,
    };
    // Writes the contents into `device` (unbuffered; a short write is
    // retried until it names its cause), answering false with `error` set
    // when it cannot. An exception it throws leaves the file as it was and
    // goes on to the caller.
    using Contents = std::function<bool(QIODevice &device, Error *error)>;

    explicit SafeFileWrite(QString path);

    // Write only when the name leads to `location` (as
    // FileLocation::whereNameLeads() answers it).
    void setExpectedLocation(const QByteArray &location) { m_expectedLocation = location; }

    Outcome write(const Contents &contents, Error *contentsError);
    // Why an OpenFailed or WriteFailed write failed, in the system's words;
    // for LocationChanged, where the name leads now.
    QString failureReason() const { return m_failureReason; }
    // Whether the last write went in place (the file kept its inode).
    bool wroteInPlace() const { return m_wroteInPlace; }
    // False only when a write in place failed and its copy could not be put
    // back; the failure reason then names where the copy is kept.
    bool fileUnchanged() const { return m_fileUnchanged; }

    // The points between the steps of a write, for tests that stop a writer
    // there (as a kill or a power cut would).
    enum class Step {
        TemporaryMade,   // replacing: the temporary exists, nothing written
        CopyMade,        // in place: the copy exists, nothing copied yet
        CopiedAside,     // in place: the copy is synced and noted, the file untouched
        ContentsWritten, // the writer is done, nothing synced yet
        Synced,          // the new contents are on the disk; the copy or temporary not yet gone
    };
    static void setStepHook(std::function<void(Step)> hook);

private:
    struct Target;
    Outcome writeReplacing(const Target &target, const Contents &contents, Error *contentsError);
    Outcome writeInPlace(const Target &target, const Contents &contents, Error *contentsError);

    QString m_path;
    std::optional<QByteArray> m_expectedLocation;
    QString m_failureReason;
    bool m_wroteInPlace = false;
    bool m_fileUnchanged = true;
};

} // namespace tabwright
