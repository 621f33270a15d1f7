// The values that flow through key-value coding, observation and bindings.
// Every value is a QVariant: nil is an invalid variant, the null object and
// the no-selection marker are variants of their own marker types, an array is
// a QVariantList, and a set is a de-duplicated list marked as a set. Model
// objects are QObject pointers and compare by address.
#pragma once

#include <QMetaType>
#include <QVariant>
#include <QVariantList>

namespace tabwright {

// The null object: a value that says "nothing" but, unlike nil, is an object.
struct NullValue
{
    bool operator==(const NullValue &) const { return true; }
};

// What a controller's selection answers when nothing is selected.
struct NoSelectionMarker
{
    bool operator==(const NoSelectionMarker &) const { return true; }
};

// An unordered collection without duplicates (by QVariant equality). The
// order of `values` is the order of first insertion; equality ignores it.
struct VariantSet
{
    QVariantList values;
    bool operator==(const VariantSet &other) const;
};

namespace KeyValue {

inline bool isNil(const QVariant &value) { return !value.isValid(); }

QVariant null();
bool isNull(const QVariant &value);
// Nil or the null object.
inline bool isNilOrNull(const QVariant &value) { return isNil(value) || isNull(value); }

QVariant noSelection();
bool isNoSelection(const QVariant &value);

// A set of `values`, duplicates dropped.
QVariant set(const QVariantList &values);
bool isSet(const QVariant &value);
// A plain list (not a set).
bool isArray(const QVariant &value);
// A list or a set.
inline bool isCollection(const QVariant &value) { return isArray(value) || isSet(value); }
// The elements of a list or set; empty for anything else.
QVariantList elements(const QVariant &value);

// The elements of `values` with duplicates dropped, in order of first
// appearance; collections among them are not flattened.
QVariantList distinctUnion(const QVariantList &values);

// A number (a boolean counts as one).
bool isNumber(const QVariant &value);

// Equality as the layer compares: QVariant equality, so numbers compare
// across types, objects by address, and sets ignore order.
bool isEqual(const QVariant &a, const QVariant &b);

// A QObject held in a value; null for anything else.
QObject *object(const QVariant &value);
QVariant fromObject(QObject *object);

} // namespace KeyValue

} // namespace tabwright

Q_DECLARE_METATYPE(tabwright::NullValue)
Q_DECLARE_METATYPE(tabwright::NoSelectionMarker)
Q_DECLARE_METATYPE(tabwright::VariantSet)
