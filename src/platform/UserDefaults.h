// The user's preferences as typed keyed values, over a registration domain of
// volatile fallbacks that is consulted when a key is absent and never
// written. Values are kept through QSettings in the user's configuration
// folder, in a typed format so that 64-bit numbers, lists and maps read back
// exactly as they were stored. One process-wide instance, safe to use from
// any thread; it is never destroyed, so it writes itself out on quitting.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace tabwright {

class UserDefaults : public QObject
{
    Q_OBJECT
public:
    static UserDefaults *standardUserDefaults();

    // Merges `registrationDictionary` into the fallbacks (later values win).
    void registerDefaults(const QVariantMap &registrationDictionary);

    // The stored value, else the registered one, else an invalid QVariant.
    QVariant objectForKey(const QString &key) const;

    // Typed reads. A value of another kind, or no value at all, reads as
    // empty, false or 0.
    QString stringForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    quint64 unsignedIntegerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;

    // Storing an invalid QVariant removes the key.
    void setObjectForKey(const QVariant &value, const QString &key);
    void setBoolForKey(bool value, const QString &key) { setObjectForKey(value, key); }
    void setIntegerForKey(qint64 value, const QString &key) { setObjectForKey(value, key); }
    void setUnsignedIntegerForKey(quint64 value, const QString &key) { setObjectForKey(value, key); }
    void setDoubleForKey(double value, const QString &key) { setObjectForKey(value, key); }
    void removeObjectForKey(const QString &key) { setObjectForKey(QVariant(), key); }

    // The registered fallbacks only, as given.
    QVariantMap registeredDefaults() const;

    // Writes the stored values to the file now. Changes are otherwise
    // written together at the next turn of the event loop and when the
    // application is about to quit, so a run of sets costs one write.
    void synchronize();

    // Forgets every stored value and every registered fallback. For tests.
    void resetAll();

    // Where the values are kept, in which QSettings format, and under which
    // QSettings key a defaults key is stored there.
    QString fileName() const;
    static QSettings::Format fileFormat();
    static QString settingsKey(const QString &key);

signals:
    // A stored value was set or removed (emitted on the writing thread).
    void defaultsChanged(const QString &key);

private:
    UserDefaults();
    ~UserDefaults() override;

    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
};

} // namespace tabwright
