// A list field whose rows are token fields, each standing for one object of
// the observed controller. Ending the edit of a row writes its tokens back:
// the first replaces the row's object (or is inserted for a row without
// one) at the row's arranged position, every further token is inserted as
// an object of its own after it; a row whose tokens were all cleared removes
// its object. A line break typed or pasted into a row writes it back and
// starts an empty row after the last row written.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorListField.h"

class BRTTextViewInspectorTokenListFieldItem;

class BRTTextViewInspectorTokenListField : public BRTTextViewInspectorListField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorTokenListField(QObject *parent = nullptr);

    // Makes the row template (a token row with the list's placeholder and
    // the list as its delegate); the list is editable.
    void initWithIdentifierPlaceholderAndLabel(const QString &identifier, const QString &placeholder,
                                               const LabelRef &label) override;

    // The row's edit ended: writes it into the controller. Always true.
    bool controlTextShouldEndEditing(BRTTextViewInspectorTokenListFieldItem *row);
    // A line break came into the row: writes it back, then an empty row
    // follows it.
    void controlTextDidChangeWithLineBreak(BRTTextViewInspectorTokenListFieldItem *row);
    // The object to store for a token of an edited row, `index` being the
    // arranged position it goes to; this class stores the token.
    virtual QVariant objectToInsertWithProposedObject(const QVariant &proposedObject,
                                                      BRTTextViewInspectorField *row, qsizetype index,
                                                      const LabelRef &label);

private:
    // The row index of the last object written, or -1 when none was.
    qsizetype writeRowBack(BRTTextViewInspectorTokenListFieldItem *row);
};
