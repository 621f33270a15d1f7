/*
 * Tests a layout manager that, when told to draw glyphs, collects their outlines into one path and
 * leaves the picture untouched. Outlined builds a storage, manager and 1000 by 1000 container
 * around a string in 24-point DejaVu Sans. drawnBounds measures the hull of what a path draws, and
 * laidOutline rebuilds one glyph's outline from the layout's own font, glyph and position, so the
 * collected path can be compared against it. The tests cover three things: drawing leaves a white
 * picture while the path grows, kerning moves each outline with its glyph, and per-glyph paths
 * stand upright only when flipping is on.
 */
#include "tabwright/AppKitExtensions/BezierPath/BRTBezierLayoutManager.h"

#include "TestSupport.h"
#include "tabwright/platform/TextStorage.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// The members are built before the constructor body runs, so the container is already made when it
// is attached to the manager, and that happens before the manager joins the storage.
struct Outlined
{
    explicit Outlined(const QString &string, TextAttributes attributes = {})
        : storage(AttributedString(string, withFont(attributes)))
    {
        manager->addTextContainer(container);
        storage.addLayoutManager(manager);
    }
    // Every string gets the same font, added to whatever attributes the test passes, so sizes and
    // positions agree between two Outlined values.
    static TextAttributes withFont(TextAttributes attributes)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(24);
        attributes.insert(TextAttribute::Font, font);
        return attributes;
    }
    // Every glyph the manager holds, from 0 up to its glyph count.
    TextRange all() const { return TextRange{0, manager->numberOfGlyphs()}; }
    // Draws every glyph into a white picture; true when it stayed white.
    bool drawLeavesPictureBlank()
    {
        QImage image(200, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        manager->drawGlyphsForGlyphRangeAtPoint(painter, all(), QPointF(0, 0));
        painter.end();
        // The drawn picture is compared whole with a fresh white one of the same size and format,
        // so any pixel the draw touched makes them differ.
        QImage white(image.size(), QImage::Format_RGB32);
        white.fill(Qt::white);
        return image == white;
    }

    TextStorage storage;
    std::shared_ptr<BRTBezierLayoutManager> manager = std::make_shared<BRTBezierLayoutManager>();
    std::shared_ptr<TextContainer> container = std::make_shared<TextContainer>(QSizeF(1000, 1000));
};

// The hull of what a path draws: lone move-tos left out.
QRectF drawnBounds(const BezierPath &path)
{
    // Starts as an inverted box of plus and minus 1e300, so the first point added sets all four
    // sides; a path of nothing but move-tos keeps it and yields an inverted rect.
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    QPointF start;
    auto add = [&](QPointF p) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    };
    for (qsizetype i = 0; i < path.elementCount(); ++i) {
        QPointF p[3];
        const PathElement kind = path.elementAt(i, p);
        if (kind == PathElement::MoveTo) {
            start = p[0];
            continue;
        }
        // A drawing element also counts the point it starts from. start changes only on a move-to,
        // so after a line-to the subpath start is added again, which leaves the hull as it was.
        add(start);
        for (int k = 0; k < PathElementPointCount[int(kind)]; ++k)
            add(p[k]);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// The outline of the glyph the layout put at `glyphIndex`, where it stands.
BezierPath laidOutline(const LayoutManager &manager, qsizetype glyphIndex)
{
    // The font's outline sits at the origin; translating it by the glyph's laid-out position puts
    // it where the layout put the glyph.
    return BezierPath::fromPainterPath(manager.fontForGlyphAtIndex(glyphIndex)
                                           .pathForGlyph(manager.glyphAtIndex(glyphIndex))
                                           .translated(manager.positionForGlyphAtIndex(glyphIndex)));
}

} // namespace

TEST(BRTBezierLayoutManager, DrawingCollectsOutlinesAndPaintsNothing)
{
    Outlined gy(QStringLiteral("gy"), {{TextAttribute::UnderlineStyle, 1}, {TextAttribute::StrikethroughStyle, 1},
                                       {TextAttribute::BackgroundColor, QColor(Qt::yellow)}});
    // Nothing is collected before the first draw.
    EXPECT_TRUE(gy.manager->textPath()->isEmpty());
    EXPECT_TRUE(gy.drawLeavesPictureBlank()) << "no glyph, no line";
    const std::shared_ptr<BezierPath> path = gy.manager->textPath();
    // y grows downward: descenders of g and y must reach more than 4 below the baseline and their
    // tops more than 10 above it.
    const double baseline = gy.manager->positionForGlyphAtIndex(0).y();
    EXPECT_GT(drawnBounds(*path).bottom(), baseline + 4) << "descenders below the baseline";
    EXPECT_LT(drawnBounds(*path).top(), baseline - 10);

    // Exactly the two glyphs' outlines: the underline added none.
    BezierPath expected;
    // The expected path opens with a move-to the first glyph's position, then the two outlines;
    // the comparison is exact, so any underline, strikethrough or background piece would fail it.
    expected.moveTo(gy.manager->positionForGlyphAtIndex(0));
    expected.appendPath(laidOutline(*gy.manager, 0));
    expected.appendPath(laidOutline(*gy.manager, 1));
    EXPECT_EQ(path->toPainterPath(), expected.toPainterPath());

    QImage picture(120, 50, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outlines are filled in blue with a thin red line on the baseline, then the picture is
    // scaled four times to 480 by 200 for the saved screenshot.
    painter.fillPath(path->toPainterPath(), QColor(30, 60, 160));
    painter.fillRect(QRectF(0, baseline, 120, 0.5), Qt::red);
    painter.end();
    TestSupport::saveScreenshot(QPixmap::fromImage(picture.scaled(480, 200)), "glyph-outlines-gy.png");

    // A second draw appends the same outlines again to the same object, so the element count
    // doubles rather than resetting.
    const qsizetype once = path->elementCount();
    gy.drawLeavesPictureBlank();
    EXPECT_EQ(gy.manager->textPath().get(), path.get()) << "the same path, grown";
    EXPECT_EQ(path->elementCount(), 2 * once);
}

TEST(BRTBezierLayoutManager, OutlinesKeepEachGlyphsOwnPosition)
{
    Outlined av(QStringLiteral("AV"), {{TextAttribute::Kern, 5.0}});
    Outlined tight(QStringLiteral("AV"));
    av.drawLeavesPictureBlank();
    // Kern 5.0 must widen the A to V advance by exactly 5 compared with the same string laid out
    // without kerning.
    const double gap = av.manager->positionForGlyphAtIndex(1).x() - av.manager->positionForGlyphAtIndex(0).x();
    const double tightGap = tight.manager->positionForGlyphAtIndex(1).x() - tight.manager->positionForGlyphAtIndex(0).x();
    EXPECT_NEAR(gap - tightGap, 5, 1e-6);
    // The V's outline sits where the layout put the V, spacing included.
    const QRectF vBounds = drawnBounds(laidOutline(*av.manager, 1));
    BezierPath aAlone = laidOutline(*av.manager, 0);
    // Exact equality of the whole path's right and left edges with the V's and A's own outlines
    // shows each glyph kept its kerned position.
    const QRectF whole = drawnBounds(*av.manager->textPath());
    EXPECT_EQ(whole.right(), vBounds.right());
    EXPECT_EQ(whole.left(), drawnBounds(aAlone).left());
}

TEST(BRTBezierLayoutManager, GlyphPathsStandUprightOnlyWhenFlipped)
{
    Outlined abc(QStringLiteral("abc"));
    QSizeF used(-1, -1);
    // Flipping is on by default.
    EXPECT_TRUE(abc.manager->shouldFlip());
    const QList<BezierPath> flipped = abc.manager->glyphPathsForContainerUsedSize(abc.container.get(), &used);
    EXPECT_EQ(used, abc.manager->usedRectForTextContainer(abc.container.get()).size());
    abc.manager->setShouldFlip(false);
    const QList<BezierPath> fontWay = abc.manager->glyphPathsForContainerUsedSize(abc.container.get(), nullptr);
    ASSERT_EQ(flipped.size(), 3);
    ASSERT_EQ(fontWay.size(), 3);
    for (qsizetype g = 0; g < 3; ++g) {
        const QPointF origin = abc.manager->positionForGlyphAtIndex(g);
        QPointF first[3];
        ASSERT_EQ(flipped[g].elementAt(0, first), PathElement::MoveTo);
        EXPECT_EQ(first[0], origin) << "each path starts at its glyph";
        // Upright (y down): the letter above its baseline; as the font has it (y up): below.
        EXPECT_LE(drawnBounds(flipped[g]).bottom(), origin.y() + 0.5) << g;
        EXPECT_LT(drawnBounds(flipped[g]).top(), origin.y() - 8) << g;
        EXPECT_GE(drawnBounds(fontWay[g]).top(), origin.y() - 0.5) << g;
        EXPECT_GT(drawnBounds(fontWay[g]).bottom(), origin.y() + 8) << g;
        // A flipped path must sit where laidOutline puts the glyph, within 1e-9 on its left and
        // top edges.
        EXPECT_NEAR(drawnBounds(flipped[g]).left(), drawnBounds(laidOutline(*abc.manager, g)).left(), 1e-9);
        EXPECT_NEAR(drawnBounds(flipped[g]).top(), drawnBounds(laidOutline(*abc.manager, g)).top(), 1e-9);
    }

    // The outlines filled as a user would see them.
    QImage image(120, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const BezierPath &path : flipped)
        painter.fillPath(path.toPainterPath(), QColor(30, 60, 160));
    painter.setPen(Qt::red);
    painter.drawLine(QPointF(0, abc.manager->positionForGlyphAtIndex(0).y() + 0.5), QPointF(120, abc.manager->positionForGlyphAtIndex(0).y() + 0.5));
    painter.end();
    TestSupport::saveScreenshot(QPixmap::fromImage(image.scaled(480, 200)), "glyph-outlines.png");
    // The pixel in row 3, three pixels right of the first glyph's origin, must still be white in
    // the filled picture.
    EXPECT_EQ(image.pixelColor(int(abc.manager->positionForGlyphAtIndex(0).x()) + 3, 3), QColor(Qt::white));
}
