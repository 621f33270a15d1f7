// QList::reserve() of Qt 6.4 does not throw when it cannot allocate: over a
// list that holds elements it copies them into nothing and crashes. Large
// reservations, where running out of memory is a real prospect, go through
// here instead and throw std::bad_alloc as every other allocation does; they
// also leave the address space's reserve free (AddressSpaceReserve.h).
#pragma once

#include "tabwright/platform/AddressSpaceReserve.h"

#include <QList>

#include <algorithm>
#include <new>
#include <utility>

namespace tabwright {

namespace CheckedReserve {

template<typename T>
void reserve(QList<T> &list, qsizetype size)
{
    // Room enough already; where elements were taken off the front, part of
    // it lies there, and appending moves them back or grows the list, both
    // checked.
    if (list.isDetached() && size <= list.capacity())
        return;
    AddressSpaceReserve::check(size_t(std::max(size, list.size())) * sizeof(T));
    // An empty list whose allocation fails is only left without room.
    QList<T> grown;
    grown.reserve(std::max(size, list.size()));
    if (grown.capacity() < size)
        throw std::bad_alloc();
    grown.append(std::move(list));
    list = std::move(grown);
}

} // namespace CheckedReserve

} // namespace tabwright
