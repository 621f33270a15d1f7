#include "CSVRowSorter.h"

#include "BRTRowKey.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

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

// All sort keys back to back; key i is keys[offsets[i] .. offsets[i + 1]).
struct SortKeys
{
    std::vector<uint8_t> keys;
    std::vector<size_t> offsets;

    int compare(size_t a, size_t b) const
    {
        const size_t lengthA = offsets[a + 1] - offsets[a];
        const size_t lengthB = offsets[b + 1] - offsets[b];
        const int result = std::memcmp(keys.data() + offsets[a], keys.data() + offsets[b], std::min(lengthA, lengthB));
        if (result != 0)
            return result;
        return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
    }
};

SortKeys sortKeys(const CSVRowArray &rows, qint64 storageIndex, const icu::Collator &collator)
{
    using namespace BRTNSMutableArray_Extension;
    const RowKey key = RowKey::fieldAt(storageIndex);
    SortKeys result;
    result.offsets.reserve(size_t(rows.size()) + 1);
    result.keys.resize(size_t(rows.size()) * 16 + 64);
    result.offsets.push_back(0);
    for (const CSVRowPointer &row : rows) {
        const QStringView field = fieldForKey(*row, key);
        const size_t start = result.offsets.back();
        // A bounded room per key: ICU may touch all the capacity it is given.
        int32_t room = kKeyRoom;
        for (;;) {
            if (result.keys.size() < start + size_t(room))
                result.keys.resize(std::max(result.keys.size() * 2, start + size_t(room)));
            const int32_t needed = collator.getSortKey(reinterpret_cast<const UChar *>(field.utf16()),
                                                       int32_t(field.size()), result.keys.data() + start, room);
            if (needed <= room) {
                // The key ends with a zero byte, which compares below every
                // other key byte and so needs no keeping.
                result.offsets.push_back(start + size_t(std::max(needed - 1, 0)));
                break;
            }
            room = needed;
        }
    }
    return result;
}

} // namespace

CSVRowArray sortedRows(const CSVRowArray &rows, qint64 storageIndex, bool ascending, Order order, const QLocale &locale)
{
    const std::unique_ptr<icu::Collator> collator = makeCollator(locale, order);
    if (!collator || rows.size() < 2)
        return rows;
    const SortKeys keys = sortKeys(rows, storageIndex, *collator);
    std::vector<qsizetype> permutation(size_t(rows.size()));
    std::iota(permutation.begin(), permutation.end(), 0);
    // Descending reverses the comparison, not the result, so rows with equal
    // keys keep their storage order either way.
    std::stable_sort(permutation.begin(), permutation.end(), [&](qsizetype a, qsizetype b) {
        const int result = keys.compare(size_t(a), size_t(b));
        return ascending ? result < 0 : result > 0;
    });
    CSVRowArray sorted;
    sorted.reserve(rows.size());
    for (qsizetype index : permutation)
        sorted.append(rows.at(index));
    return sorted;
}

} // namespace CSVRowSorter
