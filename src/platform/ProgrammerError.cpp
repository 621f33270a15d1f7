/*
 * Joins name and reason as "name: reason" for what(), keeps both for their getters, and raise()
 * throws a fresh error.
 */
#include "tabwright/platform/ProgrammerError.h"

namespace tabwright {

ProgrammerError::ProgrammerError(QString name, QString reason)
    : std::logic_error((name + QStringLiteral(": ") + reason).toStdString())
    , m_name(std::move(name))
    , m_reason(std::move(reason))
{
}

void ProgrammerError::raise(const QString &name, const QString &reason)
{
    throw ProgrammerError(name, reason);
}

} // namespace tabwright
