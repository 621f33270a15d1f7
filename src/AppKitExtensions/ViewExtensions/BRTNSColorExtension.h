// Small helpers on colours: a dimmed variant for disabled controls, a
// hairline one device pixel thick across a view, the colour in sRGB, a
// transparency test and a swatch picture (the colour framed in black, with a
// cross when the colour is fully transparent).
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QWidget;

namespace BRTExtension {

// The same colour at half its alpha.
QColor disabledColor(const QColor &self);

// Strokes a line one device pixel thick in the colour along `rect` of `view`
// (horizontal: `position` pixels down from its top edge, or up from its
// bottom edge with `flip`; vertical: across from its left or right edge),
// leaving `inset` pixels free at both ends: a line along a side of n pixels
// covers n - 2 * inset of them. Positions and insets are whole
// points taken at a scale factor of 1, and may lie far outside the rect (a
// line there is not seen). `painter` paints on `view`; a
// null view counts as the empty rectangle at the painter's origin, laid on
// pixel centres as a view's rectangle is.
void bwDrawPixelThickLineAtPositionWithInsetInRectInViewHorizontalFlip(const QColor &self, QPainter &painter,
                                                                       qint64 position, qint64 inset, const QRectF &rect,
                                                                       const QWidget *view, bool horizontal,
                                                                       bool flip);

// The colour's red, green, blue and alpha in sRGB; invalid for an invalid
// colour.
QColor CGColor(const QColor &self);

// Alpha exactly 0.
bool isTransparent(const QColor &self);

// A picture of `size` points filled with the colour and framed by a black
// one-point border inside its edges; a fully transparent colour also gets
// a black diagonal cross.
QImage colorImageWithSize(const QColor &self, const QSizeF &size);

// The colour moved `fraction` (0 to 1) of the way towards `other`, alpha
// included, in RGB.
QColor blendedColorWithFractionOfColor(const QColor &self, float fraction, const QColor &other);

} // namespace BRTExtension
