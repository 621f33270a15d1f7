// Helpers for mutable lists of objects (QList or std::vector): add unless
// present, insert a run, remove by identity, replace a range by a transform
// with all-or-nothing failure, reverse in place. Also brings in the row key
// lookups of the same category (BRTRowKey.h).
//
// Elements that are pointers (raw, std::shared_ptr, QSharedPointer,
// QPointer) are objects: null is "nil", equality compares the objects
// pointed to when they can be compared, identity compares the pointers.
// Plain values have no nil and no identity other than equality.
#pragma once

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTRowKey.h"
#include "tabwright/FoundationExtensions/ObjectExtensions/ObjectPointers.h"

#include "tabwright/platform/ProgrammerError.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

namespace BRTNSMutableArray_Extension {

namespace detail {

using ObjectPointers::address;
using ObjectPointers::isNil;
using ObjectPointers::isObjectPointer;

template<class T>
bool isEqualObject(const T &a, const T &b)
{
    if constexpr (isObjectPointer<T>) {
        if (address(a) == address(b))
            return true;
        if constexpr (std::equality_comparable<std::remove_cvref_t<decltype(*a)>>)
            return !isNil(a) && !isNil(b) && *a == *b;
        else
            return false;
    } else {
        return a == b;
    }
}

template<class T>
bool isIdenticalObject(const T &a, const T &b)
{
    if constexpr (isObjectPointer<T>)
        return address(a) == address(b);
    else
        return a == b;
}

[[noreturn]] void raiseIndexBeyondBounds(qsizetype index, qsizetype count);
[[noreturn]] void raiseRangeBeyondBounds(qsizetype location, qsizetype length, qsizetype count);
[[noreturn]] void raiseNilResult(qsizetype index, QStringView transformName);

} // namespace detail

template<class List>
concept MutableArray = requires(List &list, typename List::value_type value) {
    list.push_back(value);
    { list.size() } -> std::convertible_to<qsizetype>;
    list.begin();
    list.erase(list.begin(), list.end());
};

// Appends `object` unless it is nil or an equal object is already present.
template<MutableArray List>
void addObjectIfAbsent(List &self, const typename List::value_type &object)
{
    if (detail::isNil(object))
        return;
    const auto equal = [&](const auto &element) { return detail::isEqualObject(element, object); };
    if (std::none_of(self.begin(), self.end(), equal))
        self.push_back(object);
}

template<MutableArray List, std::ranges::input_range Objects>
void addObjectsFromArrayIfAbsent(List &self, const Objects &objects)
{
    if (static_cast<const void *>(&self) == static_cast<const void *>(&objects))
        return; // every element is present already
    for (const auto &object : objects)
        addObjectIfAbsent(self, object);
}

// Inserts all `objects` before `index`, in their order; `index` may be the
// count (appends). An index beyond the count raises NSRangeException.
template<MutableArray List, std::ranges::sized_range Objects>
void insertObjectsFromArrayAtIndex(List &self, const Objects &objects, qsizetype index)
{
    const qsizetype count = self.size();
    if (index < 0 || index > count)
        detail::raiseIndexBeyondBounds(index, count);
    if (static_cast<const void *>(&self) == static_cast<const void *>(&objects)) {
        const List copy = self;
        insertObjectsFromArrayAtIndex(self, copy, index);
        return;
    }
    const qsizetype added = std::ranges::size(objects);
    if (added == 0)
        return;
    self.reserve(count + added);
    for (const auto &object : objects)
        self.push_back(object);
    std::rotate(self.begin() + index, self.begin() + count, self.end());
}

// Removes every occurrence of each object of `objects`, matched by identity.
template<MutableArray List, std::ranges::input_range Objects>
void removeIdenticalObjectsFromArray(List &self, const Objects &objects)
{
    using T = typename List::value_type;
    const auto removeListed = [&self](const auto &listed) {
        self.erase(std::remove_if(self.begin(), self.end(), listed), self.end());
    };
    if constexpr (detail::isObjectPointer<T>) {
        QSet<const void *> addresses;
        for (const auto &object : objects)
            addresses.insert(detail::address(object));
        removeListed([&](const T &element) { return addresses.contains(detail::address(element)); });
    } else {
        const std::vector<T> values(std::ranges::begin(objects), std::ranges::end(objects));
        removeListed([&](const T &element) { return std::find(values.begin(), values.end(), element) != values.end(); });
    }
}

// Appends every member of `set` in the set's own iteration order.
template<MutableArray List, std::ranges::input_range Set>
void addObjectsFromSet(List &self, const Set &set)
{
    for (const auto &object : set)
        self.push_back(object);
}

// Replaces each element of [location, location + length) by `transform`
// applied to it, all at once after every result is known. A nil result
// (null pointer, empty optional, invalid QVariant) is logged and fails the whole call; on any
// exception the list is left unchanged and the exception passes on.
// `transformName` names the transform in the log.
template<MutableArray List, class Transform>
void replaceObjectsInRangeByApplyingSelector(List &self, qsizetype location, qsizetype length,
                                             Transform &&transform, QStringView transformName)
{
    using T = typename List::value_type;
    const qsizetype count = self.size();
    if (location < 0 || length < 0 || location > count || length > count - location)
        detail::raiseRangeBeyondBounds(location, length, count);
    std::vector<T> results;
    results.reserve(length);
    for (qsizetype i = location; i < location + length; ++i) {
        auto result = std::invoke(transform, std::as_const(self[i]));
        if (ObjectPointers::isNilAnswer(result))
            detail::raiseNilResult(i, transformName);
        results.push_back(ObjectPointers::answerValue(std::move(result)));
    }
    std::move(results.begin(), results.end(), self.begin() + location);
}

// Reverses the order in place.
template<MutableArray List>
void reverse(List &self)
{
    const qsizetype count = self.size();
    for (qsizetype i = 0; i < count / 2; ++i)
        std::swap(self[i], self[count - 1 - i]);
}

} // namespace BRTNSMutableArray_Extension
