// The places where a file can be cut for reading in pieces, against the
// reader itself: at every place of a file, the first cut at or after it is
// the first line feed after which reading on one thread stands between lines.
#include "tabwright/application/Document/CSVPieceCuts.h"
#include "CSVRandomFile.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/platform/StringEncodings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

// Every place from 1 to the end of `bytes`.
std::vector<qint64> everyPlace(qsizetype size)
{
    std::vector<qint64> places(size_t(std::max<qsizetype>(size, 0)));
    std::iota(places.begin(), places.end(), 1);
    return places;
}

// The cuts found from every place, each once, ascending.
std::vector<qint64> allCuts(const QByteArray &bytes, int threads, bool backslashEscapes = true)
{
    std::vector<qint64> cuts;
    for (const qint64 cut : CSVPieceCuts::firstCutsFrom(bytes, everyPlace(bytes.size()), threads, backslashEscapes))
        if (cut >= 0 && (cuts.empty() || cuts.back() < cut))
            cuts.push_back(cut);
    return cuts;
}

// "|" marks the places where a file can be cut; the file is the rest.
struct Marked
{
    QByteArray bytes;
    std::vector<qint64> cuts;
};

Marked unmark(const QByteArray &marked)
{
    Marked result;
    for (const char c : marked) {
        if (c == '|')
            result.cuts.push_back(result.bytes.size());
        else
            result.bytes += c;
    }
    return result;
}

// Whether reading bytes [0, place) of `path` on one thread ends between two
// lines; empty when that reading fails (the bytes are damaged).
std::optional<bool> readingEndsBetweenLines(const QString &path, qint64 place, bool backslashEscapes)
{
    auto parser = BRTCSVParser::initWithContentsOfCSVFileEncodingError(path, StringEncodings::UTF8, nullptr);
    parser->setBackslashEscapes(backslashEscapes);
    parser->setByteRange(0, place, false);
    parser->parse();
    if (parser->error())
        return std::nullopt;
    return parser->endedAfterLineBreak();
}

} // namespace

TEST(CSVPieceCuts, CutsFallOnlyWhereALineHasEnded)
{
    const struct
    {
        const char *what;
        QByteArray marked;
        bool backslashEscapes = true;
    } cases[] = {
        {"plain lines", "a,b\n|c\n|"},
        {"quoted line break", "\"x\ny\"\n|z\n|"},
        {"a quote inside a field opens a stretch", "ab\"c\nd\"\n|e\n|"},
        {"an escaped quote opens none", "a\\\"\n|b\n|"},
        {"an escaped backslash lets the quote open", "a\\\\\"\nb\"\n|"},
        {"a backslash keeps its escape over the line break", "a\\\nb\n|"},
        {"... which the quote after it uses up", "a\\\n\"b\n|"},
        {"quotes in a comment line count for nothing", "#\"\n|a\n|"},
        {"a # inside a line is text", "a#\"\nb\"\n|"},
        {"Windows line ends", "a\r\n|\"b\r\nc\"\r\n|"},
        {"a line break right after a line end begins the next line", "a\n|\n\nb\n|"},
        {"a lone CR ends a line too", "a\rb\n|"},
        {"a line feed after U+2028 ends no line", "a\xE2\x80\xA8\nb\n|"},
        {"nor after NEL or a form feed", "a\xC2\x85\nb\x0C\nc\n|"},
        {"a quote after a prepend character is no quote", "\xD8\x80\"\n|b\n|"},
        {"a backslash keeps its escape over its marks", "a\\\xCC\x81\"\n|b\n|"},
        {"a # with a mark is no comment", "#\xCC\x81\"\nb\"\n|"},
        {"a byte order mark is not the line's start", "\xEF\xBB\xBF#\"\n|a\n|"},
        {"a quote left open at the start", "\"a\nb\nc\n"},
        // Where a backslash escapes nothing.
        {"a quote after a backslash opens a stretch", "a\\\"\nb\"\n|", false},
        {"a backslash before a line end ends the line", "a\\\n|b\n|", false},
        {"a doubled quote after a backslash", "\"{\"\"k\"\":\"\"v\\\"\"w\"\"}\"\n|x\n|", false},
        {"a quote after a prepend character stands alone", "\xD8\x80\"\nb\"\n|", false},
    };
    for (const auto &example : cases) {
        const Marked expected = unmark(example.marked);
        for (const int threads : {1, 3}) {
            EXPECT_EQ(allCuts(expected.bytes, threads, example.backslashEscapes), expected.cuts)
                << example.what << ", " << threads << " threads";
        }
    }
}

namespace {

// Checks the first cut from every place of `bytes`, found on `threads`,
// against the reader's verdict at every line feed, up to the first damage.
void expectCutsAsTheReaderFinds(const QString &path, const QByteArray &bytes, int threads, int round,
                                bool backslashEscapes = true)
{
    ASSERT_TRUE(CSVRandomFile::write(path, bytes));
    std::vector<qint64> readerCuts;
    qint64 checkedUpTo = bytes.size();
    for (qint64 place = 1; place <= bytes.size(); ++place) {
        if (bytes[place - 1] != '\n')
            continue;
        const std::optional<bool> between = readingEndsBetweenLines(path, place, backslashEscapes);
        if (!between) {
            checkedUpTo = place - 1;
            break;
        }
        if (*between)
            readerCuts.push_back(place);
    }
    const std::vector<qint64> places = everyPlace(bytes.size());
    const std::vector<qint64> found = CSVPieceCuts::firstCutsFrom(bytes, places, threads, backslashEscapes);
    for (const qint64 place : places) {
        const auto next = std::lower_bound(readerCuts.begin(), readerCuts.end(), place);
        if (next == readerCuts.end() && checkedUpTo < bytes.size())
            break;   // past the damage the reader stops: no cut there matters
        const qint64 expected = next == readerCuts.end() ? -1 : *next;
        ASSERT_EQ(found[size_t(place - 1)], expected) << "round " << round << ", " << threads << " threads, from "
                                                      << place << ": " << bytes.toHex(' ').constData();
    }
}

// Lines of long plain runs between the pieces that matter, so that most
// 64-byte blocks hold nothing else than text, quotes and line feeds, and
// the block scans take them; the pieces put every kind of character at
// every place of a block, its edges too.
QByteArray plainRunsFile(std::mt19937 &random)
{
    static const QByteArray pieces[] = {
        "\"", "\"\"", "\"x\ny\"", "\n", "\n", "\n", "\n\n", "\r\n", "\"p\r\nq\"", "\n#c\"\n", "#", "\\",
        "\\\n", "\xC3\xA9\"", "\xE6\x9D\xB1", "\xD8\x80\"", "\x0C", "\xE2\x80\xA8", ",",
    };
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> run(0, 150);
    std::uniform_int_distribution<int> percent(0, 99);
    QByteArray bytes;
    const int count = std::uniform_int_distribution<int>(0, 60)(random);
    for (int i = 0; i < count; ++i) {
        bytes += QByteArray(run(random), 'a');
        // Mostly line feeds and quotes, now and then anything.
        bytes += percent(random) < 70 ? pieces[pick(random) % 6] : pieces[pick(random)];
    }
    return bytes;
}

} // namespace

TEST(CSVPieceCuts, FirstCutFromEveryPlaceAgreesWithTheReaderOnRandomFiles)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("cuts.csv");
    std::mt19937 random(4242);
    for (int round = 0; round < 300; ++round)
        expectCutsAsTheReaderFinds(path, CSVRandomFile::make(random, round % 2 ? 4 : 20, 200), 1 + round % 5, round,
                                   round % 4 < 2);
}

// The scans that take a whole block at once (from quote and line feed
// masks, or from the count of its quotes once every start state has met a
// line end) against the reader, with the regions' starts at every kind of
// place.
TEST(CSVPieceCuts, BlockScansAgreeWithTheReaderOnLongPlainRuns)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("runs.csv");
    std::mt19937 random(6464);
    for (int round = 0; round < 150; ++round)
        expectCutsAsTheReaderFinds(path, plainRunsFile(random), 1 + round % 8, round, round % 3 != 0);
}

// What a block's last two bytes leave for the next one to begin with: a
// line ended, a blank line begun (a "#" after it is text), a stretch open.
// The files are 256 bytes long, so that on two threads the second region
// begins right after the second block, where the first region's scan ends.
TEST(CSVPieceCuts, BlockScansAgreeWithTheReaderAcrossBlockEdges)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("edges.csv");
    // Every start state meets a line end in the first block, so that the
    // next blocks are taken from their quotes alone.
    const QByteArray firstBlock = QByteArray("\"\n\"\n") + QByteArray(60, 'a');
    const QByteArray ends[] = {"\n\n", "x\n", "\"\n", "\n\"", "xx", "\r\n"};
    const QByteArray starts[] = {"#\"\nc\"\nd\n", "\"\nc\n\"\n", "\nc\n", "c,\"d\ne\"\n"};
    int round = 0;
    for (const QByteArray &end : ends) {
        for (const QByteArray &start : starts) {
            QByteArray bytes = firstBlock + QByteArray(62, 'b') + end + start;
            bytes += QByteArray(255 - bytes.size(), 'e') + "\n";
            for (const int threads : {1, 2})
                expectCutsAsTheReaderFinds(path, bytes, threads, round);
            ++round;
        }
    }
}
