#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTMixedStateCheckBox.h"

BRTMixedStateCheckBox::BRTMixedStateCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
}

void BRTMixedStateCheckBox::setAllowsMixedState(bool allows)
{
    m_allowsMixedState = allows;
    // The shown state stays: a field given no value, or a value of another
    // kind, goes on showing that its objects differ. Qt shows the mixed
    // state only on a tristate box, so a mixed box stays one until a click.
    setTristate(allows || checkState() == Qt::PartiallyChecked);
}

void BRTMixedStateCheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    setTristate(m_allowsMixedState);
}
