/*
 * Builds the marker values, tests for sets and arrays, and implements isEqual, the equality that
 * observation and sets use. distinctUnion uses isEqual to keep a set's values distinct, and
 * VariantSet equality uses it to match elements. Both compare every pair, so their cost grows with
 * the square of the sizes.
 */
#include "tabwright/platform/KeyValueValues.h"

#include <QObject>

#include <algorithm>

namespace tabwright {

namespace {

bool isNumber(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool containsEqual(const QVariantList &values, const QVariant &value)
{
    return std::any_of(values.cbegin(), values.cend(),
                       [&value](const QVariant &each) { return KeyValue::isEqual(each, value); });
}

} // namespace

// For a set made by KeyValue::set there are no duplicates. Equal sizes plus each element found in
// the other then mean the same elements in any order, so {1, 2} equals {2, 1}.
bool VariantSet::operator==(const VariantSet &other) const
{
    if (values.size() != other.values.size())
        return false;
    return std::all_of(values.cbegin(), values.cend(),
                       [&other](const QVariant &value) { return containsEqual(other.values, value); });
}

namespace KeyValue {

bool isNumber(const QVariant &value)
{
    return tabwright::isNumber(value.metaType());
}


QVariant null()
{
    return QVariant::fromValue(NullValue{});
}

bool isNull(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<NullValue>();
}

QVariant noSelection()
{
    return QVariant::fromValue(NoSelectionMarker{});
}

bool isNoSelection(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<NoSelectionMarker>();
}

QVariant set(const QVariantList &values)
{
    return QVariant::fromValue(VariantSet{distinctUnion(values)});
}

bool isSet(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<VariantSet>();
}

bool isArray(const QVariant &value)
{
    // A QStringList counts as an array. toList turns it into a QVariantList of strings.
    return value.metaType() == QMetaType::fromType<QVariantList>()
        || value.metaType() == QMetaType::fromType<QStringList>();
}

QVariantList elements(const QVariant &value)
{
    if (isSet(value))
        return value.value<VariantSet>().values;
    if (isArray(value))
        return value.toList();
    return {};
}

QVariantList distinctUnion(const QVariantList &values)
{
    QVariantList distinct;
    distinct.reserve(values.size());
    // A value is kept only if nothing kept so far is isEqual to it. For example, [1, 1.0, "1"]
    // gives [1, "1"], because the number types compare across types but a text never equals a
    // number.
    for (const QVariant &value : values) {
        if (!containsEqual(distinct, value))
            distinct.append(value);
    }
    return distinct;
}

bool isEqual(const QVariant &a, const QVariant &b)
{
    // Nil equals only nil. The null object and the no-selection marker are valid variants, so they
    // never equal nil.
    if (isNil(a) || isNil(b))
        return isNil(a) && isNil(b);
    if (isSet(a) && isSet(b))
        return a.value<VariantSet>() == b.value<VariantSet>();
    // Lists compare element by element and in order, so a QStringList and a QVariantList holding
    // the same strings are equal.
    if (isArray(a) && isArray(b)) {
        const QVariantList left = a.toList(), right = b.toList();
        return left.size() == right.size()
            && std::equal(left.cbegin(), left.cend(), right.cbegin(), [](const QVariant &x, const QVariant &y) {
                   return isEqual(x, y);
               });
    }
    QObject *objectA = object(a);
    QObject *objectB = object(b);
    // An object pointer never equals a value that is not an object. Two pointers are equal when
    // they hold the same address, whatever class they declare.
    if (objectA || objectB)
        return objectA == objectB;
    if (a.metaType() == b.metaType())
        return a == b;
    // Numbers of different types reach here, for example an int and a double, and are compared by
    // QVariant.
    if (tabwright::isNumber(a.metaType()) && tabwright::isNumber(b.metaType()))
        return a == b;
    return false; // a text is never equal to a number
}

QObject *object(const QVariant &value)
{
    // The metatype flag test means only variants that hold a pointer to a QObject are read as one.
    if (!value.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return nullptr;
    return value.value<QObject *>();
}

QVariant fromObject(QObject *object)
{
    return object ? QVariant::fromValue(object) : QVariant();
}

} // namespace KeyValue

} // namespace tabwright
