// Reading services on attributed text: drawing its first line into a
// rectangle, cut with "…" when it does not fit; comparing by plain text;
// describing a font attribute.
#pragma once

#include "tabwright/platform/AttributedString.h"

#include <QRectF>

class QPainter;

namespace BRTNSAttributedStringExtension {

// Where the first line goes: `glyphCount` characters of it drawn at
// `origin`, `drawnWidth` wide (the ellipsis included when `ellipsis`). An
// empty first line with text after it draws the ellipsis alone.
struct FirstLinePlacement
{
    QPointF origin;
    qreal drawnWidth = 0;
    qreal lineHeight = 0;
    qint64 glyphCount = 0;
    bool ellipsis = false;
    bool rightToLeft = false;
    // The ellipsis is measured and drawn with the attributes of the first
    // line's last character (its line break, when it has one), wherever the
    // line is cut.
    tabwright::TextAttributes ellipsisAttributes;
};

// How the first line of `self` fits `rectangle` (alignment 1 right, 2
// centre, anything else left); nothing to draw when glyphCount is 0 and
// there is no ellipsis.
FirstLinePlacement placeFirstLine(const tabwright::AttributedText &self, const QRectF &rectangle, quint64 alignment,
                                  bool verticallyCentered);
void drawInRectangleAlignmentVerticallyCentered(const tabwright::AttributedText &self, QPainter &painter, const QRectF &rectangle,
                                                quint64 alignment, bool verticallyCentered);

// -1, 0 or 1 as the plain texts compare.
int caseInsensitiveCompare(const tabwright::AttributedText &self, const tabwright::AttributedText &other);
int localizedCaseInsensitiveCompare(const tabwright::AttributedText &self, const tabwright::AttributedText &other);

// "<font name>, 12.00 pt" for attributes with a font; else "".
QString humanReadableDescriptionForAttributes(const tabwright::TextAttributes &attributes);

} // namespace BRTNSAttributedStringExtension
