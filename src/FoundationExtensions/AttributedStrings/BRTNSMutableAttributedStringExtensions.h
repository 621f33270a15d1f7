// Editing services on any mutable attributed text (a value or a text
// storage): appending plain text, rewriting every run or every match through
// a callback, and turning web, FTP, gopher and mail addresses into links.
#pragma once

#include "tabwright/platform/AttributedString.h"

#include <QColor>

#include <functional>
#include <optional>

namespace BRTNSMutableAttributedStringExtensions {

// Called for each match (or each run): the text, the attributes at the
// match, the match, its run cut to the searched range, the editing flag and
// the caller's context. A returned text replaces the match; nothing leaves it.
using MutationCallback = std::function<std::optional<tabwright::AttributedString>(
    tabwright::MutableAttributedText &text, const tabwright::TextAttributes &attributes, tabwright::TextRange matchRange, tabwright::TextRange effectiveRange,
    bool *editing, void *context)>;

// Appends `text` with exactly `attributes`.
void appendStringAttributes(tabwright::MutableAttributedText &self, const QString &text, const tabwright::TextAttributes &attributes);
// Appends `text` with the attributes of the last character (none when empty).
void appendString(tabwright::MutableAttributedText &self, const QString &text);

// Calls `callback` for every occurrence of `match` in `range` (every run
// when `match` is null) and puts in what it returns; true when the text
// changed. A range beyond the text is a programmer error.
bool mutateRangesInRangeMatchingStringContext(tabwright::MutableAttributedText &self, const MutationCallback &callback,
                                              tabwright::TextRange range, const QString &match, void *context);
bool mutateRangesMatchingStringContext(tabwright::MutableAttributedText &self, const MutationCallback &callback,
                                       const QString &match, void *context);

// Links every word that is an address: holding "://", or starting with
// "www.", "ftp.", "gopher." (the scheme put in front) or "mailto:". Links are
// underlined and drawn in `color` (not coloured when it is invalid).
void detectURLs(tabwright::MutableAttributedText &self, const QColor &color);

} // namespace BRTNSMutableAttributedStringExtensions
