// Underlines and strikethroughs of text laid along a path: one line per run
// that follows the path, broken around descenders.
#include "tabwright/AppKitExtensions/BezierPath/TextOnPath.h"

#include "tabwright/AppKitExtensions/BezierPath/BRTBezierLayoutManager.h"
#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"
#include "tabwright/platform/ParagraphStyle.h"
#include "tabwright/AppKitExtensions/BezierPath/TextOnPathSupport.h"
#include "tabwright/platform/Shadow.h"
#include "tabwright/AppKitExtensions/BezierPath/Text_BRTAppKitExtensions.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>

using namespace tabwright;

namespace Text_BRTAppKitExtensions {

namespace {

// This amount is taken off the x of every descender break. The breaks come from a layout that
// keeps its padding, so each break lies to the right of the run's start.
constexpr double BreaksLinePadding = 5.0;
// The flatness used to flatten a line before it is offset and stroked.
constexpr double LineFlatness = 0.1;
// The factor for thickness when bit 0x08 of the style is set.
constexpr double DoubleLineFactor = 0.75;
// The fraction of the run's mean advance below which a piece of underline between descenders is
// dropped.
constexpr double GrotFactor = 0.67;
// The fraction of that threshold left clear on each side of a descender.
constexpr double GapFactor = 0.3;

// Gives cache keys such as "{3, 5}" for location 3 and length 5.
QString rangeText(TextRange range)
{
    return QStringLiteral("{%1, %2}").arg(range.location).arg(range.length);
}

// Offsets that differ by less than a rounding step share a key. For example, 1.234 and 1.231 both
// give "1.23".
QString twoDecimals(double value)
{
    return QString::asprintf("%.2f", value);
}

// Uses the font of the first character, or the default font when the text is empty or holds no
// font. Either one goes through layoutFont.
QFont fontOfText(const LayoutManager &layoutManager, const TextStorage &text)
{
    const QVariant font = text.length() > 0 ? text.attributeAtIndex(TextAttribute::Font, 0) : QVariant();
    return layoutManager.layoutFont(font.canConvert<QFont>() ? font.value<QFont>() : LayoutManager::defaultFont());
}

double underlineThickness(const QFont &font)
{
    // This value can be 0; the underline caller then falls back to reference fonts.
    return QRawFont::fromFont(font).lineThickness();
}

// Sets the process-wide default flatness for a while.
class DefaultFlatness
{
public:
    // Notes the current default flatness so that the destructor can restore it when the scope
    // ends, even when the scope ends by an exception.
    explicit DefaultFlatness(double flatness)
        : m_noted(BezierPath::defaultFlatness())
    {
        BezierPath::setDefaultFlatness(flatness);
    }
    ~DefaultFlatness() { BezierPath::setDefaultFlatness(m_noted); }
    DefaultFlatness(const DefaultFlatness &) = delete;
    DefaultFlatness &operator=(const DefaultFlatness &) = delete;

private:
    double m_noted;
};

// The line parallel to `polyline` at `distance` along its normal (the
// tangent turned +90 degrees), mitred within `miterLimit`, bevelled beyond.
void appendParallel(BezierPath &out, std::vector<QPointF> points, bool closed, double distance, double miterLimit)
{
    // Consecutive duplicate points are removed so that no segment has zero length, because each
    // normal is divided by its segment's length.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    // A closed polyline that repeats its first point at the end would give a zero-length closing
    // segment, so the repeat is dropped.
    if (closed && points.size() > 1 && points.front() == points.back())
        points.pop_back();
    const size_t n = points.size();
    // Fewer than two distinct points give no output.
    if (n < 2)
        return;
    // A closed polyline has one more segment, which runs from the last point back to the first.
    const size_t segmentCount = closed ? n : n - 1;
    std::vector<QPointF> normals(segmentCount);
    for (size_t i = 0; i < segmentCount; ++i) {
        const QPointF d = points[(i + 1) % n] - points[i];
        const double length = std::hypot(d.x(), d.y());
        // For d = (3, 0), the length is 3 and the normal is (0, 1).
        normals[i] = QPointF(-d.y() / length, d.x() / length);
    }
    std::vector<QPointF> offset;
    offset.reserve(n + 4);
    for (size_t j = 0; j < n; ++j) {
        // An open end has only one neighbouring segment, so it is offset along that segment's
        // normal with no join.
        const bool hasBefore = closed || j > 0;
        const bool hasAfter = closed || j + 1 < n;
        const QPointF &v = points[j];
        if (!hasBefore || !hasAfter) {
            offset.push_back(v + normals[hasAfter ? j : j - 1] * distance);
            continue;
        }
        const QPointF &before = normals[(j + segmentCount - 1) % segmentCount];
        const QPointF &after = normals[j % segmentCount];
        const double dot = QPointF::dotProduct(before, after);
        // Nearly parallel normals need no join, so they give a single point.
        if (dot > 1 - 1e-12) {
            offset.push_back(v + after * distance);
        } else if (dot <= -1 + 1e-12 || std::sqrt(2 / (1 + dot)) > miterLimit) {
            offset.push_back(v + before * distance);
            offset.push_back(v + after * distance);
        } else {
            // This is the corner point that lies at `distance` from both offset lines. For normals
            // (0, 1) and (-1, 0), dot is 0 and the point is v plus (-1, 1) times the distance.
            offset.push_back(v + (before + after) * (distance / (1 + dot)));
        }
    }
    out.moveTo(offset.front());
    for (size_t k = 1; k < offset.size(); ++k)
        out.lineTo(offset[k]);
    if (closed)
        out.closePath();
}

// Every subpath of `path`, flattened, moved `distance` along its normal.
BezierPath parallelPath(const BezierPath &path, double distance)
{
    // After flattening, the path holds only moves, lines and closes, so every subpath can be
    // handled as a polyline.
    const BezierPath flat = path.flattened(LineFlatness);
    BezierPath out;
    out.setLineJoinStyle(path.lineJoinStyle());
    out.setMiterLimit(path.miterLimit());
    std::vector<QPointF> points;
    // Hands the collected subpath to appendParallel and empties the list for the next subpath.
    auto flush = [&](bool closed) {
        appendParallel(out, points, closed, distance, path.miterLimit());
        points.clear();
    };
    for (qsizetype i = 0; i < flat.elementCount(); ++i) {
        QPointF p[3];
        switch (flat.elementAt(i, p)) {
        case PathElement::MoveTo:
            // A move ends the previous subpath as an open one.
            flush(false);
            points.push_back(p[0]);
            break;
        case PathElement::LineTo:
        case PathElement::CurveTo: // none after flattening
            // A line that comes with no move before it starts from the origin.
            if (points.empty())
                points.push_back(QPointF(0, 0));
            points.push_back(p[0]);
            break;
        case PathElement::ClosePath:
            // The point of the close element is added; appendParallel drops it again when it
            // repeats the first point.
            points.push_back(p[0]);
            flush(true);
            break;
        }
    }
    // A last subpath with no close is offset as an open one.
    flush(false);
    return out;
}

// Only bits 0xF00 of the mask choose the dash. 0x000 gives a solid line, and any value not listed,
// such as 0x100, gives {1, 1}. A mask of 0x209 selects 0x200 and gives {4, 2}.
QList<double> dashPattern(int mask)
{
    switch (mask & 0xF00) {
    case 0x000:
        return {};
    case 0x200:
        return {4, 2};
    case 0x300:
        return {4, 2, 1, 2};
    case 0x400:
        return {4, 2, 1, 2, 1, 2};
    default:
        return {1, 1};
    }
}

// Strokes `path` in the run's line colour (else its foreground, else
// black), with the run's shadow under it.
void strokeLine(QPainter &painter, const BezierPath &path, const TextStorage &text, qint64 at,
                const QString &colourAttribute)
{
    // The colour comes from the run's line-colour attribute, then from its foreground colour, then
    // black.
    QVariant colour = text.attributeAtIndex(colourAttribute, at);
    if (!colour.canConvert<QColor>())
        colour = text.attributeAtIndex(TextAttribute::ForegroundColor, at);
    const QColor pen = colour.canConvert<QColor>() ? colour.value<QColor>() : QColor(Qt::black);
    const QVariant shadow = text.attributeAtIndex(ShadowAttributeName, at);
    painter.save();
    painter.setPen(pen);
    if (shadow.canConvert<Shadow>()) {
        // The shadow area is the path's bounds grown by the line width plus 2 on each side, so
        // that the stroke fits inside.
        const double margin = path.lineWidth() + 2;
        const QRectF bounds = path.toPainterPath().boundingRect().adjusted(-margin, -margin, margin, margin);
        shadow.value<Shadow>().drawWithShadow(painter, bounds, [&](QPainter &p) {
            // The shadow draws through its own painter, so the pen is set again on that painter.
            p.setPen(pen);
            path.stroke(p);
        });
    } else {
        path.stroke(painter);
    }
    painter.restore();
}

// Calls `draw` for each run whose style attribute `name` is above 0.
template<typename Draw>
void forEachLineRun(const LayoutManager &layoutManager, const QString &name, Draw draw)
{
    TextStorage *text = layoutManager.textStorage();
    if (!text)
        return;
    // The loop jumps to the end of each attribute run. Taking the larger of that end and i + 1
    // keeps it moving when a run comes back empty.
    for (qint64 i = 0; i < text->length();) {
        TextRange run;
        const QVariant style = text->attributeAtIndex(name, i, &run);
        // A run whose style is missing, zero or negative draws nothing.
        if (style.isValid() && style.toInt() > 0)
            draw(run);
        i = std::max(run.end(), i + 1);
    }
}

// Strokes the line of one run of the layout manager's text: the path cached
// under `key`, or the one `build(text, font)` makes, cached when there is one.
template<typename Build>
void drawRunLine(QPainter &painter, LayoutManager &layoutManager, TextRange range, QVariantHash *cache,
                 const QString &key, const QString &colourAttribute, Build build)
{
    TextStorage *text = layoutManager.textStorage();
    // An empty range, or one that reaches past the text, draws nothing.
    if (!text || range.length <= 0 || range.end() > text->length())
        return;
    std::optional<BezierPath> path;
    // A cached path is stroked without building it again. A build that gives no path is not
    // cached, so that build runs again on every draw.
    if (cache && cache->contains(key)) {
        path = cache->value(key).value<BezierPath>();
    } else {
        path = build(*text, fontOfText(layoutManager, *text));
        if (cache && path)
            cache->insert(key, QVariant::fromValue(*path));
    }
    if (path)
        strokeLine(painter, *path, *text, range.location, colourAttribute);
}

} // namespace

QString underlinePathKey(TextRange range, double yOffset)
{
    return QStringLiteral("PVNUnderlinePath_") + rangeText(range) + u'_' + twoDecimals(yOffset);
}

QString underlineBreaksKey(TextRange range, double underlineOffset)
{
    return QStringLiteral("PVNUnderlineBreaks_") + rangeText(range) + u'_' + twoDecimals(underlineOffset);
}

QString strikethroughPathKey(TextRange range, double yOffset)
{
    return QStringLiteral("PVNStrikethroughPath_") + rangeText(range) + u'_' + twoDecimals(yOffset);
}

void drawUnderlinePathForLayoutManagerYOffsetCache(const BezierPath &self, QPainter &painter,
                                                   LayoutManager &layoutManager, double yOffset, QVariantHash *cache)
{
    forEachLineRun(layoutManager, TextAttribute::UnderlineStyle, [&](TextRange run) {
        drawUnderlinePathForLayoutManagerRangeYOffsetCache(self, painter, layoutManager, run, yOffset, cache);
    });
}

void drawStrikethroughPathForLayoutManagerYOffsetCache(const BezierPath &self, QPainter &painter,
                                                       LayoutManager &layoutManager, double yOffset,
                                                       QVariantHash *cache)
{
    forEachLineRun(layoutManager, TextAttribute::StrikethroughStyle, [&](TextRange run) {
        drawStrikethroughPathForLayoutManagerRangeYOffsetCache(self, painter, layoutManager, run, yOffset, cache);
    });
}

void drawUnderlinePathForLayoutManagerRangeYOffsetCache(const BezierPath &self, QPainter &painter,
                                                        LayoutManager &layoutManager, TextRange range,
                                                        double yOffset, QVariantHash *cache)
{
    // The yOffset is part of the key, so the same run drawn at another offset is built and cached
    // on its own.
    drawRunLine(painter, layoutManager, range, cache, underlinePathKey(range, yOffset), TextAttribute::UnderlineColor,
                [&](TextStorage &text, const QFont &font) {
        const int style = text.attributeAtIndex(TextAttribute::UnderlineStyle, range.location).toInt();
        // The offset below the baseline, from the text without superscripts.
        double underlineOffset = 0;
        qsizetype first = 0;
        {
            // The text is laid out again without superscripts, so that a raised character does not
            // shift the offset. The scratch layout shares the real layout's last container. A
            // baseline offset of 4 gives an underline offset of -2.
            AttributedString plain = text.attributedString();
            plain.removeAttribute(SuperscriptAttributeName, TextRange{0, plain.length()});
            TextStorage scratch(plain);
            auto scratchLayout = std::make_shared<LayoutManager>();
            if (!layoutManager.textContainers().empty())
                scratchLayout->addTextContainer(layoutManager.textContainers().back());
            scratch.addLayoutManager(scratchLayout);
            first = scratchLayout->glyphIndexForCharacterAtIndex(range.location);
            underlineOffset = -0.5 * scratchLayout->baselineOffsetForGlyphAtIndex(first);
        }
        // A thickness that is zero, negative or NaN falls back to the mean of the reference fonts.
        double thickness = underlineThickness(font);
        if (!(thickness > 0))
            thickness = PVNUnderlineCategory::valueForInvalidUnderlineThickness(font);
        double start = 0, length = 0;
        pathPositionAndLengthForCharactersOfStringInRange(self, &start, &length, text, range);
        const QString breaksKey = underlineBreaksKey(range, underlineOffset);
        QList<QPointF> breaks;
        // The breaks are cached under the range and the underline offset. An empty result is not
        // cached, so it is computed again each time.
        if (cache && cache->contains(breaksKey)) {
            breaks = cache->value(breaksKey).value<QList<QPointF>>();
        } else {
            breaks = descenderBreaksForStringRangeUnderlineOffset(self, text, range, underlineOffset);
            if (cache && !breaks.isEmpty())
                cache->insert(breaksKey, QVariant::fromValue(breaks));
        }
        // Two thirds of the run's mean advance; one character has no mean.
        double grotThreshold = 0;
        // For a run of 5 characters with the first at x 0 and the last at x 40, the mean advance
        // is 10 and the threshold is 6.7.
        if (range.length > 1) {
            const double x0 = layoutManager.locationForGlyphAtIndex(first).x();
            const double x1 = layoutManager.locationForGlyphAtIndex(
                layoutManager.glyphIndexForCharacterAtIndex(range.end() - 1)).x();
            grotThreshold = GrotFactor * (x1 - x0) / double(range.length - 1);
        }
        // The line sits at the underline offset plus the caller's yOffset.
        return textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
            self, style, start, length, underlineOffset + yOffset, thickness, breaks, grotThreshold);
    });
}

void drawStrikethroughPathForLayoutManagerRangeYOffsetCache(const BezierPath &self, QPainter &painter,
                                                            LayoutManager &layoutManager, TextRange range,
                                                            double yOffset, QVariantHash *cache)
{
    drawRunLine(painter, layoutManager, range, cache, strikethroughPathKey(range, yOffset),
                TextAttribute::StrikethroughColor, [&](TextStorage &text, const QFont &font) {
        const int style = text.attributeAtIndex(TextAttribute::StrikethroughStyle, range.location).toInt();
        // The line is raised by half the x-height above the point that the first glyph's height,
        // baseline offset and line y give.
        const double xHeight = QFontMetricsF(font).xHeight();
        const double thickness = underlineThickness(font);
        const qsizetype glyph = layoutManager.glyphIndexForCharacterAtIndex(range.location);
        const TextContainer *container =
            layoutManager.textContainers().empty() ? nullptr : layoutManager.textContainers().back().get();
        // Only the first glyph of the run is measured, and the whole run is struck at that height.
        const double height =
            layoutManager.boundingRectForGlyphRangeInTextContainer(TextRange{glyph, 1}, container).height();
        const double baselineOffset = layoutManager.baselineOffsetForGlyphAtIndex(glyph);
        const double locationY = layoutManager.locationForGlyphAtIndex(glyph).y();
        double start = 0, length = 0;
        pathPositionAndLengthForCharactersOfStringInRange(self, &start, &length, text, range);
        // A strikethrough has no descender breaks and no threshold, so it is one unbroken piece.
        return textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
            self, style, start, length, (height - baselineOffset - locationY) + yOffset + 0.5 * xHeight, thickness,
            {}, 0.0);
    });
}

QList<QPointF> descenderBreaksForStringRangeUnderlineOffset(const BezierPath &, const TextStorage &text,
                                                            TextRange range, double underlineOffset)
{
    // Only the run is laid out, and it is aligned left, so x positions count from the run's start.
    AttributedString run = text.attributedSubstringFromRange(range);
    if (run.isEmpty())
        return {};
    changeParagraphStyleOfAll(run, [](ParagraphStyle &style) { style.alignment = Qt::AlignLeft; });

    TextStorage storage(run);
    auto outlines = std::make_shared<BRTBezierLayoutManager>();
    // The usual padding stays: every x lies that far right of the run's start.
    auto container = std::make_shared<TextContainer>(QSizeF(1000000.0, 1000000.0));
    outlines->addTextContainer(container);
    storage.addLayoutManager(outlines);
    // The drawing goes into a 1×1 scratch image. What is read afterwards is the layout manager's
    // textPath().
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&scratch);
        outlines->drawGlyphsForGlyphRangeAtPoint(painter, outlines->glyphRangeForTextContainer(container.get()),
                                                 QPointF(0, 0));
    }
    const double baselineOffset = outlines->baselineOffsetForGlyphAtIndex(0);
    const QRectF fragment = outlines->lineFragmentRectForGlyphAtIndex(0);
    // The baseline lies at the fragment height less the baseline offset, and the line lies below
    // it by the size of the underline offset. A height of 16, a baseline offset of 4 and an offset
    // of -2 give y 14.
    const double y = std::abs(underlineOffset) + (fragment.height() - baselineOffset);
    // The crossing points are used two at a time by the line builder, as the start and the end of
    // a descender.
    return intersectingPointsWithHorizontalLineAtY(*outlines->textPath(), y);
}

std::optional<BezierPath> textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
    const BezierPath &self, int mask, double start, double length, double offset, double thickness,
    const QList<QPointF> &descenderBreaks, double grotThreshold)
{
    using BRTNSBezierPathExtension::bezierPathByTrimmingFromLengthToLength;
    // Nothing is drawn when the low four bits of the mask are clear.
    if ((mask & 0x0F) == 0)
        return std::nullopt;
    if (mask & 0x02)
        thickness *= 2;
    // With thickness 1 and mask 0x0A, the thickness is doubled to 2 and then scaled to 1.5, and
    // the offset grows by 0.75. The second line then lies 3 from the first.
    if (mask & 0x08) {
        thickness *= DoubleLineFactor;
        offset += 0.5 * thickness;
    }
    BezierPath line;
    // At least one pair of breaks is needed; a last odd break is ignored.
    if (descenderBreaks.size() >= 2) {
        const double gap = GapFactor * grotThreshold;
        double pieceStart = start;
        for (qsizetype i = 0; i + 1 < descenderBreaks.size(); i += 2) {
            // A piece runs from pieceStart to a gap before the descender's start. The next piece
            // begins a gap after the descender's end.
            const double pieceLength = (descenderBreaks[i].x() - BreaksLinePadding + start - gap) - pieceStart;
            // The piece before the first descender always stays.
            if (i == 0 || pieceLength > grotThreshold)
                line.appendPath(bezierPathByTrimmingFromLengthToLength(self, pieceStart, pieceLength));
            pieceStart = descenderBreaks[i + 1].x() - BreaksLinePadding + start + gap;
        }
        // What is left after the last descender is kept only when it is longer than the threshold.
        const double rest = start + length - pieceStart;
        if (rest > grotThreshold)
            line.appendPath(bezierPathByTrimmingFromLengthToLength(self, pieceStart, rest));
    } else {
        line = bezierPathByTrimmingFromLengthToLength(self, start, length);
    }
    line.setFlatness(LineFlatness);
    // The process-wide default flatness stays at LineFlatness while the lines are offset, and is
    // restored on return.
    const DefaultFlatness flatness(LineFlatness);
    // The normal is the tangent turned +90 degrees, so a negative distance moves the line the
    // other way.
    BezierPath result = parallelPath(line, -offset);
    result.setFlatness(LineFlatness);
    result.setLineWidth(thickness);
    if (mask & 0x08)
        result.appendPath(parallelPath(result, 2 * thickness));
    result.setLineDash(dashPattern(mask), 0);
    return result;
}

} // namespace Text_BRTAppKitExtensions
