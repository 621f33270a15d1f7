/*
 * Filters rows by folded substring search. The search text is folded once into the needle of a
 * case-sensitive QStringMatcher, and each row's text is folded into a reused scratch buffer and
 * searched. markMatches writes one flag per row into a shared vector. matchingRows runs it on this
 * thread or over disjoint chunks on several threads, then collects the flagged rows in their
 * original order.
 */
#include "tabwright/application/Commands/SearchFilter/CSVSearchFilter.h"

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTRowKey.h"
#include "tabwright/platform/ParallelTasks.h"
#include "tabwright/application/Commands/SearchFilter/SearchFolding.h"

#include <QStringMatcher>
#include <QThread>

#include <algorithm>
#include <vector>

using namespace tabwright;

namespace CSVSearchFilter {

namespace {

// Below this many rows a single pass is quicker than handing out chunks.
constexpr qsizetype kParallelThreshold = 20000;

bool rowMatches(const CSVRow &row, const QStringMatcher &matcher, const QList<qint64> &storageIndexes,
                QString &scratch)
{
    using namespace BRTNSMutableArray_Extension;
    // Truncating keeps the buffer's capacity, so after the first rows no row allocates.
    scratch.truncate(0);
    if (storageIndexes.isEmpty()) {
        // Folding keeps the space, so the folded joined text is the joined
        // folded fields.
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                scratch.append(QLatin1Char(' '));
            SearchFolding::appendFolded(row.at(i), scratch);
        }
        return matcher.indexIn(scratch) >= 0;
    }
    // Each chosen field is folded and searched on its own, so a match cannot span two fields, and
    // the first field that matches ends the search.
    for (qint64 index : storageIndexes) {
        scratch.truncate(0);
        SearchFolding::appendFolded(fieldForKey(row, RowKey::fieldAt(index)), scratch);
        if (matcher.indexIn(scratch) >= 0)
            return true;
    }
    return false;
}

void markMatches(const CSVRowArray &rows, qsizetype begin, qsizetype end, const QStringMatcher &matcher,
                 const QList<qint64> &storageIndexes, std::vector<char> &matches)
{
    // Each call has its own buffer, so workers running at the same time never share one.
    QString scratch;
    scratch.reserve(256);
    for (qsizetype i = begin; i < end; ++i)
        matches[size_t(i)] = rowMatches(*rows.at(i), matcher, storageIndexes, scratch);
}

} // namespace

CSVRowArray matchingRows(const CSVRowArray &rows, const QString &searchText, const QList<qint64> &storageIndexes)
{
    if (searchText.isEmpty())
        return rows;
    const QString needle = SearchFolding::folded(searchText);
    // Case-sensitive because both the needle and the row text are already folded.
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    std::vector<char> matches(size_t(rows.size()), 0);

    const qsizetype count = rows.size();
    const int threads = std::max(1, QThread::idealThreadCount());
    if (count < kParallelThreshold || threads == 1) {
        markMatches(rows, 0, count, matcher, storageIndexes, matches);
    } else {
        SearchFolding::folded(u"a"); // builds the folding table before the workers need it
        // Rounds up so the chunks cover every row: 50,001 rows on 8 threads gives chunks of 6,251
        // rows, and the last chunk holds 6,244.
        const qsizetype chunk = (count + threads - 1) / threads;
        // Folding allocates: running out of memory ends the search here.
        ParallelTasks::runRethrowingFirstError(threads, [&](int t) {
            // Clamping to `count` gives later threads an empty range when the rounded chunks run
            // past the end.
            const qsizetype begin = std::min(count, t * chunk);
            const qsizetype end = std::min(count, begin + chunk);
            markMatches(rows, begin, end, matcher, storageIndexes, matches);
        });
    }

    CSVRowArray result;
    for (qsizetype i = 0; i < count; ++i) {
        if (matches[size_t(i)])
            result.append(rows.at(i));
    }
    return result;
}

} // namespace CSVSearchFilter
