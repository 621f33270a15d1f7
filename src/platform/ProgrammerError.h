// A programmer error: a call that breaks a method's contract. It is thrown as
// an exception with a name (such as "NSInvalidArgumentException") and the
// exact reason text, and is never caught by the code that raised it. The
// object it was raised on stays unchanged.
#pragma once

#include <QString>

#include <stdexcept>

namespace tabwright {

class ProgrammerError : public std::logic_error
{
public:
    ProgrammerError(QString name, QString reason);

    QString name() const { return m_name; }
    QString reason() const { return m_reason; }

    // Builds the error and throws it; for call sites that read as a check.
    [[noreturn]] static void raise(const QString &name, const QString &reason);

private:
    QString m_name;
    QString m_reason;
};

inline const QString InvalidArgumentException = QStringLiteral("NSInvalidArgumentException");
inline const QString InternalInconsistencyException = QStringLiteral("NSInternalInconsistencyException");

} // namespace tabwright
