// Copy and paste over the clipboard at scale: the generated file of
// csv_bench (1,000,000 rows x 10 fields by default) is opened, all rows are
// copied and pasted into another document, then three columns are copied
// and pasted, and a new document is made from the clipboard. Run by hand on
// a release build (the offscreen platform keeps the clipboard in-process):
//   QT_QPA_PLATFORM=offscreen ./build/bench/csv_pasteboard_bench [rows [file [runs]]]
// Prints seconds per stage, the clipboard's bytes and peak resident memory;
// then the paste of all rows `runs` times more (5 by default), each undone,
// as the median and the best in wall and main-thread CPU time.
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Commands/Pasteboard/CSVDocumentPasteboard.h"
#include "tabwright/application/Commands/Pasteboard/CSVPasteboardFormat.h"
#include "tabwright/platform/UndoManager.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace tabwright;

namespace {

// Processor time of the process: on a busy machine wall time says little.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

double g_cpuStart = 0;
double g_threadCpuStart = 0;

void report(const char *stage, QElapsedTimer &timer)
{
    const auto [peak, current] = BenchSupport::residentMemoryMB();
    const double cpu = cpuSeconds();
    const double threadCpu = BenchSupport::threadCpuMilliseconds() / 1e3;
    std::printf("%-40s %6.3f s (cpu %6.3f s, main thread %6.3f s)   peak RSS %7.1f MB (now %7.1f MB)\n", stage,
                timer.nsecsElapsed() / 1e9, cpu - g_cpuStart, threadCpu - g_threadCpuStart, peak, current);
    timer.restart();
    g_cpuStart = cpuSeconds();
    g_threadCpuStart = BenchSupport::threadCpuMilliseconds() / 1e3;
}


void printClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    for (const QString &type : data->formats())
        std::printf("   %-34s %8.1f MB\n", qPrintable(type), data->data(type).size() / 1048576.0);
    const bool shared = data->data(CSVPasteboardFormat::TabularTextType).constData()
                        == data->data(CSVPasteboardFormat::StringType).constData();
    std::printf("   the two text types share one buffer: %s\n", shared ? "yes" : "NO");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir folder;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder.filePath("bench.csv");
    if (BenchSupport::existingOrGeneratedFile(path, rowCount) < 0)
        return 1;

    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<CSVDocument> source = BenchSupport::openGeneratedFile(path);
    if (!source)
        return 1;
    const qint64 rows = source->rowArrays().size();
    std::printf("rows: %lld, columns: %lld\n", (long long)rows, (long long)source->numberOfColumns());
    BenchSupport::SelectionDisplay sourceDisplay(source.get());
    report("open (not measured)", timer);

    sourceDisplay.rows = IndexSet(IndexRange{0, rows});
    CSVDocumentPasteboard::copy(*source);
    report("copy all rows", timer);
    printClipboard();

    std::unique_ptr<CSVDocument> target =
        CSVDocument::initWithRowsWithPresetError({CSVRow::rowWithEmptyFields(10)}, *source->importPreset(), nullptr);
    // Every paste goes into a target with nothing selected.
    BenchSupport::SelectionDisplay targetDisplay(target.get());
    const auto pasteIntoTarget = [&] {
        targetDisplay.rows.removeAllIndexes();
        targetDisplay.columns.removeAllIndexes();
        CSVDocumentPasteboard::paste(*target);
    };
    timer.restart();
    g_cpuStart = cpuSeconds();
    g_threadCpuStart = BenchSupport::threadCpuMilliseconds() / 1e3;
    pasteIntoTarget();
    report("paste all rows into another document", timer);
    std::printf("   target rows: %lld\n", (long long)target->rowArrays().size());
    target->undoManager()->closeEventGroup();
    target->undoManager()->undo();
    report("undo the paste", timer);

    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    std::vector<double> wall;
    std::vector<double> mainThread;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const double start = BenchSupport::threadCpuMilliseconds();
        pasteIntoTarget();
        mainThread.push_back(BenchSupport::threadCpuMilliseconds() - start);
        wall.push_back(clock.nsecsElapsed() / 1e6);
        target->undoManager()->closeEventGroup();
        target->undoManager()->undo();
    }
    if (runs > 0) {
        std::sort(wall.begin(), wall.end());
        std::sort(mainThread.begin(), mainThread.end());
        std::printf("paste all rows, %d runs: wall median %.3f s best %.3f s; main thread median %.3f s best %.3f s\n",
                    runs, wall[runs / 2] / 1e3, wall.front() / 1e3, mainThread[runs / 2] / 1e3, mainThread.front() / 1e3);
    }
    timer.restart();
    g_cpuStart = cpuSeconds();
    g_threadCpuStart = BenchSupport::threadCpuMilliseconds() / 1e3;

    sourceDisplay.rows = IndexSet();
    sourceDisplay.columns = IndexSet(IndexRange{2, 3});
    CSVDocumentPasteboard::copy(*source);
    report("copy three columns (all rows)", timer);
    printClipboard();
    pasteIntoTarget();
    report("paste three columns into another doc", timer);
    std::printf("   target rows: %lld, columns: %lld\n", (long long)target->rowArrays().size(),
                (long long)target->tableColumns().size());

    std::unique_ptr<CSVDocument> fromClipboard = CSVDocumentPasteboard::initWithDataFromGeneralPasteboard();
    report("new document from the clipboard", timer);
    std::printf("   rows: %lld, columns: %lld\n", (long long)fromClipboard->rowArrays().size(),
                (long long)fromClipboard->tableColumns().size());

    // Text from another program: the rows' text alone.
    sourceDisplay.columns = IndexSet();
    sourceDisplay.rows = IndexSet(IndexRange{0, rows});
    CSVDocumentPasteboard::copy(*source);
    auto *text = new QMimeData;
    text->setData(CSVPasteboardFormat::StringType, QGuiApplication::clipboard()->mimeData()->data(CSVPasteboardFormat::StringType));
    QGuiApplication::clipboard()->setMimeData(text);
    timer.restart();
    g_cpuStart = cpuSeconds();
    g_threadCpuStart = BenchSupport::threadCpuMilliseconds() / 1e3;
    pasteIntoTarget();
    report("paste all rows from plain text", timer);

    source->setDisplay(nullptr);
    target->setDisplay(nullptr);
    return 0;
}
