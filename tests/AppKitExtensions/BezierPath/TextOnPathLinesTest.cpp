/*
 * Draws underlined and struck-through text along paths and checks the line paths it makes: the
 * pieces left around descenders, the width, second line and dashes a style mask gives, how a line
 * follows a bend, the cache keys it is stored under, its colours and shadow, and a rendered
 * picture. underlineOf draws a string along a fixed straight path and reads its underline back
 * from the cache. metricsOf lays out the same string with the shared layout manager for its glyph
 * places and baseline offset. subpaths splits any result into one point list per move, so pieces
 * can be counted and measured.
 */
#include "tabwright/AppKitExtensions/BezierPath/TextOnPath.h"

#include "BezierPathTestSupport.h"
#include "tabwright/platform/Shadow.h"
#include "TestSupport.h"
#include "TextOnPathTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace tabwright;

using namespace Text_BRTAppKitExtensions;
using namespace TextOnPathTests;
using namespace PathTests;

namespace {

// Subpaths of a path as point lists.
std::vector<std::vector<QPointF>> subpaths(const BezierPath &path)
{
    // A curve adds its end point, p[2], any other element its first point; a close adds none, and
    // a path not starting with a move still gets a first list.
    std::vector<std::vector<QPointF>> result;
    for (qsizetype i = 0; i < path.elementCount(); ++i) {
        QPointF p[3];
        const PathElement kind = path.elementAt(i, p);
        if (kind == PathElement::MoveTo || result.empty())
            result.emplace_back();
        if (kind != PathElement::ClosePath)
            result.back().push_back(p[kind == PathElement::CurveTo ? 2 : 0]);
    }
    return result;
}

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The underline of `string` (all underlined with `style`) drawn along the
// straight path from (0, 100) to (300, 100), as the cache keeps it.
BezierPath underlineOf(const QString &string, int style, QVariantHash &cache)
{
    const BezierPath path = line({0, 100}, {300, 100});
    QImage image = blank(320, 140);
    QPainter painter(&image);
    drawTextOnPathYOffsetLayoutManagerCache(path, painter, text(string, 24, {{TextAttribute::UnderlineStyle, style}}), 0,
                                            nullptr, &cache);
    // The whole string is one underlined run drawn at offset 0, so this is the single key its path
    // lands under.
    return cache.value(underlinePathKey(TextRange{0, string.size()}, 0)).value<BezierPath>();
}

// The baseline offset and advances of `string` as the shared layout sets it.
struct Metrics
{
    double baselineOffset = 0;
    std::vector<double> x;
    double end = 0;
};

Metrics metricsOf(const QString &string)
{
    const BezierPath path = line({0, 100}, {300, 100});
    const auto layout = textOnPathLayoutManager();
    const AttributedString attributed = text(string, 24);
    const auto storage = preadjustedTextStorageWithStringLayoutManager(path, &attributed, layout);
    Metrics metrics;
    // The path runs along x from 0, so glyph x are distances along it; end is the right of the
    // used fragment, where the underline stops.
    metrics.baselineOffset = layout->baselineOffsetForGlyphAtIndex(0);
    for (qsizetype g = 0; g < layout->numberOfGlyphs(); ++g)
        metrics.x.push_back(layout->locationForGlyphAtIndex(g).x());
    metrics.end = layout->lineFragmentUsedRectForGlyphAtIndex(0).right();
    return metrics;
}

} // namespace

TEST(TextOnPathLines, UnderlineWithoutDescendersIsOneUnbrokenLine)
{
    QVariantHash cache;
    const BezierPath underline = underlineOf(QStringLiteral("abc"), 1, cache);
    const Metrics metrics = metricsOf(QStringLiteral("abc"));
    const auto pieces = subpaths(underline);
    ASSERT_EQ(pieces.size(), 1u);
    // The line spans the first glyph to the end of the used text, at the baseline moved by half
    // the baseline offset.
    EXPECT_NEAR(pieces[0].front().x(), metrics.x[0], 1e-9);
    EXPECT_NEAR(pieces[0].back().x(), metrics.end, 1e-6);
    for (QPointF p : pieces[0])
        EXPECT_NEAR(p.y(), 100 + 0.5 * metrics.baselineOffset, 1e-9);
    EXPECT_TRUE(underline.lineDash().isEmpty());
    EXPECT_GT(underline.lineWidth(), 0);
}

TEST(TextOnPathLines, UnderlineBreaksAroundDescenders)
{
    auto breaksOf = [](const QString &string, const QVariantHash &cache) {
        const Metrics metrics = metricsOf(string);
        // Breaks are stored under minus half the baseline offset, while the path key uses 0.
        return cache.value(underlineBreaksKey(TextRange{0, string.size()}, -0.5 * metrics.baselineOffset))
            .value<QList<QPointF>>();
    };
    // No piece runs through a descender (the breaks' x lie 5 right of the run).
    auto expectClearOf = [](const QList<QPointF> &breaks, const BezierPath &underline) {
        // Breaks come in pairs, start then end of a descender, checked with 0.01 to spare at each
        // end.
        for (qsizetype i = 0; i + 1 < breaks.size(); i += 2)
            for (const auto &piece : subpaths(underline))
                for (QPointF p : piece)
                    EXPECT_FALSE(p.x() > breaks[i].x() - 5 + 0.01 && p.x() < breaks[i + 1].x() - 5 - 0.01) << p.x();
    };
    QVariantHash cache;
    // Two descenders, g and y, cut the line twice, leaving three pieces.
    const QString spaced = QStringLiteral("aagaaayaa");
    const BezierPath underline = underlineOf(spaced, 1, cache);
    const QList<QPointF> breaks = breaksOf(spaced, cache);
    ASSERT_GE(breaks.size(), 4);
    EXPECT_EQ(breaks.size() % 2, 0);
    EXPECT_EQ(subpaths(underline).size(), 3u); // before, between and after the descenders
    expectClearOf(breaks, underline);

    // Close descenders leave only scraps between them, and they are dropped.
    QVariantHash close;
    // Three descenders give at least three pairs; no point may lie from the first break's start to
    // the last break's end.
    const BezierPath gyg = underlineOf(QStringLiteral("gyg"), 1, close);
    const QList<QPointF> gygBreaks = breaksOf(QStringLiteral("gyg"), close);
    ASSERT_GE(gygBreaks.size(), 6);
    for (const auto &piece : subpaths(gyg))
        for (QPointF p : piece)
            EXPECT_FALSE(p.x() > gygBreaks.front().x() - 5 && p.x() < gygBreaks.back().x() - 5) << p.x();
}

TEST(TextOnPathLines, ShortPiecesBetweenBreaksAreDropped)
{
    const BezierPath path = line({0, 0}, {100, 0});
    // Descenders at 10-12 and 14-16 along the path (x carries the 5 of padding).
    const QList<QPointF> breaks{{15, 0}, {17, 0}, {19, 0}, {21, 0}};
    // Mask 1, start 0, length 50, offset 0, thickness 1: without padding the descenders cover
    // 10–12 and 14–16, so threshold 3 leaves 0–10 and 16–50, and threshold 1 keeps the 12–14 piece
    // too.
    auto pieceCount = [&](double threshold) {
        return subpaths(*textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
                            path, 1, 0, 50, 0, 1, breaks, threshold))
            .size();
    };
    EXPECT_EQ(pieceCount(3.0), 2u); // the 2 between them are left out
    EXPECT_EQ(pieceCount(1.0), 3u);
    EXPECT_EQ(pieceCount(0.0), 3u); // one character: no threshold
}

TEST(TextOnPathLines, StylesSetWidthDoublingAndDashes)
{
    const BezierPath path = line({0, 0}, {100, 0});
    auto make = [&](int mask) {
        // Start 10, length 50, offset −2 and thickness 1.2, with no breaks or threshold.
        return textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(path, mask, 10, 50,
                                                                                                        -2, 1.2, {}, 0);
    };
    // A mask with nothing in its low byte draws nothing, nor does zero.
    EXPECT_FALSE(make(0x0200).has_value());
    EXPECT_FALSE(make(0x0000).has_value());
    const BezierPath dashedDouble = *make(0x0209);
    // Low bits 0x09 give width 0.75 × 1.2 = 0.9 and two lines; 0x0200 adds a 4-on, 2-off dash.
    EXPECT_DOUBLE_EQ(dashedDouble.lineWidth(), 0.75 * 1.2);
    EXPECT_EQ(dashedDouble.lineDash(), (QList<double>{4, 2}));
    const auto lines = subpaths(dashedDouble);
    ASSERT_EQ(lines.size(), 2u);
    // Offset -2 grown by half the width, moved against it; the second line 1.5 thicknesses on.
    EXPECT_NEAR(lines[0].front().y(), 2 - 0.5 * 0.9, 1e-9);
    EXPECT_NEAR(lines[1].front().y() - lines[0].front().y(), 1.5 * 1.2, 1e-9);
    // The line runs from start 10 to start plus length, 60.
    EXPECT_NEAR(lines[0].front().x(), 10, 1e-9);
    EXPECT_NEAR(lines[0].back().x(), 60, 1e-9);
    // Low bits 0x03 give twice the thickness: 2 × 1.2 = 2.4.
    EXPECT_DOUBLE_EQ(make(0x0003)->lineWidth(), 2.4);
    // Bits 0x0100 to 0x0400 pick the dash, 0x0800 added to 0x0100 leaves it unchanged, and none
    // gives a solid line.
    const struct
    {
        int mask;
        QList<double> dash;
    } dashes[] = {{0x0001, {}}, {0x0201, {4, 2}}, {0x0301, {4, 2, 1, 2}}, {0x0401, {4, 2, 1, 2, 1, 2}},
                  {0x0101, {1, 1}}, {0x0901, {1, 1}}};
    for (const auto &row : dashes)
        EXPECT_EQ(make(row.mask)->lineDash(), row.dash) << row.mask;
}

TEST(TextOnPathLines, LinesFollowABend)
{
    // An L: the parallel keeps its distance on both legs and mitres the corner.
    BezierPath bend;
    bend.moveTo({0, 0});
    bend.lineTo({50, 0});
    bend.lineTo({50, 50});
    // Offset −3 puts the line on the same side of both legs, below the first at y 3 and left of
    // the second at x 47, meeting in a corner at (47, 3).
    const BezierPath under = *textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
        bend, 1, 0, 100, -3, 1, {}, 0);
    const auto points = subpaths(under)[0];
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], QPointF(0, 3));
    EXPECT_EQ(points[1], QPointF(47, 3));
    EXPECT_EQ(points[2], QPointF(47, 50));
}

TEST(TextOnPathLines, CachedLinesAreStrokedAsTheyAre)
{
    const BezierPath path = line({0, 50}, {200, 50});
    BezierPath stand;
    stand.moveTo({20, 5});
    stand.lineTo({180, 5});
    stand.setLineWidth(3);
    QVariantHash cache;
    // A hand-made path at y 5, far from the baseline at 50, is stored under the key the drawing
    // looks up.
    cache.insert(underlinePathKey(TextRange{0, 3}, 0), QVariant::fromValue(stand));
    QImage image = blank(200, 80);
    {
        QPainter painter(&image);
        drawTextOnPathYOffsetLayoutManagerCache(
            path, painter, text(QStringLiteral("abc"), 12, {{TextAttribute::UnderlineStyle, 1}, {TextAttribute::UnderlineColor, QColor(Qt::blue)}}),
            0, nullptr, &cache);
    }
    // The cached path is stroked in the underline colour where it lies.
    EXPECT_EQ(image.pixelColor(100, 5), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(100, 55), QColor(Qt::white)); // no line laid out anew
}

TEST(TextOnPathLines, LinesTakeTheForegroundColourAndTheShadow)
{
    const BezierPath path = line({10, 40}, {190, 40});
    Shadow shadow(QColor(Qt::red), QPointF(0, -6), 0); // y up: 6 below on screen
    // No underline colour is set, so the foreground green is used.
    const AttributedString string = text(QStringLiteral("nun"), 20,
                                         {{TextAttribute::UnderlineStyle, 0x02 | 0x01},
                                          {TextAttribute::ForegroundColor, QColor(Qt::green)},
                                          {ShadowAttributeName, QVariant::fromValue(shadow)}});
    QImage image = blank(200, 80);
    QVariantHash cache;
    {
        QPainter painter(&image);
        drawTextOnPathYOffsetLayoutManagerCache(path, painter, string, 0, nullptr, &cache);
    }
    const BezierPath underline = cache.value(underlinePathKey(TextRange{0, 3}, 0)).value<BezierPath>();
    const QPointF middle = underline.bounds().center();
    // The underline's middle is green, and 6 pixels lower the red shadow shows.
    EXPECT_EQ(image.pixelColor(int(middle.x()), int(std::floor(middle.y()))), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(int(middle.x()), int(std::floor(middle.y())) + 6), QColor(Qt::red));
    // Without any colour, black.
    QImage plain = blank(200, 80);
    {
        QPainter painter(&plain);
        // Same path and string without a cache, so the underline falls where the one above did.
        drawTextOnPathYOffset(path, painter, text(QStringLiteral("nun"), 20, {{TextAttribute::UnderlineStyle, 0x03}}), 0);
    }
    EXPECT_EQ(plain.pixelColor(int(middle.x()), int(std::floor(middle.y()))), QColor(Qt::black));
}

TEST(TextOnPathLines, CacheKeysNameTheRangeAndTheOffset)
{
    // A key joins a prefix, the range as location and length, and the offset to two decimals, so
    // −4.148 becomes −4.15.
    EXPECT_EQ(underlinePathKey(TextRange{0, 5}, 1.5), QStringLiteral("PVNUnderlinePath_{0, 5}_1.50"));
    EXPECT_EQ(underlineBreaksKey(TextRange{3, 12}, -4.148), QStringLiteral("PVNUnderlineBreaks_{3, 12}_-4.15"));
    EXPECT_EQ(strikethroughPathKey(TextRange{7, 1}, 0), QStringLiteral("PVNStrikethroughPath_{7, 1}_0.00"));
}

TEST(TextOnPathLines, StrikethroughsOnlyWithTheSharedLayoutManager)
{
    const BezierPath path = line({0, 50}, {200, 50});
    const AttributedString struck = text(QStringLiteral("abc"), 12, {{TextAttribute::StrikethroughStyle, 1}});
    QImage image = blank(200, 80);
    QPainter painter(&image);
    QVariantHash shared, own;
    // With no layout manager the shared one is used, which caches strikethroughs; one of its own,
    // with an empty container, caches none.
    drawTextOnPathYOffsetLayoutManagerCache(path, painter, struck, 0, nullptr, &shared);
    EXPECT_TRUE(shared.contains(strikethroughPathKey(TextRange{0, 3}, 0)));
    auto layout = std::make_shared<LayoutManager>();
    layout->addTextContainer(std::make_shared<TextContainer>());
    drawTextOnPathYOffsetLayoutManagerCache(path, painter, struck, 0, layout, &own);
    EXPECT_FALSE(own.contains(strikethroughPathKey(TextRange{0, 3}, 0)));
    // The strikethrough stands above the baseline, by half an x-height.
    const BezierPath line = shared.value(strikethroughPathKey(TextRange{0, 3}, 0)).value<BezierPath>();
    // y grows downward, so above the baseline at 50 means less than 50.
    EXPECT_LT(line.bounds().center().y(), 50);
    EXPECT_GT(line.bounds().center().y(), 45);
}

TEST(TextOnPathLines, FontsWithoutUnderlineMetricsBorrowThem)
{
    const QFont font = dejaVu(20);
    // A 20-point font borrows a thickness over half a unit and a negative position.
    EXPECT_GT(PVNUnderlineCategory::valueForInvalidUnderlineThickness(font), 0.5);
    EXPECT_LT(PVNUnderlineCategory::valueForInvalidUnderlinePosition(font), 0);
    // Proportional to the size.
    EXPECT_NEAR(PVNUnderlineCategory::valueForInvalidUnderlineThickness(dejaVu(40)),
                2 * PVNUnderlineCategory::valueForInvalidUnderlineThickness(font), 0.05);
}

TEST(TextOnPathLines, CircleTextWithLinesPicture)
{
    const BezierPath arc = upperHalfCircle();
    AttributedString string = text(QStringLiteral("Tabwright on a circle"), 24);
    string.addAttribute(TextAttribute::UnderlineStyle, 1, TextRange{0, 9});
    string.addAttribute(TextAttribute::UnderlineColor, QColor(Qt::blue), TextRange{0, 9});
    // Characters 15 to 20 get the two-line dashed style from above, in red.
    string.addAttribute(TextAttribute::StrikethroughStyle, 0x0209, TextRange{15, 6});
    string.addAttribute(TextAttribute::StrikethroughColor, QColor(Qt::red), TextRange{15, 6});
    const BezierPath straight = line({50, 300}, {450, 300});
    const AttributedString justified =
        text(QStringLiteral("justified along a line"), 16, {{TextAttribute::ParagraphStyle, paragraph(Qt::AlignJustify)}});

    QImage image = blank(500, 330);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(210, 210, 210));
        painter.drawPath(arc.toPainterPath());
        painter.drawPath(straight.toPainterPath());
        QVariantHash cache;
        EXPECT_TRUE(drawTextOnPathYOffsetLayoutManagerCache(arc, painter, string, 0, nullptr, &cache));
        EXPECT_TRUE(drawTextOnPathYOffset(straight, painter, justified, 0));
    }
    int blue = 0, red = 0;
    // Rows from 260 down are skipped, so the straight line near y 300 never counts.
    for (int y = 0; y < 260; ++y) {
        for (int x = 0; x < 500; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Distance of the pixel's centre from (250, 250); the bounds below put the baseline at
            // radius 200.
            const double r = std::hypot(x + 0.5 - 250, y + 0.5 - 250);
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60) {
                ++blue;
                // Just inside the circle: under the baseline that lies on it.
                EXPECT_GT(r, 190) << x << "," << y;
                EXPECT_LT(r, 200) << x << "," << y;
            }
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                ++red;
                EXPECT_GT(r, 200) << x << "," << y; // above the baseline: outside
                EXPECT_LT(r, 215) << x << "," << y;
            }
        }
    }
    EXPECT_GT(blue, 100);
    EXPECT_GT(red, 40);
    // The justified line reaches the path's end.
    bool inkAtEnd = false;
    // Ink within 10 units before x 450, where the path ends, shows justification stretched the
    // line to it.
    for (int y = 280; y < 302; ++y)
        for (int x = 440; x < 451; ++x)
            inkAtEnd = inkAtEnd || image.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(inkAtEnd);
    EXPECT_TRUE(TestSupport::saveScreenshot(QPixmap::fromImage(image), "text-on-circle.png"));
}
