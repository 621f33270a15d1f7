/*
 * Computes every rectangle of a labelled image text cell from plain numbers. The drawing rectangle
 * is trimmed by the insets, then loses a slice with a 4-unit margin on the left or right for each
 * part present. Finally the label is placed, and what remains goes to the text.
 */
#include "tabwright/BRTAppKit/BRTLabeledImageTextCell/BRTLabeledImageTextLayout.h"

#include <algorithm>

namespace {

// Cuts `amount` (at most the whole width) off the left or right edge of
// `rect` and answers the slice.
QRectF sliceLeft(QRectF &rect, double amount)
{
    const double width = std::clamp(amount, 0.0, std::max(0.0, rect.width()));
    const QRectF slice(rect.x(), rect.y(), width, rect.height());
    rect.setLeft(rect.left() + width);
    return slice;
}

QRectF sliceRight(QRectF &rect, double amount)
{
    const double width = std::clamp(amount, 0.0, std::max(0.0, rect.width()));
    const QRectF slice(rect.right() - width, rect.y(), width, rect.height());
    rect.setWidth(rect.width() - width);
    return slice;
}

} // namespace

BRTLabeledImageTextLayout layOutLabeledImageTextCell(const BRTLabeledImageTextLayoutInput &in)
{
    BRTLabeledImageTextLayout out;
    QRectF r = in.drawingRect;
    // Half the row height; it sets the pill's roundness and the text's margins.
    out.capRadius = r.height() * 0.5;
    r.setX(r.x() + in.leftInset);
    r.setWidth(r.width() - in.rightInset);

    if (in.imageSize) {
        // Example: a 16-wide image with a minimum of 20 takes a 24-wide slice and is placed 3
        // units from the slice's left edge.
        const QRectF slice = sliceLeft(r, std::max(in.minImageWidth, in.imageSize->width()) + 4);
        out.imageRect = QRectF(slice.topLeft() + QPointF(3, 0), *in.imageSize);
    }
    if (in.statusImageSize) {
        const QRectF slice = sliceRight(r, in.statusImageSize->width() + 4);
        out.statusImageRect = QRectF(slice.topLeft() + QPointF(3, 0), *in.statusImageSize);
    }
    if (in.rightImageSize) {
        const QRectF slice = sliceRight(r, in.rightImageSize->width() + 4);
        out.rightImageRect = QRectF(slice.topLeft(), *in.rightImageSize);
    }
    if (in.infoTextWidth)
        out.infoTextRect = sliceLeft(r, *in.infoTextWidth + 4);

    const double c = out.capRadius;
    // Example with a row height of 20, so c is 10: without a label the text loses 5 on each side.
    // A highlighted row without a status image gets a 20×19 dot at the right end; the text loses
    // 24 of its width there and 5 on its left.
    if (!in.hasLabelColor) {
        r.adjust(c * 0.5, 0, -c * 0.5, 0);
    } else if (!in.highlighted) {
        out.labelRect = r;
        r.adjust(c * 0.5, 0, -c * 0.5, 0);
    } else if (in.statusImageSize) {
        r.setLeft(r.left() + c * 0.5);
    } else {
        out.labelRect = QRectF(r.x() + r.width() - 2 * c, r.y(), 2 * c, r.height() - 1);
        r.setWidth(r.width() - (2 * c + 4));
        r.setLeft(r.left() + c * 0.5);
    }

    out.textRect = r;
    if (in.middleAlignedText)
        out.textRect.moveTop(r.y() + (r.height() - in.textHeight) * 0.5 - 0.5);
    return out;
}
