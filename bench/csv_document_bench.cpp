// Opening a generated file of 1,000,000 rows x 10 fields (the file of
// csv_bench) into a document, then commands over many rows: removing
// 100,000 scattered rows with one undo step, undo and redo, one field
// edited in every row, and replacing the whole row list. Run by hand on a
// release build:
//   ./build/bench/csv_document_bench [rows [file [open]]]   ("open": stop after opening)
// Prints seconds per stage, the process's peak resident memory (MB are
// MiB) and its user and system time so far, and after the open where that
// memory went.
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/platform/UndoManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace tabwright;

namespace {

// Each stage with what the whole process has spent so far, every thread's
// user and system time (what an open on several threads costs in all).
void report(const char *stage, QElapsedTimer &timer)
{
    const auto [peak, current] = BenchSupport::residentMemoryMB();
    const auto [user, system] = BenchSupport::processUserAndSystemSeconds();
    std::printf("%-34s %6.3f s   peak RSS %7.1f MB (now %7.1f MB)   process so far: user %.3f s, system %.3f s\n",
                stage, timer.nsecsElapsed() / 1e9, peak, current, user, system);
    timer.restart();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir folder;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder.filePath("bench.csv");
    const qint64 bytes = BenchSupport::existingOrGeneratedFile(path, rowCount);
    if (bytes < 0)
        return 1;
    std::printf("file: %.1f MB; 3x the file is %.1f MB\n", bytes / 1e6, 3 * bytes / 1048576.0);

    const double residentBefore = BenchSupport::residentMemoryMB().second;
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<CSVDocument> document = BenchSupport::openGeneratedFile(path);
    if (!document)
        return 1;
    std::printf("rows: %lld, columns: %lld\n", (long long)document->rowArrays().size(),
                (long long)document->numberOfColumns());
    report("open", timer);
    // Where the memory went: what the process held before, the rows and
    // the row list; the peak over the file is what the open is held to.
    qint64 rowBytes = 0;
    for (const CSVRowPointer &row : document->rowArrays())
        rowBytes += row->allocatedBytes();
    const qsizetype rows = std::max<qsizetype>(1, document->rowArrays().size());
    std::printf("  before open %.1f MB, rows %.1f MB (%.1f bytes a row), row list %.1f MB; peak %.2f x the file\n",
                residentBefore, rowBytes / 1048576.0, double(rowBytes) / rows,
                document->rowArrays().capacity() * sizeof(CSVRowPointer) / 1048576.0,
                BenchSupport::residentMemoryMB().first * 1048576.0 / bytes);
    if (argc > 3 && QByteArray(argv[3]) == "open")
        return 0;

    UndoManager *undo = document->undoManager();
    CSVRowArray toRemove;
    for (qsizetype i = 0; i < document->rowArrays().size(); i += 10)
        toRemove.append(document->rowArrays().at(i));
    timer.restart();
    document->removeCSVRows(toRemove);
    undo->closeEventGroup();
    report("remove every 10th row (batch)", timer);
    undo->undo();
    report("undo", timer);
    undo->redo();
    report("redo", timer);
    undo->undo();
    timer.restart();

    IndexSet every10th;
    for (qsizetype i = 5; i < document->rowArrays().size(); i += 10)
        every10th.addIndex(i);
    document->removeCSVRowsAtIndexes(every10th);
    undo->closeEventGroup();
    report("removeCSVRowsAtIndexes 10%", timer);
    undo->undo();
    report("undo", timer);

    CSVFieldEdits edits;
    edits.reserve(document->rowArrays().size());
    for (const CSVRowPointer &row : document->rowArrays())
        edits.append(row, 3, u"edited");
    timer.restart();
    document->setStringValues(edits);
    undo->closeEventGroup();
    report("edit one field in every row", timer);
    undo->undo();
    report("undo", timer);
    edits.clear();

    CSVRowArray reversed = document->rowArrays();
    std::reverse(reversed.begin(), reversed.end());
    timer.restart();
    document->setRowsArrayUndoable(reversed);
    undo->closeEventGroup();
    report("replace the row list", timer);
    undo->undo();
    report("undo", timer);
    return 0;
}
