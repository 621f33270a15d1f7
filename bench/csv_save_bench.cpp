// Saving a document of 1,000,000 rows x 10 fields (the generated file of
// BenchSupport) back to disk with Save, in UTF-8 and in UTF-16. Run by hand
// on a release build:
//   ./build/bench/csv_save_bench [rows [file [runs [utf8]]]]   ("utf8": UTF-8 only)
// Prints the median and best seconds and MB/s of each stage, so the time
// the formatting takes shows apart from the file system's: the rows
// formatted into a device that drops the bytes, into a plain file (the page
// cache, no flush to the disk), the same flushed to the disk, and Save
// itself (a temporary file flushed to the disk and renamed over the
// target), to a new file and over an existing one; and last a memcpy of as
// many bytes, the floor. The resident memory before and after shows that no
// copy of the table is built. The CPU seconds of all threads against the
// wall-clock ones show the cores at work; for one core run it under
// `taskset -c 0`.
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "NullDevice.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/platform/StringEncodings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include <unistd.h>

using namespace tabwright;

namespace {

// Process CPU seconds, every thread counted.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Runs `work` `runs` times (`prepare` untimed before each) and prints the
// median and best wall-clock seconds with the MB/s for `megabytes`, and the
// median CPU seconds of all threads.
bool report(const char *label, double megabytes, int runs, const std::function<bool()> &work,
            const std::function<void()> &prepare = {})
{
    std::vector<double> times;
    std::vector<double> cpuTimes;
    const auto [peakBefore, currentBefore] = BenchSupport::residentMemoryMB();
    for (int run = 0; run < runs; ++run) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = processCpuSeconds();
        if (!work()) {
            std::printf("%s: FAILED\n", label);
            return false;
        }
        cpuTimes.push_back(processCpuSeconds() - cpuStart);
        times.push_back(timer.nsecsElapsed() / 1e9);
    }
    const auto [peakAfter, currentAfter] = BenchSupport::residentMemoryMB();
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const double median = times[times.size() / 2];
    std::printf("%-36s %6.1f MB  median %6.3f s = %5.0f MB/s  best %6.3f s = %5.0f MB/s  CPU %6.3f s  "
                "RSS %6.1f -> %6.1f MB (peak %6.1f -> %6.1f)\n",
                label, megabytes, median, megabytes / median, times.front(), megabytes / times.front(),
                cpuTimes[cpuTimes.size() / 2], currentBefore, currentAfter, peakBefore, peakAfter);
    return true;
}

bool save(CSVDocument &document, const QString &path)
{
    Error error;
    if (document.saveToPath(path, CSVDocument::DocumentType, &error))
        return true;
    std::printf("save failed: %s\n", qPrintable(error.localizedDescription()));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir folder;
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder.filePath("bench.csv");
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    if (BenchSupport::existingOrGeneratedFile(source, rowCount) < 0)
        return 1;

    std::unique_ptr<CSVDocument> document = BenchSupport::openGeneratedFile(source);
    if (!document)
        return 1;
    std::printf("rows: %lld, columns: %lld, %d runs each\n", (long long)document->rowArrays().size(),
                (long long)document->numberOfColumns(), runs);

    const QString target = folder.filePath("saved.csv");
    bool ok = true;
    for (StringEncoding encoding : {StringEncodings::UTF8, StringEncodings::UTF16}) {
        document->exportPreset()->setStringEncoding(encoding);
        const char *name = encoding == StringEncodings::UTF8 ? "UTF-8" : "UTF-16";
        BenchSupport::NullDevice sizing;
        if (!document->writeToDeviceWithExportPreset(sizing, *document->exportPreset(), nullptr))
            return 1;
        const double megabytes = sizing.bytes / 1e6;
        std::printf("%s\n", name);

        const auto format = [&] {
            BenchSupport::NullDevice sink;
            return document->writeToDeviceWithExportPreset(sink, *document->exportPreset(), nullptr);
        };
        ok = report("  formatting (bytes dropped)", megabytes, runs, format) && ok;
        const QString plainPath = folder.filePath("plain.csv");
        ok = report("  into a plain file, no flush", megabytes, runs, [&] {
            QFile file(plainPath);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && document->writeToDeviceWithExportPreset(file, *document->exportPreset(), nullptr);
        }, [&] { QFile::remove(plainPath); }) && ok;
        ok = report("  into a plain file, flushed to disk", megabytes, runs, [&] {
            QFile file(plainPath);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && document->writeToDeviceWithExportPreset(file, *document->exportPreset(), nullptr) && file.flush()
                && ::fsync(file.handle()) == 0;
        }, [&] { QFile::remove(plainPath); }) && ok;
        QFile::remove(plainPath);
        ok = report("  Save to a new file", megabytes, runs, [&] { return save(*document, target); },
                    [&] { QFile::remove(target); }) && ok;
        ok = report("  Save over an existing file", megabytes, runs, [&] { return save(*document, target); }) && ok;
        QByteArray from(sizing.bytes, 'x');
        QByteArray to(sizing.bytes, Qt::Uninitialized);
        std::memset(to.data(), 1, to.size());
        ok = report("  memcpy of as many bytes", megabytes, runs, [&] {
            std::memcpy(to.data(), from.constData(), from.size());
            return true;
        }) && ok;
        from = QByteArray();
        to = QByteArray();

        if (encoding != StringEncodings::UTF8 || (argc > 4 && QByteArray(argv[4]) == "utf8"))
            break;
    }
    return ok ? 0 : 1;
}
