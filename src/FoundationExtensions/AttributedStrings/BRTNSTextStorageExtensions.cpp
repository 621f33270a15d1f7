/*
 * Finds where an attribute holds a given value, or the first run that carries an attribute at all,
 * on any attributed text. Both value searches share one forward walk that differs only in how each
 * step measures its range.
 */
#include "tabwright/FoundationExtensions/AttributedStrings/BRTNSTextStorageExtensions.h"

using namespace tabwright;

namespace BRTNSTextStorageExtensions {

namespace {

constexpr TextRange NoRange{NotFound, 0};

// Walks from `start` by the ranges `step` answers until one holds `object`.
template<typename Step>
TextRange findObject(const AttributedText &self, const QVariant &object, quint32 start, Step step)
{
    // Each step jumps to the end of the range found at the index, so the walk visits runs, not
    // characters; an invalid value means the attribute is absent there.
    qint64 index = start;
    while (index < self.length()) {
        TextRange range;
        const QVariant value = step(index, &range);
        if (value.isValid() && TextAttribute::sameValue(value, object))
            return range;
        index = range.end();
    }
    return NoRange;
}

} // namespace

TextRange longestRangeForAttributeWithObjectStartAtIndex(const AttributedText &self, const QString &name,
                                                         const QVariant &object, quint32 start)
{
    // The longest range is measured over the whole text, so a result can begin before `start`.
    const TextRange whole{0, self.length()};
    return findObject(self, object, start, [&](qint64 index, TextRange *range) {
        return self.attributeAtIndexLongestEffectiveRange(name, index, range, whole);
    });
}

TextRange rangeForAttributeWithObjectStartAtIndex(const AttributedText &self, const QString &name,
                                                  const QVariant &object, quint32 start)
{
    return findObject(self, object, start,
                      [&](qint64 index, TextRange *range) { return self.attributeAtIndex(name, index, range); });
}

TextRange rangeForAttributeInRange(const AttributedText &self, const QString &name, TextRange range)
{
    TextRange result = NoRange;
    if (range.length <= 0)
        return result;
    self.enumerateAttributesInRange(range, [&](const TextAttributes &attributes, TextRange run, bool *stop) {
        if (attributes.contains(name)) {
            result = run; // already cut to `range`
            *stop = true;
        }
    });
    return result;
}

} // namespace BRTNSTextStorageExtensions
