#include "tabwright/application/Commands/Duplicates/DuplicateRowOrder.h"

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTRowKey.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowScan.h"
#include "tabwright/platform/ParallelTasks.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

using namespace tabwright;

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
    // Equal rows share every sort key, so the groups are sorted, each by its
    // first row, and then laid out one after the other in storage order.
    const std::vector<qint64> firstEqual =
        *DuplicateRowScan(DuplicateRowScan::Mode::Show, column).firstEqualRows(rows);
    const qsizetype count = rows.size();
    std::vector<qsizetype> groupOfRow(static_cast<size_t>(count));
    std::vector<qsizetype> groupFirstRow;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype first = firstEqual[size_t(i)];
        if (first == i) {
            groupOfRow[size_t(i)] = qsizetype(groupFirstRow.size());
            groupFirstRow.push_back(i);
        } else {
            groupOfRow[size_t(i)] = groupOfRow[size_t(first)];
        }
    }

    // The C locale collates by code point, case included: take the
    // language-neutral order there instead.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    const RowKey key = column == DuplicateRowScan::AllColumns ? RowKey::parse(u"allValues") : RowKey::fieldAt(column);
    // One collation key per group, made in pieces on every core, each with
    // its own collator: the sort then compares bytes only.
    const qsizetype groups = qsizetype(groupFirstRow.size());
    const int pieces = int(std::clamp<qsizetype>(groups / 20000, 1, std::max(1, QThread::idealThreadCount())));
    std::vector<std::optional<QCollatorSortKey>> keys(static_cast<size_t>(groups));
    ParallelTasks::runRethrowingFirstError(pieces, [&](int piece) {
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (qsizetype g = groups * piece / pieces; g < groups * (piece + 1) / pieces; ++g)
            keys[size_t(g)] = collator.sortKey(
                BRTNSMutableArray_Extension::valueForKey(*rows.at(groupFirstRow[size_t(g)]), key));
    });
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(size_t(groups));
    for (std::optional<QCollatorSortKey> &sortKey : keys)
        sortKeys.push_back(std::move(*sortKey));
    keys.clear();

    // Different groups never compare exactly equal, so the order is total
    // and any split into pieces, sorted apart and merged, gives the same result.
    const auto before = [&](qsizetype a, qsizetype b) {
        if (const int result = sortKeys[size_t(a)].compare(sortKeys[size_t(b)]))
            return result < 0;
        return compareExactly(*rows.at(groupFirstRow[size_t(a)]), *rows.at(groupFirstRow[size_t(b)]), column) < 0;
    };
    std::vector<qsizetype> groupOrder(groupFirstRow.size());
    std::iota(groupOrder.begin(), groupOrder.end(), qsizetype(0));
    const auto pieceBegin = [&](int piece) { return groupOrder.begin() + groups * piece / pieces; };
    ParallelTasks::runRethrowingFirstError(pieces, [&](int piece) { std::sort(pieceBegin(piece), pieceBegin(piece + 1), before); });
    std::vector<qsizetype> merged(groupOrder.size());
    for (int width = 1; width < pieces; width *= 2) {
        ParallelTasks::runRethrowingFirstError((pieces + 2 * width - 1) / (2 * width), [&](int m) {
            const auto begin = pieceBegin(2 * m * width);
            const auto middle = pieceBegin(std::min(pieces, (2 * m + 1) * width));
            const auto end = pieceBegin(std::min(pieces, (2 * m + 2) * width));
            std::merge(begin, middle, middle, end, merged.begin() + (begin - groupOrder.begin()), before);
        });
        groupOrder.swap(merged);
    }

    // Where each group's rows start in the result (a counting sort, which
    // keeps the storage order within a group).
    std::vector<qsizetype> rank(groupOrder.size());
    for (size_t position = 0; position < groupOrder.size(); ++position)
        rank[size_t(groupOrder[position])] = qsizetype(position);
    std::vector<qsizetype> start(groupOrder.size() + 1, 0);
    for (qsizetype i = 0; i < count; ++i)
        ++start[size_t(rank[size_t(groupOfRow[size_t(i)])]) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());

    CSVRowArray sorted(count);
    for (qsizetype i = 0; i < count; ++i)
        sorted[start[size_t(rank[size_t(groupOfRow[size_t(i)])])]++] = rows.at(i);
    return sorted;
}
