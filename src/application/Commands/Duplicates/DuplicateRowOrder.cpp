#include "DuplicateRowOrder.h"

#include "BRTRowKey.h"
#include "DuplicateRowScan.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

using BRTNSMutableArray_Extension::RowKey;

// Code-unit order of the compared content; a missing field sorts after
// every present one, a shorter row before a longer one it begins.
int compareExactly(const CSVRow &a, const CSVRow &b, qint64 column)
{
    if (column != DuplicateRowScan::AllColumns) {
        const bool aHasField = column < a.size();
        const bool bHasField = column < b.size();
        if (aHasField != bHasField)
            return aHasField ? -1 : 1;
        return aHasField ? a.at(column).compare(b.at(column)) : 0;
    }
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int result = a.at(i).compare(b.at(i)))
            return result;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

CSVRowArray DuplicateRowOrder::sortedRows(const CSVRowArray &rows, qint64 column)
{
    // The C locale collates by code point, case included: take the
    // language-neutral order there instead.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const RowKey key = column == DuplicateRowScan::AllColumns ? RowKey::parse(u"allValues") : RowKey::fieldAt(column);

    // One collation key per row: the sort then compares bytes only.
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(size_t(rows.size()));
    for (const CSVRowPointer &row : rows)
        sortKeys.push_back(collator.sortKey(BRTNSMutableArray_Extension::valueForKey(*row, key)));

    std::vector<qsizetype> order(size_t(rows.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (const int result = sortKeys[size_t(a)].compare(sortKeys[size_t(b)]))
            return result < 0;
        return compareExactly(*rows.at(a), *rows.at(b), column) < 0;
    });

    CSVRowArray sorted;
    sorted.reserve(rows.size());
    for (qsizetype index : order)
        sorted.append(rows.at(index));
    return sorted;
}
