// Equality lookups in a content array in constant time: the first position
// of an object equal to a given one, and how many equal objects the array
// holds. Objects are QVariants compared with ==; a QObject is equal only to
// itself. Built once per content array; the array must outlive the index.
#pragma once

#include <QHash>
#include <QList>
#include <QVariant>

class BRTCoverFlowContentIndex
{
public:
    BRTCoverFlowContentIndex() = default;
    explicit BRTCoverFlowContentIndex(const QVariantList &content);

    // The first position of an equal object, or -1.
    qsizetype indexOf(const QVariant &object) const;
    qsizetype count(const QVariant &object) const;
    bool contains(const QVariant &object) const { return indexOf(object) >= 0; }

    // A hash that equal objects share (unequal ones may share it too).
    static size_t hash(const QVariant &object);

private:
    struct Entry
    {
        qsizetype firstPosition;
        qsizetype count;
    };
    const Entry *find(const QVariant &object) const;

    const QVariantList *m_content = nullptr;
    QHash<size_t, QList<Entry>> m_buckets;
};
