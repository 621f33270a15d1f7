// What an inspector field tells its delegate. Every call is optional: a
// delegate answers respondsTo...() with true for the calls it implements, and
// only those are sent. A field's delegate is any QObject that also derives
// from this class.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorFieldLabel.h"

#include <QtGlobal>

class BRTTextViewInspectorField;

class BRTTextViewInspectorFieldDelegate
{
public:
    virtual ~BRTTextViewInspectorFieldDelegate() = default;

    // The user picked another label of `field`.
    virtual bool respondsToInspectorFieldDidChangeLabelSelection() const { return false; }
    virtual void inspectorFieldDidChangeLabelSelection(BRTTextViewInspectorField *field,
                                                       const BRTTextViewInspectorFieldLabelRef &label)
    {
        Q_UNUSED(field);
        Q_UNUSED(label);
    }

    // A list field inserted or removed the row field at `index`.
    virtual bool respondsToListFieldDidInsertRowAtIndex() const { return false; }
    virtual void listFieldDidInsertRowAtIndex(BRTTextViewInspectorField *listField, BRTTextViewInspectorField *row,
                                              qsizetype index)
    {
        Q_UNUSED(listField);
        Q_UNUSED(row);
        Q_UNUSED(index);
    }
    virtual bool respondsToListFieldDidRemoveRowAtIndex() const { return false; }
    virtual void listFieldDidRemoveRowAtIndex(BRTTextViewInspectorField *listField, BRTTextViewInspectorField *row,
                                              qsizetype index)
    {
        Q_UNUSED(listField);
        Q_UNUSED(row);
        Q_UNUSED(index);
    }
};
