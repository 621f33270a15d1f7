// Drawing steps every themed control shares. Controls draw y-down, where a
// theme's angle of 90 puts a gradient's start at the top.
#pragma once

#include "tabwright/BRTAppKit/BRTTheme/BRTTheme.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace ThemedDrawing {

// `angle` as a theme gives it, in the y-down coordinates of a control.
void drawGradient(QPainter &painter, const tabwright::Gradient &gradient, const QRectF &rect, qreal angle);

// A copy of `image` at `size`, kept so that the same request gives the same
// picture (and its shadow stays cached). The caller's image is never changed.
// Null for an empty image or size.
QImage scaledImage(const QImage &image, const QSize &size);

// Draws the whole image into `rect` at `opacity` with `mode`; an image with
// no pixels draws nothing.
void drawImageInRect(QPainter &painter, const QImage &image, const QRectF &rect, qreal opacity,
                     int compositionMode);

// The image drawn into `rect` with a glow of `color` around it, blurred by
// `blurRadius`.
void drawImageWithGlow(QPainter &painter, const QImage &image, const QRectF &rect, const QColor &color,
                       qreal blurRadius);

} // namespace ThemedDrawing
