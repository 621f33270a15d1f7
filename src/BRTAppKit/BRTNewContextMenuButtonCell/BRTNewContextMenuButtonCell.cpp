/*
 * Overrides the mouse handlers so that a left press on an enabled button sets it down and at once
 * emits pressed() and clicked(). While it is down, moves are swallowed, and the left release only
 * clears the down state and emits released(). Any other press or release goes to QToolButton's own
 * handling.
 */
#include "tabwright/BRTAppKit/BRTNewContextMenuButtonCell/BRTNewContextMenuButtonCell.h"

#include <QMouseEvent>

BRTNewContextMenuButtonCell::BRTNewContextMenuButtonCell(QWidget *parent)
    : QToolButton(parent)
{
}

void BRTNewContextMenuButtonCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QToolButton::mousePressEvent(event);
        return;
    }
    event->accept();
    setDown(true);
    emit pressed();
    // Carries the current checked state; this press path never toggles it, so a checkable button
    // keeps its state.
    emit clicked(isChecked());
}

void BRTNewContextMenuButtonCell::mouseMoveEvent(QMouseEvent *event)
{
    if (isDown())
        event->accept(); // no tracking once the action has gone
    else
        QToolButton::mouseMoveEvent(event);
}

void BRTNewContextMenuButtonCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isDown()) {
        QToolButton::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    setDown(false);
    emit released();
}
