// The themed pop-up cell: the flat themed button look with the selected
// item's image and title, in the plain text colour and with no arrows;
// without a theme the control draws the style's own combo box.
#pragma once

#include "tabwright/BRTAppKit/BRTTButton/BRTTFlatButtonCell.h"

class BRTTPopUpButtonCell : public BRTTFlatButtonCell
{
public:
    // Highlights by changing grey and background.
    BRTTPopUpButtonCell();
    // From an archive written by encodeWithCoder(); a malformed or missing
    // value gives its default.
    explicit BRTTPopUpButtonCell(const QCborMap &coder);
    void encodeWithCoder(QCborMap &coder) const;
    // The settings and theme of this cell in a new one; the side mask is not
    // copied.
    BRTTPopUpButtonCell copy() const;

    QRectF drawTitleWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const override;
};
