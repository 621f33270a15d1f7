/*
 * Checks the layout manager on a text storage and its containers. The Laid fixture sizes a
 * container, gives it to a manager, and then gives the manager to the storage. After that the
 * manager answers glyph, line fragment and geometry questions. The tests cover: placing one line
 * inside a 5-point padding, wrapping by word or by character, kern spacing, laying out again when
 * the storage, its text or the container changes, flowing into a second container, and painting
 * backgrounds, glyphs and underlines. Text is set in DejaVu Sans at 12 points unless a test sets
 * another font.
 */
#include "tabwright/platform/LayoutManager.h"

#include "tabwright/platform/ParagraphStyle.h"
#include "tabwright/platform/TextStorage.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

QFont dejaVu(qreal size = 12)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(size);
    return font;
}

// A text storage laid out by one layout manager in one container.
struct Laid
{
    // The container is sized and attached to the manager before the storage gets the manager, so
    // the manager has its container when it is first joined to text.
    explicit Laid(const AttributedString &text, QSizeF size = QSizeF(1000, 1000))
        : storage(text)
    {
        container->setContainerSize(size);
        manager->addTextContainer(container);
        storage.addLayoutManager(manager);
    }
    TextStorage storage;
    // Shared pointers, because addLayoutManager and addTextContainer take shared ownership. The
    // test compares storage.layoutManagers().front().get() with this object.
    std::shared_ptr<LayoutManager> manager = std::make_shared<LayoutManager>();
    std::shared_ptr<TextContainer> container = std::make_shared<TextContainer>();
};

// Every string gets a known font, 12-point DejaVu Sans, unless the caller gave one, so the
// measured widths are predictable.
AttributedString text(const QString &string, TextAttributes attributes = {})
{
    if (!attributes.contains(TextAttribute::Font))
        attributes.insert(TextAttribute::Font, dejaVu());
    return AttributedString(string, attributes);
}

} // namespace

TEST(LayoutManager, OneLineStandsInsideThePaddingOnItsBaseline)
{
    Laid laid(text(QStringLiteral("Hello world")));
    LayoutManager &m = *laid.manager;
    EXPECT_EQ(laid.storage.layoutManagers().front().get(), &m);
    EXPECT_EQ(m.textStorage(), &laid.storage);
    ASSERT_EQ(m.numberOfGlyphs(), 11);
    // Plain ASCII text: glyph g stands for character g.
    for (qsizetype g = 0; g < 11; ++g)
        EXPECT_EQ(m.characterIndexForGlyphAtIndex(g), g);

    TextRange line;
    const QRectF fragment = m.lineFragmentRectForGlyphAtIndex(3, &line);
    EXPECT_EQ(line.location, 0);
    EXPECT_EQ(line.length, 11);
    EXPECT_EQ(fragment.topLeft(), QPointF(0, 0));
    // The fragment spans the container's width of 1000, not the width of the text.
    EXPECT_EQ(fragment.width(), 1000);
    const QPointF first = m.locationForGlyphAtIndex(0);
    EXPECT_EQ(first.x(), 5.0) << "the default line padding";
    EXPECT_NEAR(first.y() + m.baselineOffsetForGlyphAtIndex(0), fragment.height(), 1e-9)
        << "ascent and baseline offset fill the line";

    // Design metrics: fractional advances, as the unhinted font measures.
    QFont unhinted = dejaVu();
    unhinted.setHintingPreference(QFont::PreferNoHinting);
    const QRectF used = m.usedRectForTextContainer(laid.container.get());
    // The used width includes 5 points of padding on each side, so 10 is taken off. What is left
    // must match the unhinted font's advance for the string within half a point.
    EXPECT_NEAR(used.width() - 10, QFontMetricsF(unhinted).horizontalAdvance(QStringLiteral("Hello world")), 0.5);
    EXPECT_EQ(used.height(), fragment.height());
    // A 1×1 rect just right of the first glyph's origin hits glyph 0.
    EXPECT_EQ(m.glyphRangeForBoundingRectInTextContainer(QRectF(first.x() + 0.5, 1, 1, 1), laid.container.get()).location, 0);

    // An edit lays the text out again.
    laid.storage.replaceCharactersInRange(TextRange{5, 6}, QStringLiteral("!"));
    // Replacing {5, 6} (" world") with "!" leaves "Hello!", which is six glyphs.
    EXPECT_EQ(m.numberOfGlyphs(), 6);
}

TEST(LayoutManager, LinesWrapByWordOrAnywhereAndParagraphsStack)
{
    // Every case is laid out in a container 90 wide. The expected line counts are for that width.
    const struct { QString string; std::optional<ParagraphStyle::LineBreakMode> mode; int lines; } cases[] = {
        {QStringLiteral("one two three four five six"), std::nullopt, 3},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), std::nullopt, 4}, // too long a word breaks anywhere
        {QStringLiteral("one two three four five six"), ParagraphStyle::ByClipping, 1},
        {QStringLiteral("a\nb\n\nc"), std::nullopt, 4},
    };
    for (const auto &c : cases) {
        TextAttributes attributes;
        if (c.mode)
            attributes.insert(TextAttribute::ParagraphStyle, QVariant::fromValue(ParagraphStyle{Qt::AlignLeft, *c.mode}));
        Laid laid(text(c.string, attributes), QSizeF(90, 1000));
        LayoutManager &m = *laid.manager;
        int lines = 0;
        double lastTop = -1;
        // Lines are counted as changes in the fragment's top from one glyph to the next.
        for (qsizetype g = 0; g < m.numberOfGlyphs(); ++g) {
            const QRectF fragment = m.lineFragmentRectForGlyphAtIndex(g);
            if (fragment.top() != lastTop) {
                ++lines;
                lastTop = fragment.top();
            }
            // With wrapping, each glyph must end within 90 minus the right padding of 5, plus a
            // hundredth of tolerance.
            if (!c.mode)
                EXPECT_LE(m.positionForGlyphAtIndex(g).x() + m.advanceForGlyphAtIndex(g), 85.01) << c.string.toStdString();
        }
        // The empty paragraph has no glyph, so counting tops would miss it. Lines are derived from
        // the last glyph's top instead. For "a\nb\n\nc", c's top is 3 line heights, so 3 + 1 = 4.
        if (c.string.contains(u'\n'))
            lines = int(m.lineFragmentRectForGlyphAtIndex(m.numberOfGlyphs() - 1).top() / m.lineFragmentRectForGlyphAtIndex(0).height()) + 1;
        EXPECT_EQ(lines, c.lines) << c.string.toStdString();
    }

    Laid paragraphs(text(QStringLiteral("a\nb")));
    // The newline gets no glyph: "a\nb" has two glyphs, and character 2 ('b') is glyph 1.
    EXPECT_EQ(paragraphs.manager->numberOfGlyphs(), 2);
    EXPECT_EQ(paragraphs.manager->characterIndexForGlyphAtIndex(1), 2);
    EXPECT_EQ(paragraphs.manager->glyphIndexForCharacterAtIndex(1), 1) << "the break has no glyph: the next one";
    // Glyph range {0, 1} covers only 'a', so the character range has length 1.
    EXPECT_EQ(paragraphs.manager->characterRangeForGlyphRange(TextRange{0, 1}).length, 1);
}

TEST(LayoutManager, KernAddsAbsoluteSpacingAfterEveryCharacter)
{
    Laid plain(text(QStringLiteral("AV")));
    Laid kerned(text(QStringLiteral("AV"), {{TextAttribute::Kern, 5.0}}));
    const double plainGap = plain.manager->positionForGlyphAtIndex(1).x() - plain.manager->positionForGlyphAtIndex(0).x();
    const double kernedGap = kerned.manager->positionForGlyphAtIndex(1).x() - kerned.manager->positionForGlyphAtIndex(0).x();
    // Kern 5 widens the A-to-V step by exactly 5, whatever pair spacing the font applies on its
    // own.
    EXPECT_NEAR(kernedGap - plainGap, 5.0, 1e-6);
    // Glyph 0's bounding box is as wide as its advance, and that advance includes the kern.
    EXPECT_NEAR(kerned.manager->boundingRectForGlyphRangeInTextContainer(TextRange{0, 1}, kerned.container.get()).width(),
                kernedGap, 1e-6) << "a glyph's box is its advance";
}

TEST(LayoutManager, ALaterTextIsLaidOutAfreshUnlessItEqualsTheLastOne)
{
    Laid laid(text(QStringLiteral("wide WWW")));
    const double wide = laid.manager->usedRectForTextContainer(laid.container.get()).width();
    // Another storage with another text, then an edit, then the first text again.
    TextStorage narrow(text(QStringLiteral("iii")));
    // Joining the manager to another storage lays it out for "iii", which gives three glyphs.
    narrow.addLayoutManager(laid.manager);
    EXPECT_EQ(laid.manager->numberOfGlyphs(), 3);
    const double narrowWidth = laid.manager->usedRectForTextContainer(laid.container.get()).width();
    EXPECT_LT(narrowWidth, wide);
    // Setting a 24-point font over the whole range must lay the text out again, wider.
    narrow.addAttribute(TextAttribute::Font, dejaVu(24), TextRange{0, 3});
    EXPECT_GT(laid.manager->usedRectForTextContainer(laid.container.get()).width(), narrowWidth);
    TextStorage again(text(QStringLiteral("wide WWW")));
    // A separate storage holding equal text gives back exactly the first width.
    again.addLayoutManager(laid.manager);
    EXPECT_EQ(laid.manager->numberOfGlyphs(), 8);
    EXPECT_DOUBLE_EQ(laid.manager->usedRectForTextContainer(laid.container.get()).width(), wide);
    // A changed container is laid out for, even for the same text.
    laid.container->setContainerSize(QSizeF(40, 1000));
    EXPECT_GT(laid.manager->lineFragmentRectForGlyphAtIndex(laid.manager->numberOfGlyphs() - 1).top(), 0);
}

TEST(LayoutManager, TextFlowsIntoTheNextContainerWhenOneIsFull)
{
    // The first container is only 60 by 20, so the text cannot all fit and the rest flows on.
    Laid laid(text(QStringLiteral("one two three four")), QSizeF(60, 20));
    auto second = std::make_shared<TextContainer>(QSizeF(200, 100));
    laid.manager->addTextContainer(second);
    const TextRange first = laid.manager->glyphRangeForTextContainer(laid.container.get());
    const TextRange rest = laid.manager->glyphRangeForTextContainer(second.get());
    EXPECT_EQ(first.location, 0);
    EXPECT_GT(first.length, 0);
    // The two glyph ranges are contiguous and together cover every glyph.
    EXPECT_EQ(rest.location, first.length);
    EXPECT_EQ(rest.location + rest.length, laid.manager->numberOfGlyphs());
    EXPECT_EQ(laid.manager->textContainerForGlyphAtIndex(rest.location), second.get());
    // Fragment rects are measured within their own container, not after the first one.
    EXPECT_EQ(laid.manager->lineFragmentRectForGlyphAtIndex(rest.location).top(), 0) << "from the container's top";
}

TEST(LayoutManager, DrawingPaintsGlyphsBackgroundsAndLines)
{
    Laid laid(text(QStringLiteral("Ink"), {{TextAttribute::UnderlineStyle, 1},
                                           {TextAttribute::BackgroundColor, QColor(Qt::yellow)},
                                           {TextAttribute::ForegroundColor, QColor(Qt::blue)}}));
    // A white 80×30 image. The background is drawn before the glyphs so the glyphs land over it.
    QImage image(80, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const TextRange all{0, laid.manager->numberOfGlyphs()};
    laid.manager->drawBackgroundForGlyphRangeAtPoint(painter, all, QPointF(2, 2));
    laid.manager->drawGlyphsForGlyphRangeAtPoint(painter, all, QPointF(2, 2));
    painter.end();
    int blue = 0;
    int yellow = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 80; ++x) {
            // Only exact colour matches count. Antialiased edges are left out, which is why the
            // thresholds are low.
            blue += image.pixelColor(x, y) == QColor(Qt::blue);
            yellow += image.pixelColor(x, y) == QColor(Qt::yellow);
        }
    }
    EXPECT_GT(blue, 20) << "glyphs and underline in the foreground colour";
    EXPECT_GT(yellow, 100);
    // Near the baseline one row is blue almost across the text: the underline.
    const int baseline = int(2 + laid.manager->locationForGlyphAtIndex(0).y());
    // The text's own width is the used width less the 5-point padding on both sides.
    const double width = laid.manager->usedRectForTextContainer(laid.container.get()).width() - 10;
    int widest = 0;
    // Rows from one above to two below the baseline are scanned. The widest blue row must cover
    // over 80% of the text width.
    for (int y = baseline - 1; y <= baseline + 2; ++y) {
        int row = 0;
        for (int x = 0; x < 80; ++x)
            row += image.pixelColor(x, y) == QColor(Qt::blue);
        widest = std::max(widest, row);
    }
    EXPECT_GT(widest, 0.8 * width)
        << "the underline runs below the baseline";
}
