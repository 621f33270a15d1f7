// Throughput of the CSV data layer on a generated file of 1,000,000 rows x 10
// fields (about 120 MB of UTF-8 with quoted fields, line breaks inside quotes
// and non-ASCII text). Run by hand on a release build:
//   ./build/bench/csv_bench [rows [file]]
// With a file path the file is generated only when it does not exist yet.
// Prints MB/s and the process's peak resident memory after each stage.
#include "BRTCSVParser.h"
#include "StringEncodings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace {

// Peak and current resident memory in MB, from /proc.
std::pair<double, double> residentMemoryMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    double peak = 0;
    double current = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stod(line.substr(6)) / 1024.0;
        else if (line.rfind("VmRSS:", 0) == 0)
            current = std::stod(line.substr(6)) / 1024.0;
    }
    return {peak, current};
}

const char *const kFields[] = {
    "12345", "Anna", "\"Smith, John\"", "2026-12-14", "Müller", "\"line one\nline two\"",
    "São Paulo", "3.14159", "東京都", "\"say \"\"hi\"\"\"", "naïve café", "ok", "\"\"",
    "zürich", "42", "\"a,b,c\"", "Ελλάδα", "true", "x",
};

// Writes the file in batches, so generating it costs little memory.
qint64 generateFile(const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QByteArray batch;
    unsigned seed = 12345;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 10; ++column) {
            seed = seed * 1103515245u + 12345u;
            if (column)
                batch += ',';
            batch += kFields[(seed >> 16) % std::size(kFields)];
            if (column == 0)
                batch += QByteArray::number(row);
        }
        batch += '\n';
        if (batch.size() > (1 << 20)) {
            file.write(batch);
            batch.clear();
        }
    }
    file.write(batch);
    return file.size();
}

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
    const auto [peak, current] = residentMemoryMB();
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
    const qint64 bytes = QFile::exists(path) ? QFile(path).size() : generateFile(path, rows);
    if (bytes < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const auto [peak, current] = residentMemoryMB();
    std::printf("file: %d rows, %.1f MB; peak RSS before reading %.1f MB\n", rows, bytes / 1e6, peak);
    Q_UNUSED(current);

    if (!measureReader(path, bytes))
        return 1;

    // Writer measurement: write the same rows back through the CSV writer
    // here, once it exists, and print its MB/s the same way.
    return 0;
}
