// libFuzzer target for reading a file in pieces on several threads. The first
// two bytes choose the separator, trimming, whether a backslash escapes, the
// number of pieces and how small a piece may be; the rest is the file. The
// places found to cut the file must be exactly those after which reading on
// one thread with that separator, trimming and dialect stands between
// lines (checked at every line feed of the whole file); the pieces must be
// taken whenever there is a place to cut, and where there is none only when
// the reading failed; their rows, column count, comment count and whether
// the reading failed must be those of the plain reference reader of the
// tests, which shares nothing with the reader (a fault of the reader's own
// shows even where reading on one thread has it too), and their line end
// and failure those of reading on one thread; and every row must be let go
// with the result.
//
// fuzz/seeds/csv_piece_reading_fuzz holds seeds of about 3 KiB. libFuzzer
// makes inputs no longer than its largest seed and lets them grow only
// slowly: run it with -len_control=0 -max_len=65536, so that inputs of up
// to 64 KiB come at once and a short run cuts files into many pieces.
#include "CSVOneThreadRead.h"
#include "CSVReferenceReader.h"
#include "tabwright/application/Document/CSVPieceCuts.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/platform/StringEncodings.h"

#include <QDebug>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "invariant broken: %s\n", qPrintable(what));
    std::abort();
}

// One file per process, rewritten for every input.
const QString &filePath()
{
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("pieces.csv"));
    if (!folder.isValid())
        fail(QStringLiteral("no temporary folder"));
    return path;
}

// How many inputs were read in pieces and compared, out of all, told at exit:
// a target that only saw the pieces decline would prove nothing.
std::atomic<quint64> inputsTaken = 0;
std::atomic<quint64> inputsTried = 0;

void tellTaken()
{
    std::fprintf(stderr, "read in pieces and compared: %llu of %llu inputs\n",
                 static_cast<unsigned long long>(inputsTaken), static_cast<unsigned long long>(inputsTried));
}

const BRTCSVSeparatorType kSeparators[] = {BRTCSVSeparatorComma, BRTCSVSeparatorSemicolon, BRTCSVSeparatorTab};
const char16_t *const kDelimiters[] = {u",", u";", u"\t"};

struct Reading
{
    QString delimiter;
    bool trimSpaces = false;
    bool backslashEscapes = true;
};

// Whether reading bytes [begin, place) ends between two lines, `begin`
// being 0 or a place where reading from the start stands between lines (so
// that the piece reads on as the whole would); empty when that reading fails.
std::optional<bool> readingEndsBetweenLines(const Reading &reading, qint64 begin, qint64 place)
{
    auto parser = BRTCSVParser::initWithContentsOfCSVFileEncodingError(filePath(), StringEncodings::UTF8, nullptr);
    if (!parser)
        fail(QStringLiteral("cannot open the input file"));
    parser->setDelimiter(reading.delimiter);
    parser->setTrimSpaces(reading.trimSpaces);
    parser->setBackslashEscapes(reading.backslashEscapes);
    parser->setByteRange(begin, place, false);
    parser->parse();
    if (parser->error())
        return std::nullopt;
    return parser->endedAfterLineBreak();
}

// The first cut from every place, against the reader's verdict at every
// line feed up to the first damage (past it, no cut matters). The reader
// reads on from the last place it stood between lines, so that where lines
// end often, checking every line feed costs about one reading of the input.
void checkCuts(const QByteArray &bytes, const Reading &reading)
{
    std::vector<qint64> readerCuts;
    qint64 checkedUpTo = 0;
    bool checkedAll = true;   // every line feed, so no cut lies past the last found
    for (qint64 place = 1; place <= bytes.size(); ++place) {
        if (bytes[place - 1] != '\n')
            continue;
        const qint64 from = readerCuts.empty() ? 0 : readerCuts.back();
        const std::optional<bool> between = readingEndsBetweenLines(reading, from, place);
        if (!between) {
            checkedAll = false;
            break;
        }
        checkedUpTo = place;
        if (*between)
            readerCuts.push_back(place);
    }
    std::vector<qint64> places(static_cast<size_t>(checkedAll ? bytes.size() : checkedUpTo));
    std::iota(places.begin(), places.end(), 1);
    const std::vector<qint64> found =
        CSVPieceCuts::firstCutsFrom(bytes, places, 1 + bytes.size() % 5, reading.backslashEscapes);
    for (const qint64 place : places) {
        const auto next = std::lower_bound(readerCuts.begin(), readerCuts.end(), place);
        if (next == readerCuts.end() && !checkedAll)
            break;   // the next cut lies past what was checked
        const qint64 expected = next == readerCuts.end() ? -1 : *next;
        if (found[size_t(place - 1)] != expected)
            fail(QStringLiteral("first cut from %1 found at %2, the reader ends a line at %3")
                     .arg(place)
                     .arg(found[size_t(place - 1)])
                     .arg(expected));
    }
}


// What reading the file must give: the rows (blank lines dropped, as the
// document drops them: `""` alone on a line is a row), the comment lines
// and whether the reading fails from the reference reader; the line end,
// and the failure's words, from reading on one thread.
CSVOneThreadRead::Read expectedRead(const QByteArray &bytes, const Reading &reading)
{
    CSVTrace::Options options;
    options.delimiter = reading.delimiter;
    options.trimSpaces = reading.trimSpaces;
    options.backslashEscapes = reading.backslashEscapes;
    options.encoding = StringEncodings::UTF8;
    const CSVReference::Reading reference = CSVReference::read(bytes, options);
    const CSVOneThreadRead::Read oneThread =
        CSVOneThreadRead::read(filePath(), reading.delimiter, reading.trimSpaces, reading.backslashEscapes);
    if (reference.failed != oneThread.failure.has_value())
        fail(QStringLiteral("reading on one thread %1, the reference %2")
                 .arg(oneThread.failure ? "fails" : "does not fail", reference.failed ? "fails" : "does not"));
    CSVOneThreadRead::Read expected;
    for (const CSVReference::Line &line : reference.lines) {
        if (line.fields != QStringList{QString()} || line.hadQuotedField)
            expected.rows.append(line.fields);
    }
    expected.commentLines = reference.commentLines;
    expected.lineEnd = oneThread.lineEnd;
    expected.failure = oneThread.failure;
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // A larger default input length than libFuzzer's 4 KiB (inputs reach it
    // only with -len_control=0).
    static std::vector<char *> arguments(*argv, *argv + *argc);
    static char maxLength[] = "-max_len=65536";
    const bool given = std::any_of(arguments.begin(), arguments.end(),
                                   [](const char *argument) { return std::strncmp(argument, "-max_len=", 9) == 0; });
    if (!given) {
        arguments.insert(arguments.begin() + 1, maxLength);
        arguments.push_back(nullptr);
        *argc = int(arguments.size()) - 1;
        *argv = arguments.data();
    }
    // The reader warns of every failure it meets; here they are expected.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    std::atexit(tellTaken);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t config = data[0];
    const uint8_t cutting = data[1];
    const int separator = (config & 3) % 3;
    const bool trimSpaces = config & 4;
    const bool backslashEscapes = !(config & 8);
    CSVPieceReading::Cutting pieces;
    pieces.pieces = 2 + (cutting & 15) % 7;
    pieces.minimumPieceBytes = 1 + (cutting >> 4);
    {
        QFile file(filePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data + 2), qint64(size - 2)) != qint64(size - 2))
            fail(QStringLiteral("cannot write the input file"));
    }

    ++inputsTried;
    checkCuts(QByteArray::fromRawData(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2)),
              Reading{QString::fromUtf16(kDelimiters[separator]), trimSpaces, backslashEscapes});
    const qint64 chunksBefore = CSVRowArena::liveChunkCount();
    {
        const bool canBeCut = !CSVPieceReading::cutsOf(filePath(), backslashEscapes, pieces).empty();
        const std::optional<CSVPieceReading::Result> read =
            CSVPieceReading::readRows(filePath(), {kSeparators[separator], trimSpaces, backslashEscapes}, pieces);
        if (canBeCut && !read)
            fail(QStringLiteral("the pieces were read in vain"));
        // Pieces between likely cuts come to an end only at the first that
        // was no cut, unless the reading failed before it.
        if (!canBeCut && read && !read->failure)
            fail(QStringLiteral("pieces of a file without a cut"));
        if (read) {
            ++inputsTaken;
            const QString difference = CSVOneThreadRead::differenceOf(
                *read, expectedRead(QByteArray::fromRawData(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2)),
                                    Reading{QString::fromUtf16(kDelimiters[separator]), trimSpaces, backslashEscapes}));
            if (!difference.isEmpty())
                fail(difference);
        }
    }
    if (CSVRowArena::liveChunkCount() != chunksBefore)
        fail(QStringLiteral("rows kept after the result went"));
    return 0;
}
