// A tool button that acts the moment the left mouse button goes down: it
// emits pressed() and clicked() at once and does not track the mouse, so
// releasing or dragging afterwards changes nothing. Qt buttons have no cells;
// this button carries the behaviour of that cell. Keyboard activation is a
// QToolButton's. Owned by its parent widget.
#pragma once

#include <QToolButton>

class BRTNewContextMenuButtonCell : public QToolButton
{
    Q_OBJECT

public:
    explicit BRTNewContextMenuButtonCell(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
