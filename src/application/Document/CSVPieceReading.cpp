#include "CSVPieceReading.h"

#include "BRTCSVParser.h"
#include "BackgroundRelease.h"
#include "CSVPieceCuts.h"
#include "CheckedReserve.h"
#include "CSVPieceRowList.h"
#include "ParallelTasks.h"
#include "StringEncodings.h"

#include <QDebug>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

namespace CSVPieceReading {

namespace {

constexpr qint64 kReaderCancelledCode = 3;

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
// no row, `""` alone on a line is one.
class RowCollector : public BRTCSVParserDelegate
{
public:
    RowCollector(int piece, const PieceStop &stop) : m_piece(piece), m_stop(stop) {}

    CSVPieceRowList rows;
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
    void parserDidEndDocument(BRTCSVParser *, const QString &) override { m_row.releaseArena(); }
    void parserDidFailWithError(BRTCSVParser *, const Error &error) override
    {
        m_row.releaseArena();
        if (error.code() != kReaderCancelledCode)
            failure = error;
    }

private:
    int m_piece;
    const PieceStop &m_stop;
    CSVRowBuilder m_row{true};
};

struct Piece
{
    qint64 begin = 0;
    qint64 end = 0;
    bool opened = false;
    bool endedAfterLineBreak = false;
    BRTCSVLineEndType detectedLineEnd = NotFound;
    quint64 commentLines = 0;
    CSVPieceRowList rows;
    CSVRowLengths lengths;
    std::optional<Error> failure;
};

bool stopped(BRTCSVReadObserver *observer)
{
    return observer && observer->parserShouldStop();
}

} // namespace

std::vector<qint64> cutsOf(const QString &path, const Cutting &cutting, BRTCSVReadObserver *observer)
{
    const qint64 size = QFileInfo(path).size();
    const int cores = cutting.pieces > 0 ? cutting.pieces : std::max(1, QThread::idealThreadCount());
    const int wanted = int(std::min<qint64>(cores, size / std::max<qint64>(1, cutting.minimumPieceBytes)));
    if (wanted < 2)
        return {};
    const std::optional<std::vector<qint64>> found =
        CSVPieceCuts::cutsInFile(path, wanted, [observer] { return stopped(observer); });
    std::vector<qint64> cuts;
    if (!found)
        return cuts;
    for (const qint64 cut : *found) {
        if (cut > 0 && cut < size && (cuts.empty() || cut > cuts.back()))
            cuts.push_back(cut);
    }
    return cuts;
}

std::optional<Result> readRows(const QString &path, BRTCSVSeparatorType separator, bool trimSpaces,
                               const Cutting &cutting, BRTCSVReadObserver *observer)
{
    // A file that cannot be cut is known here, before any piece is read.
    const qint64 size = QFileInfo(path).size();
    const std::vector<qint64> cuts = cutsOf(path, cutting, observer);
    if (stopped(observer)) {
        Result cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    if (cuts.empty())
        return std::nullopt;
    std::vector<Piece> pieces(cuts.size() + 1);
    for (size_t k = 0; k < pieces.size(); ++k) {
        pieces[k].begin = k == 0 ? 0 : cuts[k - 1];
        pieces[k].end = k < cuts.size() ? cuts[k] : size;
    }

    PieceStop stop;
    ParallelTasks::runRethrowingFirstError(int(pieces.size()), [&](int k) {
        Piece &piece = pieces[size_t(k)];
        if (!stop.isNeeded(k))
            return;
        auto parser = BRTCSVParser::initWithContentsOfCSVFileEncodingError(path, StringEncodings::UTF8, nullptr);
        if (!parser) {
            stop.stopAfter(k);
            return;
        }
        piece.opened = true;
        const bool last = size_t(k) + 1 == pieces.size();
        parser->setSeparatorType(separator);
        parser->setTrimSpaces(trimSpaces);
        parser->setReadObserver(observer);
        parser->setByteRange(piece.begin, piece.end, last);
        RowCollector collector(k, stop);
        parser->setParserDelegate(&collector);
        parser->parse();
        piece.rows = std::move(collector.rows);
        piece.lengths = collector.lengths;
        piece.failure = std::move(collector.failure);
        piece.endedAfterLineBreak = parser->endedAfterLineBreak();
        piece.detectedLineEnd = parser->detectedLineEnd();
        piece.commentLines = parser->commentLineCount();
        if (piece.failure || (!last && !piece.endedAfterLineBreak))
            stop.stopAfter(k);
    });

    Result result;
    if (stopped(observer)) {
        BackgroundRelease::release(std::move(pieces));
        result.cancelled = true;
        return result;
    }
    qsizetype rowCount = 0;
    for (const Piece &piece : pieces)
        rowCount += piece.rows.size();
    CheckedReserve::reserve(result.rows, rowCount);
    for (size_t k = 0; k < pieces.size(); ++k) {
        Piece &piece = pieces[k];
        if (!piece.opened)
            return std::nullopt;
        // The piece's own list goes now, not with the last piece: the
        // joined list and every piece's list would otherwise all be held.
        piece.rows.moveTo(result.rows);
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
        if (k + 1 < pieces.size() && !piece.endedAfterLineBreak)
            return std::nullopt;
    }
    return result;
}

} // namespace CSVPieceReading
