/*
 * Gives a window a grey background: its palette's window role takes the control highlight colour,
 * and background filling is turned on so that colour is painted.
 */
#include "tabwright/BRTAppKit/BRTGreyBackgroundWindow/BRTGreyBackgroundWindow.h"

#include "tabwright/platform/SystemColors.h"

#include <QPalette>

BRTGreyBackgroundWindow::BRTGreyBackgroundWindow(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setupWindow();
}

void BRTGreyBackgroundWindow::setupWindow()
{
    QPalette grey = palette();
    grey.setColor(QPalette::Window, systemColor(SystemColor::ControlHighlight));
    setPalette(grey);
    setAutoFillBackground(true);
}
