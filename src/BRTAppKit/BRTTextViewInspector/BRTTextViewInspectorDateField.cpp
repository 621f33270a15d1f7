/*
 * Shows a date or date-time value in an optional date picker and writes the picker's value back
 * when the user picks a date. Dates without a time become the start of that day; anything else
 * clears the picker.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorDateField.h"

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTOptionalDateEdit.h"

using namespace tabwright;

BRTTextViewInspectorDateField::BRTTextViewInspectorDateField(QObject *parent)
    : BRTTextViewInspectorViewField(parent)
{
}

void BRTTextViewInspectorDateField::initWithIdentifierAndLabel(const QString &identifier, const LabelRef &label)
{
    BRTTextViewInspectorViewField::initWithIdentifierAndLabel(identifier, label);
    // The picker keeps its own width and is not forced visible.
    setViewWidthShouldBeAdjusted(false);
    setViewShouldAlwaysBeVisible(false);
}

QWidget *BRTTextViewInspectorDateField::viewForField()
{
    auto *picker = new BRTOptionalDateEdit;
    picker->resize(68, 18);
    picker->setFont(smallControlFont());
    connect(picker, &BRTOptionalDateEdit::dateChosen, this, &BRTTextViewInspectorDateField::dateChanged);
    return picker;
}

BRTOptionalDateEdit *BRTTextViewInspectorDateField::datePicker() const
{
    return qobject_cast<BRTOptionalDateEdit *>(view());
}

void BRTTextViewInspectorDateField::setValue(const QVariant &value)
{
    if (BRTOptionalDateEdit *picker = datePicker()) {
        QDateTime date;
        // startOfDay uses local time, the QDateTime default.
        if (value.typeId() == QMetaType::QDateTime)
            date = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            date = value.toDate().startOfDay();
        // Invalid results clear the picker; a valid one is written only when it differs from what
        // the picker holds.
        if (!date.isValid())
            picker->clear();
        else if (picker->dateTimeValue() != date)
            picker->setDateTimeValue(date);
    }
    BRTTextViewInspectorViewField::setValue(value);
}

void BRTTextViewInspectorDateField::dateChanged()
{
    if (BRTOptionalDateEdit *picker = datePicker())
        userChoseValue(picker->dateTimeValue());
}
