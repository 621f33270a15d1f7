#include "tabwright/application/Commands/Sort/CSVRowSorter.h"

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTRowKey.h"
#include "tabwright/platform/ParallelTasks.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

using namespace tabwright;

namespace CSVRowSorter {

namespace {

std::unique_ptr<icu::Collator> makeCollator(const QLocale &locale, Order order)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray tag = locale.bcp47Name().toLatin1();
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale::forLanguageTag(tag.constData(), status), status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (!collator)
        return nullptr;
    // Secondary strength: letter case is ignored, accents still count.
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, order == Order::Natural ? UCOL_ON : UCOL_OFF, status);
    return collator;
}

constexpr int32_t kKeyRoom = 1024;
// Below this many rows a piece is not worth a thread.
constexpr qsizetype kRowsPerPiece = 20000;

// A row's sort key: its first eight bytes as one big-endian number (zeros
// past the end, which sort below every key byte) and the rest.
struct KeyRef
{
    quint64 head;
    const uint8_t *rest;
    quint32 restLength;
    qsizetype row;
};

int compareKeys(const KeyRef &a, const KeyRef &b)
{
    if (a.head != b.head)
        return a.head < b.head ? -1 : 1;
    const int result = std::memcmp(a.rest, b.rest, std::min(a.restLength, b.restLength));
    if (result != 0)
        return result;
    return a.restLength < b.restLength ? -1 : (a.restLength > b.restLength ? 1 : 0);
}

// Whether a sample of rows [begin, end) shows few distinct texts: then one
// key per text pays, else one key per row.
bool hasFewDistinctTexts(const CSVRowArray &rows, qsizetype begin, qsizetype end,
                         const BRTNSMutableArray_Extension::RowKey &key)
{
    using namespace BRTNSMutableArray_Extension;
    const qsizetype step = std::max<qsizetype>(1, (end - begin) / 1000);
    QSet<QStringView> seen;
    qsizetype sampled = 0;
    for (qsizetype i = begin; i < end; i += step, ++sampled)
        seen.insert(fieldForKey(*rows.at(i), key));
    return seen.size() * 4 < sampled;
}

// Sorts rows [begin, end) into `refs` (the same positions), with keys made
// by `collator` into `storage`. With few distinct texts, one key per text
// and the rows ordered by the rank of their text (equal ranks in storage
// order), which costs a few keys and integer comparisons; else one key per
// row and a stable sort of the keys.
template<typename Before>
void sortPiece(const CSVRowArray &rows, qsizetype begin, qsizetype end, qint64 storageIndex,
               const icu::Collator &collator, std::vector<uint8_t> &storage, KeyRef *refs, Before before)
{
    using namespace BRTNSMutableArray_Extension;
    const RowKey key = RowKey::fieldAt(storageIndex);
    QHash<QStringView, qsizetype> distinctOf;
    std::vector<size_t> keyEnds;   // distinct key i ends at keyEnds[i] in storage
    std::vector<qsizetype> distinctOfRow(size_t(end - begin));
    const bool fewDistinct = hasFewDistinctTexts(rows, begin, end, key);
    storage.resize(fewDistinct ? 1024 : size_t(end - begin) * 16 + 1024);
    size_t used = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const QStringView field = fieldForKey(*rows.at(i), key);
        if (!fewDistinct) {
            distinctOfRow[size_t(i - begin)] = qsizetype(keyEnds.size());
        } else if (const auto found = distinctOf.constFind(field); found != distinctOf.constEnd()) {
            distinctOfRow[size_t(i - begin)] = *found;
            continue;
        } else {
            distinctOfRow[size_t(i - begin)] = qsizetype(keyEnds.size());
            distinctOf.insert(field, qsizetype(keyEnds.size()));
        }
        // A bounded room per key: ICU may touch all the capacity it is given.
        int32_t room = kKeyRoom;
        for (;;) {
            if (storage.size() < used + size_t(room))
                storage.resize(std::max(storage.size() * 2, used + size_t(room)));
            const int32_t needed = collator.getSortKey(reinterpret_cast<const UChar *>(field.utf16()),
                                                       int32_t(field.size()), storage.data() + used, room);
            if (needed <= room) {
                // The key ends with a zero byte, which compares below every
                // other key byte and so needs no keeping.
                used += size_t(std::max(needed - 1, 0));
                break;
            }
            room = needed;
        }
        keyEnds.push_back(used);
    }

    // The distinct keys in order; equal keys (texts that differ only in
    // case, say) share a rank. With a key per row they go straight into
    // `refs` and are sorted there.
    std::vector<KeyRef> distinct(fewDistinct ? keyEnds.size() : 0);
    KeyRef *const keys = fewDistinct ? distinct.data() : refs + begin;
    size_t start = 0;
    for (size_t d = 0; d < keyEnds.size(); ++d) {
        const size_t length = keyEnds[d] - start;
        quint64 head = 0;
        for (size_t k = 0; k < 8; ++k)
            head = (head << 8) | (k < length ? storage[start + k] : 0);
        const size_t headLength = std::min<size_t>(length, 8);
        keys[d] = KeyRef{head, storage.data() + start + headLength, quint32(length - headLength),
                         qsizetype(d) + (fewDistinct ? 0 : begin)};
        start = keyEnds[d];
    }
    if (!fewDistinct) {
        std::stable_sort(refs + begin, refs + end, before);
        return;
    }
    std::sort(distinct.begin(), distinct.end(), before);
    std::vector<qsizetype> rankOf(distinct.size());
    qsizetype rank = 0;
    for (size_t d = 0; d < distinct.size(); ++d) {
        if (d > 0 && before(distinct[d - 1], distinct[d]))
            ++rank;
        rankOf[size_t(distinct[d].row)] = rank;
    }
    std::vector<KeyRef> keyOf(distinct.size());
    for (const KeyRef &ref : distinct)
        keyOf[size_t(ref.row)] = ref;

    // Rows by rank, then by position.
    std::vector<std::pair<qsizetype, qsizetype>> order(size_t(end - begin));
    for (qsizetype i = begin; i < end; ++i)
        order[size_t(i - begin)] = {rankOf[size_t(distinctOfRow[size_t(i - begin)])], i};
    std::sort(order.begin(), order.end());
    KeyRef *out = refs + begin;
    for (const auto &[rowRank, row] : order) {
        *out = keyOf[size_t(distinctOfRow[size_t(row - begin)])];
        out->row = row;
        ++out;
    }
}

} // namespace

CSVRowArray sortedRows(const CSVRowArray &rows, qint64 storageIndex, bool ascending, Order order, const QLocale &locale,
                       int threads)
{
    const std::unique_ptr<icu::Collator> collator = makeCollator(locale, order);
    if (!collator || rows.size() < 2)
        return rows;
    const qsizetype count = rows.size();
    const int cores = threads > 0 ? threads : std::max(1, QThread::idealThreadCount());
    // A column of few distinct texts costs a few keys and integer sorting:
    // that is done faster on one thread than the pieces could be merged.
    const bool fewDistinct =
        hasFewDistinctTexts(rows, 0, count, BRTNSMutableArray_Extension::RowKey::fieldAt(storageIndex));
    const int pieces = fewDistinct ? 1 : int(std::clamp<qsizetype>(count / kRowsPerPiece, 1, cores));
    const qsizetype pieceSize = (count + pieces - 1) / pieces;
    const auto pieceBegin = [&](int piece) { return std::min(count, piece * pieceSize); };

    // Descending reverses the comparison, not the result, so rows with equal
    // keys keep their storage order either way.
    const auto before = [ascending](const KeyRef &a, const KeyRef &b) {
        const int result = compareKeys(a, b);
        return ascending ? result < 0 : result > 0;
    };

    // Each piece makes its keys with its own collator and sorts them.
    // Left uninitialised: each piece writes its own part, so the fresh pages
    // are touched on every core rather than cleared on this thread first.
    std::unique_ptr<KeyRef[]> refs = std::make_unique_for_overwrite<KeyRef[]>(size_t(count));
    std::vector<std::vector<uint8_t>> storage(static_cast<size_t>(pieces));
    std::vector<std::unique_ptr<icu::Collator>> collators(static_cast<size_t>(pieces));
    for (int piece = 1; piece < pieces; ++piece)
        collators[size_t(piece)].reset(collator->clone());
    ParallelTasks::runRethrowingFirstError(pieces, [&](int piece) {
        const icu::Collator &own = piece == 0 ? *collator : *collators[size_t(piece)];
        sortPiece(rows, pieceBegin(piece), pieceBegin(piece + 1), storageIndex, own, storage[size_t(piece)],
                  refs.get(), before);
    });

    // Neighbouring pieces merge pairwise, in parallel, until one is left;
    // on equal keys the earlier piece goes first, which keeps storage order.
    std::unique_ptr<KeyRef[]> merged;
    if (pieces > 1)
        merged = std::make_unique_for_overwrite<KeyRef[]>(size_t(count));
    for (int width = 1; width < pieces; width *= 2) {
        const int merges = (pieces + 2 * width - 1) / (2 * width);
        ParallelTasks::runRethrowingFirstError(merges, [&](int m) {
            const KeyRef *begin = refs.get() + pieceBegin(2 * m * width);
            const KeyRef *middle = refs.get() + pieceBegin(std::min(pieces, (2 * m + 1) * width));
            const KeyRef *end = refs.get() + pieceBegin(std::min(pieces, (2 * m + 2) * width));
            std::merge(begin, middle, middle, end, merged.get() + (begin - refs.get()), before);
        });
        refs.swap(merged);
    }

    // Each row is its own allocation: taking a reference to it costs a cache
    // miss, so the result is filled in parallel too.
    CSVRowArray sorted(count);
    CSVRowPointer *out = sorted.data();
    ParallelTasks::runRethrowingFirstError(pieces, [&](int piece) {
        for (qsizetype i = pieceBegin(piece); i < pieceBegin(piece + 1); ++i)
            out[i] = rows.at(refs[i].row);
    });
    return sorted;
}

} // namespace CSVRowSorter
