// The helpers that receive the glyphs placed along a path.
#include "tabwright/AppKitExtensions/BezierPath/TextOnPath.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QtMath>

using namespace tabwright;

// Draws one glyph by moving the painter to `location` and turning it by `angle`, converted from
// radians to the degrees QPainter takes. The glyph is drawn at an origin that cancels its own x in
// the line layout and the y offset, so the point it holds on its line lands on `location`.
void PVNTextOnPathGlyphDrawer::layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(
    LayoutManager &layoutManager, qsizetype glyphIndex, QPointF location, double angle, double yOffset)
{
    // The glyph is drawn level at the origin, then turned and moved there.
    const QPointF origin(-layoutManager.locationForGlyphAtIndex(glyphIndex).x(), -yOffset);
    // The save/restore pair keeps each glyph's translation and rotation from adding onto those of
    // the next glyph drawn with the same painter.
    m_painter.save();
    m_painter.translate(location);
    m_painter.rotate(qRadiansToDegrees(angle));
    // The background goes first so that the glyph is painted over it.
    layoutManager.drawBackgroundForGlyphRangeAtPoint(m_painter, TextRange{glyphIndex, 1}, origin);
    layoutManager.drawGlyphsForGlyphRangeAtPoint(m_painter, TextRange{glyphIndex, 1}, origin);
    m_painter.restore();
}

// Builds the outline of one glyph as a path and keeps it in mGlyphs instead of painting it. The
// glyph is started at the y offset less its own line y.
void PVNTextOnPathGlyphAccumulator::layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(
    LayoutManager &layoutManager, qsizetype glyphIndex, QPointF location, double angle, double yOffset)
{
    BezierPath glyph;
    glyph.moveTo(QPointF(0, yOffset - layoutManager.locationForGlyphAtIndex(glyphIndex).y()));
    glyph.appendGlyph(layoutManager.glyphAtIndex(glyphIndex), layoutManager.fontForGlyphAtIndex(glyphIndex));
    // Upside down, to stand upright in y-down text coordinates, then placed.
    QTransform placement = QTransform::fromScale(1, -1);
    // Qt applies a product of QTransforms from the left, so the flip comes first, then the
    // rotation, then the move. With angle 0 and location (10, 10), the point (1, 2) becomes (1,
    // -2) and then (11, 8).
    placement *= QTransform().rotateRadians(angle);
    placement *= QTransform::fromTranslate(location.x(), location.y());
    glyph.transform(placement);
    mGlyphs.append(glyph);
}

// Measures the characters in mCharacterRange and skips glyphs outside that range. The start is
// taken while mLength is still zero, and each later glyph in the range moves the end.
void PVNTextOnPathMetricsHelper::layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(
    LayoutManager &layoutManager, qsizetype glyphIndex, QPointF, double, double)
{
    const qsizetype character = layoutManager.characterIndexForGlyphAtIndex(glyphIndex);
    if (character < mCharacterRange.location || character >= mCharacterRange.end())
        return;
    if (mLength == 0.0)
        mStartPosition = layoutManager.locationForGlyphAtIndex(glyphIndex).x();
    // The end is the next glyph's x, or the right edge of the used rect of the line fragment when
    // there is no next glyph. With the start at 10 and the next glyph at 18, the length is 8.
    const double end = layoutManager.isValidGlyphIndex(glyphIndex + 1)
                           ? layoutManager.locationForGlyphAtIndex(glyphIndex + 1).x()
                           : layoutManager.lineFragmentUsedRectForGlyphAtIndex(glyphIndex).right();
    mLength = end - mStartPosition;
}

namespace PVNUnderlineCategory {

namespace {

// The mean of a metric of Helvetica and Times at the font's size.
template<typename Metric>
double meanOfReferenceFonts(const QFont &self, Metric metric)
{
    double sum = 0;
    for (const QString &family : {QStringLiteral("Helvetica"), QStringLiteral("Times")}) {
        QFont font(family);
        // A font sized in pixels reports a point size of -1, so 12 points is used in its place.
        font.setPointSizeF(self.pointSizeF() > 0 ? self.pointSizeF() : 12.0);
        font.setHintingPreference(QFont::PreferNoHinting);
        sum += metric(QRawFont::fromFont(font));
    }
    return sum / 2;
}

} // namespace

// Gives a thickness when the font's own thickness is not above zero.
double valueForInvalidUnderlineThickness(const QFont &self)
{
    return meanOfReferenceFonts(self, [](const QRawFont &font) { return double(font.lineThickness()); });
}

double valueForInvalidUnderlinePosition(const QFont &self)
{
    // Positions count upwards from the baseline, so an underline's is negative.
    return meanOfReferenceFonts(self, [](const QRawFont &font) { return -double(font.underlinePosition()); });
}

} // namespace PVNUnderlineCategory
