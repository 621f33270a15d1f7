// Opening a file whose quoted fields hold line breaks against the same file
// without them: rows x 10 fields where 5 % of the fields are a quoted
// "first line\nsecond line", and its twin with "; " in place of each of those
// line breaks. Each open runs in a process of its own (so that its peak
// resident memory is its own): on every core, and on one core (the process
// bound to one processor, as a one-core machine reads). Run by hand on a
// release build:
//   ./build/bench/csv_multiline_open_bench [--instructions] [--file PATH] [runs [rows...]]
// (defaults: 5 runs of 100000, 1000000 and 3000000 rows; --file opens the
// file given, as it is, instead of the two made), or for the pass that
// searches for the cuts alone:
//   ./build/bench/csv_multiline_open_bench --cuts FILE
// and to keep a file: --write ROWS FILE multiline|flat. Prints, for each file
// and each way, the median seconds, the median processor time of the whole
// process (every thread, user and system) and peak resident memory over the
// file size, the processor time on every core over that on one core, the
// machine's load before and after, and the ratio of the two files on every
// core. With --instructions, each way is also opened once under valgrind's
// callgrind (about fifty times slower), which counts the instructions of
// every thread; there the progress window is left out, as it would show
// for every open so slowed down.
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "BenchChild.h"
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "tabwright/application/Document/CSVPieceCuts.h"
#include "tabwright/application/Document/CSVPieceReading.h"
#include "tabwright/application/Document/CSVReadProgress.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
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

// The child: opens the file once, as the application opens it, and prints
// seconds, processor seconds, peak MiB and the rows read.
int measure(int argc, char **argv)
{
    if (QByteArray(argv[3]) == "one") {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A read past a second shows the progress window, which needs widgets.
    QApplication app(argc, argv);
    registerApplicationDefaults();
    registerCellColorPreferenceDefaults();
    CSVRulesManager::initialize();
    if (argc > 4 && QByteArray(argv[4]) == "no-window") {
        CSVReadProgress::Timing timing;
        timing.minimumBytes = std::numeric_limits<qint64>::max();
        CSVReadProgress::setTiming(timing);
    }
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = BenchSupport::processCpuSeconds();
    const std::unique_ptr<CSVDocument> document = BenchSupport::openGeneratedFile(QString::fromLocal8Bit(argv[2]));
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpuSeconds = BenchSupport::processCpuSeconds() - cpuStart;
    if (!document) {
        std::fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
    }
    std::printf("%.4f %.4f %.1f %lld\n", seconds, cpuSeconds, BenchSupport::residentMemoryMB().first,
                (long long)document->rowArrays().size());
    return 0;
}

// The pass that searches for cuts alone: where the file is cut, and how
// long finding that takes.
int measureCuts(const QString &path)
{
    std::vector<double> times;
    std::vector<qint64> cuts;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        cuts = CSVPieceReading::cutsOf(path, true);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("cuts: %zu, found in %.1f ms (median of 7)\n", cuts.size(), times[times.size() / 2]);
    QElapsedTimer reading;
    reading.start();
    const bool taken = CSVPieceReading::readRows(path, {}).has_value();
    std::printf("read in pieces: %s, %.1f ms\n", taken ? "yes" : "no, on one thread", reading.nsecsElapsed() / 1e6);
    // The pass on one thread, in that thread's processor time, against
    // counting the line feeds of the same bytes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    const std::vector<double> pass = BenchSupport::sortedThreadCpuRuns(
        [&] { CSVPieceCuts::firstCutsFrom(QByteArrayView(bytes), std::vector<qint64>{}, 1, true); }, 5);
    const std::vector<double> count = BenchSupport::sortedThreadCpuRuns([&] { (void)bytes.count('\n'); }, 5);
    std::printf("on one thread: pass %.1f ms, counting line feeds %.1f ms (processor time, medians)\n", pass[2],
                count[2]);
    for (const int threads : {1, 8}) {
        std::vector<double> wall;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            CSVPieceCuts::cutsInFile(path, threads, true);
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
    double cpuSeconds = 0;
    double peakMB = 0;
    qint64 rows = 0;
};

QStringList measureArguments(const QString &path, bool oneCore, bool window)
{
    QStringList arguments{QStringLiteral("--measure"), path, oneCore ? QStringLiteral("one") : QStringLiteral("all")};
    if (!window)
        arguments << QStringLiteral("no-window");
    return arguments;
}

Run runFigures(const QString &program, const QByteArray &output)
{
    const QList<QByteArray> figures = BenchSupport::childFigures(output, 4, program);
    return Run{figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble(), figures[3].toLongLong()};
}

Run runOnce(const QString &self, const QString &path, bool oneCore)
{
    return runFigures(self, BenchSupport::runChild(self, measureArguments(path, oneCore, true)));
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
    std::vector<double> cpuSeconds;
    std::vector<double> peaks;
    qint64 rows = 0;
    qint64 instructions = -1;

    void add(const Run &run)
    {
        seconds.push_back(run.seconds);
        cpuSeconds.push_back(run.cpuSeconds);
        peaks.push_back(run.peakMB);
        rows = run.rows;
    }
};

struct File
{
    QString label;
    QString path;
    qint64 bytes = 0;
    bool made = false;   // removed once measured
};

// Opens each file `runs` times in both ways, the runs interleaved so that a
// change in the machine's load falls on every file and way alike, and
// prints the figures.
void measureFiles(const QString &self, int rows, std::vector<File> &files, int runs, bool instructions)
{
    std::vector<Series> all(files.size());
    std::vector<Series> one(files.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t k = 0; k < files.size(); ++k) {
            all[k].add(runOnce(self, files[k].path, false));
            one[k].add(runOnce(self, files[k].path, true));
        }
    }
    if (instructions) {
        for (size_t k = 0; k < files.size(); ++k) {
            for (const bool oneCore : {false, true}) {
                const auto [output, count] = BenchSupport::runChildCountingInstructions(
                    self, measureArguments(files[k].path, oneCore, false));
                runFigures(self, output);
                (oneCore ? one : all)[k].instructions = count;
            }
        }
    }
    for (size_t k = 0; k < files.size(); ++k) {
        const double allCpu = medianOf(all[k].cpuSeconds);
        const double oneCpu = medianOf(one[k].cpuSeconds);
        std::printf("%9d %-10s %7.1f %9.3f s %9.3f s %9.3f s %9.3f s %8.2fx %8.2fx   (%lld rows read)\n", rows,
                    qPrintable(files[k].label), files[k].bytes / 1e6, medianOf(all[k].seconds), allCpu,
                    medianOf(one[k].seconds), oneCpu, allCpu / std::max(1e-9, oneCpu),
                    medianOf(all[k].peaks) * 1048576.0 / double(files[k].bytes), (long long)all[k].rows);
        if (instructions)
            std::printf("%9s %-10s instructions: all cores %.3f G, one core %.3f G, all / one %.2fx\n", "",
                        qPrintable(files[k].label), all[k].instructions / 1e9, one[k].instructions / 1e9,
                        double(all[k].instructions) / double(std::max<qint64>(1, one[k].instructions)));
        if (files[k].made)
            QFile::remove(files[k].path);
    }
    if (files.size() == 2)
        std::printf("%9d multiline / flat on all cores: %.2fx\n", rows,
                    medianOf(all[1].seconds) / std::max(1e-9, medianOf(all[0].seconds)));
}

int compare(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool instructions = arguments.removeAll(QStringLiteral("--instructions")) > 0;
    QString given;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--file")); at >= 0 && at + 1 < arguments.size()) {
        given = arguments[at + 1];
        arguments.remove(at, 2);
    }
    const int runs = !arguments.isEmpty() ? std::max(1, arguments.takeFirst().toInt()) : 5;
    std::vector<int> rowCounts;
    for (const QString &rows : arguments)
        rowCounts.push_back(rows.toInt());
    if (rowCounts.empty())
        rowCounts = {100000, 1000000, 3000000};
    if (!given.isEmpty())
        rowCounts = {0};

    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir folder;
    std::printf("load before: %s; medians of %d runs, the ways taken in turn; processor time of every thread\n",
                load().constData(), runs);
    std::printf("%9s %-10s %7s %11s %11s %11s %11s %9s %9s\n", "rows", "file", "MB", "all cores", "(CPU)",
                "one core", "(CPU)", "CPU all/1", "peak/file");
    for (const int rows : rowCounts) {
        std::vector<File> files;
        if (!given.isEmpty()) {
            files.push_back({QFileInfo(given).fileName(), given, QFileInfo(given).size(), false});
        } else {
            for (const bool lineBreaks : {false, true}) {
                File file{lineBreaks ? QStringLiteral("multiline") : QStringLiteral("flat"),
                          folder.filePath(lineBreaks ? QStringLiteral("multiline.csv") : QStringLiteral("flat.csv")),
                          0, true};
                file.bytes = generate(file.path, rows, lineBreaks);
                if (file.bytes < 0)
                    return 1;
                files.push_back(file);
            }
        }
        measureFiles(self, rows, files, runs, instructions);
    }
    std::printf("load after: %s\n", load().constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc > 3 && QByteArray(argv[1]) == "--measure")
        return measure(argc, argv);
    if (argc > 4 && QByteArray(argv[1]) == "--write")
        return generate(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2]), QByteArray(argv[4]) == "multiline") < 0;
    if (argc > 2 && QByteArray(argv[1]) == "--cuts") {
        QCoreApplication app(argc, argv);
        return measureCuts(QString::fromLocal8Bit(argv[2]));
    }
    return BenchSupport::reportingChildFailures([&] { return compare(argc, argv); });
}
