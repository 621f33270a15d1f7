// Key-value coding over Qt's property system: a key names a property of a
// QObject (declared or dynamic), a key path joins keys with dots, and the key
// "self" names the object itself. A key path applied to a list (or set) is
// applied to every element and answers the list of the results. Objects whose
// keys are not properties (a controller's selection) derive from
// KeyValueObservable and answer them themselves.
#pragma once

#include "tabwright/platform/KeyValueValues.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

namespace tabwright {

// What changed under an observed key. A setting replaces the whole value; the
// other kinds name the affected indexes of a list, ascending (a removal by the
// positions before the removal), with the affected elements as old and new
// values (lists).
struct KeyValueChange
{
    enum Kind { Setting = 1, Insertion = 2, Removal = 3, Replacement = 4 };

    Kind kind = Setting;
    QList<qsizetype> indexes;
    QVariant oldValue;
    QVariant newValue;
};

// An object that announces its changes per key, for keys that have no notify
// signal or whose changes carry more than a new value (insertions into a list).
class KeyValueObservable : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Keys this object answers beyond its properties. The defaults know none.
    virtual bool hasCustomKey(const QString &key) const;
    virtual QVariant customValueForKey(const QString &key) const;
    // Answers whether the value was taken.
    virtual bool setCustomValueForKey(const QVariant &value, const QString &key);
    // Connects to `receiver`'s `slot` whatever signals announce a change under
    // a custom key (beyond keyValueChanged). The default connects nothing.
    virtual void connectCustomKeyObserver(const QString &key, QObject *receiver, const QMetaMethod &slot,
                                          QList<QMetaObject::Connection> &connections) const;

signals:
    // An empty key means that any key may have changed.
    void keyValueChanged(const QString &key, const KeyValueChange &change);
};

namespace KeyValueCoding {

// Raises "KVO/Undefined Key" with the reason "<className> KVO/Undefined Key: <key>".
[[noreturn]] void raiseUndefinedKey(QStringView className, QStringView key);
// Raises "NSUnknownKeyException": "<className> is not key value coding-compliant for the key <key>".
[[noreturn]] void raiseUnknownKey(QStringView className, QStringView key);

bool hasKey(const QObject *object, QStringView key);

// The value under `key` of `target`: an object's property (an unknown key
// raises "KVO/Undefined Key"), each element's for a list or set, the entry of
// a map; nil for nil, the null object and other values.
QVariant valueForKey(const QVariant &target, QStringView key);
QVariant valueForKeyPath(const QVariant &target, QStringView keyPath);
QVariant valueForKeyPath(QObject *object, QStringView keyPath);

// Sets `value` under `key` of `object`. A value that the property's type
// cannot take is not written: the property keeps its value, a line is logged
// and false answered. An unknown key raises "NSUnknownKeyException".
bool setValueForKey(QObject *object, const QVariant &value, QStringView key);
// Every component but the last names a property holding a QObject; an unknown
// one raises "KVO/Undefined Key". Setting through a nil object does nothing.
bool setValueForKeyPath(QObject *object, const QVariant &value, QStringView keyPath);

} // namespace KeyValueCoding

} // namespace tabwright

Q_DECLARE_METATYPE(tabwright::KeyValueChange)
