/*
 * Tests the shared gradient presets looked up by numeric code and how they draw. gradientByType
 * and inactiveGradientByType map each known code to a preset and any other code to null, and each
 * preset accessor returns the same object on every call. drawnBar paints a gradient across a 100
 * by 1 transparent strip at angle 0, so pixel x samples the gradient at about x/100; a sheet of
 * vertical bars drawn at 90 degrees is checked and saved as a screenshot.
 */
#include "tabwright/AppKitExtensions/GradientExtensions/BRTNSGradientExtensions.h"

#include "TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tabwright;

using namespace BRTNSGradientExtensions;

namespace {

// The strip starts transparent, so unpainted or see-through stops show as low alpha.
QImage drawnBar(const Gradient *gradient, int width = 100)
{
    QImage image(width, 1, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    gradient->drawInRect(painter, QRectF(0, 0, width, 1), 0);
    return image;
}

} // namespace

TEST(BRTNSGradientExtensions, CodesFindTheSharedPresets)
{
    // Only code 0 has a different inactive preset; codes next to the known ones, and a negative
    // one, give null for both.
    const struct { GradientType code; const Gradient *active; const Gradient *inactive; } cases[] = {
        {0, grayBarGradient(), lightGrayBarGradient()},
        {1, blueBarGradient(), blueBarGradient()},
        {2, glassBarGradient(), glassBarGradient()},
        {3, controlWindowBarGradient(), controlWindowBarGradient()},
        {100, lightGrayBarGradient(), lightGrayBarGradient()},
        {200, highlightedButtonGradient(), highlightedButtonGradient()},
        {201, selectedButtonGradient(), selectedButtonGradient()},
        {4, nullptr, nullptr},
        {99, nullptr, nullptr},
        {101, nullptr, nullptr},
        {202, nullptr, nullptr},
        {GradientType(-1), nullptr, nullptr}, // a negative code
    };
    for (const auto &c : cases) {
        EXPECT_EQ(gradientByType(c.code), c.active) << c.code;
        EXPECT_EQ(inactiveGradientByType(c.code), c.inactive) << c.code;
    }
    // Each call answers the same shared object.
    EXPECT_EQ(glassBarGradient(), glassBarGradient());
    EXPECT_NE(highlightedButtonGradient(), selectedButtonGradient());
    // Compared by pointer they differ, compared by value they are equal.
    EXPECT_EQ(*highlightedButtonGradient(), *selectedButtonGradient()) << "distinct, but drawn alike";
}

TEST(BRTNSGradientExtensions, StopsAreKeptAsGiven)
{
    const Gradient *control = controlWindowBarGradient();
    ASSERT_EQ(control->numberOfColorStops(), 5);
    // Stops keep their locations exactly: 0.56 as stored in single precision, next to a plain
    // 0.57.
    EXPECT_EQ(control->colorStopAtIndex(1).location, 0.5600000023841858);
    EXPECT_EQ(control->colorStopAtIndex(2).location, 0.57);
    EXPECT_EQ(blueBarGradient()->numberOfColorStops(), 4);
    EXPECT_EQ(highlightedButtonGradient()->colorStopAtIndex(1).color.alphaF(), 1.0) << "alpha 5 is opaque";
}

TEST(BRTNSGradientExtensions, BarsAndButtonsDrawAsTheirStopsSay)
{
    const QImage glass = drawnBar(glassBarGradient());
    // The glass gradient is flat at red 225 over its left half.
    for (int x = 0; x < 50; ++x)
        ASSERT_EQ(qRed(glass.pixel(x, 0)), 225) << x;
    EXPECT_EQ(qRed(glass.pixel(50, 0)), 241) << "the step at the middle";

    const QImage blue = drawnBar(blueBarGradient());
    // The blue bar has no step at its middle, only a change of at most one level.
    EXPECT_LE(std::abs(qBlue(blue.pixel(49, 0)) - qBlue(blue.pixel(50, 0))), 1) << "no step";

    for (const Gradient *button : {highlightedButtonGradient(), selectedButtonGradient()}) {
        const QImage image = drawnBar(button);
        // Buttons fade to nearly transparent at both ends and are opaque in the middle.
        EXPECT_LE(qAlpha(image.pixel(0, 0)), 3);
        EXPECT_LE(qAlpha(image.pixel(99, 0)), 3);
        EXPECT_GE(qAlpha(image.pixel(50, 0)), 250);
        // White 0.7 is 0.7 × 255 ≈ 179.
        EXPECT_NEAR(qRed(image.pixel(50, 0)), 179, 1) << "white 0.7";
    }

    // The presets stacked as vertical bars, as the themes draw them.
    QImage sheet(7 * 40, 60, QImage::Format_ARGB32);
    sheet.fill(Qt::magenta);
    QPainter painter(&sheet);
    const GradientType codes[] = {0, 1, 2, 3, 100, 200, 201};
    for (int i = 0; i < 7; ++i)
        gradientByType(codes[i])->drawInRect(painter, QRectF(i * 40, 0, 36, 60), 90);
    painter.end();
    // x = 90 falls inside the glass bar, the third column; y = 40 lies in its lower half and y =
    // 20 in its upper.
    EXPECT_EQ(qRed(sheet.pixel(2 * 40 + 10, 40)), 225) << "glass bottom half";
    EXPECT_EQ(qRed(sheet.pixel(2 * 40 + 10, 20)), 245) << "glass top half, a third up from its step";
    TestSupport::saveScreenshot(QPixmap::fromImage(sheet.scaled(sheet.size() * 2)), "gradient-presets.png");
}
