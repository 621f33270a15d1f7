/*
 * Keeps one key-path observation alive by connecting to the change signals of each object along
 * the path. After any change it removes every connection and makes them again (rehook), because
 * any object on the path may have been replaced. keyChanged computes the whole path's value again
 * and calls back only when KeyValue::isEqual finds it different from m_value, the last value
 * delivered. keyValueChanged filters a KeyValueObservable's announcements by the key expected at
 * their depth, and passes list changes at the end of the path through unchanged.
 */
#include "tabwright/platform/KeyValueObservation.h"

#include "tabwright/platform/ProgrammerError.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace tabwright {

namespace {

QMetaMethod keyChangedSlot()
{
    // Looked up once, because notify signals are QMetaMethods and can only be connected to a slot
    // given as a QMetaMethod.
    static const QMetaMethod slot = [] {
        const QMetaObject &meta = KeyValueObservation::staticMetaObject;
        return meta.method(meta.indexOfSlot("keyChanged()"));
    }();
    return slot;
}

} // namespace

KeyValueObservation *KeyValueObservation::observe(QObject *object, const QString &keyPath, QObject *observer,
                                                  Callback callback, Options options)
{
    // Reading the value first raises on an unknown key before anything is made.
    const QVariant initial = KeyValueCoding::valueForKeyPath(object, keyPath);
    auto *observation = new KeyValueObservation(object, keyPath, observer, std::move(callback));
    observation->m_value = initial;
    // Connections are made before the Initial callback, so a change that the callback itself makes
    // is still seen.
    observation->rehook();
    if (options.testFlag(Initial)) {
        KeyValueChange change;
        change.newValue = initial;
        observation->m_callback(change);
    }
    return observation;
}

KeyValueObservation::KeyValueObservation(QObject *object, const QString &keyPath, QObject *observer,
                                         Callback callback)
    : QObject(observer)
    , m_object(object)
    , m_keys(keyPath.split(u'.'))
    , m_callback(std::move(callback))
{
    // With a null object nothing is connected, and rehook does nothing, so the observation stays
    // silent.
    if (object) {
        // When the observed object dies, every connection goes and value() answers nil from then
        // on, with no callback.
        connect(object, &QObject::destroyed, this, [this] {
            unhook();
            m_value = QVariant();
        });
    }
}

KeyValueObservation::~KeyValueObservation()
{
    unhook();
}

void KeyValueObservation::unhook()
{
    // Each handle was made with this object as receiver. A handle whose sender has already died
    // makes disconnect answer false and do nothing.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
}

void KeyValueObservation::rehook()
{
    unhook();
    if (m_object)
        hook(KeyValue::fromObject(m_object), 0);
}

void KeyValueObservation::hook(const QVariant &target, int depth)
{
    // depth counts the keys used so far. The object holding the last key is connected, but its
    // value is not walked into.
    if (depth >= m_keys.size())
        return;
    // A collection's elements are hooked at the same depth, so a path through a list observes that
    // key on every element. Elements added later are hooked only at the next rehook.
    if (KeyValue::isCollection(target)) {
        for (const QVariant &element : KeyValue::elements(target))
            hook(element, depth);
        return;
    }
    QObject *object = KeyValue::object(target);
    if (!object)
        return;
    const QString &key = m_keys[depth];
    // "self" has no signal of its own, so nothing is connected and the same target passes on to
    // the next key.
    if (key != u"self") {
        // Depth 0 is the observed object, whose death the constructor handles. Death of a deeper
        // object changes the path's value, so it triggers a new computation.
        if (depth > 0)
            m_connections.append(connect(object, &QObject::destroyed, this, &KeyValueObservation::keyChanged));
        if (auto *observable = qobject_cast<KeyValueObservable *>(object)) {
            m_connections.append(connect(observable, &KeyValueObservable::keyValueChanged, this,
                                         [this, depth](const QString &changedKey, const KeyValueChange &change) {
                                             keyValueChanged(depth, changedKey, change);
                                         }));
            observable->connectCustomKeyObserver(key, this, keyChangedSlot(), m_connections);
        }
        const QMetaObject *meta = object->metaObject();
        const int index = meta->indexOfProperty(key.toUtf8().constData());
        if (index >= 0) {
            const QMetaProperty property = meta->property(index);
            // A property without a notify signal, or a dynamic property, is not observed. Its
            // changes are seen only when another change triggers keyChanged.
            if (property.hasNotifySignal())
                m_connections.append(connect(object, property.notifySignal(), this, keyChangedSlot()));
        }
    }
    if (depth + 1 < m_keys.size()) {
        QVariant next;
        // Keys are checked only in observe. An object that replaced one on the path may lack the
        // next key.
        try {
            next = KeyValueCoding::valueForKey(target, key);
        } catch (const ProgrammerError &) {
            return; // an object without the key ends the path here
        }
        hook(next, depth + 1);
    }
}

QVariant KeyValueObservation::currentValue() const
{
    if (!m_object)
        return {};
    try {
        return KeyValueCoding::valueForKeyPath(m_object.data(), m_keys.join(u'.'));
    } catch (const ProgrammerError &) {
        return {}; // an object that replaced one on the path lacks a key
    }
}

void KeyValueObservation::keyChanged()
{
    // Hooking again first connects the objects now on the path before the callback runs.
    rehook();
    const QVariant newValue = currentValue();
    // If an intermediate object is replaced by one whose key holds an equal value, no callback is
    // made.
    if (KeyValue::isEqual(newValue, m_value))
        return;
    KeyValueChange change;
    change.oldValue = m_value;
    change.newValue = newValue;
    m_value = newValue;
    m_callback(change);
}

void KeyValueObservation::keyValueChanged(int depth, const QString &key, const KeyValueChange &change)
{
    // Announcements for other keys of the same object are ignored. An empty key means any key.
    if (!key.isEmpty() && key != m_keys[depth])
        return;
    const bool atEnd = depth + 1 == m_keys.size();
    // Changes in the middle of the path, whole settings and "anything changed" all compute the
    // value again. Only list changes at the last key keep their kind and indexes.
    if (!atEnd || change.kind == KeyValueChange::Setting || key.isEmpty()) {
        keyChanged();
        return;
    }
    // A list change at the end of the path: pass the record on as it is.
    rehook();
    // m_value is updated without any comparison, so every list record is passed on.
    m_value = currentValue();
    m_callback(change);
}

} // namespace tabwright
