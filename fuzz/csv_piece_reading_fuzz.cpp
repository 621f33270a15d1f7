// libFuzzer target for reading a file in pieces on several threads. The first
// two bytes choose the separator, trimming, the number of pieces and how
// small a piece may be; the rest is the file. Whenever the pieces are taken
// (not declined for a read on one thread), their rows, column count, line
// end, comment count and failure must be those of reading on one thread, and
// every row must be let go with the result.
#include "CSVOneThreadRead.h"

#include <QDebug>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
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
    const qint64 chunksBefore = CSVRowArena::liveChunkCount();
    {
        const std::optional<CSVPieceReading::Result> read =
            CSVPieceReading::readRows(filePath(), kSeparators[separator], trimSpaces, pieces);
        if (read) {
            ++inputsTaken;
            const CSVOneThreadRead::Read expected =
                CSVOneThreadRead::read(filePath(), QString::fromUtf16(kDelimiters[separator]), trimSpaces);
            const QString difference = CSVOneThreadRead::differenceOf(*read, expected);
            if (!difference.isEmpty())
                fail(difference);
        }
    }
    if (CSVRowArena::liveChunkCount() != chunksBefore)
        fail(QStringLiteral("rows kept after the result went"));
    return 0;
}
