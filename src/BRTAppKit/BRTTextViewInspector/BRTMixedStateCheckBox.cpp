#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTMixedStateCheckBox.h"

BRTMixedStateCheckBox::BRTMixedStateCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
}

void BRTMixedStateCheckBox::setAllowsMixedState(bool allows)
{
    if (!allows && checkState() == Qt::PartiallyChecked)
        setCheckState(Qt::Unchecked);
    setTristate(allows);
}

void BRTMixedStateCheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}
