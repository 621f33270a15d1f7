#include "CSVPieceReading.h"

#include "BRTCSVParser.h"
#include "CSVPieceRowList.h"
#include "ParallelTasks.h"
#include "StringEncodings.h"

#include <QDebug>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <vector>

namespace CSVPieceReading {

namespace {

constexpr qint64 kReaderCancelledCode = 3;
// How far past its nominal place a cut looks for a line end.
constexpr qint64 kCutSearchBytes = 1 << 20;

// The rows of one piece, built as the document builds them: a blank line is
// no row.
class RowCollector : public BRTCSVParserDelegate
{
public:
    CSVPieceRowList rows;
    std::optional<Error> failure;

    void parserDidStartDocument(BRTCSVParser *, const QString &) override { m_row.clear(); }
    void parserDidStartLine(BRTCSVParser *, quint64) override { m_row.clear(); }
    void parserDidReadField(BRTCSVParser *, const QString &field) override { m_row.appendField(field); }
    void parserDidReadFieldView(BRTCSVParser *, QStringView field) override { m_row.appendField(field); }
    void parserDidEndLine(BRTCSVParser *, quint64) override
    {
        if (!m_row.isBlankLine())
            rows.append(m_row.makeRow());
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
    std::optional<Error> failure;
};

// Where a window of the file may be cut: just after its first line feed
// (alone or in CR LF) with no other line break before or after it (a break
// right after a line end begins a field of the next line instead), or -1.
// Never after a lone CR: whether the file's line end reads as CR or CR LF
// depends on a line feed further on, which the first piece would not see.
qsizetype cutAfterLineEnd(const QByteArray &window)
{
    const auto isBreak = [](char c) { return c >= '\n' && c <= '\r'; };
    for (qsizetype at = window.indexOf('\n', 1); at >= 0 && at + 1 < window.size(); at = window.indexOf('\n', at + 1)) {
        // CR LF is one character: look before its CR.
        const qsizetype first = window[at - 1] == '\r' ? at - 1 : at;
        if (first >= 1 && !isBreak(window[first - 1]) && !isBreak(window[at + 1]))
            return at + 1;
    }
    return -1;
}

// Piece boundaries: just after the first fitting line end past each
// nominal place.
std::vector<qint64> cutsOf(QFile &file, qint64 size, int pieces)
{
    std::vector<qint64> cuts{0};
    for (int k = 1; k < pieces; ++k) {
        const qint64 nominal = std::max(size * k / pieces, cuts.back());
        if (!file.seek(nominal))
            break;
        const qsizetype at = cutAfterLineEnd(file.read(kCutSearchBytes));
        if (at < 0)
            continue;
        const qint64 cut = nominal + at;
        if (cut > cuts.back() && cut < size)
            cuts.push_back(cut);
    }
    cuts.push_back(size);
    return cuts;
}

} // namespace

std::optional<Result> readRows(const QString &path, BRTCSVSeparatorType separator, bool trimSpaces,
                               const Cutting &cutting, BRTCSVReadObserver *observer)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return std::nullopt;
    const qint64 size = file.size();
    const int cores = cutting.pieces > 0 ? cutting.pieces : std::max(1, QThread::idealThreadCount());
    const int wanted = int(std::min<qint64>(cores, size / std::max<qint64>(1, cutting.minimumPieceBytes)));
    if (wanted < 2)
        return std::nullopt;
    const std::vector<qint64> cuts = cutsOf(file, size, wanted);
    file.close();
    std::vector<Piece> pieces(cuts.size() - 1);
    if (pieces.size() < 2)
        return std::nullopt;
    for (size_t k = 0; k < pieces.size(); ++k) {
        pieces[k].begin = cuts[k];
        pieces[k].end = cuts[k + 1];
    }

    ParallelTasks::run(int(pieces.size()), [&](int k) {
        Piece &piece = pieces[size_t(k)];
        auto parser = BRTCSVParser::initWithContentsOfCSVFileEncodingError(path, StringEncodings::UTF8, nullptr);
        if (!parser)
            return;
        piece.opened = true;
        parser->setSeparatorType(separator);
        parser->setTrimSpaces(trimSpaces);
        parser->setReadObserver(observer);
        parser->setByteRange(piece.begin, piece.end, size_t(k) + 1 == pieces.size());
        RowCollector collector;
        parser->setParserDelegate(&collector);
        parser->parse();
        piece.rows = std::move(collector.rows);
        piece.failure = std::move(collector.failure);
        piece.endedAfterLineBreak = parser->endedAfterLineBreak();
        piece.detectedLineEnd = parser->detectedLineEnd();
        piece.commentLines = parser->commentLineCount();
    });

    Result result;
    qsizetype rowCount = 0;
    for (const Piece &piece : pieces)
        rowCount += piece.rows.size();
    result.rows.reserve(rowCount);
    for (size_t k = 0; k < pieces.size(); ++k) {
        Piece &piece = pieces[k];
        if (!piece.opened)
            return std::nullopt;
        // The piece's own list goes now, not with the last piece: the
        // joined list and every piece's list would otherwise all be held.
        piece.rows.moveTo(result.rows);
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
