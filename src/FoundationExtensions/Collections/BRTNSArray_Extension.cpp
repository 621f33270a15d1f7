/*
 * Searches and copies lists whose elements may be strings or QVariants. Both list kinds share one
 * template per operation, and firstIndexWhere drives each search by turning an element into an
 * optional string and testing it. stringOf is the bridge between them: a QVariant that is not a
 * string answers nullopt and is skipped, while every QString element takes part. The deep copy
 * walks nested lists and maps, offering each element to the caller's function before going deeper.
 */
#include "tabwright/FoundationExtensions/Collections/BRTNSArray_Extension.h"

#include "tabwright/platform/UniformTypes.h"

using namespace tabwright;

namespace {

// Only a variant that holds a QString counts; a number or byte array that could convert to text
// does not.
bool isString(const QVariant &element)
{
    return element.typeId() == QMetaType::QString;
}

template <typename List, typename AsString>
qint64 firstIndexWhere(const List &list, AsString asString, const std::function<bool(const QString &)> &matches)
{
    // Scans from the front and stops at the first match, so among duplicates the lowest index
    // wins; an empty list or no match answers NotFound.
    for (qsizetype index = 0; index < list.size(); ++index)
        if (const std::optional<QString> text = asString(list.at(index)); text && matches(*text))
            return index;
    return NotFound;
}

std::optional<QString> stringOf(const QVariant &element)
{
    return isString(element) ? std::optional<QString>(element.toString()) : std::nullopt;
}

std::optional<QString> stringOf(const QString &element)
{
    return element;
}

template <typename List>
qint64 indexOfStringIn(const List &list, const QString &string, Qt::CaseSensitivity caseSensitivity,
                       std::optional<IndexRange> range)
{
    // The range cuts the searched string, not the list: with string "abcdef" and range {1, 3},
    // each element is compared with "bcd".
    const QStringView searched = range ? QStringView(string).mid(range->location, range->length) : QStringView(string);
    return firstIndexWhere(list, [](const auto &e) { return stringOf(e); },
                           [&](const QString &text) { return searched.compare(text, caseSensitivity) == 0; });
}

template <typename List>
QString firstConformingType(const List &list, const QString &type)
{
    const qint64 index = firstIndexWhere(list, [](const auto &e) { return stringOf(e); },
                                         [&](const QString &text) { return UniformTypes::typeConformsTo(text, type); });
    // A match is found only on a string element, so stringOf at that index is never empty here. A
    // null QString marks no match, which the contains helpers test with isNull.
    return index == NotFound ? QString() : *stringOf(list.at(index));
}

QVariant deepCopyOf(const QVariant &element, const BRTNSArray_Extension::ReplacementFunction &function)
{
    // The function is asked before any descent, so a list or map it replaces is taken whole and
    // its contents are not visited.
    if (std::optional<QVariant> replacement = function(element))
        return *replacement;
    if (element.typeId() == QMetaType::QVariantList)
        return BRTNSArray_Extension::deepCopyWithReplacementFunction(element.toList(), function);
    if (element.typeId() == QMetaType::QVariantMap) {
        // The copy shares the map's data until a value is written, then detaches, so the caller's
        // map is left unchanged.
        QVariantMap copy = element.toMap();
        for (auto it = copy.begin(); it != copy.end(); ++it)
            it.value() = deepCopyOf(it.value(), function);
        return copy;
    }
    return element;
}

} // namespace

QString BRTNSArray_Extension::UTIConformsTo(const QVariantList &self, const QString &type)
{
    return firstConformingType(self, type);
}

QString BRTNSArray_Extension::UTIConformsTo(const QStringList &self, const QString &type)
{
    return firstConformingType(self, type);
}

bool BRTNSArray_Extension::containsUTIConformsTo(const QVariantList &self, const QString &type)
{
    return !UTIConformsTo(self, type).isNull();
}

bool BRTNSArray_Extension::containsUTIConformsTo(const QStringList &self, const QString &type)
{
    return !UTIConformsTo(self, type).isNull();
}

qint64 BRTNSArray_Extension::indexOfString(const QVariantList &self, const QString &string,
                                           Qt::CaseSensitivity caseSensitivity, std::optional<IndexRange> range)
{
    return indexOfStringIn(self, string, caseSensitivity, range);
}

qint64 BRTNSArray_Extension::indexOfString(const QStringList &self, const QString &string,
                                           Qt::CaseSensitivity caseSensitivity, std::optional<IndexRange> range)
{
    return indexOfStringIn(self, string, caseSensitivity, range);
}

QString BRTNSArray_Extension::componentsJoinedByComma(const QStringList &self)
{
    return self.join(QStringLiteral(", "));
}

QString BRTNSArray_Extension::componentsJoinedByCommaAndAnd(const QStringList &self)
{
    switch (self.size()) {
    case 0:
        return QString();
    case 1:
        return self.first();
    case 2:
        return QStringLiteral("%1 and %2").arg(self.at(0), self.at(1));
    default:
        // For ["a", "b", "c"] the first two join to "a, b", then ", and c" is appended, giving "a,
        // b, and c".
        return componentsJoinedByComma(self.first(self.size() - 1)) + QStringLiteral(", and ") + self.last();
    }
}

QVariantList BRTNSArray_Extension::deepCopyWithReplacementFunction(const QVariantList &self,
                                                                   const ReplacementFunction &function)
{
    QVariantList copy;
    copy.reserve(self.size());
    for (const QVariant &element : self)
        copy.append(deepCopyOf(element, function));
    return copy;
}
