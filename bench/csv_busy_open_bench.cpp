// Opening a file on a machine whose cores are busy. A file of 1,000,000 rows
// x 10 fields (about 120 MB) is opened with all cores and pinned to one
// core, beside a load of stress-ng CPU workers that the benchmark starts
// itself (one per core by default), the runs interleaved, each open in a
// process of its own. Prints the medians and spreads, the ratio all cores
// / one core, and how long after its timer the first progress window was
// drawn (it shows once a read has taken a second). Run by hand on a
// release build:
//   QT_QPA_PLATFORM=offscreen ./build/bench/csv_busy_open_bench [options]
//     --runs N        opens of each kind (6)
//     --load N        stress-ng CPU workers (one per core; 0: a quiet machine)
//     --rows N        rows of the generated file (1000000)
//     --file PATH     a file to open instead (used as it is when it exists)
//     --compare BIN   the same benchmark built from other code (an older
//                     commit): its opens run interleaved with these
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindow.h"
#include "BenchChild.h"
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Document/CSVReadProgress.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "CpuLoad.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include <sched.h>

using namespace tabwright;

namespace {

// Notes when the first progress window has been drawn on the screen: the
// end of the outermost event during which it (or a control in it) was
// painted while shown.
class WatchingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && drawn < 0) {
            auto *widget = qobject_cast<QWidget *>(receiver);
            // Painted while shown: one drawn where it is not seen does not count.
            if (widget && qobject_cast<BRTProgressWindow *>(widget->window()) && widget->window()->isVisible())
                painting = true;
        }
        ++depth;
        const bool result = QApplication::notify(receiver, event);
        --depth;
        if (depth == 0 && painting && drawn < 0) {
            drawn = clock.nsecsElapsed() / 1e6;
            drawnCpu = BenchSupport::threadCpuMilliseconds();
        }
        return result;
    }
    QElapsedTimer clock;
    int depth = 0;
    bool painting = false;
    double drawn = -1;
    double drawnCpu = -1;   // the main thread's CPU time then
};

void pinToOneCore()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
            return;
        }
    }
}

// One open in this process; prints "open <ms> window <ms> threads <n>
// window-cpu <ms> cpu <ms>": the window's delay after its timer, the main
// thread's CPU time from the open's start until the window was drawn (it
// idles until the timer, so nearly all of it went into the window), and the
// CPU time of the whole open, every thread.
int openOnce(int argc, char **argv, bool oneCore, const QString &path)
{
    // Before any thread: every later one inherits it.
    if (oneCore)
        pinToOneCore();
    WatchingApplication app(argc, argv);
    registerApplicationDefaults();
    registerCellColorPreferenceDefaults();
    CSVRulesManager::initialize();
    // The progress window's timer starts as the read begins.
    std::atomic<qint64> readBegan{-1};
    CSVReadProgress::setBeforeReadHook([&](const BRTProgressDescriptor &) {
        readBegan.store(app.clock.nsecsElapsed());
    });
    app.clock.start();
    const double startCpu = BenchSupport::threadCpuMilliseconds();
    const double startProcessCpu = BenchSupport::processCpuSeconds();
    const std::unique_ptr<CSVDocument> document = BenchSupport::openGeneratedFile(path);
    const double opened = app.clock.nsecsElapsed() / 1e6;
    const double openCpu = (BenchSupport::processCpuSeconds() - startProcessCpu) * 1e3;
    if (!document) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    const double due = readBegan.load() / 1e6 + CSVReadProgress::timing().showAfterMilliseconds;
    std::printf("open %.1f window %.1f threads %d window-cpu %.1f cpu %.1f\n", opened,
                app.drawn < 0 ? -1.0 : app.drawn - due, QThread::idealThreadCount(),
                app.drawn < 0 ? -1.0 : app.drawnCpu - startCpu, openCpu);
    return 0;
}

struct Sample
{
    double openMs = -1;
    double windowMs = -1;
    int threads = 0;
    double windowCpuMs = -1;
    double cpuMs = -1;
};

Sample runChild(const QString &binary, const QString &kind, const QString &path)
{
    const QByteArray output = BenchSupport::runChild(binary, {QStringLiteral("--child"), kind, path});
    const QList<QByteArray> fields = output.trimmed().split(' ');
    if (fields.size() < 6 || fields[0] != "open")
        throw BenchSupport::ChildFailed(QStringLiteral("%1 --child %2: printed \"%3\"")
                                            .arg(binary, kind, QString::fromLocal8Bit(output.trimmed()))
                                            .toStdString());
    Sample sample;
    sample.openMs = fields[1].toDouble();
    sample.windowMs = fields[3].toDouble();
    sample.threads = fields[5].toInt();
    // Older builds of this benchmark do not say.
    if (fields.size() >= 8)
        sample.windowCpuMs = fields[7].toDouble();
    if (fields.size() >= 10)
        sample.cpuMs = fields[9].toDouble();
    return sample;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString spread(std::vector<double> values)
{
    if (values.empty())
        return QStringLiteral("none");
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1-%2").arg(values.front(), 0, 'f', 0).arg(values.back(), 0, 'f', 0);
}

// The opens of each kind beside the load, and their medians.
int compare(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 6;
    int load = QThread::idealThreadCount();
    int rows = 1000000;
    QString path;
    QStringList binaries{QCoreApplication::applicationFilePath()};
    const QStringList arguments = app.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        const QString &option = arguments[i];
        const QString &value = arguments[i + 1];
        if (option == QLatin1String("--runs"))
            runs = value.toInt();
        else if (option == QLatin1String("--load"))
            load = value.toInt();
        else if (option == QLatin1String("--rows"))
            rows = value.toInt();
        else if (option == QLatin1String("--file"))
            path = value;
        else if (option == QLatin1String("--compare"))
            binaries << value;
    }
    if (path.isEmpty())
        path = QStringLiteral("/tmp/busy-open-%1.csv").arg(rows);
    if (BenchSupport::existingOrGeneratedFile(path, rows) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    // Every open finds the file in the page cache.
    QFile warm(path);
    if (warm.open(QIODevice::ReadOnly))
        while (!warm.read(1 << 20).isEmpty()) {
        }

    std::printf("%s: %.0f MB; %d opens of each kind, %d stress-ng CPU workers beside them; load average %s\n",
                qPrintable(QFileInfo(path).fileName()), QFileInfo(path).size() / 1e6, runs, load,
                qPrintable(BenchSupport::loadAverage()));
    // The longest a run could take, with room to spare.
    const BenchSupport::CpuLoad cpuLoad(load, 600 + runs * int(binaries.size()) * 2 * 60);
    if (load > 0 && !cpuLoad.isRunning())
        return 1;

    const QStringList kinds{QStringLiteral("all"), QStringLiteral("one")};
    std::map<std::pair<qsizetype, QString>, std::vector<Sample>> samples;
    for (int run = 0; run < runs; ++run) {
        // Interleaved, and each run begins with another kind, so that a
        // change of the load weighs on every kind alike.
        const qsizetype variants = binaries.size() * kinds.size();
        for (qsizetype step = 0; step < variants; ++step) {
            const qsizetype variant = (step + run) % variants;
            const qsizetype binary = variant / kinds.size();
            const QString &kind = kinds[variant % kinds.size()];
            const Sample sample = runChild(binaries[binary], kind, path);
            samples[{binary, kind}].push_back(sample);
            std::printf("  run %d %s %-3s cores: open %7.0f ms, first progress window %s\n", run + 1,
                        binary == 0 ? "this" : "other", qPrintable(kind), sample.openMs,
                        sample.windowMs < -0.5
                            ? "not shown"
                            : qPrintable(QStringLiteral("%1 ms after its timer (main thread CPU %2 ms)")
                                             .arg(sample.windowMs, 0, 'f', 0)
                                             .arg(sample.windowCpuMs, 0, 'f', 0)));
        }
    }
    std::printf("load average at the end %s\n", qPrintable(BenchSupport::loadAverage()));
    for (qsizetype binary = 0; binary < binaries.size(); ++binary) {
        std::map<QString, double> medians;
        std::printf("%s:\n", binary == 0 ? "this build" : qPrintable(binaries[binary]));
        for (const QString &kind : kinds) {
            std::vector<double> opens;
            std::vector<double> windows;
            std::vector<double> cpus;
            int threads = 0;
            for (const Sample &sample : samples[{binary, kind}]) {
                opens.push_back(sample.openMs);
                if (sample.windowMs > -0.5)
                    windows.push_back(sample.windowMs);
                if (sample.cpuMs >= 0)
                    cpus.push_back(sample.cpuMs);
                threads = std::max(threads, sample.threads);
            }
            medians[kind] = median(opens);
            std::printf("  %-3s cores (%d threads): open median %.0f ms (%s, n=%zu), CPU median %.0f ms; first "
                        "progress window median %.0f ms after its timer (%s, shown %zu times)\n",
                        qPrintable(kind), threads, medians[kind], qPrintable(spread(opens)), opens.size(),
                        median(cpus), median(windows), qPrintable(spread(windows)), windows.size());
        }
        std::printf("  all cores / one core: %.2f\n", medians[QStringLiteral("all")] / medians[QStringLiteral("one")]);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return openOnce(argc, argv, QByteArray(argv[2]) == "one", QString::fromLocal8Bit(argv[3]));
    return BenchSupport::reportingChildFailures([&] { return compare(argc, argv); });
}
