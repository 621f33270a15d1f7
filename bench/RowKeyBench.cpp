// Times the row key lookups over a million rows of ten fields: one filter
// pass over "allValues" and one sort by a field key. Run by hand.
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTRowKey.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace BRTNSMutableArray_Extension;

int main(int argc, char **argv)
{
    // The first argument sets the row count, a million by default.
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::vector<QStringList> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        QStringList row;
        for (int f = 0; f < 10; ++f)
            row.append(QStringLiteral("field %1-%2").arg(qint64(i) * 7919 % rowCount).arg(f));
        rows.push_back(std::move(row));
    }

    QElapsedTimer clock;
    clock.start();
    // Parsed once, outside the timed loop; the same scratch string goes into every lookup.
    const RowKey allValues = RowKey::parse(u"allValues");
    QString scratch;
    qsizetype matches = 0;
    for (const QStringList &row : rows) {
        if (valueForKey(row, allValues, scratch).contains(u"99-3"))
            ++matches;
    }
    std::printf("filter over allValues: %lld ms, %lld matches\n", qint64(clock.restart()), qint64(matches));

    const RowKey field = RowKey::parse(u"objectAtIndex3");
    std::vector<const QStringList *> order;
    order.reserve(rows.size());
    for (const QStringList &row : rows)
        order.push_back(&row);
    // Sorting pointers leaves the rows in place; each comparison looks up the field on both rows.
    std::sort(order.begin(), order.end(), [&](const QStringList *a, const QStringList *b) {
        return fieldForKey(*a, field) < fieldForKey(*b, field);
    });
    // elapsed counts from the last restart, so this figure covers building the pointer list as
    // well as the sort.
    std::printf("sort by objectAtIndex3: %lld ms\n", qint64(clock.elapsed()));
    return 0;
}
