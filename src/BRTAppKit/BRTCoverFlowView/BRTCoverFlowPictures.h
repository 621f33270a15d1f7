// The pictures a cover-flow view paints: the placeholder shown by items
// without a picture of their own, the default icon painted into it, and an
// item's composite (its picture with the darkened mirror image below it).
// Pure functions on QImage, safe on any thread.
#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QSize>

class QPainter;

namespace BRTCoverFlowPictures {

// The default placeholder icon: a dark eye on transparency, 128 pixels square.
QImage defaultPlaceholderIcon();

// A picture of the item's aspect, 600 high: a grey glow from the top edge,
// a light strip along the top and a dark one along the bottom, and the
// icon (if any) tinted blue-grey in the middle.
QImage placeholderPicture(QSizeF itemSize, const QImage &icon);

// `picture` stretched to `itemSize` (in pixels) with its reflection of the
// same size below it, darkened by the reflection's shade.
QImage compositeWithReflection(const QImage &picture, QSize itemSize, qreal pixelsPerPoint = 1);
// The shade over a reflection, in the composite's pixels: black from 60 %
// at the join to full one point past the far edge, as the shade reaches a
// point beyond the reflection on either side and two past its far edge.
QLinearGradient reflectionShade(QSize itemSize, qreal pixelsPerPoint);
// Paints the part of the shade that reaches beyond the reflection, in the
// composite's pixels (the painter maps them where the composite is drawn).
void drawReflectionShadeOverhang(QPainter &painter, QSize itemSize, qreal pixelsPerPoint);

// The box decoded pictures are kept within for items `itemHeight` high:
// twice that height, and four times as wide (a panorama stays sharp).
QSize pictureLimit(int itemHeight);
// `size` shrunk into pictureLimit(), the aspect kept; itself when it fits.
QSize cappedPictureSize(QSize size, int itemHeight);

} // namespace BRTCoverFlowPictures
