// Where the file of a note of a cut-off write is now, when its noted path
// no longer leads to it: renamed in its folder, moved to another folder the
// application knows of, or its folder renamed. A missing path is no proof
// that the file changed: the file is looked for by its device and inode
// first, then, where it moved to another device (a new inode), by bytes
// that are exactly what the write left. Only folders are listed, never
// walked below: the file's folder (or the folder of that identity beside
// the nearest folder above it that is still there) and the known folders.
// Stateless.
#pragma once

#include "tabwright/platform/WriteNote.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace tabwright {

namespace NotedFileSearch {

// The folder of the note's file now: the folder noted while it is still
// that one (its inode, where the note tells it: a volume mounted again has
// another device number), else the
// folder of that identity beside the nearest folder above it that is there,
// or among `knownFolders`. None when it is not found.
std::optional<QByteArray> folderNow(const WriteNote &note, const QList<QByteArray> &knownFolders);

// A name in one of `folders` of the file the note names, by its device and
// inode: the noted name first, else the first in name order. Empty when
// none.
QByteArray byIdentity(const WriteNote &note, const QList<QByteArray> &folders);

// A plain file in one of `folders` whose bytes are exactly those the cut-off
// write left (new up to one edge of a block, the copy's, open at `copy`,
// after it): the file moved to another device. Only files of a size such a
// file can have are read. Empty when none.
QByteArray byContents(const WriteNote &note, const QList<QByteArray> &folders, int copy);

} // namespace NotedFileSearch

} // namespace tabwright
