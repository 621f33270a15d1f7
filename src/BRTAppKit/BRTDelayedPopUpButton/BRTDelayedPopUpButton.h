// A button that opens its menu the moment it is pressed, just under itself
// (1 point in from its left edge, 5.5 points below its bottom), and acts as
// a plain button (clicked on release inside) when it has no menu. The menu
// is not owned. Qt buttons have no cells; this button carries the behaviour
// of its BRTDelayedPopUpButtonCell. Owned by its parent widget.
#pragma once

#include <QToolButton>

class BRTDelayedPopUpButton : public QToolButton
{
    Q_OBJECT

public:
    explicit BRTDelayedPopUpButton(const QString &title = {}, QWidget *parent = nullptr);

    // Where the menu's top left corner goes, in window coordinates.
    static QPointF menuPositionForFrameInView(const QRect &cellFrame, const QWidget *controlView);
    void showMenuForEventControlViewCellFrame(QMouseEvent *event, QWidget *controlView, const QRect &cellFrame);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
