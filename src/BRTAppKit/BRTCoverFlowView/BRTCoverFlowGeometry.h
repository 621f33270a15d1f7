// The arithmetic of the cover-flow row, free of widgets so that it can be
// checked number by number: the effective item size, where each item stands
// (its x along the row, its turn, its depth), the scroll offset that centres
// the selection, the perspective that turns an item's box into the quad it is
// drawn in, and the placeholder's canvas and icon box.
//
// The row's own coordinates are those of the item area: x from its left
// edge; the perspective works in widget coordinates, y down.
#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

namespace BRTCoverFlowGeometry {

// How far the camera stands from the plane of the row.
inline constexpr double CameraDistance = 420;
// The turn of the items beside the selection, in radians.
inline constexpr double SideAngle = 0.79;
// How far the selected picture comes forward (which enlarges it 1.3125 times).
inline constexpr double SelectedDepth = 100;

struct ItemSizeInputs
{
    double viewHeight = 0;
    QSizeF storedSize{140, 100};
    bool autoresizesItems = true;
    bool showsScrollbar = false;
    double scrollerHeight = 16;
    // Negative when there is no accessory view.
    double accessoryHeight = -1;
};

// The stored size, or with autoresizing the size of the stored aspect whose
// height follows the view's: whole points, at least 1 high.
QSizeF effectiveItemSize(const ItemSizeInputs &inputs);

// Where one item stands. `angle` is the turn about the vertical axis: +0.79
// left of the selection (its inner edge recedes), -0.79 right of it, 0 for
// the selection; `imageDepth` brings the picture forward; `itemDepth` orders
// the items (drawn from the lowest up).
struct ItemPose
{
    double x = 0;
    double angle = 0;
    double imageDepth = 0;
    double itemDepth = 0;

    ItemPose interpolated(const ItemPose &to, double progress) const;
    bool operator==(const ItemPose &) const = default;
};

// The pose of the item at content position `index` in a row of `count`
// items of width `itemWidth` in an area `areaWidth` wide, with `selection`
// selected (positions compare as unsigned numbers, as stored).
ItemPose itemPose(qint64 index, qint64 selection, qint64 count, double itemWidth, double areaWidth);

// The scroll offset that brings the selected item's middle to the middle of
// the area.
double positionOfSelectedItem(qint64 selection, qint64 count, double itemWidth, double areaWidth);

// The quad an item's picture with its reflection below it is drawn in, as
// top-left, top-right, bottom-right, bottom-left corners: the item box of
// `itemSize` whose picture's middle is `centre`, turned and brought forward
// per `pose` and seen by a camera straight in front of that middle. With
// `withReflection` false only the picture's own quad.
QPolygonF projectedQuad(QPointF centre, QSizeF itemSize, const ItemPose &pose, bool withReflection);

struct PlaceholderLayout
{
    QSizeF canvas;
    // The icon's box on the canvas, y down; empty with no icon.
    QRectF icon;
};
// The placeholder canvas (600 high, of the item's aspect) and the icon's box
// for an icon of `iconSize` (empty for no icon).
PlaceholderLayout placeholderLayout(QSizeF itemSize, QSizeF iconSize);

// Whether `point` lies in `rect` with its left and bottom edges inside and
// its right and top edges outside (y down).
bool hitRectContains(const QRectF &rect, QPointF point);

} // namespace BRTCoverFlowGeometry
