// Times text along and inside paths: 500 glyphs prepared, placed and drawn
// along a changed 2,000-element spiral (and the same frame replayed from the
// cache), placing them by trimming the path from its start for every glyph
// (the quadratic way the forward walk replaces), a motion step along 10,000
// line-tos, and lines of height 12 inside a 500-high shape of 1,000
// elements. Prints the best of several runs. Run by hand, on one core:
//   taskset -c 0 build/bench/TextOnPathBench
#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"
#include "tabwright/AppKitExtensions/BezierPath/Text_BRTAppKitExtensions.h"

#include "BenchSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <numbers>

using namespace tabwright;

using namespace Text_BRTAppKitExtensions;
using BenchSupport::bestMilliseconds;

namespace {

// A spiral from radius 50 to 450 (less `shrink`) around (500, 500) in
// `count` curve-tos, about 6,300 units long.
BezierPath spiral(int count, double shrink)
{
    BezierPath path;
    auto at = [&](double t) {
        const double angle = t * 8 * std::numbers::pi;
        const double radius = 50 + (400 - shrink) * t;
        return QPointF(500 + radius * std::cos(angle), 500 + radius * std::sin(angle));
    };
    path.moveTo(at(0));
    for (int i = 1; i <= count; ++i) {
        const double t0 = double(i - 1) / count, t1 = double(i) / count;
        path.cubicTo(at(t0 + (t1 - t0) / 3), at(t0 + 2 * (t1 - t0) / 3), at(t1));
    }
    return path;
}

// 500 characters of DejaVu Sans 12.
AttributedString fiveHundredGlyphs()
{
    const QString string = BenchSupport::repeatedText(QStringLiteral("Tabwright lays text along paths. "), 500);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(12);
    return AttributedString(string, {{TextAttribute::Font, font}});
}

// Places by trimming the path from its start for every glyph.
struct LiteralPlacement
{
    double run(const BezierPath &path, LayoutManager &layout)
    {
        double sum = 0;
        for (qsizetype i = 0; i < layout.numberOfGlyphs(); ++i) {
            const double d = layout.locationForGlyphAtIndex(i).x() + layout.advanceForGlyphAtIndex(i) / 2;
            const BezierPath rest = BRTNSBezierPathExtension::bezierPathByTrimmingFromLength(path, d);
            sum += BRTNSBezierPathExtension::slopeStartingPath(rest) + BRTNSBezierPathExtension::length(rest);
        }
        return sum;
    }
};

struct Follower : ObjectOnPathMotion
{
    bool moveObjectToPositionSlopeUserInfo(QPointF point, double, double, const QVariant &) override
    {
        last = point;
        return true;
    }
    QPointF last;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const AttributedString text = fiveHundredGlyphs();
    QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QVariantHash cache;
    int frame = 0;
    bool fitted = false;
    const double changed = bestMilliseconds([&] {
        // A reshaped path: its checksum changes, so the cache is emptied, and
        // so does its length, so the text is laid out again.
        const BezierPath path = spiral(2000, double(++frame % 7));
        image.fill(Qt::white);
        fitted = drawTextOnPathYOffsetLayoutManagerCache(path, painter, text, 0, nullptr, &cache);
    });
    std::printf("500 glyphs prepared, placed and drawn on a changed 2,000-element path: %.2f ms (fitted %s)\n",
                changed, fitted ? "YES" : "NO");

    const BezierPath still = spiral(2000, 0);
    drawTextOnPathYOffsetLayoutManagerCache(still, painter, text, 0, nullptr, &cache);
    const double replayed = bestMilliseconds([&] {
        image.fill(Qt::white);
        drawTextOnPathYOffsetLayoutManagerCache(still, painter, text, 0, nullptr, &cache);
    });
    std::printf("the same frame replayed from the cache: %.2f ms\n", replayed);

    {
        const auto layout = textOnPathLayoutManager();
        const auto storage = preadjustedTextStorageWithStringLayoutManager(still, &text, layout);
        layout->numberOfGlyphs();
        double sink = 0;
        const double literal = bestMilliseconds([&] { sink += LiteralPlacement().run(still, *layout); }, 3);
        std::printf("(for comparison: 500 trims from the start of that path: %.2f ms)\n", literal);
    }

    auto lines = std::make_shared<BezierPath>();
    lines->moveTo({0, 0});
    for (int i = 1; i <= 10000; ++i)
        lines->lineTo({i * 1.0, (i % 2) * 3.0});
    const auto follower = std::make_shared<Follower>();
    double clock = 0;
    PathMotion::setClock([&] { return clock; });
    PathMotion::Record record;
    record.path = lines;
    record.speed = 1000;
    record.target = follower;
    record.path_length = BRTNSBezierPathExtension::length(*lines);
    record.loop = true;
    PathMotion motion(record);
    const double step = bestMilliseconds([&] {
        clock += 0.033;
        motion.motionCallback();
    }, 200);
    std::printf("a motion step on 10,000 line-tos: %.3f ms\n", step);
    PathMotion::setClock({});

    // A closed blob 500 high of 1,000 curve-tos.
    BezierPath blob;
    const int elements = 1000;
    auto edge = [](double t) {
        const double angle = t * 2 * std::numbers::pi;
        const double radius = 1 + 0.08 * std::sin(12 * angle);
        return QPointF(300 + 230 * radius * std::cos(angle), 250 + 231.5 * radius * std::sin(angle));
    };
    blob.moveTo(edge(0));
    for (int i = 1; i <= elements; ++i) {
        const double t0 = double(i - 1) / elements, t1 = double(i) / elements;
        blob.cubicTo(edge(t0 + (t1 - t0) / 3), edge(t0 + 2 * (t1 - t0) / 3), edge(t1));
    }
    blob.closePath();
    qsizetype bands = 0;
    const double fixedLines = bestMilliseconds([&] { bands = lineFragmentRectsForFixedLineheight(blob, 12).size(); });
    std::printf("lines of height 12 in a %.0f-high shape of 1,000 elements: %.2f ms (%lld spans)\n",
                blob.bounds().height(), fixedLines, static_cast<long long>(bands));
    return 0;
}
