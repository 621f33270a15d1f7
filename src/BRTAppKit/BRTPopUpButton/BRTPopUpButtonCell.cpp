/*
 * Derives the pop-up title rectangle from the style's edit-field rectangle.
 */
#include "tabwright/BRTAppKit/BRTPopUpButton/BRTPopUpButtonCell.h"

QRectF BRTPopUpButtonCell::titleRectForBounds(const QRectF &superRect) const
{
    QRectF r = superRect;
    r.moveLeft(r.x() - 2);
    // For a bordered cell without an image, (10, 0, 100, 20) becomes (8, 0, 106, 20).
    r.setWidth(r.width() + (m_bordered ? 6 : 10));
    const bool imageBeside = m_imagePosition != ImageOnly && m_imagePosition != ImageOverlaps
                             && m_imagePosition != ImageAbove && m_imagePosition != ImageBelow;
    if (m_hasImage && imageBeside) {
        if (m_imagePosition == ImageRight && m_alignment == RightAlignment)
            r.moveLeft(r.x() - 3);
        else if (m_imagePosition == ImageLeft || m_imagePosition == NoImage)
            r.moveLeft(r.x() + 2);
    }
    return r;
}
