/*
 * Checks Shadow's defaults, the size and alpha profile of a blurred rectangle shadow, and where
 * drawing puts that shadow on a white canvas. It also checks that blurred pictures are cached, so
 * asking again returns the same image with an equal cacheKey. Saved screenshots allow a visual
 * check.
 */
#include "tabwright/platform/Shadow.h"

#include "TestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// A white premultiplied canvas means a black shadow of alpha a lowers red from 255 to about 255 ×
// (1 − a), so tests read darkness from the red channel.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

} // namespace

TEST(Shadow, DefaultsAreAThirdOpaqueBlackWithoutOffsetOrBlur)
{
    const Shadow shadow;
    // 85 is a third of 255.
    EXPECT_EQ(shadow.shadowColor(), QColor(0, 0, 0, 85));
    EXPECT_EQ(shadow.shadowOffset(), QPointF(0, 0));
    EXPECT_EQ(shadow.shadowBlurRadius(), 0);
    EXPECT_EQ(shadow.blurMargin(), 0);
}

TEST(Shadow, ARectangleCastsABlurredShadowBelowItWhenTheOffsetPointsDown)
{
    // The offset's y is −22.5 yet screenOffset is +22.5, so the offset's y axis points up and is
    // flipped for the screen, where y grows downward.
    const Shadow shadow(QColor::fromRgbF(0, 0, 0, 0.4), QPointF(0, -22.5), 14);
    EXPECT_EQ(shadow.screenOffset(), QPointF(0, 22.5));

    const QImage blurred = shadow.rectangleShadowImage(QSize(100, 60));
    const int margin = shadow.blurMargin();
    // The picture grows by the blur margin on every side, so the blur fades out before the
    // picture's edge.
    ASSERT_EQ(blurred.size(), QSize(100 + 2 * margin, 60 + 2 * margin));
    // 0.4 × 255 = 102.
    EXPECT_NEAR(qAlpha(blurred.pixel(margin + 50, margin + 30)), 102, 2) << "full opacity inside";
    EXPECT_EQ(qAlpha(blurred.pixel(0, 0)), 0) << "nothing at the picture's corner";
    EXPECT_NEAR(qAlpha(blurred.pixel(margin, margin + 30)), 51, 6) << "half at the edge";
    // Pixel margin − 3 has its centre 2.5 left of the left edge, and margin + 102 has its centre
    // 2.5 right of the right edge at margin + 100.
    EXPECT_EQ(qAlpha(blurred.pixel(margin - 3, margin + 30)), qAlpha(blurred.pixel(margin + 102, margin + 30)))
        << "symmetric";
    // An equal cacheKey means the same image data was returned, not a second blur.
    EXPECT_EQ(shadow.rectangleShadowImage(QSize(100, 60)).cacheKey(), blurred.cacheKey()) << "made once";

    QImage image = canvas(200, 200);
    QPainter painter(&image);
    shadow.drawShadowOfRect(painter, QRectF(50, 50, 100, 60));
    painter.end();
    // The rectangle spans y 50..110, its shadow 72.5..132.5, blurred by a
    // deviation of 7: 40 % dark inside, half that at its edge, a sixth of it
    // one deviation inside.
    const struct { int y; int red; } rows[] = {{100, 153}, {125, 170}, {132, 204}, {160, 255}};
    // At y 160 the pixel lies 27.5 below the shadow, about four deviations away, so it stays
    // white.
    for (const auto &row : rows)
        EXPECT_NEAR(qRed(image.pixel(100, row.y)), row.red, 6) << row.y;
    // y 60 lies 12.5 above the shadow's top at 72.5, so it sits in the fading blur.
    EXPECT_GT(qRed(image.pixel(100, 60)), qRed(image.pixel(100, 100))) << "lighter above, where the offset leaves it";
    TestSupport::saveScreenshot(QPixmap::fromImage(image), "shadow-rect.png");
}

TEST(Shadow, DrawingWithAShadowPutsTheContentOverItsBlurredShape)
{
    // By the flip shown above, this offset moves the shadow 6 right and 6 down on screen.
    const Shadow shadow(Qt::black, QPointF(6, -6), 4);
    QImage image = canvas(120, 120);
    QPainter painter(&image);
    shadow.drawWithShadow(painter, QRectF(0, 0, 120, 120), [](QPainter &p) {
        p.setBrush(Qt::red);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(20, 20, 60, 60));
    });
    painter.end();
    // The content is drawn over the shadow, so the disc's centre stays pure red.
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
    // The shifted shadow disc is centred at (56, 56) with its bottom at 86, so (56, 83) lies in
    // the shadow but below the red disc, which ends at 80.
    EXPECT_LT(qRed(image.pixel(56, 83)), 60) << "dark below right of the disc";
    // The shadow moves right and down, away from this corner, and the disc does not reach it.
    EXPECT_EQ(image.pixelColor(16, 16), QColor(Qt::white)) << "nothing above left";
    TestSupport::saveScreenshot(QPixmap::fromImage(image), "shadow-disc.png");

    // A shape's shadow is blurred once for the same picture.
    QImage shape(10, 10, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::black);
    EXPECT_EQ(shadow.shadowImage(shape).cacheKey(), shadow.shadowImage(shape).cacheKey());
}
