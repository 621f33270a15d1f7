/*
 * Keeps a list of callback registrations under one mutex and delivers posted notifications to
 * them. addObserver gives each registration a new token and, the first time a QObject registers,
 * hooks its destruction so its entries are removed. Posting copies the matching registrations
 * under the lock, then calls them without it. A registration removed in the meantime is skipped
 * through its active flag.
 */
#include "tabwright/platform/NotificationCenter.h"

#include <QMutexLocker>
#include <QObject>

#include <algorithm>
#include <atomic>

namespace tabwright {

struct NotificationCenter::Registration
{
    ObserverToken token = 0;
    QObject *observer = nullptr;
    QString name;
    const void *object = nullptr;
    Callback callback;
    // Cleared on removal, so a registration removed while a notification is
    // being delivered is not called afterwards.
    std::atomic<bool> active{true};
};

NotificationCenter *NotificationCenter::defaultCenter()
{
    // A function-local static is initialised once, even when the first calls race; it is never
    // deleted.
    static NotificationCenter *const center = new NotificationCenter;
    return center;
}

NotificationCenter::ObserverToken NotificationCenter::addObserver(QObject *observer, const QString &name,
                                                                  const void *object, Callback callback)
{
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->name = name;
    registration->object = object;
    registration->callback = std::move(callback);
    bool firstForObserver = false;
    {
        QMutexLocker lock(&m_mutex);
        // Pre-increment from 0, so the first token is 1 and 0 is never handed out.
        registration->token = ++m_lastToken;
        // Null observers are not tracked; only their token can remove them.
        if (observer && !m_watchedObservers.contains(observer)) {
            m_watchedObservers.insert(observer);
            firstForObserver = true;
        }
        m_registrations.push_back(registration);
    }
    // Connected after the lock is released; the handler itself takes m_mutex.
    if (firstForObserver)
        watchDestruction(observer);
    return registration->token;
}

void NotificationCenter::watchDestruction(QObject *observer)
{
    // Direct: the entries must be gone before the address can be reused,
    // whichever thread the observer dies on.
    QObject::connect(observer, &QObject::destroyed, observer, [this, observer] {
        removeObserver(observer);
        QMutexLocker lock(&m_mutex);
        // Forgotten after removal, so a new QObject at the same address is watched again when it
        // registers.
        m_watchedObservers.remove(observer);
    }, Qt::DirectConnection);
}

void NotificationCenter::removeMatching(const std::function<bool(const Registration &)> &matches)
{
    QMutexLocker lock(&m_mutex);
    // A stable partition keeps the survivors in the order they were added, which is the order
    // posting uses.
    auto removed = std::stable_partition(m_registrations.begin(), m_registrations.end(),
                                         [&](const auto &r) { return !matches(*r); });
    for (auto it = removed; it != m_registrations.end(); ++it)
        (*it)->active = false;
    m_registrations.erase(removed, m_registrations.end());
}

void NotificationCenter::removeObserver(ObserverToken token)
{
    removeMatching([token](const Registration &r) { return r.token == token; });
}

void NotificationCenter::removeObserver(QObject *observer)
{
    if (!observer)
        return;
    removeMatching([observer](const Registration &r) { return r.observer == observer; });
}

void NotificationCenter::removeObserver(QObject *observer, const QString &name, const void *object)
{
    if (!observer)
        return;
    removeMatching([&](const Registration &r) {
        // An empty `name` matches every name the observer registered for; a null `object` matches
        // every sender filter.
        return r.observer == observer && (name.isEmpty() || r.name == name)
            && (!object || r.object == object);
    });
}

void NotificationCenter::postNotification(const Notification &notification)
{
    // Callbacks run outside the lock: they may post, add or remove observers.
    std::vector<std::shared_ptr<Registration>> receivers;
    {
        QMutexLocker lock(&m_mutex);
        for (const auto &r : m_registrations) {
            // A registration with a sender filter never matches a notification whose object is
            // null, such as one carrying only objectValue.
            if ((r->name.isEmpty() || r->name == notification.name)
                && (!r->object || r->object == notification.object))
                receivers.push_back(r);
        }
    }
    // The shared pointers keep each registration alive through its call, even if it is removed
    // while delivery is under way.
    for (const auto &r : receivers) {
        if (r->active)
            r->callback(notification);
    }
}

void NotificationCenter::postNotificationName(const QString &name, const void *object,
                                              const QVariantMap &userInfo)
{
    postNotification(Notification{name, object, userInfo, {}});
}

} // namespace tabwright
