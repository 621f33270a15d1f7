// A small square image button that acts on left mouse down: the button and
// its look (what a cell of class BRTContextMenuButtonCell sets up) in one
// widget. Its type picks image and border: 0 bordered action image, 1
// bordered add-action image (the initial look), 2 borderless image for a
// scroll bar corner, anything else no image. Owned by its parent widget.
#pragma once

#include "tabwright/BRTAppKit/BRTNewContextMenuButtonCell/BRTNewContextMenuButtonCell.h"

class BRTContextMenuButton : public BRTNewContextMenuButtonCell
{
    Q_OBJECT

public:
    explicit BRTContextMenuButton(QWidget *parent = nullptr);

    void setType(int type);

    // The image shown, by resource name; empty without one.
    QString imageName() const { return m_imageName; }
    bool isBordered() const { return !autoRaise(); }

    // The image resource of that name (":/images/<name>.png").
    static QIcon imageNamed(const QString &name);

private:
    void setImageNamed(const QString &name);

    QString m_imageName;
};
