// Helpers on raster images. An image's size in points is its pixel size
// divided by its device pixel ratio.
#pragma once

#include "tabwright/AppKitExtensions/ViewExtensions/BRTCompositingOperation.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace BRTNSImage_Extension {

// The image's size in points.
QSizeF pointSize(const QImage &self);

// A copy whose opaque parts take the colour (drawn source-atop), keeping
// the transparency.
QImage bwTintedImageWithColor(const QImage &self, const QColor &color);

// Makes one point one pixel; answers the receiver.
QImage &normalizeSize(QImage &self);

// A copy of the image's whole-point size in which red, green and blue of
// every pixel are lowered by 256 - component x 255 of the colour (to no
// less than 0); alpha is kept. Pixels the source bitmap does not have stay
// transparent. Null for a null image.
QImage darkenedImageWithColor(const QImage &self, const QColor &color);

// The image drawn onto a premultiplied 32-bit ARGB bitmap of its
// whole-point size.
QImage imageRefCopy(const QImage &self);

// Draws the whole image with its top-left corner at `point`.
void drawAtPointOperation(const QImage &self, QPainter &painter, const QPointF &point,
                          BRTCompositingOperation operation);
void drawAtPointOperationFraction(const QImage &self, QPainter &painter, const QPointF &point,
                                  BRTCompositingOperation operation, double fraction);

} // namespace BRTNSImage_Extension
