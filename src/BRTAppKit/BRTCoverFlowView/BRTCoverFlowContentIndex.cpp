#include "BRTCoverFlowContentIndex.h"

#include <QImage>
#include <QObject>
#include <QPixmap>

BRTCoverFlowContentIndex::BRTCoverFlowContentIndex(const QVariantList &content)
    : m_content(&content)
{
    m_buckets.reserve(content.size());
    for (qsizetype i = 0; i < content.size(); ++i) {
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

size_t BRTCoverFlowContentIndex::hash(const QVariant &object)
{
    const QMetaType type = object.metaType();
    if (type.flags().testFlag(QMetaType::PointerToQObject))
        return qHash(object.value<QObject *>());
    switch (type.id()) {
    case QMetaType::QString:
        return qHash(object.toString());
    case QMetaType::QByteArray:
        return qHash(object.toByteArray());
    case QMetaType::QImage: {
        const QImage image = object.value<QImage>();
        return qHashMulti(0, image.width(), image.height());
    }
    case QMetaType::QPixmap: {
        const QPixmap pixmap = object.value<QPixmap>();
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
        return qHash(type.id());
    }
}
