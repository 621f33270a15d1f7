/*
 * Pure arithmetic for the cover-flow row: the item size from the view height, each item's pose
 * from its distance to the selection, the scroll offset matching those poses, the perspective
 * projection of an item's box, and the placeholder layout.
 */
#include "tabwright/BRTAppKit/BRTCoverFlowView/BRTCoverFlowGeometry.h"

#include <algorithm>
#include <cmath>

namespace BRTCoverFlowGeometry {

QSizeF effectiveItemSize(const ItemSizeInputs &inputs)
{
    if (!inputs.autoresizesItems)
        return inputs.storedSize;
    // With a scrollbar the reserve is its height plus 36 (52 by default), otherwise 20. For a view
    // 300 high with neither scrollbar nor accessory, the height is 300 - 20 - 100 = 180, and a
    // stored 140 x 100 becomes 252 x 180.
    float reserved = inputs.showsScrollbar ? float(inputs.scrollerHeight) + 16 + 20 : 20;
    if (inputs.accessoryHeight >= 0)
        reserved += float(inputs.accessoryHeight);
    const double h = inputs.viewHeight;
    const double height = std::max(h - double(reserved) - h / 3, 1.0);
    const double width = inputs.storedSize.width() * height / inputs.storedSize.height();
    return QSizeF(std::floor(width), std::floor(height));
}

ItemPose ItemPose::interpolated(const ItemPose &to, double progress) const
{
    const auto mix = [progress](double a, double b) { return a + (b - a) * progress; };
    return {mix(x, to.x), mix(angle, to.angle), mix(imageDepth, to.imageDepth), mix(itemDepth, to.itemDepth)};
}

ItemPose itemPose(qint64 index, qint64 selection, qint64 count, double w, double areaWidth)
{
    const double n = double(count);
    // Items stand w + w/10 apart in a centred row shifted 12 to the right. With w = 100, 3 items
    // and an area 600 wide, x0 = floor((600 - 300 - 20) / 2 + 12) = 152, so item 1 stands at 262.
    const float x0 = float(std::floor(((areaWidth - w * n) + (n - 1) * (w / -10)) * 0.5 + 12));
    ItemPose pose;
    pose.x = (w / 10 + w) * double(index) + double(x0);
    const quint64 i = quint64(index);
    const quint64 s = quint64(selection);
    if (i == s) {
        pose.imageDepth = SelectedDepth;
        return pose;
    }
    const quint64 d = i < s ? s - i : i - s;
    // Unselected items are pulled toward the selection by 0.75w(d - 0.85). With w = 100 that is
    // 11.25 for a neighbour and 86.25 two away, packing the sides together.
    const double shift = 0.75 * w * double(float(d) - 0.85f);
    pose.x += i < s ? shift : -shift;
    pose.angle = i < s ? SideAngle : -SideAngle;
    pose.itemDepth = -0.1 * double(d);
    return pose;
}

double positionOfSelectedItem(qint64 selection, qint64 count, double w, double areaWidth)
{
    const double n = double(count);
    const double x0 = std::floor((areaWidth - n * w - (n - 1) * (w / 10)) * 0.5 + 12);
    // The selection gets no shift, so this is its x less half the area plus half an item. With the
    // numbers above and selection 1: 152 + 110 - 300 + 50 = 12.
    return double(float(x0 + double(selection) * (w / 10 + w) - areaWidth / 2 + w / 2));
}

QPolygonF projectedQuad(QPointF centre, QSizeF itemSize, const ItemPose &pose, bool withReflection)
{
    const double halfW = itemSize.width() / 2;
    const double h = itemSize.height();
    const double top = -h / 2;
    const double bottom = withReflection ? 1.5 * h : h / 2;
    const double c = std::cos(pose.angle);
    const double s = std::sin(pose.angle);
    const auto project = [&](double x, double y) {
        const double z = -x * s + pose.imageDepth;
        // A depth z toward the camera scales by 420 / (420 - z), so the selection's 100 gives
        // 1.3125. With a positive angle the right edge gets a negative z and shrinks.
        const double k = CameraDistance / (CameraDistance - z);
        return centre + QPointF(x * c * k, y * k);
    };
    return QPolygonF{project(-halfW, top), project(halfW, top), project(halfW, bottom), project(-halfW, bottom)};
}

PlaceholderLayout placeholderLayout(QSizeF itemSize, QSizeF iconSize)
{
    PlaceholderLayout layout;
    const double canvasWidth = itemSize.width() * 600 / itemSize.height();
    layout.canvas = QSizeF(canvasWidth, 600);
    if (iconSize.isEmpty())
        return layout;
    double height = 300;
    double width = iconSize.width() * 300 / iconSize.height();
    // An icon is 300 high unless that makes it wider than two thirds of the canvas, in which case
    // it is half the canvas wide. A 140 x 100 item gives an 840 canvas; a 400 x 100 icon would be
    // 1200 wide, so it becomes 420 x 105.
    if (width > 0.666 * canvasWidth) {
        width = 0.5 * canvasWidth;
        height = iconSize.height() * 0.5 * canvasWidth / iconSize.width();
    }
    layout.icon = QRectF((canvasWidth - width) / 2, (600 - height) / 2, width, height);
    return layout;
}

bool hitRectContains(const QRectF &rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() > rect.top()
           && point.y() <= rect.bottom();
}

} // namespace BRTCoverFlowGeometry
