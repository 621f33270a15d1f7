// Where a UTF-8 file can be cut for reading in pieces: the places right
// after a line feed where reading on one thread stands between two lines
// (the line ended there; no quoted stretch, escape or comment is open), so
// that a piece read from there as if a line had just ended sends exactly
// the events reading on would have sent. Found by a pass over the bytes on
// several threads that follows only what decides it: quotes, backslashes,
// comment lines and line breaks.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace CSVPieceCuts {

// For each place of `from` (ascending, each within 1 to the size of the
// bytes), the first place at or after it where the bytes can be cut, or -1
// when there is none. The pass runs on `threads` threads; a backslash
// escapes the character after it when `backslashEscapes` holds, as for the
// reader.
std::vector<qint64> firstCutsFrom(QByteArrayView bytes, const std::vector<qint64> &from, int threads,
                                  bool backslashEscapes);

// For the file at `path` cut into `pieces` of about the same size, the
// first cut at or after each of the places size * k / pieces (k = 1 to
// pieces - 1), on as many threads, each reading a chunk at a time; empty
// when the file cannot be read. `shouldStop` (may be empty) is asked before
// each chunk; once it answers true no more is read and there are no cuts.
std::optional<std::vector<qint64>> cutsInFile(const QString &path, int pieces, bool backslashEscapes,
                                              const std::function<bool()> &shouldStop = {});

} // namespace CSVPieceCuts
