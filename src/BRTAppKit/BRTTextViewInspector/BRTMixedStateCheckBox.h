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

    bool allowsMixedState() const { return m_allowsMixedState; }
    // Disallowing it keeps a mixed box mixed until a click or a value
    // decides: only the user's clicks no longer lead into it.
    void setAllowsMixedState(bool allows);

protected:
    void nextCheckState() override;

private:
    bool m_allowsMixedState = false;
};
