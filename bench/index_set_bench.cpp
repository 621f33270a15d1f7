// Inverting a selection of all but three of 10,000,000 rows (three ranges
// in, three out), as Select All then a few deselections and an inverted
// selection make it. Prints the best of 20 runs in thread CPU time. Run by
// hand: ./build/bench/index_set_bench [rows]
#include "tabwright/FoundationExtensions/Collections/BRTNSIndexSet_Extension.h"
#include "BenchSupport.h"

#include <cstdio>

using namespace tabwright;

int main(int argc, char **argv)
{
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10'000'000;
    IndexSet selection(IndexRange{0, rows});
    for (const qint64 row : {rows * 2 / 5, rows * 7 / 10, rows - 1})
        selection.removeIndexesInRange({row, 1});
    qint64 inverted = 0;
    const double best = BenchSupport::bestThreadCpuMilliseconds([&] {
        inverted = BRTNSIndexSet_Extension::invertedIndexSetForRange(selection, {0, rows}).count();
    });
    std::printf("%lld rows, %lld left out: inverted in %.4f ms (best of 20, thread CPU time)\n",
                static_cast<long long>(rows), static_cast<long long>(inverted), best);
    return 0;
}
