// Small steps the text-on-path operations share.
#pragma once

#include "tabwright/platform/AttributedString.h"
#include "tabwright/platform/ParagraphStyle.h"

#include <functional>

namespace Text_BRTAppKitExtensions {

// Gives all of `text` the paragraph style found at its first character (or
// the default one), changed by `change`.
inline void changeParagraphStyleOfAll(tabwright::MutableAttributedText &text, const std::function<void(tabwright::ParagraphStyle &)> &change)
{
    if (text.length() == 0)
        return;
    tabwright::ParagraphStyle style;
    if (const QVariant value = text.attributeAtIndex(tabwright::TextAttribute::ParagraphStyle, 0); value.canConvert<tabwright::ParagraphStyle>())
        style = value.value<tabwright::ParagraphStyle>();
    change(style);
    text.addAttribute(tabwright::TextAttribute::ParagraphStyle, QVariant::fromValue(style), tabwright::TextRange{0, text.length()});
}

} // namespace Text_BRTAppKitExtensions
