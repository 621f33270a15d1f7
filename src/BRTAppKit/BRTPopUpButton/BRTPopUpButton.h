// A pop-up button that draws its title where its cell places it.
#pragma once

#include "tabwright/BRTAppKit/BRTPopUpButton/BRTPopUpButtonCell.h"

#include <QComboBox>

class BRTPopUpButton : public QComboBox
{
    Q_OBJECT
public:
    explicit BRTPopUpButton(QWidget *parent = nullptr);

    // The cell's image follows the selected item's icon.
    BRTPopUpButtonCell &cell() { return m_cell; }
    // The title rectangle in widget coordinates.
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void synchronizeImageWithSelectedItem();
    void watchModel();

    BRTPopUpButtonCell m_cell;
    QMetaObject::Connection m_modelWatch[4];
};
