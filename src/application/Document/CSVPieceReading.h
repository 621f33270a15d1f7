// Reads a large UTF-8 file on every core. The file is cut into pieces
// where reading on one thread stands between two lines; each piece is read
// as if a line had just ended there, several pieces per core, each by
// whichever thread is free next, and the rows of the pieces are joined in
// order. Reading a piece also tells whether it ended in exactly that state;
// should one not, the pieces after it stop. The cuts are first the likely
// ones (CSVLikelyCuts); where one of them was no cut, the pieces are read
// again between the cuts that a pass over the file finds (CSVPieceCuts),
// and where that finds none the caller reads the file on one thread. So
// the rows and the failure are always those of reading on one thread.
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVTypes.h"
#include "tabwright/application/Document/CSVRow.h"
#include "tabwright/application/Document/CSVRowLengths.h"
#include "tabwright/platform/Error.h"

#include <QString>

#include <optional>
#include <vector>

namespace CSVPieceReading {

struct Result
{
    CSVRowArray rows;
    CSVRowLengths lengths;          // of `rows`
    std::optional<Error> failure;   // as the reader reported it; the rows before it are kept
    bool cancelled = false;         // the observer stopped the read: no rows
    BRTCSVLineEndType detectedLineEnd = NotFound;
    quint64 commentLines = 0;       // lines skipped as comments
};

// How the file's lines are read: as by a reader with these settings.
struct Reading
{
    BRTCSVSeparatorType separator = BRTCSVSeparatorComma;
    bool trimSpaces = false;
    bool backslashEscapes = true;
};

struct Cutting
{
    int pieces = 0;                        // 0: several per core
    qint64 minimumPieceBytes = 4 << 20;    // smaller files are not cut
    int freeCores = 0;                     // 0: the cores free now (UsableCores)
};

// Where readRows() cuts the file when the likely cuts are none or not all
// cuts, as a pass over the file finds them: ascending places, none when the
// file is too small to cut, cannot be read, or has no place to cut (one
// quote left open near its start, say), when only one thread would read the
// pieces (one core allowed, unless `cutting` names a number of pieces), or
// when the observer (may be null) stops the search.
std::vector<qint64> cutsOf(const QString &path, bool backslashEscapes, const Cutting &cutting = {},
                           BRTCSVReadObserver *observer = nullptr);

// Empty when the file cannot be cut or a piece cannot be opened: then read
// it on one thread. The observer (may be null) watches every piece and may
// stop them all; what a stopped read had made goes on another thread, so
// that the stop takes effect at once. It is told when reading starts over
// because a likely cut was none.
std::optional<Result> readRows(const QString &path, const Reading &reading, const Cutting &cutting = {},
                               BRTCSVReadObserver *observer = nullptr);

} // namespace CSVPieceReading
