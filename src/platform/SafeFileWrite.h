// Writes a whole file so that a failure at any step leaves the file on disk
// as it was. Every step is checked: each write, the size that reached the
// file against the bytes the writer handed over, and the sync to the disk
// before the new contents take the file's place, so a full disk or a failing
// device is reported with its cause instead of leaving an empty or cut file.
//
// An existing file keeps what careful editors keep: its mode, owner and group
// (as far as the user may set them) and its user extended attributes. The
// new contents normally go to a temporary beside the file that replaces it in
// one rename. A file with more than one hard link, or whose owner or group a
// new file could not take over, is written in place instead so that it stays
// the same file: its contents are copied aside first and put back from that
// copy if the write fails.
#pragma once

#include "Error.h"

#include <QIODevice>
#include <QString>

#include <functional>

class SafeFileWrite
{
public:
    enum class Outcome {
        Written,
        // The file (or its temporary) could not be opened; nothing changed.
        OpenFailed,
        // The writer answered false with its own error; nothing changed.
        ContentsFailed,
        // Writing, syncing or replacing failed; nothing changed.
        WriteFailed,
    };
    // Writes the contents into `device` (unbuffered; a short write is
    // retried until it names its cause), answering false with `error` set
    // when it cannot.
    using Contents = std::function<bool(QIODevice &device, Error *error)>;

    explicit SafeFileWrite(QString path);

    Outcome write(const Contents &contents, Error *contentsError);
    // Why an OpenFailed or WriteFailed write failed, in the system's words.
    QString failureReason() const { return m_failureReason; }
    // Whether the last write went in place (the file kept its inode).
    bool wroteInPlace() const { return m_wroteInPlace; }
    // False only when a write in place failed and its copy could not be put
    // back; the failure reason then names where the copy is kept.
    bool fileUnchanged() const { return m_fileUnchanged; }

private:
    Outcome writeReplacing(const QString &target, bool exists, const Contents &contents, Error *contentsError);
    Outcome writeInPlace(const QString &target, const Contents &contents, Error *contentsError);

    QString m_path;
    QString m_failureReason;
    bool m_wroteInPlace = false;
    bool m_fileUnchanged = true;
};
