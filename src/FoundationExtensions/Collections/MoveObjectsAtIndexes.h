// Moving a set of list entries to a drop position, as a list view's drag and
// drop reorders them: the entries at the indexes are taken out and put back,
// in their order, at the gap the user dropped them on. Stateless functions;
// the list stays owned by the caller.
#pragma once

#include "tabwright/platform/IndexSet.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QtGlobal>

#include <algorithm>
#include <utility>

// The drop gap `dropIndex` names a position in the list before the move; once
// the moved entries are out, every one of them that stood before the gap
// (from the first moved index on) shifts it down by one. Negative counts as 0.
inline qint64 dropIndexAfterRemovingIndexes(const tabwright::IndexSet &moved, qint64 dropIndex)
{
    if (!moved.isEmpty() && moved.firstIndex() < dropIndex)
        dropIndex -= moved.countOfIndexesInRange({moved.firstIndex(), dropIndex - moved.firstIndex()});
    return std::max<qint64>(dropIndex, 0);
}

// Moves the entries of `list` at `indexes` to the gap `dropIndex` (0 ... size).
// A gap past the end puts them last. An index outside the list is a
// programmer error ("NSRangeException") and leaves the list unchanged.
template <typename List>
void moveObjectsAtIndexesToIndex(List &list, const tabwright::IndexSet &indexes, qint64 dropIndex)
{
    if (indexes.isEmpty())
        return;
    if (indexes.lastIndex() >= qint64(list.size()))
        tabwright::ProgrammerError::raise(QStringLiteral("NSRangeException"),
                               QStringLiteral("index %1 beyond bounds [0 .. %2]")
                                   .arg(indexes.lastIndex())
                                   .arg(qint64(list.size()) - 1));

    List taken;
    List kept;
    taken.reserve(indexes.count());
    kept.reserve(list.size() - indexes.count());
    qint64 next = 0;
    for (const tabwright::IndexRange &range : indexes.ranges()) {
        for (; next < range.location; ++next)
            kept.push_back(std::move(list[next]));
        for (; next < range.end(); ++next)
            taken.push_back(std::move(list[next]));
    }
    for (; next < qint64(list.size()); ++next)
        kept.push_back(std::move(list[next]));

    const qint64 target = std::min<qint64>(dropIndexAfterRemovingIndexes(indexes, dropIndex), kept.size());
    list.clear();
    list.reserve(kept.size() + taken.size());
    for (qint64 i = 0; i < target; ++i)
        list.push_back(std::move(kept[i]));
    for (auto &entry : taken)
        list.push_back(std::move(entry));
    for (qint64 i = target; i < qint64(kept.size()); ++i)
        list.push_back(std::move(kept[i]));
}
