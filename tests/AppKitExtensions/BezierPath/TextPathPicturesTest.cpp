/*
 * Draws two pictures of path-driven layout and saves them as screenshots, checking a few pixels
 * and counts on the way. One fills a circle with the bands from
 * lineFragmentRectsForFixedLineheight; the other repeats an arrow along a wave and lays a chain of
 * links below it. beginWithPath whitens the image and leaves the painter open, and each test ends
 * the painter before reading pixels or saving.
 */
#include "tabwright/AppKitExtensions/BezierPath/Text_BRTAppKitExtensions.h"

#include "BezierPathTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

using namespace tabwright;

using namespace Text_BRTAppKitExtensions;
using namespace PathTests;

namespace {

// Answers each link with the line between its end points, so the returned list holds one QLineF
// per link for drawing.
struct LinkCollector : LinkOnPathPlacement
{
    QVariant placeLinkFromPointToPointOnPathLinkNumberUserInfo(QPointF from, QPointF to,
                                                               const BezierPath &, qint64,
                                                               void *) override
    {
        return QVariant::fromValue(QLineF(from, to));
    }
};

// Whitens the picture and draws `path` thinly in `colour`, leaving the
// painter open for more.
void beginWithPath(QImage &image, const BezierPath &path, QColor colour, QPainter &painter)
{
    image.fill(Qt::white);
    // The caller's painter is begun here and must be ended by the caller.
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1));
    painter.drawPath(path.toPainterPath());
}

} // namespace

TEST(TextPathPictures, BandsInsideCircle)
{
    // Radius 90 around (100, 100) fills most of the 200 by 200 image.
    const BezierPath round = circle(90, {100, 100});
    QImage image(200, 200, QImage::Format_ARGB32);
    QPainter painter;
    beginWithPath(image, round, Qt::black, painter);
    const QList<QRectF> bands = lineFragmentRectsForFixedLineheight(round, 14);
    // A 180-unit diameter holds about 12 bands of height 14, so at least 10 are expected.
    ASSERT_GE(bands.size(), 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 120, 220, 160));
    for (const QRectF &band : bands)
        painter.drawRect(band.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.end();
    // Band colour in the middle, none outside the circle's corners.
    EXPECT_NE(image.pixelColor(100, 100), QColor(Qt::white));
    // (15, 15) is about 120 from the centre, outside the 90 radius, so no band reaches it.
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::white));
    EXPECT_TRUE(TestSupport::saveScreenshot(QPixmap::fromImage(image), "text-bands-in-circle.png"));
}

TEST(TextPathPictures, ArrowsAndChainAlongWave)
{
    const BezierPath along = wave(20).transformed(QTransform::fromTranslate(10, 60));
    BezierPath arrow;
    // An arrowhead pointing along +x around its origin, to be turned along the wave.
    arrow.moveTo({-4, -4});
    arrow.lineTo({4, 0});
    arrow.lineTo({-4, 4});
    const std::optional<BezierPath> arrows =
        bezierPathWithPathAtIntervalPhaseAlternateTaperDelegate(along, arrow, 15, 0, true, nullptr);
    ASSERT_TRUE(arrows);
    LinkCollector collector;
    const std::optional<QVariantList> links = placeLinksOnPathWithEvenLinkLengthOddLinkLengthFactoryObjectUserInfo(
        along.transformed(QTransform::fromTranslate(0, 40)), 8, 4, &collector, nullptr);
    ASSERT_TRUE(links);
    ASSERT_GT(links->size(), 10);

    QImage image(230, 130, QImage::Format_ARGB32);
    QPainter painter;
    beginWithPath(image, along, Qt::lightGray, painter);
    painter.setPen(QPen(Qt::darkRed, 1.5));
    painter.drawPath(arrows->toPainterPath());
    for (qsizetype i = 0; i < links->size(); ++i) {
        // Links alternate colour so even and odd links of lengths 8 and 4 can be told apart.
        painter.setPen(QPen(i % 2 ? Qt::darkGreen : Qt::blue, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(links->at(i).value<QLineF>());
    }
    painter.end();
    EXPECT_TRUE(TestSupport::saveScreenshot(QPixmap::fromImage(image), "arrows-and-chain-on-wave.png"));
}
