// What the list helpers mean by an object, its identity and "nil": pointers
// (raw, std::shared_ptr, QSharedPointer, QPointer) are objects whose identity
// is the address they hold; an answer is nil when it is a null pointer, an
// empty std::optional or an invalid QVariant. Stateless templates.
#pragma once

#include <QPointer>
#include <QSharedPointer>
#include <QVariant>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace ObjectPointers {

template<class T> struct ObjectPointer : std::is_pointer<T> {};
template<class T> struct ObjectPointer<std::shared_ptr<T>> : std::true_type {};
template<class T> struct ObjectPointer<QSharedPointer<T>> : std::true_type {};
template<class T> struct ObjectPointer<QPointer<T>> : std::true_type {};

template<class T>
inline constexpr bool isObjectPointer = ObjectPointer<std::remove_cvref_t<T>>::value;

// The identity of the object `pointer` points to.
template<class P>
    requires isObjectPointer<P>
const void *address(const P &pointer)
{
    if constexpr (std::is_pointer_v<P>)
        return pointer;
    else
        return pointer.get();
}

// A null object pointer; plain values are never nil.
template<class T>
bool isNil(const T &object)
{
    if constexpr (isObjectPointer<T>)
        return address(object) == nullptr;
    else
        return false;
}

// An answer that stands for nil: a null pointer, no value or an invalid QVariant.
template<class R>
bool isNilAnswer(const R &answer)
{
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, QVariant>)
        return !answer.isValid();
    else if constexpr (requires { answer.has_value(); })
        return !answer.has_value();
    else
        return isNil(answer);
}

// The value of an answer that is not nil: what an optional holds, else itself.
template<class R>
decltype(auto) answerValue(R &&answer)
{
    if constexpr (requires { answer.has_value(); })
        return *std::forward<R>(answer);
    else
        return std::forward<R>(answer);
}

} // namespace ObjectPointers
