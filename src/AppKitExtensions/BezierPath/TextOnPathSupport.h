// Small steps the text-on-path operations share.
#pragma once

#include "tabwright/platform/AttributedString.h"
#include "tabwright/platform/ParagraphStyle.h"

#include <functional>

namespace Text_BRTAppKitExtensions {

// Gives all of `text` the paragraph style found at its first character (or
// the default one), changed by `change`.
inline void changeParagraphStyleOfAll(MutableAttributedText &text, const std::function<void(ParagraphStyle &)> &change)
{
    if (text.length() == 0)
        return;
    ParagraphStyle style;
    if (const QVariant value = text.attributeAtIndex(TextAttribute::ParagraphStyle, 0); value.canConvert<ParagraphStyle>())
        style = value.value<ParagraphStyle>();
    change(style);
    text.addAttribute(TextAttribute::ParagraphStyle, QVariant::fromValue(style), TextRange{0, text.length()});
}

} // namespace Text_BRTAppKitExtensions
