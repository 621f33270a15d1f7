/*
 * Builds an error from its domain, code, description and optional underlying error. Two errors
 * compare equal on those first three alone.
 */
#include "tabwright/platform/Error.h"

namespace tabwright {

Error::Error(QString domain, qint64 code, QString localizedDescription,
             std::shared_ptr<const Error> underlyingError)
    : m_domain(std::move(domain))
    , m_code(code)
    , m_localizedDescription(std::move(localizedDescription))
    , m_underlying(std::move(underlyingError))
{
}

bool Error::operator==(const Error &other) const
{
    return m_domain == other.m_domain && m_code == other.m_code
        && m_localizedDescription == other.m_localizedDescription;
}

} // namespace tabwright
