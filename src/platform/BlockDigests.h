// Digests of a stretch of a file block by block, so that a file cut off in
// the middle of a write can be checked byte for byte: the system stops a
// killed write only between pages, so whatever a write left lies on the edge
// of a block (a multiple of BlockSize from the file's start) or at the end
// of the write. The blocks of a stretch are cut at every multiple of
// BlockSize and at one more offset of the caller's (where a write ends);
// each digest is 8 bytes, little-endian, in the order of the blocks.
// Stateless.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace tabwright {

namespace BlockDigests {

constexpr qint64 BlockSize = 4096;
constexpr qint64 DigestSize = 8;

// Calls `block` with the start and end of each block of [from, to), cut also
// at `alsoAt`, in order, while it answers true; answers whether it always did.
bool forEachBlock(qint64 from, qint64 to, qint64 alsoAt, const std::function<bool(qint64 start, qint64 end)> &block);

// The digests of `data`, the bytes of [from, from + size).
QByteArray ofBytes(const char *data, qint64 from, qint64 size);
// The digests of the file open at `descriptor` over [from, to), cut also at
// `alsoAt`; false with `*error` set when it cannot be read whole.
bool ofFile(int descriptor, qint64 from, qint64 to, qint64 alsoAt, QByteArray *digests, int *error);

// The digests of the blocks from `start` on, of those of [from, to) cut
// also at `alsoAt`; none when no block starts at `start`.
std::optional<QByteArray> fromBlockAt(const QByteArray &digests, qint64 from, qint64 alsoAt, qint64 start);

// How far the file open at `descriptor` (of `fileSize` bytes) holds, from
// `from` on, blocks whose digests are `digests` (those of [from, to), cut
// also at `alsoAt`): the end of the last such block in a row, `from` when
// none.
qint64 endOfMatchingBlocks(int descriptor, qint64 fileSize, qint64 from, qint64 to, qint64 alsoAt,
                           const QByteArray &digests);

} // namespace BlockDigests

} // namespace tabwright
