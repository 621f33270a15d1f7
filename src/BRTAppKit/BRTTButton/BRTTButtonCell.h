// The themed push-button cell: with a theme, a flat button whose title takes
// the theme's text colour, with the alternate image while on and the
// alternate title when the button shows it; without one, a plain style-drawn
// button. A recessed cell lights up while the mouse is over it.
#pragma once

#include "tabwright/BRTAppKit/BRTTButton/BRTTFlatButtonCell.h"

class BRTTButtonCell : public BRTTFlatButtonCell
{
public:
    // Highlights by changing grey and background.
    BRTTButtonCell();
    // From an archive written by encodeWithCoder(); a malformed or missing
    // value gives its default.
    explicit BRTTButtonCell(const QCborMap &coder);
    void encodeWithCoder(QCborMap &coder) const;
    // Everything of this cell in a new one, the type's highlight rules
    // applied again; the side mask is not copied.
    BRTTButtonCell copy() const;

    // Applies the button type's highlight and state rules and remembers it.
    void setButtonType(ButtonType type);
    ButtonType buttonType() const { return m_buttonType; }

    ThemeHighlightBackgroundMode stateBackgroundMode() const { return m_stateBackgroundMode; }
    void setStateBackgroundMode(ThemeHighlightBackgroundMode mode) { m_stateBackgroundMode = mode; }

    QString alternateTitle() const { return m_alternateTitle; }
    void setAlternateTitle(const QString &title) { m_alternateTitle = title; }
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage &image) { m_alternateImage = image; }
    CellState state() const { return m_state; }
    void setState(CellState state) { m_state = state; }
    BezelStyle bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(BezelStyle style) { m_bezelStyle = style; }

    void mouseEntered();
    void mouseExited();
    bool isMouseIn() const { return m_isMouseIn; }

    // The alternate image while on, when there is one.
    QImage imageForStateMask(ThemeStateMask mask) const override;
    QRectF drawTitleWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const override;
    // The title rectangle of `frame`: inset for every type but switch and radio.
    QRectF titleRectForFrame(const QRectF &frame) const;
    // The title shown now: the alternate one while the button shows it.
    QString displayedTitle() const;

private:
    ButtonType m_buttonType = ButtonType::MomentaryLight;
    ThemeHighlightBackgroundMode m_stateBackgroundMode = 0;
    QString m_alternateTitle;
    QImage m_alternateImage;
    CellState m_state = CellState::Off;
    BezelStyle m_bezelStyle = BezelStyle::Rounded;
    bool m_isMouseIn = false;
};
