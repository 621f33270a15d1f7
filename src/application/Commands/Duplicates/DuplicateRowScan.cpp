#include "tabwright/application/Commands/Duplicates/DuplicateRowScan.h"

#include "tabwright/platform/ParallelTasks.h"

#include <QHashFunctions>
#include <QThread>

#include <algorithm>
#include <bit>
#include <vector>

namespace {

// Stands for a field past a short row's end in the hash.
constexpr size_t MissingFieldHash = 0x6d697373696e67ULL;

size_t combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// One slot of the open-addressing table: the first row of a group of equal
// rows and its hash (compared before the rows themselves).
struct Slot
{
    size_t hash = 0;
    qint64 firstRow = -1; // -1: empty
};

} // namespace

bool DuplicateRowScan::rowsAreEqual(const CSVRow &a, const CSVRow &b) const
{
    if (m_column == AllColumns)
        return a.hasSameFields(b);
    const bool aHasField = m_column < a.size();
    const bool bHasField = m_column < b.size();
    if (aHasField != bHasField)
        return false;
    return !aHasField || a.at(m_column) == b.at(m_column);
}

size_t DuplicateRowScan::hashOfRow(const CSVRow &row, size_t seed) const
{
    if (m_column != AllColumns)
        return m_column < row.size() ? qHash(row.at(m_column), seed) : combine(seed, MissingFieldHash);
    size_t hash = combine(seed, size_t(row.size()));
    for (qsizetype i = 0; i < row.size(); ++i)
        hash = combine(hash, qHash(row.at(i), seed));
    return hash;
}

std::optional<std::vector<qint64>> DuplicateRowScan::firstEqualRows(const CSVRowArray &rows,
                                                                    const ProgressHandler &progress,
                                                                    const CancelTest &isCancelled) const
{
    const qint64 count = rows.size();
    // The process's random seed keeps a file made to collide from turning
    // the scan quadratic.
    const size_t seed = QHashSeed::globalSeed();
    // Hashing reads every field of every row: it is done ahead on every core.
    const int cores = std::max(1, QThread::idealThreadCount());
    std::vector<size_t> hashes(static_cast<size_t>(count));
    const int hashPieces = int(std::clamp<qint64>(count / 4096, 1, cores));
    ParallelTasks::runRethrowingFirstError(hashPieces, [&](int piece) {
        for (qint64 i = count * piece / hashPieces; i < count * (piece + 1) / hashPieces; ++i)
            hashes[size_t(i)] = hashOfRow(*rows.at(i), seed);
    });

    // Equal rows share a hash, so rows split by hash into shards that are
    // filled apart, each in storage order, give every row the same first
    // equal row. Progress and cancelling are asked on the calling thread
    // only, so a scan that reports fills one shard.
    std::vector<qint64> firstEqual(static_cast<size_t>(count));
    const int shards = progress || isCancelled ? 1 : int(std::clamp<qint64>(count / 16384, 1, cores));
    const auto shardOf = [shards](size_t hash) { return int((hash >> 32) % size_t(shards)); };
    bool cancelled = false;
    ParallelTasks::runRethrowingFirstError(shards, [&](int shard) {
        qint64 shardRows = 0;
        for (qint64 i = 0; i < count; ++i)
            shardRows += shardOf(hashes[size_t(i)]) == shard;
        // At most half full, so probe runs stay short.
        const size_t capacity = std::bit_ceil(size_t(shardRows) * 2 + 2);
        const size_t mask = capacity - 1;
        std::vector<Slot> table(capacity);
        for (qint64 i = 0; i < count; ++i) {
            if (i % CancelTestInterval == 0 && i > 0 && isCancelled && isCancelled()) {
                cancelled = true;
                return;
            }
            // The bar moves with every row; the store costs little beside
            // hashing and comparing the row.
            if (progress)
                progress(i + 1);
            const size_t hash = hashes[size_t(i)];
            if (shardOf(hash) != shard)
                continue;
            const CSVRow &row = *rows.at(i);
            size_t position = hash & mask;
            while (table[position].firstRow >= 0) {
                const Slot &slot = table[position];
                if (slot.hash == hash && rowsAreEqual(*rows.at(slot.firstRow), row))
                    break;
                position = (position + 1) & mask;
            }
            Slot &slot = table[position];
            if (slot.firstRow < 0)
                slot = {hash, i};
            firstEqual[size_t(i)] = slot.firstRow;
        }
    });
    if (cancelled || (isCancelled && isCancelled()))
        return std::nullopt;
    return firstEqual;
}

std::optional<IndexSet> DuplicateRowScan::markedRowIndexes(const CSVRowArray &rows, const ProgressHandler &progress,
                                                           const CancelTest &isCancelled) const
{
    const std::optional<std::vector<qint64>> firstEqual = firstEqualRows(rows, progress, isCancelled);
    if (!firstEqual)
        return std::nullopt;
    const qint64 count = rows.size();
    std::vector<bool> marked(size_t(count), false);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 first = (*firstEqual)[size_t(i)];
        if (first == i)
            continue;
        marked[size_t(i)] = true;
        if (m_mode == Mode::Show)
            marked[size_t(first)] = true;
    }

    IndexSet indexes;
    for (qint64 i = 0; i < count; ++i) {
        if (!marked[size_t(i)])
            continue;
        qint64 end = i + 1;
        while (end < count && marked[size_t(end)])
            ++end;
        indexes.addIndexesInRange({i, end - i});
        i = end;
    }
    return indexes;
}
