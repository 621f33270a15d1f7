// A run-time failure as a value: a domain, a code within it, a text for the
// user and optionally the error that caused it. Copies share the underlying
// chain. Functions that can fail take an `Error *` out-parameter that may be
// null; stored errors are `std::optional<Error>`.
#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

namespace tabwright {

class Error
{
public:
    Error() = default;
    Error(QString domain, qint64 code, QString localizedDescription = {},
          std::shared_ptr<const Error> underlyingError = {});

    QString domain() const { return m_domain; }
    qint64 code() const { return m_code; }

    // Empty when the error carries no description at all (no user info).
    QString localizedDescription() const { return m_localizedDescription; }
    const Error *underlyingError() const { return m_underlying.get(); }

    // Further keyed values that a caller wants to carry with the error.
    QVariantMap userInfo() const { return m_userInfo; }
    void setUserInfoValue(const QString &key, const QVariant &value) { m_userInfo.insert(key, value); }

    bool operator==(const Error &other) const;

private:
    QString m_domain;
    qint64 m_code = 0;
    QString m_localizedDescription;
    std::shared_ptr<const Error> m_underlying;
    QVariantMap m_userInfo;
};

// Stores `error` into `out` when the caller asked for it.
inline void reportError(Error *out, const Error &error)
{
    if (out)
        *out = error;
}

} // namespace tabwright
