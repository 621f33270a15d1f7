// Throughput of the CSV data layer on a generated file of 1,000,000 rows x 10
// fields (about 120 MB of UTF-8 with quoted fields, line breaks inside quotes
// and non-ASCII text). Run by hand on a release build:
//   ./build/bench/csv_bench [rows [file]]
// With a file path the file is generated only when it does not exist yet.
// Prints MB/s and the process's peak resident memory after each stage.
#include "BenchSupport.h"
#include "BRTCSVExport.h"
#include "BRTCSVParser.h"
#include "StringEncodings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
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
    void parserDidReadField(BRTCSVParser *, const QString &field) override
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

bool measureReader(const QString &path, qint64 bytes)
{
    auto parser = BRTCSVParser::initWithContentsOfCSVFileEncodingError(path, StringEncodings::UTF8, nullptr);
    if (!parser)
        return false;
    CountingDelegate delegate;
    parser->setParserDelegate(&delegate);
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuStart = std::clock();
    parser->parse();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const auto [peak, current] = BenchSupport::residentMemoryMB();
    std::printf("reader: %llu lines, %llu fields, %.2f s (%.2f s CPU), %.0f MB/s, peak RSS %.1f MB (now %.1f MB)%s\n",
                (unsigned long long)delegate.lines, (unsigned long long)delegate.fields, seconds, cpuSeconds,
                bytes / 1e6 / seconds, peak, current, delegate.failed ? ", FAILED" : "");
    return !delegate.failed;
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

    if (!measureReader(path, bytes))
        return 1;

    return measureWriter(path, folder.filePath("written.csv")) ? 0 : 1;
}
