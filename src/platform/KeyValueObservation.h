// Observation of a key path: the notify signal of every property on the path
// is connected (and connected again to the new objects when an object on the
// path is replaced), so observing costs one connection per property and
// nothing polls. Each change of the path's value reaches the callback as a
// KeyValueChange; a list key of a KeyValueObservable at the end of the path
// passes on its insertions, removals and replacements as they are.
//
// The observation is a child of its observer, so it ends with it; when the
// observed object is destroyed it falls silent. Deleting it ends it too. A
// change made on another thread reaches the observer on the observer's
// thread, queued.
#pragma once

#include "tabwright/platform/KeyValueCoding.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace tabwright {

class KeyValueObservation : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(const KeyValueChange &change)>;

    enum Option {
        NoOptions = 0,
        // Calls back once at once with the current value (a setting, old value nil).
        Initial = 1,
    };
    Q_DECLARE_FLAGS(Options, Option)

    // An unknown key on the path as it stands raises "KVO/Undefined Key".
    static KeyValueObservation *observe(QObject *object, const QString &keyPath, QObject *observer,
                                        Callback callback, Options options = NoOptions);
    ~KeyValueObservation() override;

    QObject *observedObject() const { return m_object; }
    QString keyPath() const { return m_keys.join(u'.'); }
    // The value at the key path as last seen.
    QVariant value() const { return m_value; }

private slots:
    void keyChanged();

private:
    KeyValueObservation(QObject *object, const QString &keyPath, QObject *observer, Callback callback);

    void hook(const QVariant &target, int depth);
    void unhook();
    void rehook();
    void keyValueChanged(int depth, const QString &key, const KeyValueChange &change);
    QVariant currentValue() const;

    QPointer<QObject> m_object;
    QStringList m_keys;
    Callback m_callback;
    QVariant m_value;
    QList<QMetaObject::Connection> m_connections;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(KeyValueObservation::Options)

} // namespace tabwright
