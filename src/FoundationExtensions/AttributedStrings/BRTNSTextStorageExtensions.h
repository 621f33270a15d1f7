// Searches for where an attribute is set, on any attributed text (the
// inspector looks its fields up with them in a text storage). Ranges that
// are not found are (NotFound, 0).
#pragma once

#include "tabwright/platform/AttributedString.h"

namespace BRTNSTextStorageExtensions {

// From `start` on, the first longest range over which `name` holds
// `object` (the same object, not an equal one; plain values by equality).
TextRange longestRangeForAttributeWithObjectStartAtIndex(const AttributedText &self, const QString &name,
                                                         const QVariant &object, quint32 start);
// The same with the range of the single run.
TextRange rangeForAttributeWithObjectStartAtIndex(const AttributedText &self, const QString &name,
                                                  const QVariant &object, quint32 start);
// The first stretch of `range` whose characters carry `name` at all.
TextRange rangeForAttributeInRange(const AttributedText &self, const QString &name, TextRange range);

} // namespace BRTNSTextStorageExtensions
