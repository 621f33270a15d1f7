// What a note of a cut-off write in place may be trusted with, and what
// became of its file since. A note is outside input: anything with the
// user's rights can put one in the application's folder, so its copy is
// acted on only when it is one the application made for that file, and the
// file is written over only while every byte of it is still as the write
// (or a put back) left it: known from the note, never guessed from a time.
// Stateless.
#pragma once

#include "tabwright/platform/WriteNote.h"

#include <QString>

#include <optional>

namespace tabwright {

namespace InterruptedWriteCheck {

// The copy the note names, opened for reading: -1 and `*gone` when it is no
// longer there (the write got as far as removing it), -1 and `*problem`
// when it is not a copy the application made for the note's file: a name
// of the shape ".<start of the file's name>.kept-XXXXXX" beside the file or
// in the application's folder, a plain file of the user's own with no
// other name, of the device, inode and size noted, or, under another device
// number, of the size and contents noted. -1 alone when the copy
// is out of reach for now (see outOfReach()).
int openCopy(const WriteNote &note, bool *gone, QString *problem);

// Whether what is missing from `folder` may only be out of reach for now:
// the folder is not there, or is not the one noted (on another device than
// `device`, as the empty mount point a drive not mounted leaves; or not the
// folder `inode`, unless that is 0), or the note does not say which device
// it was on.
bool outOfReach(const QByteArray &folder, std::optional<quint64> device, quint64 inode);

// The digest of the first `length` bytes of the file open at `descriptor`;
// false when it has fewer.
bool digestOf(int descriptor, qint64 length, quint64 *digest);

enum class FileState {
    // As the write left it (new contents up to one edge, the copy's after
    // it), or as a put back left it (the copy's up to one edge, what the
    // write left after it): putting the copy back loses nothing newer.
    AsLeft,
    // The whole new contents: the write ended but for removing its copy.
    HoldsNewContents,
    // The old contents, whole: nothing is left to put back.
    HoldsOldContents,
    // Written (or replaced, or removed) since.
    ChangedSince,
    // A note of an older version, which noted too little to tell.
    Unknown,
};

// Compares the file open at `file` (-1: it could not be opened) with what
// the note says the write left, and with the copy open at `copy`.
FileState fileState(const WriteNote &note, int file, int copy);

} // namespace InterruptedWriteCheck

} // namespace tabwright
