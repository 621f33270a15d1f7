/*
 * Tests the attributed-string helpers: URL detection and range mutation on mutable text,
 * attribute-range lookup in text storage, and fitting a first line into a rectangle with an
 * ellipsis. The placement tests first compute a FirstLinePlacement. They then draw the same text
 * into a white image and scan its pixels, checking that the ink agrees with the computed width,
 * baseline and ellipsis font. Each drawing is also saved as a screenshot through TestSupport.
 */
#include "tabwright/FoundationExtensions/AttributedStrings/BRTNSAttributedStringExtension.h"
#include "tabwright/FoundationExtensions/AttributedStrings/BRTNSMutableAttributedStringExtensions.h"
#include "tabwright/FoundationExtensions/AttributedStrings/BRTNSTextStorageExtensions.h"
#include "tabwright/platform/ProgrammerError.h"
#include "TestSupport.h"
#include "tabwright/platform/TextStorage.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tabwright;

using namespace BRTNSMutableAttributedStringExtensions;

TEST(BRTNSMutableAttributedStringExtensions, DetectURLsLinksWholeAddressWords)
{
    AttributedString text("see www.x.org awww.y mailto:a@b.c\nftp.host/f gopher.g ssh://h plain www.");
    detectURLs(text, Qt::blue);
    struct Case
    {
        QString word;
        QString link; // empty: no link
    } cases[] = {
        {"www.x.org", "http://www.x.org"}, {"awww.y", ""},        {"mailto:a@b.c", "mailto:a@b.c"},
        {"ftp.host/f", "ftp://ftp.host/f"},  {"gopher.g", "gopher://gopher.g"}, {"ssh://h", "ssh://h"},
        {"plain", ""},
    };
    for (const Case &c : cases) {
        // Each searched word occurs only once in the text, so indexOf lands on the word being
        // checked.
        const qint64 at = text.string().indexOf(c.word);
        TextRange run;
        // `run` receives the effective range of the Link attribute. For a linked word it must
        // match the word exactly, neither reaching into the neighbouring space nor stopping short.
        const QVariant link = text.attributeAtIndex(TextAttribute::Link, at, &run);
        EXPECT_EQ(link.toUrl().toString(), c.link) << c.word.toStdString();
        if (!c.link.isEmpty()) {
            EXPECT_EQ(run, (TextRange{at, c.word.size()})) << c.word.toStdString();
            const TextAttributes attributes = text.attributesAtIndex(at);
            // Linked words are also underlined with style 1 and coloured with the colour passed to
            // detectURLs.
            EXPECT_EQ(attributes.value(TextAttribute::UnderlineStyle).toInt(), 1);
            EXPECT_EQ(attributes.value(TextAttribute::ForegroundColor).value<QColor>(), QColor(Qt::blue));
        }
    }
    AttributedString uncoloured("www.z.org");
    // An invalid QColor adds no foreground colour, but the link itself is still added.
    detectURLs(uncoloured, QColor());
    EXPECT_FALSE(uncoloured.attributesAtIndex(0).contains(TextAttribute::ForegroundColor));
    EXPECT_TRUE(uncoloured.attributesAtIndex(0).contains(TextAttribute::Link));
}

TEST(BRTNSMutableAttributedStringExtensions, MutateRangesReplacesMatchesAndReportsChange)
{
    int calls = 0;
    // `never` counts its calls and returns an empty optional, which leaves every match unchanged.
    const MutationCallback never = [&](MutableAttributedText &, const TextAttributes &, TextRange, TextRange, bool *, void *) {
        ++calls;
        return std::optional<AttributedString>();
    };
    AttributedString text("one cat, two cats");
    // A zero-length search range contains no match, so the callback is never called.
    EXPECT_FALSE(mutateRangesInRangeMatchingStringContext(text, never, {3, 0}, "cat", nullptr));
    EXPECT_EQ(calls, 0);
    // "cat" occurs twice over the whole text (on its own and inside "cats"), so there are two
    // calls. Because neither call returns a replacement, the text stays the same and the function
    // returns false.
    EXPECT_FALSE(mutateRangesMatchingStringContext(text, never, "cat", nullptr));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(text.string(), "one cat, two cats");

    std::vector<TextRange> matches;
    int context = 0;
    // The replacement carries a Kern attribute, and the context pointer passed to the mutation
    // arrives as the callback's last argument, where it is counted.
    const MutationCallback toKitten = [&](MutableAttributedText &, const TextAttributes &, TextRange match, TextRange,
                                          bool *, void *ctx) {
        matches.push_back(match);
        ++*static_cast<int *>(ctx);
        return std::optional<AttributedString>(AttributedString("kitten", {{TextAttribute::Kern, 1.0}}));
    };
    EXPECT_TRUE(mutateRangesMatchingStringContext(text, toKitten, "cat", &context));
    EXPECT_EQ(text.string(), "one kitten, two kittens");
    EXPECT_EQ(context, 2);
    // The second match is reported at 16 rather than its original 13. Ranges are given in the text
    // as already changed, and the first "kitten" is 3 characters longer than "cat".
    EXPECT_EQ(matches, (std::vector<TextRange>{{4, 3}, {16, 3}}));
    // Index 17 lies inside the second "kitten" (16 to 21), which shows that the replacement's own
    // attributes were kept.
    EXPECT_TRUE(text.attributesAtIndex(17).contains(TextAttribute::Kern));

    // Without a match text every run is offered once.
    std::vector<TextRange> runs;
    mutateRangesMatchingStringContext(text, [&](MutableAttributedText &, const TextAttributes &, TextRange match, TextRange, bool *, void *) {
        runs.push_back(match);
        return std::optional<AttributedString>();
    }, QString(), nullptr);
    // After the replacements the runs are "one ", "kitten", ", two ", "kitten" and "s": 5 runs,
    // alternating between plain and kerned.
    EXPECT_EQ(runs.size(), 5u);

    try {
        // The range {20, 10} ends at 30, past the 23 characters of "one kitten, two kittens", so a
        // ProgrammerError must be thrown. ADD_FAILURE only runs if nothing was thrown.
        mutateRangesInRangeMatchingStringContext(text, never, {20, 10}, "x", nullptr);
        ADD_FAILURE();
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.reason(), "BRTNSMutableAttributedStringExtensions:cannot not mutate ranges");
    }
}

TEST(BRTNSMutableAttributedStringExtensions, AppendStringContinuesTheLastAttributes)
{
    AttributedString text;
    // Appending without attributes continues the attributes of the last character. " more"
    // therefore joins the kerned " bold" run, and the text ends with 2 runs instead of 3.
    appendString(text, "plain");
    appendStringAttributes(text, " bold", {{TextAttribute::Kern, 2.0}});
    appendString(text, " more");
    EXPECT_EQ(text.runs().size(), 2u);
    EXPECT_TRUE(text.attributesAtIndex(text.length() - 1).contains(TextAttribute::Kern));
}

TEST(BRTNSTextStorageExtensions, RangesOfAnAttribute)
{
    QObject field, other;
    const QString name = QStringLiteral("InspectorField");
    TextStorage storage(AttributedString("label value tail"));
    // The field object is added twice, over 6 to 8 and 9 to 10. Kern starts at 9, so the storage
    // has separate runs on either side of index 9 even though they carry the same field value.
    storage.addAttribute(name, QVariant::fromValue(&field), {6, 3});
    storage.addAttribute(name, QVariant::fromValue(&field), {9, 2});
    storage.addAttribute(TextAttribute::Kern, 1.0, {9, 7});
    using namespace BRTNSTextStorageExtensions;
    // The plain lookup stops at the run boundary and gives {6, 3}. The longest lookup joins the
    // neighbouring runs that have the same value and gives {6, 5}.
    EXPECT_EQ(rangeForAttributeWithObjectStartAtIndex(storage, name, QVariant::fromValue(&field), 0), (TextRange{6, 3}));
    EXPECT_EQ(longestRangeForAttributeWithObjectStartAtIndex(storage, name, QVariant::fromValue(&field), 0), (TextRange{6, 5}));
    // Any miss is reported as a range whose location is NotFound, whether the value differs or the
    // start index (99) is past the end of the text. Neither case throws.
    EXPECT_EQ(longestRangeForAttributeWithObjectStartAtIndex(storage, name, QVariant::fromValue(&other), 0).location, NotFound);
    EXPECT_EQ(rangeForAttributeWithObjectStartAtIndex(storage, name, QVariant::fromValue(&field), 99).location, NotFound);
    // Within {2, 8} the first run that carries the attribute is {6, 3}. The run that starts at 9
    // is not merged in.
    EXPECT_EQ(rangeForAttributeInRange(storage, name, {2, 8}), (TextRange{6, 3}));
    // An empty range finds nothing, and {12, 4} lies entirely after the attribute ends at 11.
    EXPECT_EQ(rangeForAttributeInRange(storage, name, {2, 0}).location, NotFound);
    EXPECT_EQ(rangeForAttributeInRange(storage, name, {12, 4}).location, NotFound);
}

TEST(BRTNSAttributedStringExtension, DescriptionsAndComparison)
{
    using namespace BRTNSAttributedStringExtension;
    QFont font("DejaVu Sans");
    font.setPointSizeF(12);
    // A font is described by its family first and its point size last, with two decimals. An empty
    // attribute set is described as an empty string.
    EXPECT_TRUE(humanReadableDescriptionForAttributes({{TextAttribute::Font, font}}).endsWith(", 12.00 pt"));
    EXPECT_TRUE(humanReadableDescriptionForAttributes({{TextAttribute::Font, font}}).startsWith(font.family()));
    EXPECT_EQ(humanReadableDescriptionForAttributes({}), "");
    // The comparisons give -1, 0 or 1 and ignore case: "abc" equals "ABC" and sorts before "ABD".
    EXPECT_EQ(caseInsensitiveCompare(AttributedString("abc"), AttributedString("ABC")), 0);
    EXPECT_EQ(caseInsensitiveCompare(AttributedString("abc"), AttributedString("ABD")), -1);
    EXPECT_EQ(localizedCaseInsensitiveCompare(AttributedString("b"), AttributedString("A")), 1);
}

TEST(BRTNSAttributedStringExtension, FirstLineIsPlacedAndCutToTheRectangle)
{
    using namespace BRTNSAttributedStringExtension;
    const AttributedString word("Hi");
    // The expected origins show that alignment 2 centres the line horizontally and alignment 1
    // right-aligns it. In both cases the line is centred vertically. Worked example: the rectangle
    // runs from x 10 to 110, so it is centred on 60, the origin x is 60 minus half the drawn
    // width, and the right-aligned origin is 110 minus the width.
    const FirstLinePlacement whole = placeFirstLine(word, QRectF(10, 20, 100, 40), 2, true);
    EXPECT_FALSE(whole.ellipsis);
    EXPECT_EQ(whole.glyphCount, 2);
    EXPECT_DOUBLE_EQ(whole.origin.x(), 10 + 50 - whole.drawnWidth / 2);
    EXPECT_DOUBLE_EQ(whole.origin.y(), 20 + 20 - whole.lineHeight / 2);
    EXPECT_DOUBLE_EQ(placeFirstLine(word, QRectF(10, 20, 100, 40), 1, false).origin.x(), 110 - whole.drawnWidth);

    // Only the first line is placed. "Hi" fits and keeps its 2 glyphs, but more text follows, so
    // an ellipsis is added and the drawn width grows beyond that of "Hi" alone.
    const FirstLinePlacement twoLines = placeFirstLine(AttributedString("Hi\nthere"), QRectF(0, 0, 100, 20), 0, false);
    EXPECT_TRUE(twoLines.ellipsis);
    EXPECT_EQ(twoLines.glyphCount, 2);
    EXPECT_GT(twoLines.drawnWidth, whole.drawnWidth);

    const AttributedString longLine("Hello wonderful world");
    // At 60 wide, the line is cut partway through. Some glyphs are kept, and the kept glyphs plus
    // the ellipsis still fit inside the rectangle.
    const FirstLinePlacement cut = placeFirstLine(longLine, QRectF(0, 0, 60, 20), 0, false);
    EXPECT_TRUE(cut.ellipsis);
    EXPECT_GT(cut.glyphCount, 0);
    EXPECT_LT(cut.glyphCount, longLine.length());
    EXPECT_LE(cut.drawnWidth, 60);

    // Right-to-left text is cut too, from its logical end.
    const AttributedString hebrew(QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D "
                                                    "\xD7\x92\xD7\x93\xD7\x95\xD7\x9C \xD7\x95\xD7\xA8\xD7\x97\xD7\x91"));
    // Right-to-left text is flagged as such and is cut from its logical end. One pixel of slack is
    // allowed in the width, and the drawn width must be over 10 so that more than the ellipsis is
    // kept.
    const FirstLinePlacement rtl = placeFirstLine(hebrew, QRectF(0, 0, 40, 20), 0, false);
    EXPECT_TRUE(rtl.rightToLeft);
    EXPECT_TRUE(rtl.ellipsis);
    EXPECT_LT(rtl.glyphCount, hebrew.length());
    EXPECT_GT(rtl.glyphCount, 0);
    EXPECT_LE(rtl.drawnWidth, 40 + 1);
    EXPECT_GT(rtl.drawnWidth, 10);
    // Text that begins with left-to-right letters is not flagged as right-to-left.
    EXPECT_FALSE(placeFirstLine(AttributedString("abc \xD7\xA9 xyz\nmore"), QRectF(0, 0, 10, 20), 0, false).rightToLeft);

    // Drawn, nothing goes beyond the rectangle's right edge.
    const auto drawnInkWithin = [](const AttributedString &text, int width, const QString &picture) {
        QImage image(200, 30, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            drawInRectangleAlignmentVerticallyCentered(text, painter, QRectF(0, 0, width, 30), 0, true);
        }
        TestSupport::saveScreenshot(QPixmap::fromImage(image), picture);
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != Qt::white)
                    right = std::max(right, x);
        return right;
    };
    const int right = drawnInkWithin(longLine, 60, "first-line-cut.png");
    // More than 30 columns of ink shows that real text was drawn. The limit of 61 allows one pixel
    // of antialiasing past the right edge at 60.
    EXPECT_GT(right, 30);
    EXPECT_LE(right, 61);
    const int rightRtl = drawnInkWithin(hebrew, 60, "first-line-cut-rtl.png");
    EXPECT_GT(rightRtl, 30);
    EXPECT_LE(rightRtl, 61);
}

// A line cut before its last character is still that line: the letters kept
// stand on its baseline, which the large last character sets, and the
// ellipsis has that character's font, so drawn where its width was measured
// it reaches the right end of the drawn width (a small one would end short).
TEST(BRTNSAttributedStringExtension, ACutFirstLineKeepsItsBaselineAndTheFontOfItsLastCharacter)
{
    using namespace BRTNSAttributedStringExtension;
    QFont small("DejaVu Sans");
    small.setPixelSize(8);
    QFont large("DejaVu Sans");
    large.setPixelSize(36);
    AttributedString text(QStringLiteral("aaaaaaaaaaaaaaaaaaaa"), {{TextAttribute::Font, small}});
    text.appendAttributedString(AttributedString(QStringLiteral("W"), {{TextAttribute::Font, large}}));
    const QRectF rectangle(0, 0, 70, 50);
    const FirstLinePlacement placement = placeFirstLine(text, rectangle, 0, false);
    ASSERT_TRUE(placement.ellipsis);
    // With fewer than 20 glyphs kept, the cut falls among the small letters. The ellipsis still
    // takes the attributes of index 20, the large "W".
    ASSERT_LT(placement.glyphCount, 20);   // cut among the small letters
    EXPECT_TRUE(TextAttribute::sameAttributes(placement.ellipsisAttributes, text.attributesAtIndex(20)));

    QImage image(120, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        drawInRectangleAlignmentVerticallyCentered(text, painter, rectangle, 0, false);
    }
    TestSupport::saveScreenshot(QPixmap::fromImage(image), QStringLiteral("first-line-cut-ellipsis-font.png"));
    // Ink of the letters (left of the ellipsis) and of the ellipsis (its last 12 pixels).
    const int ellipsisFrom = int(placement.drawnWidth) - 12;
    int right = -1, lettersBottom = -1, ellipsisBottom = -1, ellipsisTop = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != Qt::white) {
                right = std::max(right, x);
                if (x >= ellipsisFrom) {
                    ellipsisBottom = std::max(ellipsisBottom, y);
                    ellipsisTop = std::min(ellipsisTop, y);
                } else if (x < placement.drawnWidth / 2) {
                    lettersBottom = std::max(lettersBottom, y);
                }
            }
    EXPECT_GT(right, ellipsisFrom);
    // The rightmost ink must pass into the ellipsis region and may go at most one pixel beyond the
    // rectangle.
    EXPECT_LE(right, rectangle.width() + 1);
    EXPECT_GT(ellipsisTop, 20);                        // large dots, low on the large line
    EXPECT_NEAR(lettersBottom, ellipsisBottom, 1);     // one baseline
}

// A first line that is empty but followed by more text needs cutting like
// any other: it fits, so the ellipsis is drawn after its (nothing) alone. The
// ellipsis takes the attributes of the line's last character, which is its
// line break.
TEST(BRTNSAttributedStringExtension, AnEmptyFirstLineBeforeMoreTextShowsTheEllipsis)
{
    using namespace BRTNSAttributedStringExtension;
    QFont small("DejaVu Sans");
    small.setPixelSize(8);
    QFont large("DejaVu Sans");
    large.setPixelSize(30);
    // The lambda measures the natural width of a line holding only the ellipsis character in the
    // given font. This is the width the placement is expected to add.
    const auto ellipsisWidth = [](const QFont &font) {
        QTextLayout layout(QStringLiteral("\u2026"), font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        return line.naturalTextWidth();
    };
    // The lambda draws right-aligned (alignment 1) into a 200 by 60 image and returns the leftmost
    // and rightmost ink columns. A right column of -1 means nothing was drawn.
    const auto inkColumns = [](const AttributedString &text, const QRectF &rectangle) {
        QImage image(200, 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            drawInRectangleAlignmentVerticallyCentered(text, painter, rectangle, 1, false);
        }
        int left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != Qt::white) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::pair(left, right);
    };

    const AttributedString emptyFirst(QStringLiteral("\nsecond line"), {{TextAttribute::Font, large}});
    const QRectF rectangle(20, 5, 150, 50);
    // Worked example: the rectangle spans x 20 to 170. The first line is empty, so the drawn width
    // is the large ellipsis alone and the origin is 170 minus that width. The line height comes
    // from the 30-pixel font of the line break.
    const FirstLinePlacement placement = placeFirstLine(emptyFirst, rectangle, 1, false);
    EXPECT_TRUE(placement.ellipsis);
    EXPECT_EQ(placement.glyphCount, 0);
    EXPECT_NEAR(placement.drawnWidth, ellipsisWidth(large), 0.01);
    EXPECT_NEAR(placement.origin.x(), 170 - ellipsisWidth(large), 0.01) << "right-aligned by the ellipsis's width";
    EXPECT_GT(placement.lineHeight, 30) << "the height of the line break's font";
    const auto [left, right] = inkColumns(emptyFirst, rectangle);
    // Ink must start at or after the computed origin and end between 150 and one pixel past the
    // right edge at 170.
    EXPECT_GE(left, int(placement.origin.x()));
    EXPECT_GT(right, 150);
    EXPECT_LE(right, 171);

    // Too narrow for the ellipsis: nothing to draw. A lone line break and a
    // break ending the text need no cutting.
    EXPECT_EQ(inkColumns(emptyFirst, QRectF(20, 5, 5, 50)).second, -1);
    // "\n" and "\r\n" are a single break with nothing after it, so no ellipsis is needed. "\n\n"
    // has a second, empty line after the first break, so the first line is cut.
    for (const char *text : {"\n", "\r\n", "\n\n"}) {
        const FirstLinePlacement none = placeFirstLine(AttributedString(QString::fromLatin1(text)), rectangle, 0, false);
        EXPECT_EQ(none.ellipsis, QByteArray(text) == "\n\n") << QByteArray(text).toHex().constData();
    }
    EXPECT_EQ(inkColumns(AttributedString(QStringLiteral("\n")), rectangle).second, -1);

    // The first line's last character is its break: a small one makes a
    // small ellipsis after large letters.
    AttributedString mixed(QStringLiteral("Wa"), {{TextAttribute::Font, large}});
    mixed.appendAttributedString(AttributedString(QStringLiteral("\n"), {{TextAttribute::Font, small}}));
    mixed.appendAttributedString(AttributedString(QStringLiteral("rest"), {{TextAttribute::Font, large}}));
    const FirstLinePlacement afterLarge = placeFirstLine(mixed, QRectF(0, 0, 190, 50), 0, false);
    ASSERT_TRUE(afterLarge.ellipsis);
    EXPECT_TRUE(TextAttribute::sameAttributes(afterLarge.ellipsisAttributes, mixed.attributesAtIndex(2)));
    const FirstLinePlacement wholeLarge = placeFirstLine(AttributedString(QStringLiteral("Wa"), {{TextAttribute::Font, large}}),
                                                         QRectF(0, 0, 190, 50), 0, false);
    // Worked example: the drawn width is "Wa" in the large font plus an ellipsis in the small font
    // of the line break (index 2). It is not plus a large ellipsis.
    EXPECT_NEAR(afterLarge.drawnWidth, wholeLarge.drawnWidth + ellipsisWidth(small), 0.01);
}
