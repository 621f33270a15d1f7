// Reading a file in pieces on several threads against reading it on one, on
// random files cut at random places: the same rows and the same failure, or
// the file has no place to cut and is read on one thread.
#include "CSVOneThreadRead.h"
#include "CSVRandomFile.h"

#include "tabwright/application/Document/CSVLikelyCuts.h"
#include "tabwright/application/Document/CSVPieceCuts.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <random>
#include <vector>

#include <sched.h>

TEST(CSVPieceReading, SameRowsAndFailureAsOneThreadOnRandomFiles)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("pieces.csv");
    std::mt19937 random(1217);
    const QString delimiters[] = {",", ";", "\t", QStringLiteral("\u0301")};
    const qint64 chunksBefore = CSVRowArena::liveChunkCount();
    int taken = 0;
    constexpr int kQuotedPercents[] = {1, 5, 25};
    for (int round = 0; round < 400; ++round) {
        // Few quotes and backslashes, so that most files can be cut, up to
        // many, so that quoted line breaks fall at every kind of cut.
        const int quotedPercent = kQuotedPercents[round % 3];
        const QByteArray bytes = CSVRandomFile::make(random, quotedPercent);
        ASSERT_TRUE(CSVRandomFile::write(path, bytes));
        const QString delimiter = delimiters[round % std::size(delimiters)];
        const bool trimSpaces = (round / 4) % 2;
        const bool backslashEscapes = (round / 8) % 2;
        const CSVOneThreadRead::Read expected = CSVOneThreadRead::read(path, delimiter, trimSpaces, backslashEscapes);
        // The separator type only knows three delimiters; the fourth goes
        // through the parser in the reference alone, so compare it with ",".
        const BRTCSVSeparatorType separator = delimiter == ";" ? BRTCSVSeparatorSemicolon
                                              : delimiter == "\t" ? BRTCSVSeparatorTab
                                                                  : BRTCSVSeparatorComma;
        if (separator == BRTCSVSeparatorComma && delimiter != ",")
            continue;
        CSVPieceReading::Cutting cutting;
        cutting.pieces = 2 + round % 15;
        cutting.minimumPieceBytes = 1;
        // Several threads however busy the machine: their rows are joined.
        cutting.freeCores = 4;
        const bool canBeCut = !CSVPieceReading::cutsOf(path, backslashEscapes, cutting).empty();
        const std::optional<CSVPieceReading::Result> read =
            CSVPieceReading::readRows(path, {separator, trimSpaces, backslashEscapes}, cutting);
        // Where the file can be cut the pieces are always taken: never read
        // in vain. Where it cannot, pieces between likely cuts are taken
        // only when the reading failed before the first that was no cut.
        ASSERT_TRUE(canBeCut ? read.has_value() : !read || read->failure)
            << "round " << round << ": " << bytes.toHex(' ').constData();
        if (!read)
            continue;
        ++taken;
        ASSERT_EQ(CSVOneThreadRead::differenceOf(*read, expected).toStdString(), "")
            << "round " << round << ": " << bytes.toHex(' ').constData();
    }
    // Most random files can be cut: the pieces are really compared.
    EXPECT_GT(taken, 200);
    // Every row read, taken or declined, was let go with its result.
    EXPECT_EQ(CSVRowArena::liveChunkCount(), chunksBefore);
}

// Files with Linux or Windows line ends are cut, not left to one thread, and
// read as on one thread, also when every third row holds a quoted line
// break (LF or CR LF) that a cut could fall into.
TEST(CSVPieceReading, FilesWithLinuxOrWindowsLineEndsAreReadInPieces)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("line-ends.csv");
    for (const QByteArray &lineEnd : {QByteArray("\n"), QByteArray("\r\n")}) {
        for (const bool quotedBreaks : {false, true}) {
            QByteArray bytes;
            for (int row = 0; row < 2000; ++row) {
                bytes += "name " + QByteArray::number(row) + ",\"quoted, " + QByteArray::number(row * 7) + "\",\xC3\xA9t\xC3\xA9";
                if (quotedBreaks && row % 3 == 0)
                    bytes += ",\"line one" + lineEnd + "line two\"";
                bytes += lineEnd;
            }
            ASSERT_TRUE(CSVRandomFile::write(path, bytes));
            CSVPieceReading::Cutting cutting;
            cutting.pieces = 4;
            cutting.minimumPieceBytes = 1;
            const std::optional<CSVPieceReading::Result> read =
                CSVPieceReading::readRows(path, {}, cutting);
            ASSERT_TRUE(read.has_value()) << lineEnd.toHex().constData() << " " << quotedBreaks;
            EXPECT_EQ(read->rows.size(), 2000);
            EXPECT_EQ(CSVOneThreadRead::differenceOf(*read, CSVOneThreadRead::read(path, ",", false)).toStdString(), "")
                << lineEnd.toHex().constData() << " " << quotedBreaks;
        }
    }
}

// A quote left open near the start leaves no place to cut: the pieces
// between likely cuts stop when the first of them ends inside the quote,
// the search finds no cut, and the file is left to one thread.
TEST(CSVPieceReading, FileWithAQuoteLeftOpenHasNoPlaceToCut)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("open-quote.csv");
    QByteArray bytes = "id,\"note\nstarts here\n";
    for (int row = 0; row < 5000; ++row)
        bytes += QByteArray::number(row) + ",plain text\n";
    ASSERT_TRUE(CSVRandomFile::write(path, bytes));
    CSVPieceReading::Cutting cutting;
    cutting.pieces = 8;
    cutting.minimumPieceBytes = 1;
    EXPECT_TRUE(CSVPieceReading::cutsOf(path, true, cutting).empty());
    EXPECT_FALSE(CSVPieceReading::readRows(path, {}, cutting).has_value());
}

namespace {

// Counts how often it is asked whether to stop, and answers yes after
// `answers` times.
class StopAfter : public BRTCSVReadObserver
{
public:
    explicit StopAfter(int answers) : m_left(answers) {}
    std::atomic<int> asked{0};
    bool parserShouldStop() override { return asked.fetch_add(1) >= m_left; }
    void parserDidReadBytes(qint64) override {}

private:
    int m_left;
};

} // namespace

namespace {

// Counts how often reading starts over.
class StartsOver : public BRTCSVReadObserver
{
public:
    int count = 0;
    bool parserShouldStop() override { return false; }
    void parserDidReadBytes(qint64) override {}
    void readingStartsOver() override { ++count; }
};

} // namespace

// The likely cuts are taken where they hold, also between rows that quote
// every field. Where one lies inside a quoted note (two of its lines alike,
// between lines with quotes), reading starts over from cuts searched for,
// and the rows are those of one thread.
TEST(CSVPieceReading, ALikelyCutInsideAQuotedNoteIsReadAgainFromSearchedCuts)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("notes.csv");
    for (const bool quoteAll : {false, true}) {
        for (const bool notes : {false, true}) {
            const QByteArray quote = quoteAll ? "\"" : "";
            QByteArray bytes;
            for (int row = 0; row < 3000; ++row) {
                bytes += quote + QByteArray::number(row) + quote + ',' + quote + "plain text" + quote + ',' + quote
                         + QByteArray::number(row * 7) + quote + '\n';
                if (notes)
                    bytes += QByteArray::number(row) + ",\"Dear all,\nwe met, then\nwe left, now\nbye\",x\n";
            }
            ASSERT_TRUE(CSVRandomFile::write(path, bytes));
            CSVPieceReading::Cutting cutting;
            cutting.pieces = 4;
            cutting.minimumPieceBytes = 1;
            cutting.freeCores = 4;
            const std::optional<std::vector<qint64>> likely = CSVLikelyCuts::likelyCutsInFile(path, 4, ',', true);
            ASSERT_TRUE(likely && likely->size() == 3) << quoteAll << notes;
            // With notes, the place after "we met, then" is guessed: inside one.
            const bool allAreCuts = CSVPieceCuts::firstCutsFrom(bytes, *likely, 1, true) == *likely;
            EXPECT_EQ(allAreCuts, !notes) << quoteAll;
            StartsOver observer;
            const std::optional<CSVPieceReading::Result> read =
                CSVPieceReading::readRows(path, {}, cutting, &observer);
            ASSERT_TRUE(read.has_value()) << quoteAll << notes;
            EXPECT_EQ(observer.count, notes ? 1 : 0) << quoteAll;
            EXPECT_EQ(read->rows.size(), notes ? 6000 : 3000) << quoteAll;
            EXPECT_EQ(CSVOneThreadRead::differenceOf(*read, CSVOneThreadRead::read(path, ",", false)).toStdString(),
                      "")
                << quoteAll << notes;
        }
    }
}

// Cancel during the pass that searches a large file for cuts (a quote
// inside a field on every line leaves no likely cut, so it comes first):
// the pass ends at the next chunk of each thread instead of reading the
// whole file, and the read gives nothing.
TEST(CSVPieceReading, AStopDuringTheSearchForCutsEndsItAtOnce)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("stopped.csv");
    QByteArray bytes;
    while (bytes.size() < (24 << 20))
        bytes += "some plain text,a \"quoted, text\",12345\n";
    ASSERT_TRUE(CSVRandomFile::write(path, bytes));
    ASSERT_EQ(CSVLikelyCuts::likelyCutsInFile(path, 4, ',', true), std::vector<qint64>());

    CSVPieceReading::Cutting cutting;
    cutting.pieces = 4;
    cutting.minimumPieceBytes = 1;
    for (const int answers : {0, 1, 3}) {
        StopAfter observer(answers);
        const std::optional<CSVPieceReading::Result> read =
            CSVPieceReading::readRows(path, {}, cutting, &observer);
        ASSERT_TRUE(read.has_value()) << answers;
        EXPECT_TRUE(read->cancelled);
        EXPECT_TRUE(read->rows.isEmpty());
        // Each of the four threads reads at most one more chunk; the whole
        // pass would ask some 400 times.
        EXPECT_LE(observer.asked.load(), answers + 8) << answers;
    }
}

// Bound to one core, the process would read the pieces one after the other
// on it: the file is read in one pass instead, without a search for cuts
// (the observer is never asked before a chunk of it). Bound to two cores it
// is cut, also when only one is free: two threads then share the busy cores
// with the other work.
TEST(CSVPieceReading, OnOneCoreAFileIsNotCut)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            cores.push_back(cpu);
    }
    const auto restore = qScopeGuard([&allowed] { sched_setaffinity(0, sizeof allowed, &allowed); });
    QTemporaryDir folder;
    const QString path = folder.filePath("one-core.csv");
    QByteArray bytes;
    while (bytes.size() < (2 << 20))
        bytes += "some plain text,\"quoted, text\",12345\n";
    ASSERT_TRUE(CSVRandomFile::write(path, bytes));
    CSVPieceReading::Cutting cutting;
    cutting.minimumPieceBytes = 1;
    struct Case
    {
        size_t bound;     // cores the process may run on
        int freeCores;    // of those, free now
        bool cut;
    };
    for (const Case &c : {Case{1, 64, false}, Case{2, 64, true}, Case{2, 1, true}}) {
        if (cores.size() < c.bound)
            continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t k = 0; k < c.bound; ++k)
            CPU_SET(cores[k], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        cutting.freeCores = c.freeCores;
        StopAfter observer(std::numeric_limits<int>::max());
        const bool cut = !CSVPieceReading::cutsOf(path, true, cutting, &observer).empty();
        EXPECT_EQ(cut, c.cut) << c.bound << " cores, " << c.freeCores << " free";
        if (!c.cut)
            EXPECT_EQ(observer.asked.load(), 0);
    }
}
