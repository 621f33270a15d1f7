#include "tabwright/BRTAppKit/BRTGreyBackgroundWindow/BRTGreyBackgroundWindow.h"

#include <QPalette>

BRTGreyBackgroundWindow::BRTGreyBackgroundWindow(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setupWindow();
}

void BRTGreyBackgroundWindow::setupWindow()
{
    QPalette grey = palette();
    grey.setColor(QPalette::Window, grey.color(QPalette::Midlight));
    setPalette(grey);
    setAutoFillBackground(true);
}
