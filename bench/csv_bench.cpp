// Throughput of the CSV data layer on a generated file of 1,000,000 rows x 10
// fields (about 120 MB of UTF-8 with quoted fields, line breaks inside quotes
// and non-ASCII text), read where a backslash escapes and where it does not,
// then on plain ASCII and on Greek, Chinese and Cyrillic words (about 200 MB)
// as UTF-8 and as UTF-16. Run by hand on a release build:
//   ./build/bench/csv_bench [rows [file [reader]]]   ("reader": skip the writer)
// With a file path the file is generated only when it does not exist yet,
// and the words' file is kept beside it as FILE.words.csv (to be read by
// other programs for comparison).
// Prints MB/s and the process's peak resident memory after each stage. The
// counting delegate takes each field as a view, as the document does.
#include "BenchSupport.h"
#include "NullDevice.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVExport.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/platform/StringEncodings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

class CountingDelegate : public BRTCSVParserDelegate
{
public:
    quint64 lines = 0;
    quint64 fields = 0;
    quint64 characters = 0;
    bool failed = false;

    void parserDidStartDocument(BRTCSVParser *, const QString &) override {}
    void parserDidStartLine(BRTCSVParser *, quint64) override { ++lines; }
    void parserDidReadField(BRTCSVParser *parser, const QString &field) override
    {
        parserDidReadFieldView(parser, field);
    }
    void parserDidReadFieldView(BRTCSVParser *, QStringView field) override
    {
        ++fields;
        characters += field.size();
    }
    void parserDidEndLine(BRTCSVParser *, quint64) override {}
    void parserDidEndDocument(BRTCSVParser *, const QString &) override {}
    void parserDidFailWithError(BRTCSVParser *, const Error &) override { failed = true; }
};

// Keeps every row, to hand them to the writer.
class CollectingDelegate : public BRTCSVParserDelegate
{
public:
    std::vector<QStringList> rows;

    void parserDidStartDocument(BRTCSVParser *, const QString &) override {}
    void parserDidStartLine(BRTCSVParser *, quint64) override { rows.emplace_back(); }
    void parserDidReadField(BRTCSVParser *, const QString &field) override { rows.back().append(field); }
    void parserDidEndLine(BRTCSVParser *, quint64) override {}
    void parserDidEndDocument(BRTCSVParser *, const QString &) override {}
    void parserDidFailWithError(BRTCSVParser *, const Error &) override {}
};

bool measureWriter(const QString &path, const QString &outputPath)
{
    auto parser = BRTCSVParser::initWithContentsOfCSVFileEncodingError(path, StringEncodings::UTF8, nullptr);
    if (!parser)
        return false;
    CollectingDelegate delegate;
    parser->setParserDelegate(&delegate);
    parser->parse();

    // First into a device that drops the bytes: the writer's own speed.
    {
        BenchSupport::NullDevice sink;
        BRTCSVExport writer(&sink);
        writer.setEncoding(StringEncodings::UTF8);
        writer.setLineEndType(BRTCSVLineEndLF);
        QElapsedTimer timer;
        timer.start();
        writer.writeRows(delegate.rows);
        const double seconds = timer.nsecsElapsed() / 1e9;
        std::printf("writer into memory: %.1f MB, %.3f s, %.0f MB/s\n", sink.bytes / 1e6, seconds,
                    sink.bytes / 1e6 / seconds);
    }

    QFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    BRTCSVExport writer(&output);
    writer.setEncoding(StringEncodings::UTF8);
    writer.setLineEndType(BRTCSVLineEndLF);
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    Error error;
    const bool written = writer.writeRows(delegate.rows, &error);
    output.close();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("writer: %zu rows, %.1f MB, %.2f s (%.2f s CPU), %.0f MB/s%s\n", delegate.rows.size(),
                output.size() / 1e6, seconds, cpuSeconds, output.size() / 1e6 / seconds, written ? "" : ", FAILED");
    return written;
}

// Medians of wall-clock and CPU seconds; the CPU time holds still on a
// machine that other work keeps busy.
struct Timing
{
    double seconds = -1;
    double cpuSeconds = -1;
    double bestCpuSeconds = -1;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Parses the file `runs` times into a counting delegate; answers the median
// seconds, or negative values on failure.
Timing medianReaderSeconds(const QString &path, StringEncoding encoding, bool backslashEscapes, int runs,
                           CountingDelegate *last = nullptr)
{
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (int run = 0; run < runs; ++run) {
        auto parser = BRTCSVParser::initWithContentsOfCSVFileEncodingError(path, encoding, nullptr);
        if (!parser)
            return {};
        CountingDelegate delegate;
        parser->setParserDelegate(&delegate);
        parser->setBackslashEscapes(backslashEscapes);
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = BenchSupport::threadCpuMilliseconds() / 1e3;
        parser->parse();
        cpuTimes.push_back(BenchSupport::threadCpuMilliseconds() / 1e3 - cpuStart);
        times.push_back(timer.nsecsElapsed() / 1e9);
        if (delegate.failed)
            return {};
        if (last)
            *last = delegate;
    }
    return {median(times), median(cpuTimes), *std::min_element(cpuTimes.begin(), cpuTimes.end())};
}

// A plain copy of the file's bytes in memory: the floor every reader is compared with.
double medianMemcpySeconds(const QString &path, int runs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    QByteArray copy(bytes.size(), Qt::Uninitialized);
    std::memset(copy.data(), 1, copy.size());
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        std::memcpy(copy.data(), bytes.constData(), bytes.size());
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    return median(times);
}

// Times the reader first, while the process's peak memory is still the
// reader's own, then the memcpy of the same file it is compared with.
bool measureReader(const char *label, const QString &path, qint64 bytes,
                   StringEncoding encoding = StringEncodings::UTF8, bool backslashEscapes = true)
{
    CountingDelegate delegate;
    const Timing timing = medianReaderSeconds(path, encoding, backslashEscapes, 9, &delegate);
    const double seconds = timing.seconds;
    if (seconds < 0) {
        std::printf("reader (%s): FAILED\n", label);
        return false;
    }
    const double peak = BenchSupport::residentMemoryMB().first;
    const double memcpySeconds = medianMemcpySeconds(path, 5);
    std::printf("reader (%s): %llu lines, %llu fields, median %.3f s (%.3f s CPU), %.0f MB/s (%.0f MB/s by CPU, "
                "best %.0f MB/s), memcpy %.4f s, reader %.1fx memcpy, peak RSS while reading %.1f MB\n",
                label, (unsigned long long)delegate.lines, (unsigned long long)delegate.fields, seconds,
                timing.cpuSeconds, bytes / 1e6 / seconds, bytes / 1e6 / timing.cpuSeconds,
                bytes / 1e6 / timing.bestCpuSeconds, memcpySeconds, seconds / memcpySeconds, peak);
    return true;
}

// Text beyond ASCII, as UTF-8 (the file kept when it exists) and as UTF-16.
bool measureWordsFiles(const QString &path, int rows, const QString &utf16Path)
{
    const qint64 bytes = QFile::exists(path) ? QFile(path).size() : BenchSupport::generateNonAsciiFile(path, rows);
    if (bytes < 0 || !measureReader("Greek, Chinese, Cyrillic words, UTF-8", path, bytes))
        return false;
    QFile source(path);
    QFile utf16(utf16Path);
    if (!source.open(QIODevice::ReadOnly) || !utf16.open(QIODevice::WriteOnly))
        return false;
    const QString text = QString::fromUtf8(source.readAll());
    utf16.write(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    utf16.close();
    const bool measured = measureReader("the same words, UTF-16", utf16Path, utf16.size(),
                                        StringEncodings::UTF16LittleEndian);
    QFile::remove(utf16Path);
    return measured;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir folder;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder.filePath("bench.csv");
    const qint64 bytes = BenchSupport::existingOrGeneratedFile(path, rows);
    if (bytes < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const auto [peak, current] = BenchSupport::residentMemoryMB();
    std::printf("file: %d rows, %.1f MB; peak RSS before reading %.1f MB\n", rows, bytes / 1e6, peak);
    Q_UNUSED(current);

    if (!measureReader("benchmark file", path, bytes))
        return 1;
    // Where a backslash is an ordinary character, as files written the common way have it.
    if (!measureReader("benchmark file, backslashes plain", path, bytes, StringEncodings::UTF8, false))
        return 1;
    const QString asciiPath = folder.filePath("plain.csv");
    const qint64 asciiBytes = BenchSupport::generatePlainAsciiFile(asciiPath, rows);
    if (asciiBytes < 0 || !measureReader("plain ASCII, no quotes", asciiPath, asciiBytes))
        return 1;
    QFile::remove(asciiPath);
    if (!measureWordsFiles(argc > 2 ? path + QStringLiteral(".words.csv") : folder.filePath("words.csv"), rows,
                           folder.filePath("words-utf16.csv")))
        return 1;
    if (argc > 3 && QByteArray(argv[3]) == "reader")
        return 0;

    return measureWriter(path, folder.filePath("written.csv")) ? 0 : 1;
}
