// A pop-up button that draws its title where its cell places it.
#pragma once

#include "tabwright/BRTAppKit/BRTPopUpButton/BRTPopUpButtonCell.h"

#include <QComboBox>

class BRTPopUpButton : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    BRTPopUpButtonCell &cell() { return m_cell; }
    // The title rectangle in widget coordinates.
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BRTPopUpButtonCell m_cell;
};
