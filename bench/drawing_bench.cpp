// Times the drawing extensions on one core (run it under `taskset -c N`):
// path boolean operations and offsets, one frame of a window flip, and glyph
// outlines. Each figure is the best of five runs. Run by hand.
#include "tabwright/AppKitExtensions/BezierPath/BRTBezierLayoutManager.h"
#include "BenchSupport.h"
#include "tabwright/AppKitExtensions/BezierPath/ClipperExtensions.h"
#include "tabwright/AppKitExtensions/WindowExtension/FlipFrameRenderer.h"
#include "tabwright/platform/TextStorage.h"

#include <QGuiApplication>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tabwright;

namespace {

// Best of five runs.
double bestOfFiveMs(const std::function<void()> &work)
{
    // Delegates to BenchSupport with a run count of five.
    return BenchSupport::bestMilliseconds(work, 5);
}

void benchPathOperations()
{
    // Two circles of radius 1000, the second centred at (1000, 0): each circle passes through the
    // other's centre, so the union has real overlap to resolve.
    const BezierPath a = BezierPath::pathWithOvalInRect(QRectF(-1000, -1000, 2000, 2000));
    const BezierPath b = BezierPath::pathWithOvalInRect(QRectF(0, -1000, 2000, 2000));
    qsizetype elements = 0;
    // Only the element count of the last run's result is kept, for printing; the path itself is
    // dropped.
    const double unionMs = bestOfFiveMs([&] { elements = ClipperExtensions::bezierPathByUnionWithPath(a, b).elementCount(); });
    std::printf("union of two radius-1000 circles: %.1f ms (%lld elements)\n", unionMs, qint64(elements));

    // A wavy ring of 10,000 points.
    BezierPath wavy;
    for (int i = 0; i < 10000; ++i) {
        // The angle advances by 2π/10000 per point. The radius swings 500 ± 20 with 200 waves
        // around the ring, so each wave spans 50 points.
        const qreal angle = 2 * M_PI * i / 10000;
        const qreal radius = 500 + 20 * std::sin(angle * 200);
        const QPointF point(radius * std::cos(angle), radius * std::sin(angle));
        // The first point starts the subpath and every later point adds a straight segment.
        i == 0 ? wavy.moveTo(point) : wavy.lineTo(point);
    }
    wavy.closePath();
    // The round join style is set on the path before offsetting, which is what the printed label
    // reports.
    wavy.setLineJoinStyle(LineJoinStyle::Round);
    const double offsetMs = bestOfFiveMs([&] { elements = ClipperExtensions::bezierPathWithOffset(wavy, 3).elementCount(); });
    std::printf("offset of 10,000 points by 3 (round joins): %.1f ms (%lld elements)\n", offsetMs, qint64(elements));
}

void benchFlipFrame()
{
    QImage picture(1200, 800, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(70, 120, 200));
    FlipFrameRenderer renderer;
    // The 1200 x 800 picture is placed at (100, 100) in the 1400 x 1000 frame, leaving a 100-pixel
    // margin on every side.
    renderer.setSource(picture, QRectF(100, 100, 1200, 800));
    renderer.setShadow(Shadow(QColor::fromRgbF(0, 0, 0, 0.4), QPointF(0, -22.5), 14));
    QImage frame(1400, 1000, QImage::Format_ARGB32_Premultiplied);
    const double frameMs = bestOfFiveMs([&] {
        // Clearing to transparent at the start of each run means every frame is drawn onto an
        // empty image, not over the previous one.
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        renderer.drawFrame(painter, 0.25);
    });
    std::printf("1200 x 800 flip frame, smoothed, with its shadow: %.1f ms\n", frameMs);
}

void benchGlyphOutlines()
{
    const QString text = BenchSupport::repeatedText(QStringLiteral("The quick brown fox jumps over the lazy dog. "), 1000);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(12);
    TextStorage storage(AttributedString(text, {{TextAttribute::Font, font}}));
    auto container = std::make_shared<TextContainer>(QSizeF(600, 100000));
    qsizetype glyphs = 0;
    const double layoutMs = bestOfFiveMs([&] {
        auto manager = std::make_shared<BRTBezierLayoutManager>();
        manager->addTextContainer(container);
        // Attaches a fresh manager each run and detaches it at the end, so managers do not pile up
        // on the storage across the five runs.
        storage.addLayoutManager(manager);
        glyphs = manager->numberOfGlyphs();
        storage.removeLayoutManager(manager.get());
    });
    // This manager stays attached and is the one whose glyph paths are timed below.
    auto manager = std::make_shared<BRTBezierLayoutManager>();
    manager->addTextContainer(container);
    storage.addLayoutManager(manager);
    // A 1 x 1 scratch image only gives the painter a target; the drawn pixels are never read.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    auto collect = [&] {
        auto collector = std::make_shared<BRTBezierLayoutManager>();
        collector->addTextContainer(container);
        storage.addLayoutManager(collector);
        // Draws the whole glyph range, from 0 to the collector's glyph count, at the origin.
        collector->drawGlyphsForGlyphRangeAtPoint(painter, TextRange{0, collector->numberOfGlyphs()}, QPointF());
    };
    // The first run also reads each distinct outline from the font.
    const double firstOutlineMs = BenchSupport::bestMilliseconds(collect, 1);
    // Runs after the single first run, so these five runs find the outlines already read.
    const double outlineMs = bestOfFiveMs(collect);
    // Passes nullptr for the used-size output, so only the paths are produced.
    const double pathsMs = bestOfFiveMs([&] { manager->glyphPathsForContainerUsedSize(container.get(), nullptr); });
    std::printf("layout of %lld glyphs: %.1f ms; layout and outlines collected: %.1f ms (first run %.1f ms); "
                "one path per glyph: %.1f ms\n",
                qint64(glyphs), layoutMs, outlineMs, firstOutlineMs, pathsMs);
}

} // namespace

int main(int argc, char **argv)
{
    // A QGuiApplication is enough here: the benchmarks use fonts and QPainter but no widgets.
    QGuiApplication app(argc, argv);
    benchPathOperations();
    benchFlipFrame();
    benchGlyphOutlines();
    return 0;
}
