// Times path lengths and a trim on long paths: 10,000 line-tos, and a wave
// of 10,000 curve-tos (each a half arc 10 units wide and 10 high). Prints
// the best of several runs. Run by hand, on one core:
//   taskset -c 0 build/bench/BezierPathBench
#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"

#include "BenchSupport.h"

#include <cstdio>

using namespace tabwright;

using namespace BRTNSBezierPathExtension;

using BenchSupport::bestMilliseconds;

namespace {

BezierPath lines(int count)
{
    BezierPath path;
    path.moveTo({0, 0});
    for (int i = 1; i <= count; ++i)
        path.lineTo({i * 1.0, (i % 2) * 3.0});
    return path;
}

// Control points 4/3 of the height above the chord give an arc 10 high.
BezierPath wave(int count)
{
    BezierPath path;
    path.moveTo({0, 0});
    for (int i = 0; i < count; ++i) {
        const double x = 10.0 * i, h = i % 2 ? -40.0 / 3 : 40.0 / 3;
        path.curveTo({x + 10, 0}, {x, h}, {x + 10, h});
    }
    return path;
}

} // namespace

int main()
{
    const BezierPath straight = lines(10000);
    const BezierPath curved = wave(10000);
    double sink = 0;
    std::printf("length of 10,000 line-tos: %.3f ms\n",
                bestMilliseconds([&] { sink += length(straight); }));
    std::printf("length of 10,000 curve-tos: %.3f ms\n",
                bestMilliseconds([&] { sink += length(curved); }));
    const double half = length(curved) / 2;
    std::printf("trim of the wave to half its length (%.1f): %.3f ms\n", half,
                bestMilliseconds([&] { sink += bezierPathByTrimmingToLength(curved, half).elementCount(); }));
    std::printf("trim of the wave from half its length: %.3f ms\n",
                bestMilliseconds([&] { sink += bezierPathByTrimmingFromLength(curved, half).elementCount(); }));
    std::printf("(%g)\n", sink);
    return 0;
}
