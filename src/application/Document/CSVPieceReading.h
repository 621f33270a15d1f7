// Reads a large UTF-8 file on every core. The file is cut into pieces right
// after line ends; each piece is read on its own thread as if a line had
// just ended there, and the rows of the pieces are joined in order. Reading
// a piece tells whether it ended in exactly that state; when one did not
// (the cut fell inside quotes, say), the guess for the next piece was wrong
// and the caller reads the file on one thread instead. So the rows and the
// failure are always those of reading on one thread.
#pragma once

#include "BRTCSVParser.h"
#include "BRTCSVTypes.h"
#include "CSVRow.h"
#include "Error.h"

#include <QString>

#include <optional>

namespace CSVPieceReading {

struct Result
{
    CSVRowArray rows;
    std::optional<Error> failure;   // as the reader reported it; the rows before it are kept
    BRTCSVLineEndType detectedLineEnd = NotFound;
    quint64 commentLines = 0;       // lines skipped as comments
};

struct Cutting
{
    int pieces = 0;                        // 0: one per core
    qint64 minimumPieceBytes = 4 << 20;    // smaller files are not cut
};

// Empty when the file is too small to cut, cannot be opened, or a piece
// began in another state than guessed: then read it on one thread. The
// observer (may be null) watches every piece and may stop them all.
std::optional<Result> readRows(const QString &path, BRTCSVSeparatorType separator, bool trimSpaces,
                               const Cutting &cutting = {}, BRTCSVReadObserver *observer = nullptr);

} // namespace CSVPieceReading
