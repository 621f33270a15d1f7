/*
 * Gives integer text fields the one formatter the class shares, set before the text field's own
 * initialisation runs.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorIntegerField.h"

using namespace tabwright;

BRTTextViewInspectorIntegerField::BRTTextViewInspectorIntegerField(QObject *parent)
    : BRTTextViewInspectorTextField(parent)
{
}

const IntegerFormatter &BRTTextViewInspectorIntegerField::sharedFormatter()
{
    // This function-local static is built once, on the first call, and lasts until the program
    // exits. The pointer handed to setFormatter therefore stays valid.
    static const IntegerFormatter formatter;
    return formatter;
}

void BRTTextViewInspectorIntegerField::initWithIdentifierPlaceholderAndLabel(const QString &identifier,
                                                                             const QString &placeholder,
                                                                             const LabelRef &label)
{
    setFormatter(&sharedFormatter());
    BRTTextViewInspectorTextField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
}
