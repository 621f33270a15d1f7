// Sorting the rows of the generated file of 1,000,000 rows x 10 fields (the
// file of csv_bench) by one column, as the Sort Rows command does: by a
// column of few distinct values and by the unique row numbers, as text and
// in natural order, on one thread and on every core. Run by hand on a
// release build:
//   ./build/bench/csv_sort_bench [rows [file]]
// Prints the median of five runs of each.
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Commands/Sort/CSVRowSorter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tabwright;

namespace {

double medianSortSeconds(const CSVRowArray &rows, qint64 column, CSVRowSorter::Order order, int threads)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const CSVRowArray sorted = CSVRowSorter::sortedRows(rows, column, true, order, QLocale(), threads);
        times.push_back(timer.nsecsElapsed() / 1e9);
        if (sorted.size() != rows.size())
            return -1;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = BenchSupport::benchFile(argc, argv, folder.path()).first;
    if (path.isEmpty())
        return 1;
    std::unique_ptr<CSVDocument> document = BenchSupport::openGeneratedFile(path);
    if (!document)
        return 1;
    const CSVRowArray rows = document->rowArrays();
    const int cores = QThread::idealThreadCount();
    std::printf("rows: %lld, cores: %d\n", (long long)rows.size(), cores);
    struct Case
    {
        const char *name;
        qint64 column;
        CSVRowSorter::Order order;
    };
    const Case cases[] = {
        {"few distinct values, text", 7, CSVRowSorter::Order::Text},
        {"few distinct values, natural", 7, CSVRowSorter::Order::Natural},
        {"unique numbers, natural", 0, CSVRowSorter::Order::Natural},
    };
    for (const Case &c : cases) {
        const double one = medianSortSeconds(rows, c.column, c.order, 1);
        const double all = medianSortSeconds(rows, c.column, c.order, 0);
        std::printf("%-32s 1 thread %6.3f s   %d threads %6.3f s   %.1fx\n", c.name, one, cores, all, one / all);
    }
    return 0;
}
