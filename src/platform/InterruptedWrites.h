// The copies set aside by writes in place. A file written in place (to keep
// its hard links, or a group the user cannot give a new file) has its
// contents copied aside first; each copy is noted in the application's
// folder (WriteNote), synced, before the file is touched, and the note goes
// only once the new contents are on the disk. A run killed in between leaves
// note and copy: the next start (or the next open of the file) finds them
// here and offers the copy to the user.
//
// A note is offered only when no process writes it (its writer holds a lock
// on it to the end) and only for a copy the application made, and waits
// while the copy (or the file) lies out of reach; the file is compared byte
// for byte with what the write left: one written since keeps its contents,
// and its old contents can only be put beside it. Each action takes the
// note's lock and checks again, so two running copies never act on one note
// and nothing newer than the question is written over; putting back is
// noted too, so that one cut off is offered again as it was. Stateless.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

#include <sys/stat.h>

class WriteNoteFile;

struct InterruptedWrite
{
    enum class Finding {
        // The file is as the write (or a put back cut off) left it: the copy
        // may be put back in it.
        Interrupted,
        // The file was written since: the copy may only be put beside it.
        ChangedSince,
        // The note is of an older version, which noted too little to tell
        // whether the file was written since: treated as ChangedSince.
        Unconfirmed,
        // The note names no copy the application made: only the note may go.
        NotValid,
        // The note cannot be read (or is larger than any note of its file):
        // it was set aside, and `note` says where; `file` and `copy` are
        // what could be read of them (empty when nothing).
        Unreadable,
        // The file's folder is gone from a device that is there (renamed or
        // removed, and not found by its identity), and the copy that lay in
        // it with it: the copy can only be named, and the note forgotten.
        // Opening the file at its new place offers it again.
        FolderGone,
        // The file is nowhere to be found (not at its path, nor by its
        // identity or its bytes in its folder and the folders known), and
        // the copy is there: it may only be put back at the path noted, as
        // a new file.
        FileGone,
    };

    QByteArray file; // the file that was being written, in bytes: where it is now
    QByteArray copy; // its contents from before that write: where they are now
    QString note;
    Finding finding = Finding::Interrupted;
    // NotValid: why the copy is not one the application made.
    QString problem;
    // Where the file was when the write was cut off (empty: at `file`).
    QByteArray notedFile;
    // The file at `file` was found by its bytes (it moved to another device).
    bool foundByContents = false;

    // Whether keeping the file as it is (and so removing the copy) may be
    // offered: only where a whole file stands to be kept.
    bool mayKeepFile() const;
    // Whether forgetting the note alone may be offered: where the copy is
    // out of reach with its folder, so that nothing else could be done.
    bool mayForgetNote() const;
};

namespace InterruptedWrites {

// Where the notes (and the copies that cannot lie beside their file) are.
QString folder();

// Notes the synced copy at `copy` (open at `copyDescriptor`) of the file at
// `file` (as `fileStatus` describes it) before it is written; null with
// `*error` set when the note could not be made (and the file must not be
// written in place: nothing would offer the copy after a kill).
std::unique_ptr<WriteNoteFile> note(const QByteArray &file, const struct stat &fileStatus, const QByteArray &copy,
                                    int copyDescriptor, int *error);
// The file at `file` (as `fileStatus` describes it) was just saved whole:
// notes of earlier writes to it that wait (left for later) say so from now
// on, and it counts as written since they were cut off.
void savedWhole(const QByteArray &file, const struct stat &fileStatus);

// Writes of earlier runs (or of copies that stopped) left unfinished, newest
// first. Notes whose copy is gone, and writes that got as far as the whole
// new contents or never touched the file, are cleared without a word; notes
// that cannot be read are set aside. A file no longer at its path is looked
// for (NotedFileSearch) in its folder and in the folders of `knownFiles`
// (files the application knows of: recent, restored or to be opened), and
// judged where it is found. A note whose copy or file is out of reach (a
// drive not mounted) waits; one whose file's folder is gone from a device
// that is there is named (FolderGone, FileGone).
QList<InterruptedWrite> pending(const QStringList &knownFiles = {});
// Those of the file `path` leads to, found by its path or by its identity
// (the file at its new place, its folder renamed since).
QList<InterruptedWrite> pendingFor(const QString &path);
// Whether a note may be of the file `path` leads to (by its path or its
// identity), from the notes' headers alone: nothing is compared, locked or
// changed, so it answers at once while pending() runs on another thread.
// A note that cannot be read counts when its start names that file, or none.
bool anyNoteNames(const QString &path);

// Each action below answers false with `*taken` set when another start has
// acted on the note since it was found, or acts on it now: nothing is done.

// Interrupted: writes the copy's contents into the file again (in place:
// the file keeps its links) and then forgets the copy; false with the
// reason when it cannot, or when the file was written since it was found.
// FileGone: writes them into a new file at the path noted (making the
// folders missing on the way), whole before it takes that name, which it
// never takes from another file.
bool putBack(const InterruptedWrite &write, QString *reason, bool *taken = nullptr);
// ChangedSince, Unconfirmed: where putBackBeside() would write: a free name
// beside the file.
QByteArray besidePath(const InterruptedWrite &write);
// Writes the copy's contents into a new file at `beside` and forgets the
// copy; the file stays as it is. False with the reason when it cannot.
bool putBackBeside(const InterruptedWrite &write, const QByteArray &beside, QString *reason, bool *taken = nullptr);
// The user keeps the file as it is: the copy and its note go, but only
// while a whole file stands at `write.file`, read whole now; false with the
// reason (and nothing removed) when none does.
bool discard(const InterruptedWrite &write, QString *reason = nullptr, bool *taken = nullptr);
// NotValid, FolderGone: the note goes, and nothing else (the user was told
// where the copy is, or was last known); false when another start acted on
// it since. Any other finding: nothing is done (a note that cannot be read
// stays where it was set aside).
bool dropNote(const InterruptedWrite &write, bool *taken = nullptr);

} // namespace InterruptedWrites
