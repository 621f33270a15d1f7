// What an inspector tells its owner. Both calls are optional: the inspector
// makes a call only when the delegate answers YES to its respondsTo...().
#pragma once

class BRTTextViewInspector;
class BRTTextViewInspectorField;

class BRTTextViewInspectorDelegate
{
public:
    virtual ~BRTTextViewInspectorDelegate() = default;

    // The user clicked into a read-only form; the delegate may make it
    // editable (setEditableState(true)).
    virtual bool respondsToDelegateShouldChangeEditStateForTextViewInspector() const { return false; }
    virtual void delegateShouldChangeEditStateForTextViewInspector(BRTTextViewInspector *) {}

    // An edit changed a text field's value.
    virtual bool respondsToTextViewInspectorDidChangedValueOfField() const { return false; }
    virtual void textViewInspectorDidChangedValueOfField(BRTTextViewInspector *, BRTTextViewInspectorField *) {}
};
