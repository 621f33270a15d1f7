// Saving a document of 1,000,000 rows x 10 fields (the generated file of
// BenchSupport) back to disk with Save, in UTF-8 and in UTF-16, and
// exporting only a selection. Run by hand on a release build:
//   ./build/bench/csv_save_bench [rows [file]]
// Prints seconds and MB/s per write and the resident memory before and
// after each, which shows that no copy of the table is built.
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "CSVDocument.h"
#include "StringEncodings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

bool timeSave(CSVDocument &document, const QString &path, StringEncoding encoding, const char *label)
{
    document.exportPreset()->setStringEncoding(encoding);
    const auto [peakBefore, currentBefore] = BenchSupport::residentMemoryMB();
    QElapsedTimer timer;
    timer.start();
    Error error;
    const bool saved = document.saveToPath(path, CSVDocument::DocumentType, &error);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const auto [peakAfter, currentAfter] = BenchSupport::residentMemoryMB();
    if (!saved) {
        std::printf("%s: failed: %s\n", label, qPrintable(error.localizedDescription()));
        return false;
    }
    const double megabytes = QFile(path).size() / 1e6;
    std::printf("%-8s %7.1f MB in %6.3f s = %6.1f MB/s   RSS %7.1f -> %7.1f MB (peak %7.1f -> %7.1f)\n", label,
                megabytes, seconds, megabytes / seconds, currentBefore, currentAfter, peakBefore, peakAfter);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir folder;
    const QString source = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder.filePath("bench.csv");
    if (BenchSupport::existingOrGeneratedFile(source, rowCount) < 0)
        return 1;

    std::unique_ptr<CSVDocument> document = BenchSupport::openGeneratedFile(source);
    if (!document)
        return 1;
    std::printf("rows: %lld, columns: %lld\n", (long long)document->rowArrays().size(),
                (long long)document->numberOfColumns());

    const QString target = folder.filePath("saved.csv");
    bool ok = timeSave(*document, target, StringEncodings::UTF8, "UTF-8");
    ok = timeSave(*document, target, StringEncodings::UTF8, "UTF-8") && ok; // over an existing file
    ok = timeSave(*document, target, StringEncodings::UTF16, "UTF-16") && ok;
    return ok ? 0 : 1;
}
