// The toolbar search filter over 1,000,000 rows x 5 fields: a search of all
// fields that few rows match, and a search of one column that every row
// matches. Prints wall time (the pass runs on every core). Run by hand on a
// release build: ./build/bench/search_filter_bench [rows]
#include "tabwright/application/Commands/SearchFilter/CSVSearchFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1'000'000;
    CSVRowArray rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(CSVRow::rowWithFields(QStringList{QStringLiteral("Name %1").arg(i), QStringLiteral("Straße"),
                                                      QStringLiteral("city"), QStringLiteral("%1.50").arg(i % 977),
                                                      QStringLiteral("Müller und Söhne")}));
    QElapsedTimer timer;
    timer.start();
    const qsizetype all = CSVSearchFilter::matchingRows(rows, QStringLiteral("name 12345"), {}).size();
    const double allColumns = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const qsizetype one = CSVSearchFilter::matchingRows(rows, QStringLiteral("MULLER"), {4}).size();
    const double oneColumn = timer.nsecsElapsed() / 1e6;
    std::printf("%d rows x 5 fields: all columns %.1f ms (%lld match), one column %.1f ms (%lld match)\n", count,
                allColumns, static_cast<long long>(all), oneColumn, static_cast<long long>(one));
    return 0;
}
