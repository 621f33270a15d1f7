/*
 * Renders Gradient objects into small images with QPainter and reads channel values back. The
 * tests check that stops are sorted by location, that stops tied at one location draw a hard step
 * in their given order, that colour and alpha interpolate linearly and hold beyond the end stops,
 * that angles turn anticlockwise on screen across the whole rect, and that a path is filled across
 * its own bounds. Two renders are saved as screenshots through TestSupport for inspection.
 */
#include "tabwright/platform/Gradient.h"

#include "tabwright/platform/BezierPath.h"

#include "TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// Makes an opaque grey whose three channels share one value in 0..1.
QColor grey(qreal white) { return QColor::fromRgbF(white, white, white); }

// The gradient drawn over a strip of `width` x `height` pixels.
QImage drawn(const Gradient &gradient, int width, int height, qreal angle)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A transparent fill leaves alpha 0 on any pixel the gradient does not paint, which the path
    // test relies on.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    gradient.drawInRect(painter, QRectF(0, 0, width, height), angle);
    return image;
}

} // namespace

TEST(Gradient, TwoStopsAtOneLocationDrawAHardStepInTheirOrder)
{
    const Gradient step{{grey(0.882), 0.0}, {grey(0.882), 0.5}, {grey(0.945), 0.5}, {grey(0.996), 1.0}};
    // All four stops are kept, including both stops at 0.5, in the order given.
    ASSERT_EQ(step.numberOfColorStops(), 4);
    EXPECT_EQ(step.colorStopAtIndex(1).color, grey(0.882));
    EXPECT_EQ(step.colorStopAtIndex(2).color, grey(0.945));

    const QImage image = drawn(step, 100, 1, 0);
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(qRed(image.pixel(x, 0)), 225) << x;
    // 0.882, 0.945 and 0.996 of 255 round to 225, 241 and 254, so the left half is flat and pixel
    // 50 already sits past the step.
    EXPECT_EQ(qRed(image.pixel(50, 0)), 241);
    EXPECT_EQ(qRed(image.pixel(99, 0)), 254);

    // Swapping the tied stops swaps the sides of the step.
    const Gradient swapped{{grey(0.2), 0.0}, {grey(0.9), 0.5}, {grey(0.1), 0.5}, {grey(0.2), 1.0}};
    const QImage other = drawn(swapped, 100, 1, 0);
    // Pixel 49 lies near the 0.9 stop, so it reads above 200. Pixel 50 starts from the 0.1 stop,
    // about 25, so it reads below 40.
    EXPECT_GT(qRed(other.pixel(49, 0)), 200);
    EXPECT_LT(qRed(other.pixel(50, 0)), 40);
    TestSupport::saveScreenshot(QPixmap::fromImage(drawn(step, 200, 40, 0)), "gradient-step.png");
}

TEST(Gradient, StopsAreSortedByLocationAndTiesAtTheEndsStillStep)
{
    // Construction reorders the stops by location, so red at 0 comes first and blue at 1 comes
    // last.
    const Gradient unsorted{{Qt::blue, 1.0}, {Qt::red, 0.0}, {Qt::green, 0.5}};
    EXPECT_EQ(unsorted.colorStopAtIndex(0).color, QColor(Qt::red));
    EXPECT_EQ(unsorted.colorStopAtIndex(2).color, QColor(Qt::blue));

    const Gradient tiedAtEnds{{Qt::red, 0.0}, {Qt::green, 0.0}, {Qt::blue, 1.0}, {Qt::white, 1.0}};
    const QImage image = drawn(tiedAtEnds, 100, 1, 0);
    EXPECT_LT(qRed(image.pixel(0, 0)), 10) << "the later stop at 0 starts the ramp";
    EXPECT_GT(qGreen(image.pixel(0, 0)), 240);
    // The first stop at 1.0 (blue) ends the ramp, and the white stop tied with it is not blended
    // in.
    EXPECT_GT(qBlue(image.pixel(99, 0)), 240);
}

TEST(Gradient, InterpolatesLinearlyAndHoldsItsEnds)
{
    const Gradient ramp{{QColor::fromRgbF(0, 0, 0, 0), 0.25}, {QColor::fromRgbF(1, 1, 1, 1), 0.75}};
    // The ramp runs from transparent black at 0.25 to opaque white at 0.75. Locations outside that
    // span hold the end values, and 0.625 lies (0.625 - 0.25) / 0.5 = 0.75 of the way, for both
    // red and alpha.
    const struct { qreal location; qreal value; } cases[] = {{0.0, 0}, {0.25, 0}, {0.5, 0.5}, {0.625, 0.75}, {1.0, 1}};
    for (const auto &c : cases) {
        const QColor color = ramp.interpolatedColorAtLocation(c.location);
        EXPECT_NEAR(color.redF(), c.value, 1e-4) << c.location;
        EXPECT_NEAR(color.alphaF(), c.value, 1e-4) << c.location;
    }
    const Gradient step{{Qt::black, 0.0}, {Qt::red, 0.5}, {Qt::blue, 0.5}, {Qt::blue, 1.0}};
    EXPECT_EQ(step.interpolatedColorAtLocation(0.5), QColor(Qt::blue)) << "the later stop wins at a step";
}

TEST(Gradient, AnglesRunAnticlockwiseOnScreenAcrossTheWholeRect)
{
    const Gradient blackToWhite(Qt::black, Qt::white);
    // Angle 0 runs left to right and 90 runs from the bottom row (39) to the top row (0). At 45
    // the ramp spans the 100 x 40 strip corner to corner, not a square inside it.
    const struct { qreal angle; QPoint dark; QPoint light; } cases[] = {
        {0, {0, 20}, {99, 20}},    // left to right
        {90, {50, 39}, {50, 0}},   // bottom to top
        {180, {99, 20}, {0, 20}},  // right to left
        {270, {50, 0}, {50, 39}},  // top to bottom
        {45, {0, 39}, {99, 0}},    // bottom-left corner to top-right corner
    };
    for (const auto &c : cases) {
        const QImage image = drawn(blackToWhite, 100, 40, c.angle);
        // The margins of 12 and 243 allow for edge pixels sampling slightly inside the ramp.
        EXPECT_LT(qRed(image.pixel(c.dark)), 12) << c.angle;
        EXPECT_GT(qRed(image.pixel(c.light)), 243) << c.angle;
    }
    TestSupport::saveScreenshot(QPixmap::fromImage(drawn(blackToWhite, 100, 40, 45)), "gradient-45.png");
}

TEST(Gradient, FillsAPathAcrossItsOwnBounds)
{
    const Gradient blackToWhite(Qt::black, Qt::white);
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The oval's bounds, 20..80, set the ramp's span rather than the image width, so x = 22 is
    // near black and x = 77 near white.
    blackToWhite.drawInBezierPath(painter, BezierPath::pathWithOvalInRect(QRectF(20, 20, 60, 60)), 0);
    // Painting must end before the image's pixels are read.
    painter.end();
    EXPECT_EQ(qAlpha(image.pixel(22, 22)), 0) << "outside the oval";
    EXPECT_LT(qRed(image.pixel(22, 50)), 12) << "black at the oval's left";
    EXPECT_GT(qRed(image.pixel(77, 50)), 243) << "white at its right";
}
