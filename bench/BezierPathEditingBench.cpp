// Times the path editor's operations on a path of 10,000 elements, lines
// and curves in turn along a zigzag: hit tests that have to look at every
// element, the checksum, and inserting and deleting a point near the end.
// Prints the best of several runs. Run by hand, on one core:
//   taskset -c 0 build/bench/BezierPathEditingBench
#include "tabwright/AppKitExtensions/BezierPath/Editing_BRTAppKitExtensions.h"

#include "BenchSupport.h"

#include <cstdio>

using namespace tabwright;

using namespace Editing_BRTAppKitExtensions;

using BenchSupport::bestMilliseconds;

namespace {

BezierPath zigzag(int elements)
{
    BezierPath path;
    path.moveTo({0, 0});
    for (int i = 1; i < elements; ++i) {
        const double x = 10.0 * i, y = (i % 2) * 10.0;
        if (i % 2)
            path.lineTo({x, y});
        else
            path.curveTo({x, y}, {x - 7, 14}, {x - 3, 14});
    }
    return path;
}

} // namespace

int main()
{
    const BezierPath path = zigzag(10000);
    const QPointF end = path.currentPoint(); // the last element is a line-to
    // Inside the bounds, near no point: every pair is looked at.
    const QPointF nowhere(end.x() - 5, 12);
    // On the last segment: every box before it is looked at first.
    const QPointF onLast = end - QPointF(5, 5);
    qint64 sink = 0;
    double t = 0;
    std::printf("partcode hit, no point near: %.3f ms\n",
                bestMilliseconds([&] { sink += partcodeHitByPointTolerance(path, nowhere, 4); }));
    std::printf("partcode hit of the last point: %.3f ms\n",
                bestMilliseconds([&] { sink += partcodeHitByPointTolerance(path, end, 4); }));
    std::printf("element hit on the last segment: %.3f ms (element %lld)\n",
                bestMilliseconds([&] { sink += elementHitByPointToleranceTValue(path, onLast, 4, &t); }),
                elementHitByPointToleranceTValue(path, onLast, 4, &t));
    std::printf("checksum: %.3f ms\n", bestMilliseconds([&] { sink += qint64(checksum(path)); }));
    std::printf("insert a point on the last segment: %.3f ms\n", bestMilliseconds([&] {
                    sink += insertControlPointAtPointToleranceType(path, onLast, 4, 0).value_or(path).elementCount();
                }));
    std::printf("delete a point in the middle: %.3f ms\n", bestMilliseconds([&] {
                    sink += deleteControlPointForPartcode(path, PartcodeForElement(5001)).elementCount();
                }));
    std::printf("(%lld)\n", sink);
    return 0;
}
