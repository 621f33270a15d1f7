// A top-level window whose background is the light grey of a control's
// highlight (SystemColor::ControlHighlight) instead of the window colour. No state
// of its own; owned like any window.
#pragma once

#include <QWidget>

class BRTGreyBackgroundWindow : public QWidget
{
    Q_OBJECT

public:
    explicit BRTGreyBackgroundWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    void setupWindow();
};
