// Placing the glyphs of a text along a path, and the operations built on it.
#include "tabwright/AppKitExtensions/BezierPath/TextOnPath.h"

#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"
#include "tabwright/AppKitExtensions/BezierPath/Editing_BRTAppKitExtensions.h"
#include "tabwright/platform/ParagraphStyle.h"
#include "tabwright/AppKitExtensions/BezierPath/PathTrimCursor.h"
#include "tabwright/AppKitExtensions/BezierPath/TextOnPathSupport.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/TextContainer.h"

#include <QtGlobal>

#include <cmath>
#include <numbers>

namespace Text_BRTAppKitExtensions {

namespace {

// Containers are this tall, so only the path length limits the line.
constexpr double ContainerHeight = 50000.0;
// A squeezed kern may not go below this fraction of the unspaced text's height.
constexpr double SqueezeLimit = -0.15;
constexpr double LayoutGrid = 64.0;
// Rests are sums of single-precision distances: a glyph ending right at the
// end of the path must not count as running past it.
constexpr double EndTolerance = 1e-6;

[[noreturn]] void raiseInconsistency(const QString &reason)
{
    // Reports a broken precondition through the platform's programmer-error path and does not
    // return.
    ProgrammerError::raise(InternalInconsistencyException, reason);
}

// One set of defaults is shared by the whole process, and setTextOnPathDefaultAttributes replaces
// it for every later caller.
TextAttributes &defaultAttributes()
{
    static TextAttributes attributes{{TextAttribute::Font, QFont(QStringLiteral("Helvetica"), 12)}};
    return attributes;
}

// The cached places, replayed.
bool replay(const QVariantHash &cache, TextOnPathPlacement &helper, LayoutManager &layoutManager, double yOffset)
{
    // The yOffset is not stored with the places, so the same cached places serve any offset. A
    // missing fitted flag reads as false.
    const QList<PVNPathGlyphInfo> places = cache.value(TextOnPathGlyphPositionsKey).value<QList<PVNPathGlyphInfo>>();
    for (const PVNPathGlyphInfo &place : places)
        helper.layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(
            layoutManager, qsizetype(place.glyphIndex()), place.point(), place.slope(), yOffset);
    return cache.value(TextOnPathTextFittedKey).toBool();
}

// Steps along the direction `angle` taken in single precision, as the
// glyph placement has always computed them.
QPointF stepAlong(double angle, double distance)
{
    // The angle is cut to float before cos and sin, so the steps match the placement's
    // single-precision results.
    const float a = float(angle);
    return QPointF(double(std::cos(a)), double(std::sin(a))) * distance;
}

// An order-sensitive hash of the element kinds and rounded points (FNV-1a).
quint64 elementOrderHash(const BezierPath &path)
{
    quint64 hash = 14695981039346656037ull;
    auto mix = [&](quint64 value) {
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= (value >> (8 * byte)) & 0xff;
            hash *= 1099511628211ull;
        }
    };
    // The element count goes in first, then each element's kind and its points. Every element adds
    // at least one point.
    mix(quint64(path.elementCount()));
    for (qsizetype i = 0; i < path.elementCount(); ++i) {
        QPointF points[3];
        const PathElement kind = path.elementAt(i, points);
        mix(quint64(kind));
        for (int k = 0; k < std::max(1, PathElementPointCount[int(kind)]); ++k) {
            // Coordinates are rounded to whole units, so a move of less than half a unit may leave
            // the hash unchanged.
            mix(quint64(std::llround(points[k].x())));
            mix(quint64(std::llround(points[k].y())));
        }
    }
    return hash;
}

// Empties the cache when it holds another path's results, and marks it as
// this path's. The checksum folds points by XOR and so misses their order
// (a reversed path has the same one): the order hash beside it keeps such a
// path from replaying another's glyph places.
void bindCacheToPath(QVariantHash &cache, const BezierPath &path)
{
    // A cache with no checksum reads as 0.
    const quint64 held = quint64(cache.value(TextOnPathChecksumKey).toLongLong());
    const QVariant order = cache.value(TextOnPathElementOrderKey);
    const quint64 checksum = Editing_BRTAppKitExtensions::checksum(path);
    const quint64 pathOrder = elementOrderHash(path);
    // A cache with no order key counts as matching, and the current order is then recorded.
    const bool sameOrder = !order.isValid() || quint64(order.toLongLong()) == pathOrder;
    if (held == checksum && sameOrder) {
        cache.insert(TextOnPathElementOrderKey, qint64(pathOrder));
        return;
    }
    // The cache is emptied only when it held a checksum. Entries in a cache that never held one
    // are kept.
    if (held != 0)
        cache.clear();
    cache.insert(TextOnPathChecksumKey, qint64(checksum));
    cache.insert(TextOnPathElementOrderKey, qint64(pathOrder));
}

// Whether some run of `text` draws a line of the style attribute `name`.
bool hasLineRuns(const AttributedText &text, const QString &name)
{
    // This uses the same run walk as the line drawing, but stops at the first run with a style
    // above zero.
    for (qint64 i = 0; i < text.length();) {
        TextRange run;
        if (text.attributeAtIndex(name, i, &run).toInt() > 0)
            return true;
        i = std::max(run.end(), i + 1);
    }
    return false;
}

// The size of the text set on one unbounded line.
QSizeF unboundedSize(const TextStorage &text)
{
    AttributedString oneLine = text.attributedString();
    // Clipping keeps the text on one line, and zero padding leaves only the text in the used rect.
    changeParagraphStyleOfAll(oneLine, [](ParagraphStyle &style) { style.lineBreakMode = ParagraphStyle::ByClipping; });
    TextStorage storage(oneLine);
    auto layoutManager = std::make_shared<LayoutManager>();
    auto container = std::make_shared<TextContainer>(QSizeF(1e7, 1e7));
    container->setLineFragmentPadding(0);
    layoutManager->addTextContainer(container);
    storage.addLayoutManager(layoutManager);
    return layoutManager->usedRectForTextContainer(container.get()).size();
}

} // namespace

std::shared_ptr<LayoutManager> textOnPathLayoutManager()
{
    // The layout manager is built once and shared by every caller that passes none. Each use
    // resets the size of its container.
    static const std::shared_ptr<LayoutManager> shared = [] {
        auto layoutManager = std::make_shared<LayoutManager>();
        auto container = std::make_shared<TextContainer>(QSizeF(1000000.0, 1000000.0));
        container->setLineFragmentPadding(0);
        layoutManager->addTextContainer(container);
        // Layout uses printer metrics, not screen fonts.
        layoutManager->setUsesScreenFonts(false);
        return layoutManager;
    }();
    return shared;
}

TextAttributes textOnPathDefaultAttributes()
{
    return defaultAttributes();
}

void setTextOnPathDefaultAttributes(const TextAttributes &attributes)
{
    defaultAttributes() = attributes;
}

// Spreads the path length minus the laid-out width over the gaps between characters, as a kern.
// With a length of 100, a used width of 90 and 6 characters, there are 5 gaps and a kern of 2.
void kernTextToFitLength(const BezierPath &, TextStorage *text, double length)
{
    if (!text)
        raiseInconsistency(QStringLiteral("oops, text storage was nil"));
    // A storage with no layout manager, or a last manager with no container, is left unkerned.
    if (text->layoutManagers().empty() || text->layoutManagers().back()->textContainers().empty())
        return;
    LayoutManager &layoutManager = *text->layoutManagers().back();
    TextContainer &container = *layoutManager.textContainers().back();
    // The container is set to the path length, so the glyph range covers only what fits.
    container.setContainerSize(QSizeF(length, ContainerHeight));
    const TextRange glyphs =
        layoutManager.glyphRangeForBoundingRectInTextContainer(QRectF(0, 0, length, ContainerHeight), &container);
    // The kern goes after every character but the last; spaced characters
    // are not joined into ligatures, so each gets a gap of its own.
    const TextRange characters = layoutManager.characterRangeForGlyphRange(glyphs);
    // One character has no gap to spread.
    if (characters.length < 2)
        return;
    const double gaps = double(characters.length - 1);
    const TextRange spaced{characters.location, characters.length - 1};
    // The layout keeps advances on a grid of 1/64 point: rounding the kern
    // up there would push a filled line past the end of the path.
    const auto onGrid = [](double value) { return std::floor(value * LayoutGrid) / LayoutGrid; };
    const double used = layoutManager.lineFragmentUsedRectForGlyphAtIndex(0).width();
    const QSizeF unspaced = unboundedSize(*text);
    double kern = (length - used) / gaps;
    const bool squeezed = !(kern > 0);
    // When the text is too wide, the squeeze is worked from the one-line width instead. An
    // unspaced width of 110 on a length of 100 gives -2.
    if (squeezed)
        kern = (length - unspaced.width()) / gaps;
    // Spaced letters lose the font's pair kerning, which the unspaced widths
    // hold: what the spacing itself changes comes off the kern, or a filled
    // line would run past the end of the path.
    kern = onGrid(kern);
    text->addAttribute(TextAttribute::Kern, kern, spaced);
    // The text is measured again with the kern applied. With an unspaced width of 90, a kern of 2
    // and 5 gaps, 100 is expected; a measured 101 takes the kern down to 1.8.
    kern -= (unboundedSize(*text).width() - (unspaced.width() + gaps * kern)) / gaps;
    if (squeezed)
        kern = std::max(kern, SqueezeLimit * unspaced.height());
    text->addAttribute(TextAttribute::Kern, onGrid(kern), spaced);
}

std::shared_ptr<TextStorage> preadjustedTextStorageWithStringLayoutManager(
    const BezierPath &self, const AttributedString *text, const std::shared_ptr<LayoutManager> &layoutManager)
{
    // A null layout manager, a null string or a manager with no container is reported as a
    // programmer error.
    if (!layoutManager)
        raiseInconsistency(QStringLiteral("nil layout manager passed while processing text on path"));
    if (!text)
        raiseInconsistency(QStringLiteral("nil string passed while processing text on path"));
    if (layoutManager->textContainers().empty())
        raiseInconsistency(QStringLiteral(" no text container was present in the layout manager"));
    Qt::Alignment alignment = Qt::AlignLeft;
    // The alignment is read from the first character's paragraph style, and only a justified style
    // leads to kerning.
    if (!text->isEmpty()) {
        if (const QVariant style = text->attributeAtIndex(TextAttribute::ParagraphStyle, 0); style.canConvert<ParagraphStyle>())
            alignment = style.value<ParagraphStyle>().alignment;
    }
    auto storage = std::make_shared<TextStorage>(*text);
    storage->addLayoutManager(layoutManager);
    const double length = BRTNSBezierPathExtension::length(self);
    // A container as wide as the path makes glyphs that do not fit move to later lines, where the
    // placement loop stops.
    layoutManager->textContainers().back()->setContainerSize(QSizeF(length, ContainerHeight));
    if (alignment & Qt::AlignJustify)
        kernTextToFitLength(self, storage.get(), length);
    return storage;
}

bool layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(const BezierPath &self, TextStorage &text,
                                                                  double yOffset, TextOnPathPlacement *helper,
                                                                  LayoutManager *layoutManager,
                                                                  QVariantHash *cache)
{
    // A path with fewer than two elements, or an empty text, gives false without calling the
    // helper.
    if (self.elementCount() < 2 || text.length() == 0)
        return false;
    if (!helper)
        raiseInconsistency(QStringLiteral(" cannot proceed without a valid helper object"));
    if (!layoutManager)
        raiseInconsistency(QStringLiteral("cannot proceed without a valid layout manager"));
    // A paragraph style asks for one line: clip instead of wrapping.
    if (text.attributeAtIndex(TextAttribute::ParagraphStyle, 0).canConvert<ParagraphStyle>())
        changeParagraphStyleOfAll(text, [](ParagraphStyle &style) { style.lineBreakMode = ParagraphStyle::ByClipping; });
    // Cached places are replayed before any layout is done.
    if (cache && cache->contains(TextOnPathGlyphPositionsKey))
        return replay(*cache, *helper, *layoutManager, yOffset);
    if (layoutManager->textContainers().empty())
        raiseInconsistency(QStringLiteral(" no text container was present in the layout manager"));
    const TextContainer *container = layoutManager->textContainers().back().get();
    const TextRange glyphs = layoutManager->glyphRangeForBoundingRectInTextContainer(
        QRectF(QPointF(0, 0), container->containerSize()), container);

    QList<PVNPathGlyphInfo> places;
    places.reserve(glyphs.length);
    bool fitted = true;
    PathTrimCursor cursor(self);
    // Glyphs are placed in layout order through one cursor along the path.
    for (qsizetype i = glyphs.location; i < glyphs.location + glyphs.length; ++i) {
        const QRectF fragment = layoutManager->lineFragmentRectForGlyphAtIndex(i);
        const QPointF location = layoutManager->locationForGlyphAtIndex(i);
        if (fragment.y() > 0) { // wrapped onto a later line
            fitted = false;
            break;
        }
        const QRectF box = layoutManager->boundingRectForGlyphRangeInTextContainer(TextRange{i, 1}, container);
        const double halfWidth = box.width() * 0.5;
        // A glyph with zero width is neither placed nor recorded.
        if (!(halfWidth > 0))
            continue;
        // The path is measured up to the glyph's centre, which is its x in the line plus the
        // fragment x plus half its width.
        const PathTrimCursor::Rest rest = cursor.restFromLength(location.x() + fragment.x() + halfWidth);
        // The glyph must still have half its width of path left, give or take the tolerance.
        // Otherwise placing stops and the text counts as not fitted.
        if (halfWidth > rest.length + EndTolerance) {
            qWarning("abort");
            fitted = false;
            break;
        }
        const double baselineOffset = layoutManager->baselineOffsetForGlyphAtIndex(i);
        // From the centre point, the origin steps back across the path by the glyph height less
        // the baseline offset, then back along it by half the width. With a point of (50, 0),
        // slope 0, height 14, baseline offset 4 and half width 5, the origin is (45, -10).
        const QPointF onLine = rest.point - stepAlong(rest.slope + std::numbers::pi / 2, box.height() - baselineOffset);
        const QPointF origin = onLine - stepAlong(rest.slope, halfWidth);
        places.append(PVNPathGlyphInfo(quint64(i), origin, rest.slope));
        helper->layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(*layoutManager, i, origin, rest.slope,
                                                                             yOffset);
    }
    // The places reached before a stop are cached as well, together with the fitted flag.
    if (cache) {
        cache->insert(TextOnPathGlyphPositionsKey, QVariant::fromValue(places));
        cache->insert(TextOnPathTextFittedKey, fitted);
    }
    return fitted;
}

void pathPositionAndLengthForCharactersOfStringInRange(const BezierPath &self, double *position,
                                                       double *length, TextStorage &text, TextRange range)
{
    // Null outputs leave nothing measured.
    if (!position || !length)
        return;
    PVNTextOnPathMetricsHelper metrics;
    metrics.setCharacterRange(range);
    LayoutManager *layoutManager = text.layoutManagers().empty() ? nullptr : text.layoutManagers().back().get();
    // The layout runs at offset 0 with no cache, and the metrics helper only measures. A text with
    // no layout manager reaches the null-manager error unless the path or the text stops the
    // layout first.
    layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(self, text, 0.0, &metrics, layoutManager, nullptr);
    *position = metrics.position();
    *length = metrics.length();
}

bool drawTextOnPathYOffset(const BezierPath &self, QPainter &painter, const AttributedString &text, double yOffset)
{
    return drawTextOnPathYOffsetLayoutManagerCache(self, painter, text, yOffset, nullptr, nullptr);
}

bool drawTextOnPathYOffsetLayoutManagerCache(const BezierPath &self, QPainter &painter,
                                             const AttributedString &text, double yOffset,
                                             std::shared_ptr<LayoutManager> layoutManager, QVariantHash *cache)
{
    // The cache is matched to this path before any cached place is replayed.
    if (cache)
        bindCacheToPath(*cache, self);
    const bool shared = !layoutManager;
    // The shared layout manager is used when the caller passes none.
    if (shared)
        layoutManager = textOnPathLayoutManager();
    const std::shared_ptr<TextStorage> storage = preadjustedTextStorageWithStringLayoutManager(self, &text, layoutManager);
    // Underlines are drawn under the glyphs, while the storage still holds its underline runs.
    drawUnderlinePathForLayoutManagerYOffsetCache(self, painter, *layoutManager, yOffset, cache);
    // The glyphs go without the layout's own straight lines (a text without
    // lines is left alone: an edit would only lay it out again).
    for (const QString &name : {TextAttribute::UnderlineStyle, TextAttribute::StrikethroughStyle}) {
        if (hasLineRuns(*storage, name))
            storage->removeAttribute(name, TextRange{0, storage->length()});
    }
    PVNTextOnPathGlyphDrawer drawer(painter);
    const bool fitted = layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(self, *storage, yOffset, &drawer,
                                                                                     layoutManager.get(), cache);
    // In the shared case, the strikethrough is drawn over the glyphs from a storage built again
    // from `text`, which still holds its strikethrough runs.
    if (shared && hasLineRuns(text, TextAttribute::StrikethroughStyle)) {
        const std::shared_ptr<TextStorage> struck = preadjustedTextStorageWithStringLayoutManager(self, &text, layoutManager);
        drawStrikethroughPathForLayoutManagerYOffsetCache(self, painter, *layoutManager, yOffset, cache);
    }
    return fitted;
}

bool drawStringOnPath(const BezierPath &self, QPainter &painter, const QString &string)
{
    return drawStringOnPathAttributes(self, painter, string, std::nullopt);
}

bool drawStringOnPathAttributes(const BezierPath &self, QPainter &painter, const QString &string,
                                const std::optional<TextAttributes> &attributes)
{
    // Missing attributes fall back to the process-wide defaults.
    const AttributedString text(string, attributes.value_or(textOnPathDefaultAttributes()));
    return drawTextOnPathYOffset(self, painter, text, 0.0);
}

QList<BezierPath> bezierPathsWithGlyphsOnPathYOffset(const BezierPath &self, const AttributedString &text,
                                                     double yOffset)
{
    // The fitted result is not used, so the glyphs placed before any stop are returned.
    const std::shared_ptr<LayoutManager> layoutManager = textOnPathLayoutManager();
    const std::shared_ptr<TextStorage> storage = preadjustedTextStorageWithStringLayoutManager(self, &text, layoutManager);
    PVNTextOnPathGlyphAccumulator accumulator;
    layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(self, *storage, yOffset, &accumulator,
                                                                 layoutManager.get(), nullptr);
    return accumulator.glyphs();
}

BezierPath bezierPathWithTextOnPathYOffset(const BezierPath &self, const AttributedString &text, double yOffset)
{
    BezierPath path;
    // The glyph outlines are joined in placement order into a single path.
    for (const BezierPath &glyph : bezierPathsWithGlyphsOnPathYOffset(self, text, yOffset))
        path.appendPath(glyph);
    return path;
}

BezierPath bezierPathWithStringOnPath(const BezierPath &self, const QString &string)
{
    return bezierPathWithStringOnPathAttributes(self, string, std::nullopt);
}

BezierPath bezierPathWithStringOnPathAttributes(const BezierPath &self, const QString &string,
                                                const std::optional<TextAttributes> &attributes)
{
    const AttributedString text(string, attributes.value_or(textOnPathDefaultAttributes()));
    return bezierPathWithTextOnPathYOffset(self, text, 0.0);
}

} // namespace Text_BRTAppKitExtensions
