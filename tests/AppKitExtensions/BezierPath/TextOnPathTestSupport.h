// Texts and paths shared by the text-on-path tests: DejaVu Sans (installed
// everywhere), since other family names map to different fonts per machine.
#pragma once

#include "tabwright/AppKitExtensions/BezierPath/TextOnPath.h"

#include "tabwright/platform/ParagraphStyle.h"

#include <QFont>

#include <cmath>
#include <numbers>
#include <vector>

namespace TextOnPathTests {

inline QFont dejaVu(double size)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(size);
    return font;
}

inline tabwright::AttributedString text(const QString &string, double size = 12, tabwright::TextAttributes more = {})
{
    more.insert(tabwright::TextAttribute::Font, dejaVu(size));
    return tabwright::AttributedString(string, more);
}

inline QVariant paragraph(Qt::Alignment alignment)
{
    tabwright::ParagraphStyle style;
    style.alignment = alignment;
    return QVariant::fromValue(style);
}

// From (50, 250) over (250, 50) to (450, 250): the upper half of the circle
// of radius 200 around (250, 250), in two quarter cubics.
inline tabwright::BezierPath upperHalfCircle()
{
    const double k = 200 * 0.5522847498;
    tabwright::BezierPath path;
    path.moveTo({50, 250});
    path.cubicTo({50, 250 - k}, {250 - k, 50}, {250, 50});
    path.cubicTo({250 + k, 50}, {450, 250 - k}, {450, 250});
    return path;
}

struct Placement
{
    qsizetype glyph;
    QPointF location;
    double angle;
    bool operator==(const Placement &) const = default;
};

// Records what it is handed.
struct RecordingHelper : Text_BRTAppKitExtensions::TextOnPathPlacement
{
    void layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(tabwright::LayoutManager &, qsizetype glyph,
                                                                      QPointF location, double angle,
                                                                      double) override
    {
        placements.push_back({glyph, location, angle});
    }
    std::vector<Placement> placements;
};

} // namespace TextOnPathTests
