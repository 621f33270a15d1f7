// Selection, search, identity and transformation helpers on lists. Every
// helper leaves its list unchanged and answers a new value.
//
// Identity means the very same object: it applies to lists of raw or shared
// pointers and compares addresses. Equality is the element type's ==.
// Where an element is asked something (a "selector"), the helpers take any
// callable, a member function pointer included, invoked with the element
// first. An answer is "nil" when it is a null pointer, an empty
// std::optional or an invalid QVariant.
#pragma once

#include "tabwright/platform/DecimalNumber.h"
#include "tabwright/platform/Foundation.h"
#include "tabwright/platform/IndexSet.h"
#include "tabwright/FoundationExtensions/ObjectExtensions/ObjectPointers.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <concepts>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace BRTNSArray_Extension {

namespace detail {

// The type of a non-nil answer of type R.
template <typename R>
using ValueType = std::remove_cvref_t<decltype(ObjectPointers::answerValue(std::declval<const R &>()))>;

} // namespace detail

// Elements that have an identity (pointers).
template <typename T>
concept Identifiable = requires(const T &element) {
    { ObjectPointers::address(element) } -> std::convertible_to<const void *>;
};

// ---- Used throughout the application --------------------------------------

// The elements at `indexes`, ascending. An index beyond the end is a
// programmer error ("NSRangeException"). Copies range by range.
template <typename T>
QList<T> arrayFromIndexes(const QList<T> &self, const tabwright::IndexSet &indexes)
{
    if (!indexes.isEmpty() && indexes.lastIndex() >= self.size())
        tabwright::ProgrammerError::raise(QStringLiteral("NSRangeException"),
                               QStringLiteral("index %1 beyond bounds of a list of %2 elements")
                                   .arg(indexes.lastIndex())
                                   .arg(self.size()));
    QList<T> result;
    result.reserve(indexes.count());
    for (const tabwright::IndexRange &range : indexes.ranges())
        std::copy(self.cbegin() + range.location, self.cbegin() + range.end(), std::back_inserter(result));
    return result;
}

template <typename T>
QList<T> reversedArray(const QList<T> &self)
{
    return QList<T>(self.crbegin(), self.crend());
}

// The first index of each of `objects` found in `self` by identity; objects
// not found are skipped. One pass over `self` with a binary search per
// element, whatever the number of objects.
template <Identifiable T, Identifiable U>
tabwright::IndexSet indexSetForObjects(const QList<T> &self, const QList<U> &objects)
{
    std::vector<const void *> wanted;
    wanted.reserve(objects.size());
    for (const U &object : objects)
        wanted.push_back(ObjectPointers::address(object));
    std::sort(wanted.begin(), wanted.end(), std::less<>()); // a total order on addresses
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    std::vector<bool> found(wanted.size());
    std::size_t remaining = wanted.size();
    tabwright::IndexSet result;
    for (qsizetype index = 0; index < self.size() && remaining > 0; ++index) {
        const void *identity = ObjectPointers::address(self.at(index));
        const auto at = std::lower_bound(wanted.cbegin(), wanted.cend(), identity, std::less<>());
        if (at == wanted.cend() || *at != identity || found[at - wanted.cbegin()])
            continue;
        found[at - wanted.cbegin()] = true;
        --remaining;
        result.addIndex(index); // ascending, so every add extends the last range
    }
    return result;
}

template <Identifiable T, Identifiable U>
bool containsObjectIdenticalTo(const QList<T> &self, const U &object)
{
    const void *identity = ObjectPointers::address(object);
    return std::any_of(self.cbegin(), self.cend(),
                       [identity](const T &element) { return ObjectPointers::address(element) == identity; });
}

// The elements that are a `Class` or of a subclass of it, in order.
template <typename Class, typename T>
QList<Class *> arrayWithObjectsOfClass(const QList<T *> &self)
{
    QList<Class *> result;
    for (T *element : self)
        if (auto *object = dynamic_cast<Class *>(element))
            result.append(object);
    return result;
}

// The elements whose answer to `key` equals `object`, in order; a nil
// `object` matches nothing, not even nil answers.
template <typename T, typename Key, typename V>
QList<T> arrayFromArrayForKeyMatching(const QList<T> &array, Key key, const V &object)
{
    QList<T> result;
    if (ObjectPointers::isNilAnswer(object))
        return result;
    for (const T &element : array)
        if (object == std::invoke(key, element))
            result.append(element);
    return result;
}

// Element 0, or a default-made element (null for pointers) when empty.
template <typename T>
T firstObject(const QList<T> &self)
{
    return self.isEmpty() ? T{} : self.first();
}

// The first element that is a type identifier conforming to `type`; a null
// string when none does.
QString UTIConformsTo(const QVariantList &self, const QString &type);
QString UTIConformsTo(const QStringList &self, const QString &type);

// ---- Complete set ---------------------------------------------------------

// A key path is a key that may reach through several objects: any callable.
template <typename T, typename KeyPath, typename V>
QList<T> arrayFromArrayForKeyPathMatching(const QList<T> &array, KeyPath keyPath, const V &object)
{
    return arrayFromArrayForKeyMatching(array, keyPath, object);
}

// The elements whose answer at `keyPath` is not nil.
template <typename T, typename KeyPath>
QList<T> arrayFromArrayForKeyPath(const QList<T> &array, KeyPath keyPath)
{
    QList<T> result;
    for (const T &element : array)
        if (!ObjectPointers::isNilAnswer(std::invoke(keyPath, element)))
            result.append(element);
    return result;
}

template <typename T>
T anyObject(const QList<T> &self)
{
    return firstObject(self);
}

// Index of the first string element equal to `string` (to its `range` when
// given), compared with `caseSensitivity`; non-string elements are skipped.
// NotFound when none.
qint64 indexOfString(const QVariantList &self, const QString &string,
                     Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive,
                     std::optional<tabwright::IndexRange> range = std::nullopt);
qint64 indexOfString(const QStringList &self, const QString &string,
                     Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive,
                     std::optional<tabwright::IndexRange> range = std::nullopt);

// "a, b, c"
QString componentsJoinedByComma(const QStringList &self);
// "", "a", "a and b", "a, b, and c"
QString componentsJoinedByCommaAndAnd(const QStringList &self);

template <typename T, typename F, typename A, typename B>
void makeObjectsPerformSelectorWithObjectWithObject(const QList<T> &self, F selector, const A &first, const B &second)
{
    for (const T &element : self)
        std::invoke(selector, element, first, second);
}

template <typename T, typename F>
void makeObjectsPerformSelectorWithBool(const QList<T> &self, F selector, bool flag)
{
    for (const T &element : self)
        std::invoke(selector, element, flag);
}

// The decimal sum of the non-nil answers (decimal numbers, whole numbers or
// doubles, each read as its shortest decimal text), added from the last
// element to the first.
template <typename T, typename F>
tabwright::DecimalNumber decimalNumberSumForSelector(const QList<T> &self, F selector)
{
    tabwright::DecimalNumber sum;
    for (auto it = self.crbegin(); it != self.crend(); ++it) {
        const auto answer = std::invoke(selector, *it);
        if (ObjectPointers::isNilAnswer(answer))
            continue;
        const auto &value = ObjectPointers::answerValue(answer);
        using V = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_floating_point_v<V>)
            sum += tabwright::DecimalNumber::fromDouble(value);
        else if constexpr (std::is_unsigned_v<V>)
            sum += *tabwright::DecimalNumber::fromString(QString::number(value));
        else if constexpr (std::is_integral_v<V>)
            sum += tabwright::DecimalNumber(qint64(value));
        else
            sum += tabwright::DecimalNumber(value);
    }
    return sum;
}

// "0. first", "1. second", ...: each element's index and its description.
template <typename T, typename F>
QStringList numberedArrayDescribedBySelector(const QList<T> &self, F selector)
{
    QStringList result;
    result.reserve(self.size());
    for (qsizetype index = 0; index < self.size(); ++index)
        result.append(QStringLiteral("%1. %2").arg(index).arg(QString(std::invoke(selector, self.at(index)))));
    return result;
}

template <typename T>
QList<T> arrayByRemovingObject(const QList<T> &self, const T &object)
{
    QList<T> result = self;
    result.removeAll(object);
    return result;
}

// Without the occurrences of that very object.
template <Identifiable T, Identifiable U>
QList<T> arrayByRemovingObjectIdenticalTo(const QList<T> &self, const U &object)
{
    const void *identity = ObjectPointers::address(object);
    QList<T> result = self;
    result.removeIf([identity](const T &element) { return ObjectPointers::address(element) == identity; });
    return result;
}

// Each element under its non-nil answer; a later element wins a shared key.
template <typename T, typename F, typename... Object>
auto indexBySelector(const QList<T> &self, F selector, const Object &...object)
{
    using Answer = decltype(std::invoke(selector, self.first(), object...));
    QHash<detail::ValueType<Answer>, T> result;
    for (const T &element : self) {
        const Answer answer = std::invoke(selector, element, object...);
        if (!ObjectPointers::isNilAnswer(answer))
            result.insert(ObjectPointers::answerValue(answer), element);
    }
    return result;
}

// The non-nil answers, in order.
template <typename T, typename F, typename... Object>
auto arrayByPerformingSelector(const QList<T> &self, F selector, const Object &...object)
{
    using Answer = decltype(std::invoke(selector, self.first(), object...));
    QList<detail::ValueType<Answer>> result;
    for (const T &element : self) {
        const Answer answer = std::invoke(selector, element, object...);
        if (!ObjectPointers::isNilAnswer(answer))
            result.append(ObjectPointers::answerValue(answer));
    }
    return result;
}

template <typename T, typename F>
auto setByPerformingSelector(const QList<T> &self, F selector)
{
    const auto answers = arrayByPerformingSelector(self, selector);
    return QSet<typename decltype(answers)::value_type>(answers.cbegin(), answers.cend());
}

// Lists, maps and the values in them share their data until written, so a
// plain copy already behaves as a deep mutable copy.
inline QVariantList deepMutableCopy(const QVariantList &self) { return self; }

// Answers the replacement of an element, or nullopt to keep (a deep copy of)
// the element; nested lists and maps are copied with the same function.
using ReplacementFunction = std::function<std::optional<QVariant>(const QVariant &element)>;
QVariantList deepCopyWithReplacementFunction(const QVariantList &self, const ReplacementFunction &function);

// Same length and the very same object at every index.
template <Identifiable T, Identifiable U>
bool isIdenticalToArray(const QList<T> &self, const QList<U> &other)
{
    if (self.size() != other.size())
        return false;
    for (qsizetype index = self.size() - 1; index >= 0; --index)
        if (ObjectPointers::address(self.at(index)) != ObjectPointers::address(other.at(index)))
            return false;
    return true;
}

// Whether `other`'s objects occur in `self` in the same order, by identity,
// not necessarily next to each other.
template <Identifiable T, Identifiable U>
bool containsObjectsInOrder(const QList<T> &self, const QList<U> &other)
{
    qsizetype found = 0;
    for (qsizetype index = 0; index < self.size() && found < other.size(); ++index)
        if (ObjectPointers::address(self.at(index)) == ObjectPointers::address(other.at(found)))
            ++found;
    return found == other.size();
}

bool containsUTIConformsTo(const QVariantList &self, const QString &type);
bool containsUTIConformsTo(const QStringList &self, const QString &type);

} // namespace BRTNSArray_Extension
