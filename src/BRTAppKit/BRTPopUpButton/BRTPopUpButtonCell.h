// The cell of the pop-up button: its title sits a little further left and
// wider than the style's own title rectangle.
#pragma once

#include <QRectF>

class BRTPopUpButtonCell
{
public:
    // Where the image of an item stands next to its title.
    enum ImagePosition { NoImage = 0, ImageOnly = 1, ImageLeft = 2, ImageRight = 3, ImageBelow = 4,
                         ImageAbove = 5, ImageOverlaps = 6 };
    enum Alignment { LeftAlignment = 0, RightAlignment = 1, CenterAlignment = 2 };

    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }
    bool hasImage() const { return m_hasImage; }
    void setHasImage(bool hasImage) { m_hasImage = hasImage; }
    ImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(ImagePosition position) { m_imagePosition = position; }
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment) { m_alignment = alignment; }

    // `superRect` is the style's own title rectangle.
    QRectF titleRectForBounds(const QRectF &superRect) const;

private:
    bool m_bordered = true;
    bool m_hasImage = false;
    ImagePosition m_imagePosition = NoImage;
    Alignment m_alignment = LeftAlignment;
};
