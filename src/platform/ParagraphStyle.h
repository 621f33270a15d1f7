// The paragraph attribute of the text model (TextAttribute::ParagraphStyle):
// how a paragraph's lines are aligned and broken. The layout manager reads it
// at each paragraph's first character; without one, a paragraph is aligned
// naturally and word-wrapped.
#pragma once

#include <QMetaType>
#include <Qt>

namespace tabwright {

struct ParagraphStyle
{
    // The platform's line break modes; the ones not listed break by word.
    enum LineBreakMode : int { ByWordWrapping = 0, ByCharWrapping = 1, ByClipping = 2 };

    Qt::Alignment alignment = Qt::AlignLeft;
    LineBreakMode lineBreakMode = ByWordWrapping;

    bool operator==(const ParagraphStyle &) const = default;
};

} // namespace tabwright

Q_DECLARE_METATYPE(tabwright::ParagraphStyle)
