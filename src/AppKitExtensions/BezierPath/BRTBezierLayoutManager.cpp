/*
 * Collects glyph outlines instead of painting text, in two independent ways. The draw hook adds
 * each run's outlines, moved to their glyph positions, to the shared m_path; that path only grows.
 * glyphPathsForContainerUsedSize() asks the layout for every glyph of a container. From that it
 * builds a separate path per glyph and may turn each one upside down about the glyph's origin.
 */
#include "tabwright/AppKitExtensions/BezierPath/BRTBezierLayoutManager.h"

using namespace tabwright;


BRTBezierLayoutManager::BRTBezierLayoutManager() = default;

void BRTBezierLayoutManager::showCGGlyphsPositionsCountFontMatrixAttributesInContext(
    const quint32 *glyphs, const QPointF *positions, qsizetype count, const QRawFont &font, const QTransform &,
    const TextAttributes &, QPainter &)
{
    if (count <= 0)
        return;
    // Each run opens a new subpath at its first glyph position before that run's outlines are
    // added.
    m_path->moveTo(positions[0]);
    // Each outline at its own position, so kerning and letter spacing stay.
    for (qsizetype i = 0; i < count; ++i) {
        // The outline comes in the font's own coordinates, so a translation by the glyph position
        // places it in the drawing.
        m_path->appendPath(BezierPath::glyphOutline(glyphs[i], font).transformed(QTransform::fromTranslate(positions[i].x(), positions[i].y())));
    }
}

QList<BezierPath> BRTBezierLayoutManager::glyphPathsForContainerUsedSize(const TextContainer *container,
                                                                         QSizeF *usedSize) const
{
    const TextRange glyphs = glyphRangeForTextContainer(container);
    if (usedSize)
        *usedSize = usedRectForTextContainer(container).size();
    QList<BezierPath> paths;
    // One path per glyph in the range, so the list ends up exactly glyphs.length long.
    paths.reserve(glyphs.length);
    for (qsizetype g = glyphs.location; g < glyphs.location + glyphs.length; ++g) {
        // Where the glyph stands: its location within its line fragment,
        // with later lines where they are laid out.
        const QPointF origin = lineFragmentRectForGlyphAtIndex(g).topLeft() + locationForGlyphAtIndex(g);
        BezierPath path;
        path.moveTo(origin);
        path.appendGlyph(glyphAtIndex(g), fontForGlyphAtIndex(g));
        // Mirrors about the origin: shift it to (0, 0), negate y, then shift back. For origin (10,
        // 20), a point (10, 25) becomes (0, 5), then (0, -5), then (10, 15).
        if (m_shouldFlip)
            path.transform(QTransform::fromTranslate(-origin.x(), -origin.y()) * QTransform::fromScale(1, -1)
                           * QTransform::fromTranslate(origin.x(), origin.y()));
        paths.append(path);
    }
    return paths;
}
