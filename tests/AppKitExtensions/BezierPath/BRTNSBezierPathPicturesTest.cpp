// Paths drawn into images: the pixels are checked here and the pictures
// kept for a look (TABWRIGHT_SCREENSHOT_DIR).
#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"

#include "BezierPathTestSupport.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tabwright;

using namespace BRTNSBezierPathExtension;
using namespace PathTests;

namespace {

// Every pixel starts as opaque white, so isWhite can compare exactly. The pixel ratio makes
// painter coordinates logical points, while width and height are still given in device pixels.
QImage whiteImage(int width, int height, double pixelRatio = 1)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    return image;
}

// Saves the picture for a look and records a non-fatal failure if the screenshot cannot be
// written; the pixel checks run either way.
void keep(const QImage &image, const QString &name)
{
    EXPECT_TRUE(TestSupport::saveScreenshot(QPixmap::fromImage(image), name));
}

// Exact comparison: any antialiased grey or any colour counts as not white.
bool isWhite(const QImage &image, int x, int y)
{
    return image.pixel(x, y) == qRgb(255, 255, 255);
}

} // namespace

TEST(BezierPathPictures, ShapesOfTheConstructionFunctions)
{
    QImage image = whiteImage(560, 100);
    {
        // The painter lives in this block so that painting has ended before the image is kept and
        // its pixels are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        // Radius 20 in an 80 square: the sampled corner pixel (11, 11) lies outside the arc and
        // stays white, while the centre and the middle of the top edge are filled.
        bezierPathWithRoundedRectangleWithRadius({10, 10, 80, 80}, 20).fill(painter);
        BezierPath left;
        appendBezierPathWithLeftRoundedRectangleWithRadius(left, {100, 10, 80, 80}, 20);
        left.fill(painter);
        BezierPath right;
        appendBezierPathWithRightRoundedRectangleWithRadius(right, {190, 10, 80, 80}, 20);
        right.fill(painter);
        bezierPathWithCropMarkInRect({280, 10, 80, 80}).stroke(painter);
        bezierPathWithCrossInRect({370, 10, 80, 80}).stroke(painter);
        // Drawn in the same square as the plain cross, so the point (400, 14) checks the gap
        // between the two sets of lines.
        bezierPathWith45CrossInRect({370, 10, 80, 80}).stroke(painter);
        // Two bleed marks in one path, stroked 3 wide. The samples at x 460 and 539 lie on the
        // square's left and right edges, and its middle must stay empty.
        BezierPath bleed = bezierPathWithBleedMarkInRectOriginPointIndex({460, 10, 80, 80}, 4);
        bleed.appendPath(bezierPathWithBleedMarkInRectOriginPointIndex({460, 10, 80, 80}, 6));
        bleed.setLineWidth(3);
        bleed.stroke(painter);
    }
    keep(image, QStringLiteral("bezierpath-shapes.png"));

    // Each entry names a sample point and whether it must still be white; the name is printed when
    // a check fails.
    struct Pixel { const char *name; int x, y; bool white; };
    const Pixel pixels[] = {
        {"rounded: corner", 11, 11, true},
        {"rounded: other corner", 88, 88, true},
        {"rounded: centre", 50, 50, false},
        {"rounded: edge middle", 50, 11, false},
        {"left-rounded: left corner", 101, 11, true},
        {"left-rounded: right corner", 178, 11, false},
        {"right-rounded: left corner", 191, 88, false},
        {"right-rounded: right corner", 268, 88, true},
        {"crop mark: outside the large ellipse", 290, 20, true},
        {"crop mark: tick from the top", 320, 12, false},
        {"cross: middle", 410, 20, false},
        {"45 cross: near a corner", 372, 12, false},
        {"45 cross and cross: empty between", 400, 14, true},
        {"bleed: corner 4 edges", 460, 50, false},
        {"bleed: corner 6 edges", 539, 50, false},
        {"bleed: nothing in the middle", 500, 50, true},
    };
    for (const Pixel &p : pixels)
        EXPECT_EQ(isWhite(image, p.x, p.y), p.white) << p.name;
}

TEST(BezierPathPictures, EightPiecesOfACircle)
{
    QImage image = whiteImage(240, 240);
    // Radius 100 about the image centre. Only strokes are drawn, so the centre pixel stays white.
    const BezierPath whole = circle(100, {120, 120});
    const double total = length(whole);
    QColor colours[8];
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 8; ++i) {
            colours[i] = QColor::fromHsv(i * 45, 255, 220);
            // Piece i starts i eighths of the way round and is one eighth long, so the eight
            // pieces cover the circle once.
            BezierPath piece =
                bezierPathByTrimmingFromLengthToLength(whole, total * i / 8, total / 8);
            piece.setLineWidth(8);
            painter.setPen(colours[i]);
            piece.stroke(painter);
        }
    }
    keep(image, QStringLiteral("bezierpath-eight-pieces.png"));

    // The pieces run from angle 0 towards +y, 45 degrees each.
    for (int i = 0; i < 8; ++i) {
        // Samples the middle of each piece on the centre line of an 8 wide stroke: for i 0 the
        // angle is 22.5 degrees, giving (212.39, 158.27), floored to pixel (212, 158).
        const double a = (i + 0.5) * std::numbers::pi / 4;
        const int x = int(std::floor(120 + 100 * std::cos(a)));
        const int y = int(std::floor(120 + 100 * std::sin(a)));
        EXPECT_EQ(image.pixel(x, y), colours[i].rgb()) << "piece " << i;
    }
    EXPECT_TRUE(isWhite(image, 120, 120));
}

TEST(BezierPathPictures, HelpPathsAreWholeDevicePixels)
{
    // 60 x 60 points at two device pixels each, drawn at scale 2: one path
    // unit is four device pixels.
    QImage image = whiteImage(120, 120, 2);
    // Set from the painter's hint after a help path was stroked with antialiasing switched off;
    // the test expects it on.
    bool antialiasedAfter = false;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(2, 2);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        // Help path drawing must leave the world transform as it found it.
        const QTransform before = painter.worldTransform();
        strokeAsHelpPath(bezierPathWithLineFromTo({1, 5.1}, {11, 5.1}), painter);
        strokeAsHelpPath(bezierPathWithLineFromTo({2, 10}, {12, 20}), painter);
        BezierPath box;
        box.appendRect({16.2, 1.2, 3, 3});
        fillAsHelpPath(box, painter);
        painter.setRenderHint(QPainter::Antialiasing, false);
        strokeAsHelpPath(bezierPathWithLineFromTo({16, 20}, {26, 20}), painter);
        antialiasedAfter = painter.testRenderHint(QPainter::Antialiasing);
        EXPECT_EQ(painter.worldTransform(), before);
    }
    keep(image, QStringLiteral("bezierpath-help-paths.png"));
    EXPECT_TRUE(antialiasedAfter);

    // Counts black pixels. Any other colour means a help path covered part of a pixel, and the
    // assertion stops the test there.
    int black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ASSERT_TRUE(pixel == qRgb(255, 255, 255) || pixel == qRgb(0, 0, 0))
                << "grey at " << x << "," << y;
            black += pixel == qRgb(0, 0, 0);
        }

    // The horizontal line at y 5.1 (device 20.4, snapped to the centre of
    // row 20) is that one row only.
    for (int x = 6; x < 42; ++x) {
        EXPECT_FALSE(isWhite(image, x, 20)) << x;
        EXPECT_TRUE(isWhite(image, x, 19)) << x;
        EXPECT_TRUE(isWhite(image, x, 21)) << x;
    }
    // The diagonal has one pixel per row.
    for (int y = 42; y < 78; ++y) {
        // The diagonal from (2, 10) to (12, 20) runs from device (8, 40) to (48, 80). Rows 42 to
        // 77 lie away from its ends, and each must hold exactly one black pixel in the left half.
        int inRow = 0;
        for (int x = 0; x < 60; ++x)
            inRow += !isWhite(image, x, y);
        EXPECT_EQ(inRow, 1) << "row " << y;
    }
    // The filled box covers whole pixels: 12 x 12 of them.
    int inBox = 0;
    // The box (16.2, 1.2, 3, 3) spans device x 64.8 to 76.8 and y 4.8 to 16.8. Snapped, it fills
    // 12 by 12 whole pixels, all inside this 24 by 24 window.
    for (int y = 0; y < 24; ++y)
        for (int x = 60; x < 84; ++x)
            inBox += !isWhite(image, x, y);
    EXPECT_EQ(inBox, 144);
    // The box, the 36 checked pixels of the horizontal line and the 36 checked rows of the
    // diagonal make up this sum; the strict greater also needs further pixels, such as the line
    // ends and the last, non-antialiased line.
    EXPECT_GT(black, 144 + 36 + 36);
}
