// Times the drawing extensions on one core: path boolean operations and
// offsets, and one frame of a window flip. Each figure is the best of five runs. Run by hand.
#include "ClipperExtensions.h"
#include "FlipFrameRenderer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double bestOfFiveMs(const std::function<void()> &work)
{
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

void benchPathOperations()
{
    const BezierPath a = BezierPath::pathWithOvalInRect(QRectF(-1000, -1000, 2000, 2000));
    const BezierPath b = BezierPath::pathWithOvalInRect(QRectF(0, -1000, 2000, 2000));
    qsizetype elements = 0;
    const double unionMs = bestOfFiveMs([&] { elements = ClipperExtensions::bezierPathByUnionWithPath(a, b).elementCount(); });
    std::printf("union of two radius-1000 circles: %.1f ms (%lld elements)\n", unionMs, qint64(elements));

    // A wavy ring of 10,000 points.
    BezierPath wavy;
    for (int i = 0; i < 10000; ++i) {
        const qreal angle = 2 * M_PI * i / 10000;
        const qreal radius = 500 + 20 * std::sin(angle * 200);
        const QPointF point(radius * std::cos(angle), radius * std::sin(angle));
        i == 0 ? wavy.moveTo(point) : wavy.lineTo(point);
    }
    wavy.closePath();
    wavy.setLineJoinStyle(LineJoinStyle::Round);
    const double offsetMs = bestOfFiveMs([&] { elements = ClipperExtensions::bezierPathWithOffset(wavy, 3).elementCount(); });
    std::printf("offset of 10,000 points by 3 (round joins): %.1f ms (%lld elements)\n", offsetMs, qint64(elements));
}

void benchFlipFrame()
{
    QImage picture(1200, 800, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(70, 120, 200));
    FlipFrameRenderer renderer;
    renderer.setSource(picture, QRectF(100, 100, 1200, 800));
    renderer.setShadow(Shadow(QColor::fromRgbF(0, 0, 0, 0.4), QPointF(0, -22.5), 14));
    QImage frame(1400, 1000, QImage::Format_ARGB32_Premultiplied);
    const double frameMs = bestOfFiveMs([&] {
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        renderer.drawFrame(painter, 0.25);
    });
    std::printf("1200 x 800 flip frame, smoothed, with its shadow: %.1f ms\n", frameMs);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchPathOperations();
    benchFlipFrame();
    return 0;
}
