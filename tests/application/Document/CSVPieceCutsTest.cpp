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
std::vector<qint64> allCuts(const QByteArray &bytes, int threads)
{
    std::vector<qint64> cuts;
    for (const qint64 cut : CSVPieceCuts::firstCutsFrom(bytes, everyPlace(bytes.size()), threads))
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
std::optional<bool> readingEndsBetweenLines(const QString &path, qint64 place)
{
    auto parser = BRTCSVParser::initWithContentsOfCSVFileEncodingError(path, StringEncodings::UTF8, nullptr);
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
    };
    for (const auto &example : cases) {
        const Marked expected = unmark(example.marked);
        for (const int threads : {1, 3}) {
            EXPECT_EQ(allCuts(expected.bytes, threads), expected.cuts) << example.what << ", " << threads << " threads";
        }
    }
}

TEST(CSVPieceCuts, FirstCutFromEveryPlaceAgreesWithTheReaderOnRandomFiles)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("cuts.csv");
    std::mt19937 random(4242);
    for (int round = 0; round < 300; ++round) {
        const QByteArray bytes = CSVRandomFile::make(random, round % 2 ? 4 : 20, 200);
        ASSERT_TRUE(CSVRandomFile::write(path, bytes));
        // The reader's verdict at every line feed, up to the first damage.
        std::vector<qint64> readerCuts;
        qint64 checkedUpTo = bytes.size();
        for (qint64 place = 1; place <= bytes.size(); ++place) {
            if (bytes[place - 1] != '\n')
                continue;
            const std::optional<bool> between = readingEndsBetweenLines(path, place);
            if (!between) {
                checkedUpTo = place - 1;
                break;
            }
            if (*between)
                readerCuts.push_back(place);
        }
        const std::vector<qint64> places = everyPlace(bytes.size());
        const std::vector<qint64> found = CSVPieceCuts::firstCutsFrom(bytes, places, 1 + round % 5);
        for (const qint64 place : places) {
            const auto next = std::lower_bound(readerCuts.begin(), readerCuts.end(), place);
            if (next == readerCuts.end() && checkedUpTo < bytes.size())
                break;   // past the damage the reader stops: no cut there matters
            const qint64 expected = next == readerCuts.end() ? -1 : *next;
            ASSERT_EQ(found[size_t(place - 1)], expected)
                << "round " << round << ", from " << place << ": " << bytes.toHex(' ').constData();
        }
    }
}
