// What a note of a cut-off write in place may be trusted with, and what
// became of its file since. A note is outside input: anything with the
// user's rights can put one in the application's folder, so its copy is
// acted on only when it is one the application made for that file, and the
// file is written over only while it is still as the write left it.
// Stateless.
#pragma once

#include "tabwright/platform/WriteNote.h"

#include <QString>

namespace InterruptedWriteCheck {

// The copy the note names, opened for reading: -1 and `*gone` when it is no
// longer there (the write got as far as removing it), -1 and `*problem`
// when it is not a copy the application made for the note's file: a name
// of the shape ".<start of the file's name>.kept-XXXXXX" beside the file or
// in the application's folder, a plain file of the user's own with no
// other name, of the device, inode and size noted. -1 alone when the
// copy's folder cannot be found now (a drive not mounted).
int openCopy(const WriteNote &note, bool *gone, QString *problem);

enum class FileState {
    // Part new, part old, as the write left it: putting the copy back loses
    // nothing newer.
    AsLeft,
    // The whole new contents: the write ended but for removing its copy.
    HoldsNewContents,
    // The old contents, untouched: the write was cut off before it wrote.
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
