#include "tabwright/application/Document/CSVPieceReading.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/platform/BackgroundRelease.h"
#include "tabwright/application/Document/CSVLikelyCuts.h"
#include "tabwright/application/Document/CSVPieceCuts.h"
#include "tabwright/platform/CheckedReserve.h"
#include "tabwright/application/Document/CSVPieceRowList.h"
#include "tabwright/platform/HugePages.h"
#include "tabwright/platform/ParallelTasks.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/UsableCores.h"

#include <QDebug>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

namespace CSVPieceReading {

namespace {

constexpr qint64 kReaderCancelledCode = 3;
constexpr qint64 kPiecesPerThread = 4;
// Larger files are cut into pieces of about this size.
constexpr qint64 kLargestPieceBytes = 16 << 20;
// The rows of a file of mostly ASCII text, each unit two bytes, with their
// field ends, take about this many bytes for each byte of the file.
constexpr size_t kRowBytesPerFileByte = 2;

// The pieces after the first one that failed or ended elsewhere than
// between lines are of no use: they stop as soon as that is known.
class PieceStop
{
public:
    bool isNeeded(int piece) const { return piece <= m_lastNeeded.load(std::memory_order_relaxed); }
    void stopAfter(int piece)
    {
        int last = m_lastNeeded.load(std::memory_order_relaxed);
        while (piece < last && !m_lastNeeded.compare_exchange_weak(last, piece, std::memory_order_relaxed)) {
        }
    }

private:
    std::atomic<int> m_lastNeeded{std::numeric_limits<int>::max()};
};

// The rows of one piece, built as the document builds them: a blank line is
// no row, `""` alone on a line is one. The builder and the list the rows go
// to are the reading thread's, for all its pieces.
class RowCollector : public BRTCSVParserDelegate
{
public:
    RowCollector(int piece, const PieceStop &stop, CSVRowBuilder &row, CSVPieceRowList &rows)
        : rows(rows), m_piece(piece), m_stop(stop), m_row(row)
    {
    }

    CSVPieceRowList &rows;
    CSVRowLengths lengths;
    std::optional<Error> failure;

    void parserDidStartDocument(BRTCSVParser *, const QString &) override { m_row.clear(); }
    void parserDidStartLine(BRTCSVParser *parser, quint64) override
    {
        m_row.clear();
        if (!m_stop.isNeeded(m_piece))
            parser->cancelParsing();
    }
    void parserDidReadField(BRTCSVParser *, const QString &field) override { m_row.appendField(field); }
    void parserDidReadFieldView(BRTCSVParser *, QStringView field) override { m_row.appendField(field); }
    void parserDidReadFieldBuffer(BRTCSVParser *, BRTCSVTextBuffer &field) override { m_row.appendField(field); }
    void parserDidEndLine(BRTCSVParser *parser, quint64) override
    {
        if (!m_row.isBlankLine() || parser->lineHadQuotedField()) {
            lengths.note(m_row.fieldCount());
            rows.append(m_row.makeRow());
        }
        m_row.clear();
    }
    void parserDidEndDocument(BRTCSVParser *, const QString &) override { m_row.clear(); }
    void parserDidFailWithError(BRTCSVParser *, const Error &error) override
    {
        m_row.clear();
        if (error.code() != kReaderCancelledCode)
            failure = error;
    }

private:
    int m_piece;
    const PieceStop &m_stop;
    CSVRowBuilder &m_row;
};

struct Piece
{
    qint64 begin = 0;
    qint64 end = 0;
    bool opened = false;
    bool endedAfterLineBreak = false;
    BRTCSVLineEndType detectedLineEnd = NotFound;
    quint64 commentLines = 0;
    // The piece's rows, next in the list of the thread that read it.
    int thread = 0;
    qsizetype rowCount = 0;
    CSVRowLengths lengths;
    std::optional<Error> failure;
};

// The rows one thread reads, on a cache line of their own: the threads
// would otherwise take turns at the line that holds the lists' sizes.
struct alignas(64) ThreadRows
{
    CSVPieceRowList rows{CSVPieceRowList::Pages::Huge};
};

bool stopped(BRTCSVReadObserver *observer)
{
    return observer && observer->parserShouldStop();
}

int threadCount()
{
    return std::max(1, QThread::idealThreadCount());
}

// The threads that would read the pieces: as many as the machine can give
// now, fewer on a busy one, but at least half the allowed cores (and never
// one alone where two are allowed): the system shares a busy core among the
// threads ready to run, and one thread would read at part of a core's pace.
int readingThreads(const Cutting &cutting)
{
    const int threads = cutting.freeCores > 0 ? UsableCores::threadsOf(UsableCores::allowed(), cutting.freeCores)
                                              : UsableCores::threadsNow();
    return std::min(threadCount(), threads);
}

// Reads piece `k` with `row`, the builder of reading thread `thread`, onto
// the end of `rows`, that thread's list.
void readPiece(const QString &path, const Reading &reading, BRTCSVReadObserver *observer, std::vector<Piece> &pieces, int k, PieceStop &stop, int thread, CSVRowBuilder &row,
               CSVPieceRowList &rows)
{
    Piece &piece = pieces[size_t(k)];
    auto parser = BRTCSVParser::initWithContentsOfCSVFileEncodingError(path, StringEncodings::UTF8, nullptr);
    if (!parser) {
        stop.stopAfter(k);
        return;
    }
    piece.opened = true;
    const bool last = size_t(k) + 1 == pieces.size();
    parser->setSeparatorType(reading.separator);
    parser->setTrimSpaces(reading.trimSpaces);
    parser->setBackslashEscapes(reading.backslashEscapes);
    parser->setReadObserver(observer);
    parser->setByteRange(piece.begin, piece.end, last);
    RowCollector collector(k, stop, row, rows);
    parser->setParserDelegate(&collector);
    const qsizetype before = rows.size();
    parser->parse();
    piece.thread = thread;
    piece.rowCount = rows.size() - before;
    piece.lengths = collector.lengths;
    piece.failure = std::move(collector.failure);
    piece.endedAfterLineBreak = parser->endedAfterLineBreak();
    piece.detectedLineEnd = parser->detectedLineEnd();
    piece.commentLines = parser->commentLineCount();
    if (piece.failure || (!last && !piece.endedAfterLineBreak))
        stop.stopAfter(k);
}

// How many pieces a file of `size` bytes is read in; 0: it is not cut.
int piecesFor(qint64 size, const Cutting &cutting)
{
    // With one thread (a one-core machine, or a process bound to one core)
    // the pieces would all be read one after the other on it: reading the
    // file in one pass costs less by the finding of the cuts.
    if (cutting.pieces == 0 && readingThreads(cutting) < 2)
        return 0;
    // Several pieces per thread, taken in turn by whichever thread is free:
    // a thread the system puts aside (the cores busy with other work) then
    // holds up the end by one small piece, not by an eighth of the file.
    const qint64 pieces = cutting.pieces > 0
                              ? cutting.pieces
                              : std::max<qint64>(qint64(threadCount()) * kPiecesPerThread, size / kLargestPieceBytes);
    const int wanted = int(std::min<qint64>(pieces, size / std::max<qint64>(1, cutting.minimumPieceBytes)));
    return wanted < 2 ? 0 : wanted;
}

// The cuts found that lie inside the file's first `size` bytes, each once,
// ascending. The pieces end at the size taken first: cuts found in what a
// file still being written gained since lie beyond it (the reader's caller
// learns that the file changed while it was read).
std::vector<qint64> cutsWithin(const std::optional<std::vector<qint64>> &found, qint64 size)
{
    std::vector<qint64> cuts;
    if (!found)
        return cuts;
    for (const qint64 cut : *found) {
        if (cut > 0 && cut < size && (cuts.empty() || cut > cuts.back()))
            cuts.push_back(cut);
    }
    return cuts;
}

std::vector<qint64> searchedCuts(const QString &path, qint64 size, int pieces, bool backslashEscapes,
                                 BRTCSVReadObserver *observer)
{
    if (pieces == 0)
        return {};
    return cutsWithin(
        CSVPieceCuts::cutsInFile(path, pieces, backslashEscapes, [observer] { return stopped(observer); }), size);
}

// Reads the file's first `size` bytes in the pieces between `cuts` (not
// empty) and joins their rows. Empty when a piece cannot be opened, or when
// a piece other than the last ended elsewhere than between lines: a cut lay
// inside a line, and `*cutInsideALine` is then set.
std::optional<Result> readPieces(const QString &path, const Reading &reading, const Cutting &cutting, BRTCSVReadObserver *observer,
                                 const std::vector<qint64> &cuts, qint64 size, bool *cutInsideALine)
{
    std::vector<Piece> pieces(cuts.size() + 1);
    for (size_t k = 0; k < pieces.size(); ++k) {
        pieces[k].begin = k == 0 ? 0 : cuts[k - 1];
        pieces[k].end = k < cuts.size() ? cuts[k] : size;
    }

    PieceStop stop;
    std::atomic<int> nextPiece{0};
    const int pieceCount = int(pieces.size());
    const int threads = std::min(readingThreads(cutting), pieceCount);
    // The rows' memory for the whole file, mapped once for all threads.
    CSVRowArenaReserve reserve(threads > 1 ? size_t(size) * kRowBytesPerFileByte : 0);
    std::vector<ThreadRows> threadRows(static_cast<size_t>(threads));
    ParallelTasks::runRethrowingFirstError(threads, [&](int thread) {
        // One builder, and so one arena, for all the pieces of this thread:
        // each piece's last chunk would otherwise be left part empty.
        CSVRowBuilder row(true);
        row.drawArenaFrom(&reserve);
        const auto releaseArena = qScopeGuard([&row] { row.releaseArena(); });
        for (int k = nextPiece.fetch_add(1); k < pieceCount; k = nextPiece.fetch_add(1)) {
            // Pieces are taken in order: once one is not needed, none after it is.
            if (!stop.isNeeded(k) || stopped(observer))
                return;
            try {
                readPiece(path, reading, observer, pieces, k, stop, thread, row, threadRows[size_t(thread)].rows);
            } catch (...) {
                // Running out of memory fails the whole read: the other
                // threads stop too and give their memory back.
                stop.stopAfter(-1);
                throw;
            }
        }
    });

    Result result;
    // What was read goes on another thread, so that Cancel ends the read at
    // once, also while the pieces are joined.
    const auto cancelled = [&] {
        BackgroundRelease::release(std::move(threadRows));
        BackgroundRelease::release(std::move(result.rows));
        Result none;
        none.cancelled = true;
        return none;
    };
    if (stopped(observer))
        return cancelled();
    qsizetype rowCount = 0;
    for (const Piece &piece : pieces)
        rowCount += piece.rowCount;
    CheckedReserve::reserve(result.rows, rowCount);
    HugePages::adviseInside(result.rows.data(), size_t(result.rows.capacity()) * sizeof(CSVRowPointer));
    for (size_t k = 0; k < pieces.size(); ++k) {
        Piece &piece = pieces[k];
        if (stopped(observer))
            return cancelled();
        if (!piece.opened)
            return std::nullopt;
        CSVPieceRowList &rows = threadRows[size_t(piece.thread)].rows;
        rows.moveFrontTo(result.rows, piece.rowCount);
        // A thread's list goes once its last piece is joined: the joined list
        // and every thread's list would otherwise all be held.
        if (rows.size() == 0)
            rows.clear();
        result.lengths.add(piece.lengths);
        result.commentLines += piece.commentLines;
        // The file's line end is the first one met, as on one thread.
        if (result.detectedLineEnd == NotFound)
            result.detectedLineEnd = piece.detectedLineEnd;
        if (piece.failure) {
            // Reading on one thread stops here too: later pieces never happen.
            qWarning().noquote() << QStringLiteral("ERROR: %1 (%2 %3)")
                                        .arg(piece.failure->localizedDescription(), piece.failure->domain())
                                        .arg(piece.failure->code());
            result.failure = std::move(piece.failure);
            return result;
        }
        if (k + 1 < pieces.size() && !piece.endedAfterLineBreak) {
            *cutInsideALine = true;
            return std::nullopt;
        }
    }
    return result;
}

} // namespace

std::vector<qint64> cutsOf(const QString &path, bool backslashEscapes, const Cutting &cutting,
                           BRTCSVReadObserver *observer)
{
    const qint64 size = QFileInfo(path).size();
    return searchedCuts(path, size, piecesFor(size, cutting), backslashEscapes, observer);
}

std::optional<Result> readRows(const QString &path, const Reading &reading, const Cutting &cutting,
                               BRTCSVReadObserver *observer)
{
    const qint64 size = QFileInfo(path).size();
    const int pieces = piecesFor(size, cutting);
    if (pieces == 0)
        return std::nullopt;
    // The likely cuts first: they spare a pass over the whole file, and
    // reading the pieces tells whether each was one.
    // A fresh reader takes a comma for a separator type it does not know.
    const char delimiter = char(BRTCSVDelimiterOfSeparatorType(reading.separator).value_or(u','));
    const std::vector<qint64> likely =
        cutsWithin(CSVLikelyCuts::likelyCutsInFile(path, pieces, delimiter, reading.backslashEscapes), size);
    if (!likely.empty()) {
        bool cutInsideALine = false;
        std::optional<Result> read =
            readPieces(path, reading, cutting, observer, likely, size, &cutInsideALine);
        if (!cutInsideALine)
            return read;
        if (observer)
            observer->readingStartsOver();
    }
    // A file that cannot be cut is known here, before any piece is read
    // where no cut was likely.
    const std::vector<qint64> cuts = searchedCuts(path, size, pieces, reading.backslashEscapes, observer);
    if (stopped(observer)) {
        Result cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    if (cuts.empty())
        return std::nullopt;
    bool cutInsideALine = false;
    return readPieces(path, reading, cutting, observer, cuts, size, &cutInsideALine);
}

} // namespace CSVPieceReading
