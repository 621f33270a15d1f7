/*
 * Compares a container with plain numbers or with other containers through numberOf, which pulls
 * out one double or nothing. It round-trips through a CBOR map under two keys. The info text is
 * written only when it is non-null, so decoding a map without it gives back a null text.
 */
#include "tabwright/FoundationExtensions/Measurement/BRTNumberContainer.h"

#include "tabwright/platform/NumberFormatter.h"

#include <optional>

using namespace tabwright;

namespace {

std::optional<double> numberOf(const QVariant &other)
{
    // The type id check admits only a real container, never another value that merely converts to
    // one.
    if (other.canConvert<BRTNumberContainer>() && other.typeId() == qMetaTypeId<BRTNumberContainer>())
        return other.value<BRTNumberContainer>().numberObject();
    if (NumberFormatter::isNumber(other))
        return other.toDouble();
    return std::nullopt;
}

} // namespace

BRTNumberContainer BRTNumberContainer::numberContainerWithNumberAndInfoString(double number,
                                                                              const QString &infoString)
{
    BRTNumberContainer container;
    container.m_numberObject = number;
    container.m_infoString = infoString;
    return container;
}

int BRTNumberContainer::compare(const QVariant &other) const
{
    const std::optional<double> number = numberOf(other);
    if (!number)
        return 0;
    // For example, 2 against 3 gives -1. With a NaN on either side every test fails, giving 0.
    return m_numberObject < *number ? -1 : (m_numberObject > *number ? 1 : 0);
}

bool BRTNumberContainer::isEqual(const QVariant &other) const
{
    const std::optional<double> number = numberOf(other);
    // Values that are not numbers are never equal, and neither is NaN.
    return number && *number == m_numberObject;
}

void BRTNumberContainer::encodeWithCoder(QCborMap &coder) const
{
    coder.insert(NumberObjectKey, m_numberObject);
    if (!m_infoString.isNull())
        coder.insert(InfoStringKey, m_infoString);
}

BRTNumberContainer BRTNumberContainer::initWithCoder(const QCborMap &coder)
{
    BRTNumberContainer container;
    const QCborValue number = coder.value(NumberObjectKey);
    // A missing or non-numeric entry leaves the number at 0. Integer entries are accepted as well
    // as doubles.
    if (number.isDouble() || number.isInteger())
        container.m_numberObject = number.toDouble();
    const QCborValue info = coder.value(InfoStringKey);
    if (info.isString())
        container.m_infoString = info.toString();
    return container;
}
