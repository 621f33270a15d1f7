// Glyph outlines appended to a path.
#include "tabwright/platform/BezierPath.h"

#include <QPainterPath>
#include <QRawFont>

#include <map>
#include <tuple>

using namespace tabwright;

namespace tabwright {

// Each thread keeps its own cache, keyed by family, style, pixel size, hinting preference and
// glyph index. A hit returns the stored path, which shares its data with the cache entry until
// either side changes.
BezierPath BezierPath::glyphOutline(quint32 glyph, const QRawFont &font)
{
    // A font is told apart by what picks its outlines.
    using Key = std::tuple<QString, QString, double, int, quint32>;
    thread_local std::map<Key, BezierPath> outlines;
    const Key key{font.familyName(), font.styleName(), font.pixelSize(), int(font.hintingPreference()), glyph};
    const auto found = outlines.find(key);
    if (found != outlines.end())
        return found->second;
    // Past 20000 entries the whole cache is emptied before the new outline goes in, so memory
    // stays bounded at the cost of rebuilding the outlines that are in use.
    if (outlines.size() > 20000)
        outlines.clear();
    return outlines.emplace(key, fromPainterPath(font.pathForGlyph(glyph))).first->second;
}

void BezierPath::appendGlyph(quint32 glyph, const QRawFont &font)
{
    appendGlyphs(std::span<const quint32>(&glyph, 1), font);
}

void BezierPath::appendGlyphs(std::span<const quint32> glyphs, const QRawFont &font)
{
    if (glyphs.empty())
        return;
    // One call fetches the advances of all glyphs; value() gives a zero advance for any index the
    // returned list lacks.
    const QList<QPointF> advances = font.advancesForGlyphIndexes(QList<quint32>(glyphs.begin(), glyphs.end()));
    QPointF origin = currentPoint();
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // Qt's outlines are y-down about the baseline origin.
        const QTransform upright(1, 0, 0, -1, origin.x(), origin.y());
        appendPath(glyphOutline(glyphs[i], font).transformed(upright));
        origin += QPointF(advances.value(qsizetype(i)).x(), 0);
        // The move-to leaves the current point at the next glyph's origin. An advance of 7 from
        // (10, 50) gives (17, 50), and the loop reads that origin on its next pass.
        moveTo(origin);
    }
}

} // namespace tabwright
