/*
 * Tests that text laid out along a Bezier path lands where the path geometry and the layout
 * manager say it should. Most tests prepare an attributed string with
 * preadjustedTextStorageWithStringLayoutManager on the manager from textOnPathLayoutManager, then
 * place it with layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache. They compare what a
 * RecordingHelper is handed against the manager's glyph locations, the trimmed path and the glyph
 * outlines. Other tests cover the cache hash (replay, emptying for a different path),
 * justification by kerning, ProgrammerError reasons, default attributes and drawn pixels.
 * PathTrimCursor is checked first against trimming the path from its start.
 */
#include "tabwright/AppKitExtensions/BezierPath/TextOnPath.h"

#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"
#include "BezierPathTestSupport.h"
#include "CapturedMessages.h"
#include "tabwright/AppKitExtensions/BezierPath/PathTrimCursor.h"
#include "tabwright/platform/ProgrammerError.h"
#include "TextOnPathTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

using namespace Text_BRTAppKitExtensions;
using namespace TextOnPathTests;
using namespace PathTests;
using BRTNSBezierPathExtension::bezierPathByTrimmingFromLength;
using BRTNSBezierPathExtension::length;
using BRTNSBezierPathExtension::slopeStartingPath;

namespace {

// std::remainder by 2π folds the difference into [-π, π], so angles a whole turn apart compare as
// near zero: a = 3π/2 + 0.001 and b = -π/2 give 0.001.
double angleDifference(double a, double b)
{
    return std::remainder(a - b, 2 * std::numbers::pi);
}

// The tangent (cos, sin) turned by +π/2; slope 0 gives (0, 1), which points down the y axis in Qt
// coordinates.
QPointF normalOf(double slope)
{
    return QPointF(-std::sin(slope), std::cos(slope));
}

// Unit direction of travel along the path at that slope; slope 0 gives (1, 0).
QPointF tangentOf(double slope)
{
    return QPointF(std::cos(slope), std::sin(slope));
}

// The points of the lines and curves (not the bare moves) of a path.
std::vector<QPointF> drawnPoints(const BezierPath &path)
{
    std::vector<QPointF> points;
    for (qsizetype i = 0; i < path.elementCount(); ++i) {
        const BezierPath::Element &e = path.element(i);
        // Only line and curve elements contribute, each adding as many points as
        // PathElementPointCount lists for its kind, so two outlines compare point by point.
        if (e.kind == PathElement::LineTo || e.kind == PathElement::CurveTo)
            points.insert(points.end(), e.p, e.p + PathElementPointCount[int(e.kind)]);
    }
    return points;
}

// Prepares `string` on the shared layout manager and places it.
struct Placed
{
    // Each Placed asks textOnPathLayoutManager for its manager; the circle test treats it as
    // shared, so building a later Placed re-lays out the text an earlier one still points at.
    std::shared_ptr<LayoutManager> layout = textOnPathLayoutManager();
    std::shared_ptr<TextStorage> storage;
    RecordingHelper helper;
    // Stays false if placement reports that the text did not fit.
    bool fitted = false;

    Placed(const BezierPath &path, const AttributedString &text, double yOffset = 0, QVariantHash *cache = nullptr)
    {
        // The storage is prepared before placing, because placement lays out whatever text the
        // layout manager last received.
        storage = preadjustedTextStorageWithStringLayoutManager(path, &text, layout);
        // A null cache means placement neither reads nor fills a cache hash.
        fitted = layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(path, *storage, yOffset, &helper,
                                                                               layout.get(), cache);
    }
};

// Passes only if the call throws a ProgrammerError named InternalInconsistencyException whose
// reason matches exactly, leading spaces included; no throw is a failure, and other exception
// types reach gtest uncaught.
void expectErrorText(const std::function<void()> &call, const QString &reason)
{
    try {
        call();
        ADD_FAILURE() << "no error for " << reason.toStdString();
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.name(), InternalInconsistencyException);
        EXPECT_EQ(error.reason(), reason);
    }
}

} // namespace

TEST(PathTrimCursor, AgreesWithTrimmingFromTheStart)
{
    BezierPath path;
    path.moveTo({0, 0});
    // A fixed seed keeps the random path, and so any failing distance, reproducible.
    QRandomGenerator random(25);
    for (int i = 0; i < 40; ++i) {
        const QPointF p(random.bounded(300.0), random.bounded(300.0));
        // Every third segment is a line and the rest are cubics, so the cursor walks both kinds.
        if (i % 3 == 0)
            path.lineTo(p);
        else
            path.curveTo(p, {random.bounded(300.0), random.bounded(300.0)}, {random.bounded(300.0), random.bounded(300.0)});
        // After the 21st segment the first subpath is closed and a second one starts at (10, 10),
        // so the cursor must cross a close and a fresh move.
        if (i == 20) {
            path.closePath();
            path.moveTo({10, 10});
        }
    }
    path.closePath();
    PathTrimCursor cursor(path);
    EXPECT_DOUBLE_EQ(cursor.totalLength(), length(path));
    // Steps of a 97th of the length run about 50 past the end, so distances beyond the path must
    // report empty just as trimming returns an empty path.
    for (double d = 0; d < cursor.totalLength() + 50; d += cursor.totalLength() / 97) {
        const PathTrimCursor::Rest rest = cursor.restFromLength(d);
        const BezierPath trimmed = bezierPathByTrimmingFromLength(path, d);
        ASSERT_EQ(rest.empty, trimmed.isEmpty()) << d;
        if (trimmed.isEmpty())
            continue;
        QPointF first[3];
        // The first element of the trimmed path is its starting move, so first[0] is where the
        // rest begins.
        trimmed.elementAt(0, first);
        EXPECT_NEAR(rest.point.x(), first[0].x(), 1e-9) << d;
        EXPECT_NEAR(rest.point.y(), first[0].y(), 1e-9) << d;
        EXPECT_NEAR(rest.slope, slopeStartingPath(trimmed), 1e-9) << d;
        EXPECT_NEAR(rest.length, length(trimmed), 1e-9) << d;
    }
    // A smaller distance starts over.
    EXPECT_EQ(cursor.restFromLength(1.0).point, cursor.restFromLength(1.0).point);
    // After the loop the cursor has gone past the end, so asking again for 1.0 must still match
    // trimming from the start.
    EXPECT_NEAR(cursor.restFromLength(1.0).length, length(bezierPathByTrimmingFromLength(path, 1.0)), 1e-9);
}

TEST(TextOnPath, TextOnACircleStandsOnItsBaseline)
{
    const BezierPath path = upperHalfCircle();
    const AttributedString string = text(QStringLiteral("Tabwright on a circle"), 24);
    const QPointF centre(250, 250);
    // Each offset is checked on its own: 0 puts the baseline on the circle, 5 lifts it.
    for (double yOffset : {0.0, 5.0}) {
        // (Before placing: the shared layout manager lays out the last text prepared.)
        const QList<BezierPath> outlines = bezierPathsWithGlyphsOnPathYOffset(path, string, yOffset);
        Placed placed(path, string, yOffset);
        ASSERT_TRUE(placed.fitted);
        LayoutManager &layout = *placed.layout;
        ASSERT_EQ(qsizetype(placed.helper.placements.size()), layout.numberOfGlyphs());
        ASSERT_EQ(outlines.size(), qsizetype(placed.helper.placements.size()));
        for (size_t k = 0; k < placed.helper.placements.size(); ++k) {
            const Placement &at = placed.helper.placements[k];
            const QRectF box = layout.boundingRectForGlyphRangeInTextContainer(
                TextRange{at.glyph, 1}, layout.textContainers().back().get());
            const double halfWidth = box.width() / 2;
            // Distance along the path to the glyph's centre: its x in the line fragment plus half
            // its box width.
            const double d = layout.locationForGlyphAtIndex(at.glyph).x() + halfWidth;
            const BezierPath rest = bezierPathByTrimmingFromLength(path, d);
            QPointF p[3];
            rest.elementAt(0, p);
            // The point at that distance lies on the radius-200 circle, within the small error of
            // the two quarter cubics.
            EXPECT_NEAR(std::hypot(p[0].x() - centre.x(), p[0].y() - centre.y()), 200, 0.06);
            // The path starts at (50, 250), angle π from the centre, and each unit of arc adds
            // 1/200 radian; for d = 100π (a quarter) phi is 3π/2, the top point (250, 50), and the
            // expected tangent phi + π/2 folds to 0, pointing right.
            const double phi = std::numbers::pi + d / 200;
            EXPECT_NEAR(angleDifference(at.angle, phi + std::numbers::pi / 2), 0, 0.002);
            // Where the glyph's baseline origin lands.
            const double ly = layout.locationForGlyphAtIndex(at.glyph).y();
            // The helper is handed the glyph's box origin; moving along the normal by the glyph's
            // y in the line fragment, less the offset, reaches its baseline origin.
            const QPointF baseline = at.location + normalOf(at.angle) * (ly - yOffset);
            // Back half the width along the tangent from the centre point, then against the normal
            // by the offset; at the top the normal points down toward the centre, so a positive
            // offset moves away from it.
            const QPointF expected = p[0] - tangentOf(at.angle) * halfWidth - normalOf(at.angle) * yOffset;
            EXPECT_NEAR(baseline.x(), expected.x(), 0.01);
            EXPECT_NEAR(baseline.y(), expected.y(), 0.01);
            // The collected outline is the glyph turned and set there.
            const BezierPath glyph = BezierPath::glyphOutline(layout.glyphAtIndex(at.glyph), layout.fontForGlyphAtIndex(at.glyph));
            QTransform place;
            place.translate(baseline.x(), baseline.y());
            // With translate called before rotate, QTransform turns each point about the glyph
            // origin first and then moves it onto the baseline point.
            place.rotateRadians(at.angle);
            const std::vector<QPointF> want = drawnPoints(glyph.transformed(place));
            const std::vector<QPointF> got = drawnPoints(outlines[qsizetype(k)]);
            // Same element counts first, so the point loop can index both lists.
            ASSERT_EQ(got.size(), want.size());
            for (size_t j = 0; j < got.size(); ++j) {
                EXPECT_NEAR(got[j].x(), want[j].x(), 1e-6);
                EXPECT_NEAR(got[j].y(), want[j].y(), 1e-6);
            }
        }
    }
    // Five farther out: every outline moves 5 away from the centre.
    const QList<BezierPath> level = bezierPathsWithGlyphsOnPathYOffset(path, string, 0);
    const QList<BezierPath> raised = bezierPathsWithGlyphsOnPathYOffset(path, string, 5);
    for (qsizetype k = 0; k < level.size(); ++k) {
        // Bounding-box centres stand for each outline's position, whatever the glyph shape.
        const QPointF a = level[k].toPainterPath().boundingRect().center();
        const QPointF b = raised[k].toPainterPath().boundingRect().center();
        EXPECT_NEAR(std::hypot(b.x() - 250, b.y() - 250) - std::hypot(a.x() - 250, a.y() - 250), 5, 0.05);
    }
}

TEST(TextOnPath, LeftAlignedTextShorterThanThePathFits)
{
    // A horizontal path at y = 100 starting at x = 0, so left-aligned glyphs keep their layout x
    // unchanged.
    const BezierPath path = line({0, 100}, {300, 100});
    Placed placed(path, text(QStringLiteral("Hello")));
    EXPECT_TRUE(placed.fitted);
    ASSERT_EQ(placed.helper.placements.size(), 5u);
    // Glyph 0's y in the line fragment is the ascent that separates a box origin from the
    // baseline.
    const double ascent = placed.layout->locationForGlyphAtIndex(0).y();
    for (const Placement &at : placed.helper.placements) {
        EXPECT_NEAR(at.location.x(), placed.layout->locationForGlyphAtIndex(at.glyph).x(), 1e-3);
        // Box origins sit one ascent above the path, which puts every baseline on y = 100.
        EXPECT_NEAR(at.location.y(), 100 - ascent, 1e-3);
        EXPECT_DOUBLE_EQ(at.angle, 0);
    }
    const BezierPath outlines = bezierPathWithTextOnPathYOffset(path, text(QStringLiteral("Hello")), 0);
    // No letter of "Hello" goes below the baseline, so the outlines end at the path.
    EXPECT_NEAR(outlines.toPainterPath().boundingRect().bottom(), 100, 0.5);
}

TEST(TextOnPath, TooLongTextStopsQuietlyOrWithAnAbort)
{
    // Forty units is too short for either text below.
    const BezierPath path = line({0, 0}, {40, 0});
    {
        // The first capture and cache live only inside the braces, so the second case starts with
        // new ones.
        CapturedMessages log;
        QVariantHash cache;
        Placed wrapped(path, text(QStringLiteral("Tabwright words wrap")), 0, &cache);
        EXPECT_FALSE(wrapped.fitted);
        EXPECT_FALSE(log.contains(QStringLiteral("abort")));
    }
    CapturedMessages log;
    QVariantHash cache;
    Placed clipped(path, text(QStringLiteral("Tabwright words clip"), 12,
                              {{TextAttribute::ParagraphStyle, paragraph(Qt::AlignLeft)}}),
                   0, &cache);
    EXPECT_FALSE(clipped.fitted);
    // Exactly one message containing "abort", unlike the wrapping case above.
    EXPECT_EQ(log.lines().filter(QStringLiteral("abort")).size(), 1);
    // Glyphs placed before the text ran out are still reported to the helper.
    EXPECT_FALSE(clipped.helper.placements.empty());
    // The cache records the failure and one glyph position per placement, so a replay can give the
    // same answer.
    EXPECT_EQ(cache.value(TextOnPathTextFittedKey), QVariant(false));
    EXPECT_EQ(cache.value(TextOnPathGlyphPositionsKey).value<QList<PVNPathGlyphInfo>>().size(),
              qsizetype(clipped.helper.placements.size()));
}

TEST(TextOnPath, CachedPlacesAreReplayedWithoutLayout)
{
    const BezierPath path = upperHalfCircle();
    QVariantHash cache;
    // The first placement fills the cache from a real layout.
    Placed first(path, text(QStringLiteral("replayed")), 0, &cache);
    // Another text on another layout manager: nothing of it is laid out.
    auto other = std::make_shared<LayoutManager>();
    other->addTextContainer(std::make_shared<TextContainer>());
    TextStorage unrelated(text(QStringLiteral("zz")));
    unrelated.addLayoutManager(other);
    RecordingHelper again;
    // Unrelated text on an empty manager can only produce the first placements if they are
    // replayed from the cache.
    const bool fitted = layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(path, unrelated, 0, &again,
                                                                                      other.get(), &cache);
    EXPECT_EQ(fitted, first.fitted);
    EXPECT_EQ(again.placements, first.helper.placements);
}

TEST(TextOnPath, DrawingEmptiesTheCacheOfAnotherPath)
{
    QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const BezierPath path = line({0, 100}, {300, 120});
    const AttributedString string = text(QStringLiteral("cached"));
    // "mine" is a foreign entry that shows whether the draw emptied the hash.
    QVariantHash cache{{QStringLiteral("mine"), 1}};
    // Without a checksum the cache is not emptied.
    drawTextOnPathYOffsetLayoutManagerCache(path, painter, string, 0, nullptr, &cache);
    EXPECT_TRUE(cache.contains(QStringLiteral("mine")));
    EXPECT_TRUE(cache.contains(TextOnPathGlyphPositionsKey));
    // Drawing the same path again keeps the hash.
    drawTextOnPathYOffsetLayoutManagerCache(path, painter, string, 0, nullptr, &cache);
    EXPECT_TRUE(cache.contains(QStringLiteral("mine")));
    // The same points run backwards: the checksum alone would miss it.
    const BezierPath reversed = path.reversed();
    drawTextOnPathYOffsetLayoutManagerCache(reversed, painter, string, 0, nullptr, &cache);
    EXPECT_FALSE(cache.contains(QStringLiteral("mine")));
    const QList<PVNPathGlyphInfo> places = cache.value(TextOnPathGlyphPositionsKey).value<QList<PVNPathGlyphInfo>>();
    ASSERT_FALSE(places.isEmpty());
    // The reversed line starts at (300, 120), so its first glyph sits near the right end.
    EXPECT_GT(places.first().point().x(), 250); // now starting at the right
    cache.insert(QStringLiteral("mine"), 2);
    // A different line also empties the hash, dropping the re-added entry.
    drawTextOnPathYOffsetLayoutManagerCache(line({0, 0}, {300, 0}), painter, string, 0, nullptr, &cache);
    EXPECT_FALSE(cache.contains(QStringLiteral("mine")));
}

TEST(TextOnPath, JustifiedTextIsKernedToThePath)
{
    const BezierPath path = line({0, 0}, {100, 0});
    const auto layout = textOnPathLayoutManager();
    const AttributedString plain = text(QStringLiteral("abc"));
    // Plain left-set text measures how wide "abc" is with no added kern.
    const auto unkerned = preadjustedTextStorageWithStringLayoutManager(path, &plain, layout);
    const double used = layout->lineFragmentUsedRectForGlyphAtIndex(0).width();
    const AttributedString justified = text(QStringLiteral("abc"), 12, {{TextAttribute::ParagraphStyle, paragraph(Qt::AlignJustify)}});
    const auto kerned = preadjustedTextStorageWithStringLayoutManager(path, &justified, layout);
    for (qint64 i = 0; i < 2; ++i)
        EXPECT_NEAR(kerned->attributeAtIndex(TextAttribute::Kern, i).toDouble(), (100 - used) / 2, 1.0 / 64);
    // Nothing after the last glyph, so the text ends where the path does.
    EXPECT_FALSE(kerned->attributeAtIndex(TextAttribute::Kern, 2).isValid());
    EXPECT_LE(layout->lineFragmentUsedRectForGlyphAtIndex(0).width(), 100);
    // Each of the two kerns may be off by up to 1/64, hence a tolerance of 2/64 on the total.
    EXPECT_NEAR(layout->lineFragmentUsedRectForGlyphAtIndex(0).width(), 100, 2.0 / 64);

    // Much too long: the squeeze stops at 15 % of the text's height.
    ParagraphStyle oneLine;
    oneLine.alignment = Qt::AlignJustify;
    // Clipping keeps all 60 glyphs on one line, so the kern needed to fit would be far negative.
    oneLine.lineBreakMode = ParagraphStyle::ByClipping;
    const AttributedString longText = text(QString(60, u'm'), 12, {{TextAttribute::ParagraphStyle, QVariant::fromValue(oneLine)}});
    const auto squeezed = preadjustedTextStorageWithStringLayoutManager(path, &longText, layout);
    const double height = layout->lineFragmentRectForGlyphAtIndex(0).height();
    // The kern is capped at -0.15 of the line fragment height: a height of 14 gives -2.1.
    EXPECT_NEAR(squeezed->attributeAtIndex(TextAttribute::Kern, 0).toDouble(), -0.15 * height, 1.0 / 64);
    EXPECT_GE(squeezed->attributeAtIndex(TextAttribute::Kern, 0).toDouble(), -0.15 * height - 1.0 / 64);

    // One glyph has no gap to spread.
    const AttributedString single = text(QStringLiteral("a"), 12, {{TextAttribute::ParagraphStyle, paragraph(Qt::AlignJustify)}});
    const auto alone = preadjustedTextStorageWithStringLayoutManager(path, &single, layout);
    // With no gap, no kern attribute is set at all.
    EXPECT_FALSE(alone->attributeAtIndex(TextAttribute::Kern, 0).isValid());
}

// Spacing letters out turns the font's pair kerning off ("r" and "e" of
// DejaVu Sans are kerned), so the spaced line is wider than the unspaced one
// plus its gaps: the kern must still fill the path, never push the text
// onto a second line.
TEST(TextOnPath, JustifiedKernedTextFillsThePathAndNoMore)
{
    const AttributedString justified =
        text(QStringLiteral("Hi there"), 12, {{TextAttribute::ParagraphStyle, paragraph(Qt::AlignJustify)}});
    // A non-round length checks the kern isn't tuned to whole numbers.
    for (const double length : {123.4, 200.0, 300.0}) {
        const BezierPath path = line({0, 0}, {length, 0});
        Placed placed(path, justified);
        EXPECT_TRUE(placed.fitted) << length;
        // All eight characters, the space included, are placed on one line.
        EXPECT_EQ(placed.helper.placements.size(), size_t(8)) << length;
        const double used = placed.layout->lineFragmentUsedRectForGlyphAtIndex(0).width();
        EXPECT_LE(used, length) << length;
        // The used width may fall at most a quarter unit short of the path and never exceed it.
        EXPECT_NEAR(used, length, 0.25) << length;
    }
}

TEST(TextOnPath, NothingToPlaceAnswersNo)
{
    BezierPath loneMove;
    // A lone move has no length to place text on.
    loneMove.moveTo({0, 0});
    QVariantHash cache;
    Placed onPoint(loneMove, text(QStringLiteral("abc")), 0, &cache);
    EXPECT_FALSE(onPoint.fitted);
    EXPECT_TRUE(onPoint.helper.placements.empty());
    Placed empty(line({0, 0}, {100, 0}), text(QString()), 0, &cache);
    EXPECT_FALSE(empty.fitted);
    // Neither case writes anything into the cache.
    EXPECT_TRUE(cache.isEmpty());
}

TEST(TextOnPath, ProgrammerErrorsKeepTheirTexts)
{
    const BezierPath path = line({0, 0}, {100, 0});
    const AttributedString string = text(QStringLiteral("abc"));
    const auto layout = textOnPathLayoutManager();
    const auto storage = preadjustedTextStorageWithStringLayoutManager(path, &string, layout);
    RecordingHelper helper;
    // A null helper is rejected even with a valid storage and layout manager.
    expectErrorText([&] { layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(path, *storage, 0, nullptr, layout.get(), nullptr); },
                    QStringLiteral(" cannot proceed without a valid helper object"));
    // A null layout manager is rejected even with a valid helper.
    expectErrorText([&] { layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(path, *storage, 0, &helper, nullptr, nullptr); },
                    QStringLiteral("cannot proceed without a valid layout manager"));
    expectErrorText([&] { kernTextToFitLength(path, nullptr, 10); }, QStringLiteral("oops, text storage was nil"));
    expectErrorText([&] { preadjustedTextStorageWithStringLayoutManager(path, &string, nullptr); },
                    QStringLiteral("nil layout manager passed while processing text on path"));
    expectErrorText([&] { preadjustedTextStorageWithStringLayoutManager(path, nullptr, layout); },
                    QStringLiteral("nil string passed while processing text on path"));
    expectErrorText([&] { preadjustedTextStorageWithStringLayoutManager(path, &string, std::make_shared<LayoutManager>()); },
                    QStringLiteral(" no text container was present in the layout manager"));
}

TEST(TextOnPath, MetricsMeasureARangeAlongThePath)
{
    const BezierPath path = line({0, 0}, {300, 0});
    const AttributedString string = text(QStringLiteral("one two"));
    const auto layout = textOnPathLayoutManager();
    const auto storage = preadjustedTextStorageWithStringLayoutManager(path, &string, layout);
    double position = -1, length = -1;
    // Characters 4 to 6 are "two"; one glyph per character here, so glyph and character indices
    // agree.
    pathPositionAndLengthForCharactersOfStringInRange(path, &position, &length, *storage, TextRange{4, 3});
    EXPECT_DOUBLE_EQ(position, layout->locationForGlyphAtIndex(4).x());
    // Glyph 6 is the last, so the used rect's right edge is where "two" ends.
    EXPECT_DOUBLE_EQ(position + length, layout->lineFragmentUsedRectForGlyphAtIndex(6).right());
    // Either pointer missing: nothing is written.
    double untouched = -1;
    // The null length pointer leaves position unwritten too.
    pathPositionAndLengthForCharactersOfStringInRange(path, &untouched, nullptr, *storage, TextRange{0, 3});
    EXPECT_EQ(untouched, -1);
}

TEST(TextOnPath, ZeroWidthGlyphsAreNotPlaced)
{
    const BezierPath path = line({0, 0}, {300, 0});
    // U+200B is a zero-width space, laid out as glyph 1 between "a" and "b".
    Placed placed(path, text(QStringLiteral("a\u200Bb")));
    EXPECT_TRUE(placed.fitted);
    ASSERT_EQ(placed.layout->numberOfGlyphs(), 3);
    // Only the two glyphs with width reach the helper.
    ASSERT_EQ(placed.helper.placements.size(), 2u);
    EXPECT_EQ(placed.helper.placements[0].glyph, 0);
    EXPECT_EQ(placed.helper.placements[1].glyph, 2);
}

TEST(TextOnPath, PlainStringsTakeTheDefaultAttributes)
{
    const BezierPath path = line({0, 50}, {300, 50});
    const TextAttributes defaults = textOnPathDefaultAttributes();
    // The default font family is Helvetica.
    EXPECT_EQ(defaults.value(TextAttribute::Font).value<QFont>().family(), QStringLiteral("Helvetica"));
    // Defaults are global, so they are restored right after the one string drawn with 30-point
    // text.
    setTextOnPathDefaultAttributes({{TextAttribute::Font, dejaVu(30)}});
    const QRectF big = bezierPathWithStringOnPath(path, QStringLiteral("Hi")).toPainterPath().boundingRect();
    setTextOnPathDefaultAttributes(defaults);
    const QRectF small = bezierPathWithStringOnPathAttributes(path, QStringLiteral("Hi"), TextAttributes{{TextAttribute::Font, dejaVu(10)}})
                             .toPainterPath()
                             .boundingRect();
    // 30-point text against 10-point text gives outlines three times as tall.
    EXPECT_NEAR(big.height() / small.height(), 3.0, 0.1);
    QImage image(300, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    EXPECT_TRUE(drawStringOnPath(path, painter, QStringLiteral("Hi")));
    // A 3-unit path is too short for "Hi", so drawing answers false.
    EXPECT_FALSE(drawStringOnPath(line({0, 50}, {3, 50}), painter, QStringLiteral("Hi")));
}

TEST(TextOnPath, DrawnGlyphsStandOnThePathOverTheirBackground)
{
    // A path running right to left: the glyphs turn upside down and stand below it.
    const BezierPath path = line({290, 60}, {10, 60});
    const AttributedString string =
        text(QStringLiteral("HHH"), 20, {{TextAttribute::BackgroundColor, QColor(Qt::cyan)}});
    QImage image(300, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The painter is ended by its scope before the pixels are read.
        EXPECT_TRUE(drawTextOnPathYOffset(path, painter, string, 0));
    }
    int inkAbove = 0, inkBelow = 0, background = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 300; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Dark pixels count as ink, split by the path's y of 60.
            if (c.lightness() < 80)
                ++(y < 60 ? inkAbove : inkBelow);
            // Only the exact cyan of the background colour counts as background.
            if (c == QColor(Qt::cyan)) {
                ++background;
                // Running leftwards from x = 290, three 20-point glyphs stay right of x = 200.
                EXPECT_GT(x, 200) << "the text starts at the path's start, on the right";
            }
        }
    }
    EXPECT_EQ(inkAbove, 0);
    EXPECT_GT(inkBelow, 100);
    EXPECT_GT(background, 100);
}
