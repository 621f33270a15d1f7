// A process-wide broadcast of named notifications. Observers register a
// callback for a name (empty = every name) and a sender (null = any sender);
// posting calls every matching callback synchronously on the posting thread,
// in the order the observers were added. An observer QObject is forgotten
// automatically when it is destroyed. The centre is never destroyed.
#pragma once

#include <QMutex>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace tabwright {


// One posted notification. `object` is the sender as the poster passed it;
// observers compare it by address, so poster and observer must name the
// sender through the same pointer type. Some notifications carry a value
// (a number) in place of a sender: `objectValue`, which no sender filter
// matches.
struct Notification
{
    QString name;
    const void *object = nullptr;
    QVariantMap userInfo;
    QVariant objectValue;
};

class NotificationCenter
{
public:
    using Callback = std::function<void(const Notification &)>;
    using ObserverToken = quint64;

    static NotificationCenter *defaultCenter();

    // `observer` owns the registration (it may be null; then only the token
    // removes it). Returns a token that is never 0.
    ObserverToken addObserver(QObject *observer, const QString &name, const void *object,
                              Callback callback);

    void removeObserver(ObserverToken token);
    void removeObserver(QObject *observer);
    // Removes the observer's registrations for `name` and, when `object` is
    // not null, only those filtering on that sender.
    void removeObserver(QObject *observer, const QString &name, const void *object = nullptr);

    void postNotification(const Notification &notification);
    void postNotificationName(const QString &name, const void *object = nullptr,
                              const QVariantMap &userInfo = {});

private:
    struct Registration;
    NotificationCenter() = default;
    void watchDestruction(QObject *observer);
    void removeMatching(const std::function<bool(const Registration &)> &matches);

    QMutex m_mutex;
    std::vector<std::shared_ptr<Registration>> m_registrations;
    QSet<QObject *> m_watchedObservers;
    ObserverToken m_lastToken = 0;
};

} // namespace tabwright
