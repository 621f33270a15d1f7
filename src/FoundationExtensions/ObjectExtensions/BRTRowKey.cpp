/*
 * Parses row key text into RowKey values, reads decimal prefixes with 32-bit saturation, and
 * raises the two errors of row lookups: an undefined key, and "allValues" asked for a single
 * field.
 */
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTRowKey.h"

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTNSObject_Extension.h"

#include "tabwright/platform/ProgrammerError.h"

#include <limits>

using namespace tabwright;

namespace BRTNSMutableArray_Extension {

namespace {
constexpr QStringView AllValuesKey = u"allValues";
constexpr QStringView FieldIndexPrefix = u"objectAtIndex";

qint32 saturatedInt32(qint64 value)
{
    if (value > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    if (value < std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(value);
}
} // namespace

// Example: "  -12abc" skips the spaces, takes the sign and the digits 1 and 2, and gives -12;
// "99999999999" stops growing at 2147483648 and saturates to 2147483647, while its negative,
// -2147483648, fits exactly.
qint32 leadingIntValue(QStringView text)
{
    qsizetype i = 0;
    const qsizetype end = text.size();
    while (i < end && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < end && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulate one past the 32-bit range at most, so the value can
    // neither overflow nor lose the saturation.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    qint64 magnitude = 0;
    for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i)
        magnitude = std::min(limit, magnitude * 10 + (text[i].unicode() - u'0'));
    return saturatedInt32(negative ? -magnitude : magnitude);
}

RowKey RowKey::parse(QStringView key)
{
    // Only an exact match counts: "allValuesX" is undefined.
    if (key == AllValuesKey)
        return RowKey(Kind::AllValues, 0);
    // Only the prefix is checked: "objectAtIndex" alone or "objectAtIndexfoo" names field 0, and
    // "objectAtIndex 3" names field 3.
    if (key.startsWith(FieldIndexPrefix))
        return RowKey(Kind::FieldIndex, leadingIntValue(key.mid(FieldIndexPrefix.size())));
    // Only an undefined key keeps its text, for the error message.
    return RowKey(Kind::Undefined, 0, key.toString());
}

RowKey RowKey::fieldAt(qint64 index)
{
    return RowKey(Kind::FieldIndex, saturatedInt32(index));
}

void raiseUndefinedRowKey(const RowKey &key)
{
    // Fields are asked for keys a row does not know; each field, a string,
    // refuses it.
    BRTNSObject_Extension::raiseUndefinedKey(u"QString", key.undefinedKey());
}

void raiseNotAFieldKey()
{
    ProgrammerError::raise(InvalidArgumentException,
                           QStringLiteral("\"allValues\" names all fields of a row, not one"));
}

} // namespace BRTNSMutableArray_Extension
