// A view field showing a date in a day picker; anything but a date (also
// the list of a multiple or empty selection) clears the picker. A day the
// user picks becomes the value, with the previous value's time of day.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewField.h"

class BRTOptionalDateEdit;

class BRTTextViewInspectorDateField : public BRTTextViewInspectorViewField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorDateField(QObject *parent = nullptr);

    void initWithIdentifierAndLabel(const QString &identifier, const LabelRef &label) override;
    void setValue(const QVariant &value) override;
    BRTOptionalDateEdit *datePicker() const;

protected:
    QWidget *viewForField() override;

private:
    void dateChanged();
};
