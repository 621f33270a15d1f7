/*
 * Looks up keys and dotted key paths in QObjects, maps and collections, and writes values through
 * them. valueForKey does one lookup step. A collection applies the step to each of its elements, a
 * map gives its entry, and an object answers a KeyValueObservable's custom keys before its
 * declared or dynamic properties. valueForKeyPath repeats that step over the dot-separated keys.
 * setValueForKeyPath follows every key but the last to an object and passes the last key to
 * setValueForKey. An unknown key goes to ProgrammerError::raise, with one of two reason formats.
 */
#include "tabwright/platform/KeyValueCoding.h"

#include "tabwright/platform/ProgrammerError.h"

#include <QDebug>
#include <QMetaProperty>
#include <QVariantMap>

namespace tabwright {

namespace {

const KeyValueObservable *observable(const QObject *object)
{
    return qobject_cast<const KeyValueObservable *>(object);
}

bool hasProperty(const QObject *object, const QByteArray &name)
{
    return object->metaObject()->indexOfProperty(name.constData()) >= 0
        || object->dynamicPropertyNames().contains(name);
}

QString className(const QObject *object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

// A variant holding a QObject pointer of any class is read as QObject *.
QVariant normalized(const QVariant &value)
{
    if (QObject *object = KeyValue::object(value))
        return KeyValue::fromObject(object);
    return value;
}

} // namespace

// These defaults answer no key, so a KeyValueObservable that overrides nothing uses its properties
// alone.
bool KeyValueObservable::hasCustomKey(const QString &) const
{
    return false;
}

QVariant KeyValueObservable::customValueForKey(const QString &) const
{
    return {};
}

bool KeyValueObservable::setCustomValueForKey(const QVariant &, const QString &)
{
    return false;
}

void KeyValueObservable::connectCustomKeyObserver(const QString &, QObject *, const QMetaMethod &,
                                                  QList<QMetaObject::Connection> &) const
{
}

namespace KeyValueCoding {

void raiseUndefinedKey(QStringView className, QStringView key)
{
    ProgrammerError::raise(QStringLiteral("KVO/Undefined Key"),
                           QStringLiteral("%1 KVO/Undefined Key: %2").arg(className, key));
}

void raiseUnknownKey(QStringView className, QStringView key)
{
    ProgrammerError::raise(QStringLiteral("NSUnknownKeyException"),
                           QStringLiteral("%1 is not key value coding-compliant for the key %2").arg(className, key));
}

bool hasKey(const QObject *object, QStringView key)
{
    // "self" is a key of every object, and it is checked before custom keys and properties.
    if (key == u"self")
        return true;
    if (const KeyValueObservable *custom = observable(object); custom && custom->hasCustomKey(key.toString()))
        return true;
    return hasProperty(object, key.toUtf8());
}

QVariant valueForKey(const QVariant &target, QStringView key)
{
    // Each element gets its own lookup, and nested collections recurse. A set's results go through
    // KeyValue::set, so equal results merge. If three elements answer 1, 1 and 2, a set gives {1,
    // 2} but a list gives [1, 1, 2].
    if (KeyValue::isCollection(target)) {
        QVariantList results;
        const QVariantList elements = KeyValue::elements(target);
        results.reserve(elements.size());
        for (const QVariant &element : elements)
            results.append(valueForKey(element, key));
        return KeyValue::isSet(target) ? KeyValue::set(results) : QVariant(results);
    }
    if (target.metaType() == QMetaType::fromType<QVariantMap>())
        return key == u"self" ? target : target.toMap().value(key.toString());
    QObject *object = KeyValue::object(target);
    // Nil, the null object, numbers and texts are not QObject pointers, so they answer nil.
    if (!object)
        return {};
    if (key == u"self")
        return KeyValue::fromObject(object);
    const QString name = key.toString();
    // A custom key wins over a property of the same name.
    if (const KeyValueObservable *custom = observable(object); custom && custom->hasCustomKey(name))
        return custom->customValueForKey(name);
    const QByteArray utf8 = name.toUtf8();
    // raiseUndefinedKey is declared noreturn, so the property is read only for a key the object
    // has.
    if (!hasProperty(object, utf8))
        raiseUndefinedKey(className(object), key);
    return normalized(object->property(utf8.constData()));
}

QVariant valueForKeyPath(const QVariant &target, QStringView keyPath)
{
    QVariant value = target;
    // The split keeps empty parts, so "a..b" or a trailing dot looks up an empty key. Once a step
    // gives nil, each later step also gives nil, without raising.
    for (QStringView key : keyPath.split(u'.'))
        value = valueForKey(value, key);
    return value;
}

QVariant valueForKeyPath(QObject *object, QStringView keyPath)
{
    return valueForKeyPath(KeyValue::fromObject(object), keyPath);
}

bool setValueForKey(QObject *object, const QVariant &value, QStringView key)
{
    const QString name = key.toString();
    // A custom key is set by the observable alone, and its answer is returned unchanged.
    if (auto *custom = qobject_cast<KeyValueObservable *>(object); custom && custom->hasCustomKey(name))
        return custom->setCustomValueForKey(value, name);
    const QByteArray utf8 = name.toUtf8();
    if (!hasProperty(object, utf8))
        raiseUnknownKey(className(object), key);
    // hasProperty has passed at this point, so a negative index means the key is a dynamic
    // property.
    const int index = object->metaObject()->indexOfProperty(utf8.constData());
    if (index < 0) {
        object->setProperty(utf8.constData(), value); // a dynamic property takes anything
        return true;
    }
    // write answers false when the variant cannot be converted to the property's type, or when the
    // property cannot be written. Either way the old value stays and the warning below is logged.
    if (object->metaObject()->property(index).write(object, value))
        return true;
    qWarning().noquote() << QStringLiteral("%1: the key \"%2\" cannot take a value of type %3; it keeps its value")
                                .arg(className(object), name, QString::fromLatin1(value.typeName()));
    return false;
}

bool setValueForKeyPath(QObject *object, const QVariant &value, QStringView keyPath)
{
    // split always returns at least one part, even for an empty path, so keys.last() below exists.
    const QList<QStringView> keys = keyPath.split(u'.');
    for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
        // A "self" component leaves the object as it is, so "self.name" sets name on the object
        // itself.
        if (keys[i] == u"self")
            continue;
        if (!hasKey(object, keys[i]))
            raiseUndefinedKey(className(object), keys[i]);
        // If an intermediate value is nil or not an object, the method answers false and writes
        // nothing.
        object = KeyValue::object(valueForKey(KeyValue::fromObject(object), keys[i]));
        if (!object)
            return false;
    }
    return setValueForKey(object, value, keys.last());
}

} // namespace KeyValueCoding

} // namespace tabwright
