// Places where a UTF-8 file can most likely be cut for reading in pieces,
// found in a few kilobytes after each place wanted, with no pass over the
// file: right after a line feed that ends a tidy line (no backslash where
// one escapes, and every quote in it around a whole field) followed by
// another, both with the same number of delimiters between their fields
// (one at least). Such a line feed lies inside a quoted stretch only when
// the stretch holds two more line breaks, around two tidy lines alike in
// their delimiters (a note of several paragraphs, say), so a guess is
// nearly always a cut. Reading the pieces tells for certain: each piece
// checks that it ended between lines, and where one did not, the pieces
// are read again between cuts searched for (CSVPieceCuts). A wrong guess
// costs the pieces read in vain, some 20 % more processor time.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace CSVLikelyCuts {

// How far past a place wanted a likely cut is looked for.
inline constexpr qint64 kLookAhead = 64 << 10;

// The first likely cut in `bytes` past `from`, within kLookAhead bytes of
// it, or -1, for fields ended by `delimiter`. The line `from` stands in is
// taken as begun earlier; a backslash escapes when `backslashEscapes` holds.
qint64 likelyCutFrom(QByteArrayView bytes, qint64 from, char delimiter, bool backslashEscapes);

// For the file at `path` cut into `pieces` of about the same size, the
// likely cut after each of the places size * k / pieces (k = 1 to
// pieces - 1), ascending, none where there is none; empty when the file
// cannot be read.
std::optional<std::vector<qint64>> likelyCutsInFile(const QString &path, int pieces, char delimiter,
                                                    bool backslashEscapes);

} // namespace CSVLikelyCuts
