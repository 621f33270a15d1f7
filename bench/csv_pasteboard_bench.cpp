// Copy and paste over the clipboard at scale: the generated file of
// csv_bench (1,000,000 rows x 10 fields by default) is opened, all rows are
// copied and pasted into another document, then three columns are copied
// and pasted, and a new document is made from the clipboard. Run by hand on
// a release build (the offscreen platform keeps the clipboard in-process):
//   QT_QPA_PLATFORM=offscreen ./build/bench/csv_pasteboard_bench [rows [file]]
// Prints seconds per stage, the clipboard's bytes and peak resident memory.
#include "BenchSupport.h"
#include "CSVDocument.h"
#include "CSVDocumentDisplay.h"
#include "Pasteboard/CSVDocumentPasteboard.h"
#include "Pasteboard/CSVPasteboardFormat.h"
#include "StringEncodings.h"
#include "UndoManager.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

// Processor time of the process: on a busy machine wall time says little.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

double g_cpuStart = 0;

void report(const char *stage, QElapsedTimer &timer)
{
    const auto [peak, current] = BenchSupport::residentMemoryMB();
    const double cpu = cpuSeconds();
    std::printf("%-40s %6.3f s (cpu %6.3f s)   peak RSS %7.1f MB (now %7.1f MB)\n", stage, timer.nsecsElapsed() / 1e9,
                cpu - g_cpuStart, peak, current);
    timer.restart();
    g_cpuStart = cpuSeconds();
}

// A window stand-in that only keeps a selection.
class SelectionDisplay : public CSVDocumentDisplay
{
public:
    IndexSet rows;
    IndexSet columns;
    void reloadData() override {}
    void rowsInserted(const IndexSet &) override {}
    void rowsRemoved(const IndexSet &) override {}
    void rowsChanged(const IndexSet &) override {}
    void columnsReloaded() override {}
    void columnInserted(qint64) override {}
    void columnRemoved(qint64) override {}
    void columnMoved(qint64, qint64) override {}
    void columnTitleChanged(qint64) override {}
    IndexSet selectedRowIndexes() const override { return rows; }
    void selectRowIndexes(const IndexSet &, bool) override {}
    void scrollRowToVisible(qint64) override {}
    IndexSet selectedColumnIndexes() const override { return columns; }
    void selectColumnIndexes(const IndexSet &, bool) override {}
    void scrollColumnToVisible(qint64) override {}
    void rulerNeedsDisplay() override {}
    void removeAllRulerMarkers() override {}
    void setMarkedColumn(qint64) override {}
    void updateUI() override {}
    QString searchFieldString() const override { return {}; }
    void setSearchFieldString(const QString &) override {}
    void buildAndSetSearchMenu() override {}
};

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
    if ((QFile::exists(path) ? QFile(path).size() : BenchSupport::generateFile(path, rowCount)) < 0)
        return 1;

    QElapsedTimer timer;
    timer.start();
    CSVImportExportPreset preset;
    preset.setStringEncoding(StringEncodings::UTF8);
    preset.setSeparatorType(BRTCSVSeparatorComma);
    std::unique_ptr<CSVDocument> source =
        CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType, preset, nullptr);
    if (!source)
        return 1;
    const qint64 rows = source->rowArrays().size();
    std::printf("rows: %lld, columns: %lld\n", (long long)rows, (long long)source->numberOfColumns());
    SelectionDisplay sourceDisplay;
    source->setDisplay(&sourceDisplay);
    report("open (not measured)", timer);

    sourceDisplay.rows = IndexSet(IndexRange{0, rows});
    CSVDocumentPasteboard::copy(*source);
    report("copy all rows", timer);
    printClipboard();

    std::unique_ptr<CSVDocument> target =
        CSVDocument::initWithRowsWithPresetError({CSVRow::rowWithEmptyFields(10)}, preset, nullptr);
    SelectionDisplay targetDisplay;
    target->setDisplay(&targetDisplay);
    timer.restart();
    g_cpuStart = cpuSeconds();
    CSVDocumentPasteboard::paste(*target);
    report("paste all rows into another document", timer);
    std::printf("   target rows: %lld\n", (long long)target->rowArrays().size());
    target->undoManager()->closeEventGroup();
    target->undoManager()->undo();
    report("undo the paste", timer);

    sourceDisplay.rows = IndexSet();
    sourceDisplay.columns = IndexSet(IndexRange{2, 3});
    CSVDocumentPasteboard::copy(*source);
    report("copy three columns (all rows)", timer);
    printClipboard();
    CSVDocumentPasteboard::paste(*target);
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
    CSVDocumentPasteboard::paste(*target);
    report("paste all rows from plain text", timer);

    source->setDisplay(nullptr);
    target->setDisplay(nullptr);
    return 0;
}
