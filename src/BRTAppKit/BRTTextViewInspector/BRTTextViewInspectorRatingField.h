// A view field showing a number of 0 to 5 as stars; the one distinct value
// of a selection is shown, several or none show 0, other values leave the
// stars as they are. Shown in read-only forms too; a rating the user sets
// becomes the value.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewField.h"

class BRTRatingIndicator;

class BRTTextViewInspectorRatingField : public BRTTextViewInspectorViewField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorRatingField(QObject *parent = nullptr);

    void initWithIdentifierPlaceholderAndLabel(const QString &identifier, const QString &placeholder,
                                               const LabelRef &label) override;
    void setValue(const QVariant &value) override;
    // The indicator's editable flag, then the field's.
    void setEditable(bool editable) override;
    BRTRatingIndicator *ratingIndicator() const;

protected:
    QWidget *viewForField() override;
    bool viewEditsInPlace(QWidget *) const override { return true; }

private:
    void ratingChanged();
};
