// A check box that can show a mixed state (for a selection whose objects
// differ) but never enters it by a click: a click on a mixed box ticks it,
// other clicks toggle between ticked and unticked.
#pragma once

#include <QCheckBox>

class BRTMixedStateCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit BRTMixedStateCheckBox(QWidget *parent = nullptr);

    bool allowsMixedState() const { return isTristate(); }
    // Disallowing it turns a mixed box unticked.
    void setAllowsMixedState(bool allows);

protected:
    void nextCheckState() override;
};
