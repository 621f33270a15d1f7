// Opening a generated file of 1,000,000 rows x 10 fields (the file of
// csv_bench) into a document, then commands over many rows: removing
// 100,000 scattered rows with one undo step, undo and redo, one field
// edited in every row, and replacing the whole row list. Run by hand on a
// release build:
//   ./build/bench/csv_document_bench [rows [file [open]]]   ("open": stop after opening)
// Prints seconds per stage and the process's peak resident memory.
#include "CSVDocument.h"
#include "StringEncodings.h"
#include "UndoManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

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

void report(const char *stage, QElapsedTimer &timer)
{
    const auto [peak, current] = residentMemoryMB();
    std::printf("%-34s %6.3f s   peak RSS %7.1f MB (now %7.1f MB)\n", stage, timer.nsecsElapsed() / 1e9, peak,
                current);
    timer.restart();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir folder;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder.filePath("bench.csv");
    const qint64 bytes = QFile::exists(path) ? QFile(path).size() : generateFile(path, rowCount);
    if (bytes < 0)
        return 1;
    std::printf("file: %.1f MB; 3x the file is %.1f MB\n", bytes / 1e6, 3 * bytes / 1048576.0);

    QElapsedTimer timer;
    timer.start();
    CSVImportExportPreset preset;
    preset.setStringEncoding(StringEncodings::UTF8);
    preset.setSeparatorType(BRTCSVSeparatorComma);
    std::unique_ptr<CSVDocument> document =
        CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType, preset, nullptr);
    if (!document)
        return 1;
    std::printf("rows: %lld, columns: %lld\n", (long long)document->rowArrays().size(),
                (long long)document->numberOfColumns());
    report("open", timer);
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

    std::vector<CSVFieldEdit> edits;
    edits.reserve(document->rowArrays().size());
    for (const CSVRowPointer &row : document->rowArrays())
        edits.push_back(CSVFieldEdit{row, 3, QStringLiteral("edited")});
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
