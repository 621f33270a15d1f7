// Opening a file whose quoted fields hold line breaks against the same file
// without them: rows x 10 fields where 5 % of the fields are a quoted
// "first line\nsecond line", and its twin with "; " in place of each of those
// line breaks. Each open runs in a process of its own (so that its peak
// resident memory is its own): on every core, and on one core (the process
// bound to one processor, as a one-core machine reads). Run by hand on a
// release build:
//   ./build/bench/csv_multiline_open_bench [runs [rows...]]
// (defaults: 5 runs of 100000, 1000000 and 3000000 rows), or for the first
// pass that finds the cuts alone:
//   ./build/bench/csv_multiline_open_bench --cuts FILE
// and to keep a file: --write ROWS FILE multiline|flat. Prints the median
// seconds and peak resident memory over the file size of each, the machine's
// load before and after, and the ratio of the two files on every core.
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "tabwright/application/Document/CSVPieceCuts.h"
#include "tabwright/application/Document/CSVPieceReading.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <sched.h>

namespace {

// 5 % of the fields hold a quoted line break, or its "; " twin.
qint64 generate(const QString &path, int rows, bool lineBreaks)
{
    return BenchSupport::writeGeneratedFile(path, rows, [lineBreaks](int row, int column, unsigned random) {
        if (random % 20 == 0)
            return QByteArray(lineBreaks ? "\"first line\nsecond line\"" : "\"first line; second line\"");
        if (column == 0)
            return QByteArray::number(row);
        QByteArray text = BenchSupport::pickField(random / 20);
        text.replace('\n', "; ");
        return text;
    });
}

QByteArray load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray("?");
}

// The child: opens the file once and prints seconds and peak MiB.
int measure(int argc, char **argv)
{
    if (argc > 3 && QByteArray(argv[3]) == "one") {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<CSVDocument> document = BenchSupport::openGeneratedFile(QString::fromLocal8Bit(argv[2]));
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!document)
        return 1;
    std::printf("%.4f %.1f %lld\n", seconds, BenchSupport::residentMemoryMB().first,
                (long long)document->rowArrays().size());
    return 0;
}

// The first pass alone: where the file is cut, and how long finding that
// takes.
int measureCuts(const QString &path)
{
    std::vector<double> times;
    std::vector<qint64> cuts;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        cuts = CSVPieceReading::cutsOf(path);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("cuts: %zu, found in %.1f ms (median of 7)\n", cuts.size(), times[times.size() / 2]);
    QElapsedTimer reading;
    reading.start();
    const bool taken = CSVPieceReading::readRows(path, BRTCSVSeparatorComma, false).has_value();
    std::printf("read in pieces: %s, %.1f ms\n", taken ? "yes" : "no, on one thread", reading.nsecsElapsed() / 1e6);
    // The pass on one thread, in that thread's processor time, against
    // counting the line feeds of the same bytes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    const std::vector<double> pass = BenchSupport::sortedThreadCpuRuns(
        [&] { CSVPieceCuts::firstCutsFrom(QByteArrayView(bytes), std::vector<qint64>{}, 1); }, 5);
    const std::vector<double> count = BenchSupport::sortedThreadCpuRuns([&] { (void)bytes.count('\n'); }, 5);
    std::printf("on one thread: pass %.1f ms, counting line feeds %.1f ms (processor time, medians)\n", pass[2],
                count[2]);
    for (const int threads : {1, 8}) {
        std::vector<double> wall;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            CSVPieceCuts::cutsInFile(path, threads);
            wall.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(wall.begin(), wall.end());
        std::printf("the file, %d threads: %.1f ms\n", threads, wall[2]);
    }
    return 0;
}

struct Run
{
    double seconds = 0;
    double peakMB = 0;
    qint64 rows = 0;
};

std::optional<Run> runOnce(const char *self, const QString &path, bool oneCore)
{
    QProcess child;
    QStringList arguments{QStringLiteral("--measure"), path};
    if (oneCore)
        arguments << QStringLiteral("one");
    child.start(QString::fromLocal8Bit(self), arguments);
    child.waitForFinished(-1);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 3)
        return std::nullopt;
    return Run{fields[0].toDouble(), fields[1].toDouble(), fields[2].toLongLong()};
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The runs of one file in one way.
struct Series
{
    std::vector<double> seconds;
    std::vector<double> peaks;
    qint64 rows = 0;

    void add(const std::optional<Run> &run)
    {
        if (!run)
            return;
        seconds.push_back(run->seconds);
        peaks.push_back(run->peakMB);
        rows = run->rows;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc > 2 && QByteArray(argv[1]) == "--measure")
        return measure(argc, argv);
    if (argc > 4 && QByteArray(argv[1]) == "--write")
        return generate(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2]), QByteArray(argv[4]) == "multiline") < 0;
    if (argc > 2 && QByteArray(argv[1]) == "--cuts") {
        QCoreApplication app(argc, argv);
        return measureCuts(QString::fromLocal8Bit(argv[2]));
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<int> rowCounts;
    for (int i = 2; i < argc; ++i)
        rowCounts.push_back(std::atoi(argv[i]));
    if (rowCounts.empty())
        rowCounts = {100000, 1000000, 3000000};

    QTemporaryDir folder;
    std::printf("load before: %s; medians of %d runs, the four ways taken in turn\n", load().constData(), runs);
    std::printf("%9s %-10s %9s %14s %14s %10s\n", "rows", "file", "MB", "all cores", "one core", "peak/file");
    for (const int rows : rowCounts) {
        QString paths[2];
        qint64 bytes[2] = {0, 0};
        for (const bool lineBreaks : {false, true}) {
            paths[lineBreaks] = folder.filePath(lineBreaks ? QStringLiteral("multiline.csv") : QStringLiteral("flat.csv"));
            bytes[lineBreaks] = generate(paths[lineBreaks], rows, lineBreaks);
            if (bytes[lineBreaks] < 0)
                return 1;
        }
        // Taken in turn, so that a change in the machine's load falls on
        // both files alike.
        Series pieces[2];
        Series one[2];
        for (int run = 0; run < runs; ++run) {
            for (const bool lineBreaks : {false, true}) {
                pieces[lineBreaks].add(runOnce(argv[0], paths[lineBreaks], false));
                one[lineBreaks].add(runOnce(argv[0], paths[lineBreaks], true));
            }
        }
        for (const bool lineBreaks : {false, true}) {
            std::printf("%9d %-10s %9.1f %12.3f s %12.3f s %9.2fx   (%lld rows read)\n", rows,
                        lineBreaks ? "multiline" : "flat", bytes[lineBreaks] / 1e6, medianOf(pieces[lineBreaks].seconds),
                        medianOf(one[lineBreaks].seconds),
                        medianOf(pieces[lineBreaks].peaks) * 1048576.0 / double(bytes[lineBreaks]),
                        (long long)pieces[lineBreaks].rows);
            QFile::remove(paths[lineBreaks]);
        }
        std::printf("%9d multiline / flat on all cores: %.2fx\n", rows,
                    medianOf(pieces[1].seconds) / std::max(1e-9, medianOf(pieces[0].seconds)));
    }
    std::printf("load after: %s\n", load().constData());
    return 0;
}
