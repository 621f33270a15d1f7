// The duplicate-row scan over a generated table of 1,000,000 rows x 10
// fields with about 30% repeated rows: remove and show scans over all
// columns and over one column, and the sort of the shown rows. Run by hand
// on a release build:
//   ./build/bench/duplicate_rows_bench [rows]
// Prints seconds per stage and the process's peak resident memory.
#include "BenchSupport.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowOrder.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowScan.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace tabwright;

namespace {

void report(const char *stage, QElapsedTimer &timer, qint64 marked)
{
    const auto [peak, current] = BenchSupport::residentMemoryMB();
    std::printf("%-36s %6.3f s  %8lld rows marked   peak RSS %7.1f MB\n", stage, timer.nsecsElapsed() / 1e9,
                static_cast<long long>(marked), peak);
    (void)current;
    timer.restart();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int distinct = rowCount - rowCount * 3 / 10;
    CSVRowArray rows;
    rows.reserve(rowCount);
    unsigned seed = 12345;
    for (int i = 0; i < rowCount; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int key = i < distinct ? i : int((seed >> 8) % unsigned(distinct));
        QStringList fields;
        for (int column = 0; column < 10; ++column)
            fields.append(QStringLiteral("field %1 of %2").arg(column).arg(key % (column * 1000 + 7) + key));
        rows.append(CSVRow::rowWithFields(fields));
    }

    QElapsedTimer timer;
    timer.start();
    using Mode = DuplicateRowScan::Mode;
    const qint64 all = DuplicateRowScan::AllColumns;
    report("remove scan, all columns", timer, DuplicateRowScan(Mode::Remove, all).markedRowIndexes(rows)->count());
    const IndexSet shown = *DuplicateRowScan(Mode::Show, all).markedRowIndexes(rows);
    report("show scan, all columns", timer, shown.count());
    report("remove scan, column 3", timer, DuplicateRowScan(Mode::Remove, 3).markedRowIndexes(rows)->count());

    CSVRowArray shownRows;
    for (qint64 index : shown)
        shownRows.append(rows.at(index));
    timer.restart();
    report("sort of the shown rows, all columns", timer, DuplicateRowOrder::sortedRows(shownRows, all).size());
    return 0;
}
