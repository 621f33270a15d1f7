/*
 * Gives attachment characters of the inspector's document their layout size from the cell stored
 * in their format, and paints nothing for them.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAttachmentHandler.h"

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAttributes.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewTextAttachmentCell.h"

QSizeF BRTTextViewInspectorAttachmentHandler::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const auto *cell = BRTTextViewInspectorAttribute::cellOf(format);
    // A format without a cell, or of another object type, takes no space.
    return cell ? cell->cellSize() : QSizeF(0, 0);
}

void BRTTextViewInspectorAttachmentHandler::drawObject(QPainter *, const QRectF &, QTextDocument *, int,
                                                      const QTextFormat &)
{
}
