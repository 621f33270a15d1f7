// Where the parts of a labelled image text cell go: an image on the left, an
// info text after it, a status image at the right end and a further image
// left of that, and the text between them with a colour label pill behind it
// (or, in a highlighted row, a dot at the text's right end). Plain rectangle
// arithmetic in the cell's own coordinates, so the drawing, the editor and
// the tests all take their rectangles from one place.
#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>

struct BRTLabeledImageTextLayoutInput
{
    QRectF drawingRect;
    bool highlighted = false;
    std::optional<QSizeF> imageSize;
    std::optional<QSizeF> statusImageSize;
    std::optional<QSizeF> rightImageSize;
    // Measured width of the info text, given whenever the text is not empty:
    // a text that measures nothing (a zero-width space) still takes its
    // margin. Nothing takes no room.
    std::optional<double> infoTextWidth;
    bool hasLabelColor = false;
    double minImageWidth = 0;
    double leftInset = 0;
    double rightInset = 0;
    bool middleAlignedText = false;
    // Height of the cell's text as laid out in its font (fallback fonts
    // included), used to centre it.
    double textHeight = 0;
};

// A rectangle of an absent part stays empty and is not drawn.
struct BRTLabeledImageTextLayout
{
    double capRadius = 0;
    QRectF imageRect;
    QRectF statusImageRect;
    QRectF rightImageRect;
    QRectF infoTextRect;
    // Empty when no label shows.
    QRectF labelRect;
    QRectF textRect;
};

BRTLabeledImageTextLayout layOutLabeledImageTextCell(const BRTLabeledImageTextLayoutInput &input);
