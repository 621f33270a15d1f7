/*
 * Counts and locates equal values in a QVariantList by grouping them under hash(). The constructor
 * walks the list once and gives each distinct value one entry holding its first position and its
 * number of occurrences. find() then scans only the bucket for the asked value's hash, comparing
 * it with the list element at each entry's first position.
 */
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowContentIndex.h"

#include <QImage>
#include <QObject>
#include <QPixmap>

BRTCoverFlowContentIndex::BRTCoverFlowContentIndex(const QVariantList &content)
    : m_content(&content)
{
    m_buckets.reserve(content.size());
    for (qsizetype i = 0; i < content.size(); ++i) {
        // Within a bucket, values are told apart with QVariant ==, so a hash collision only means
        // a shared bucket. Walking upward keeps the earliest position: for [a, b, a] the entries
        // are a {0, 2} and b {1, 1}.
        QList<Entry> &bucket = m_buckets[hash(content.at(i))];
        auto equal = std::find_if(bucket.begin(), bucket.end(),
                                  [&](const Entry &e) { return content.at(e.firstPosition) == content.at(i); });
        if (equal != bucket.end())
            ++equal->count;
        else
            bucket.append({i, 1});
    }
}

const BRTCoverFlowContentIndex::Entry *BRTCoverFlowContentIndex::find(const QVariant &object) const
{
    // A default-built index has no list and finds nothing.
    if (!m_content)
        return nullptr;
    const auto bucket = m_buckets.constFind(hash(object));
    if (bucket == m_buckets.cend())
        return nullptr;
    for (const Entry &entry : *bucket) {
        if (m_content->at(entry.firstPosition) == object)
            return &entry;
    }
    return nullptr;
}

qsizetype BRTCoverFlowContentIndex::indexOf(const QVariant &object) const
{
    const Entry *entry = find(object);
    return entry ? entry->firstPosition : -1;
}

qsizetype BRTCoverFlowContentIndex::count(const QVariant &object) const
{
    const Entry *entry = find(object);
    return entry ? entry->count : 0;
}

namespace {

// Encoded pictures are large and share their headers: the size and samples
// from the start, the middle and the end are hashed rather than every byte.
size_t hashOfSamples(const QByteArray &bytes)
{
    constexpr qsizetype Sample = 256;
    // Above 768 bytes, only the length and three 256-byte samples are hashed. For 1000 bytes the
    // samples are [0, 256), [372, 628) and [744, 1000).
    if (bytes.size() <= 3 * Sample)
        return qHash(bytes);
    const QByteArrayView view(bytes);
    return qHashMulti(bytes.size(), view.first(Sample), view.sliced(bytes.size() / 2 - Sample / 2, Sample),
                      view.last(Sample));
}

} // namespace

size_t BRTCoverFlowContentIndex::hash(const QVariant &object)
{
    const QMetaType type = object.metaType();
    // QObjects hash by pointer, in line with their identity-only equality.
    if (type.flags().testFlag(QMetaType::PointerToQObject))
        return qHash(object.value<QObject *>());
    switch (type.id()) {
    case QMetaType::QString:
        return qHash(object.toString());
    case QMetaType::QByteArray:
        return hashOfSamples(object.toByteArray());
    case QMetaType::QImage: {
        // Images compare pixel by pixel whatever their formats: a few pixels
        // tell most apart.
        const QImage image = object.value<QImage>();
        // A null image hashes by its size alone. Otherwise four pixels are folded in; for a 9 x 8
        // image they are (0,0), (4,4), (3,2) and (8,7).
        size_t seed = qHashMulti(0, image.width(), image.height());
        if (!image.isNull()) {
            for (const QPoint &at : {QPoint(0, 0), QPoint(image.width() / 2, image.height() / 2),
                                     QPoint(image.width() / 3, image.height() / 4), QPoint(image.width() - 1, image.height() - 1)})
                seed = qHashMulti(seed, image.pixel(at));
        }
        return seed;
    }
    case QMetaType::QPixmap: {
        const QPixmap pixmap = object.value<QPixmap>();
        // Pixmaps hash by size only, so pixmaps of one size share a bucket and == tells them
        // apart.
        return qHashMulti(0, pixmap.width(), pixmap.height());
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        // Numbers of different types compare by value.
        return qHash(object.toDouble());
    default:
        // All values of any other one type share a single bucket, where lookups compare them one
        // by one.
        return qHash(type.id());
    }
}
