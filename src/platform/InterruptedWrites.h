// The copies set aside by writes in place. A file written in place (to keep
// its hard links, or a group the user cannot give a new file) has its
// contents copied aside first; each copy is noted in the application's
// folder, synced, before the file is touched, and the note goes only once
// the new contents are on the disk. A run killed in between leaves note and
// copy: the next start (or the next open of the file) finds them here and
// offers the copy to the user. Stateless, apart from the notes of the writes
// this process has under way, which are never reported as interrupted.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct InterruptedWrite
{
    QByteArray file; // the file that was being written, in bytes
    QByteArray copy; // its contents from before that write
    QString note;
    quint64 copyDevice = 0;
    quint64 copyInode = 0;
    qint64 copySize = 0;
};

namespace InterruptedWrites {

// Where the notes (and the copies that cannot lie beside their file) are.
QString folder();

// Notes the synced copy at `copy` (open at `copyDescriptor`) of `file`
// before `file` is written; answers the note, empty when it could not be
// written (the write goes on: the copy is still there to put back).
QString note(const QByteArray &file, const QByteArray &copy, int copyDescriptor);
// The write is over: its copy is no longer wanted (removed first).
void forget(const QString &note, const QByteArray &copy);

// Writes of earlier runs left unfinished whose copies are still there as
// they were made; notes whose copy is gone or was replaced are dropped.
QList<InterruptedWrite> pending();
// The one that wrote the file `path` leads to, if any.
std::optional<InterruptedWrite> pendingFor(const QString &path);

// Writes the copy's contents into the file again (in place: the file keeps
// its links) and then forgets the copy; false with the system's reason when
// it cannot, and the copy stays.
bool putBack(const InterruptedWrite &write, QString *reason);
// The user keeps the file as it is: the copy and its note go.
void discard(const InterruptedWrite &write);

} // namespace InterruptedWrites
