// Searches for where an attribute is set, on any attributed text (the
// inspector looks its fields up with them in a text storage). Ranges that
// are not found are (NotFound, 0).
#pragma once

#include "tabwright/platform/AttributedString.h"

namespace BRTNSTextStorageExtensions {

// From `start` on, the first longest range over which `name` holds
// `object` (the same object, not an equal one; plain values by equality).
tabwright::TextRange longestRangeForAttributeWithObjectStartAtIndex(const tabwright::AttributedText &self, const QString &name,
                                                         const QVariant &object, quint32 start);
// The same with the range of the single run.
tabwright::TextRange rangeForAttributeWithObjectStartAtIndex(const tabwright::AttributedText &self, const QString &name,
                                                  const QVariant &object, quint32 start);
// The first stretch of `range` whose characters carry `name` at all.
tabwright::TextRange rangeForAttributeInRange(const tabwright::AttributedText &self, const QString &name, tabwright::TextRange range);

} // namespace BRTNSTextStorageExtensions
