// A view field showing a boolean in a check box: ticked when the value
// equals the field's ON value, mixed for a selection of differing values,
// disabled without a value (or for an empty selection). A click ticks
// (writes the ON value) or unticks (writes 0); a read-only form shows
// "Yes" for a ticked and "Multiple Values" for a mixed box and leaves an
// unticked one out.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewField.h"

class BRTMixedStateCheckBox;

class BRTTextViewInspectorCheckboxField : public BRTTextViewInspectorViewField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorCheckboxField(QObject *parent = nullptr);

    void initWithIdentifierPlaceholderAndLabel(const QString &identifier, const QString &placeholder,
                                               const LabelRef &label) override;
    void setValue(const QVariant &value) override;
    // The field's flag, and only while the value allows: a box without a
    // value stays disabled whatever the inspector enables.
    bool isEnabled() const override;
    QString notEditableReplacementString() const override;

    QVariant ONValue() const { return m_onValue; }
    void setONValue(const QVariant &value) { m_onValue = value; }
    BRTMixedStateCheckBox *checkBox() const;

protected:
    QWidget *viewForField() override;

private:
    void checkboxStateChanged();
    void setValueAllowsEnabling(bool allows);

    QVariant m_onValue = true;
    bool m_valueAllowsEnabling = false;
};
