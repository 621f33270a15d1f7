#include "BRTTextViewInspectorAttachmentHandler.h"

#include "BRTTextViewInspectorAttributes.h"
#include "BRTTextViewInspectorViewTextAttachmentCell.h"

QSizeF BRTTextViewInspectorAttachmentHandler::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const auto *cell = BRTTextViewInspectorAttribute::cellOf(format);
    return cell ? cell->cellSize() : QSizeF(0, 0);
}

void BRTTextViewInspectorAttachmentHandler::drawObject(QPainter *, const QRectF &, QTextDocument *, int,
                                                      const QTextFormat &)
{
}
