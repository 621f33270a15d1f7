// A view field showing an image in an image view with picture taker (its
// placeholder when the value is no image). The field's value changes only
// through setValue(); a picture the user picks goes to the image view's
// target and action.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewField.h"

class BRTImageView;

class BRTTextViewInspectorImageField : public BRTTextViewInspectorViewField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorImageField(QObject *parent = nullptr);

    // Also claims a minimum height of 120.
    void initWithIdentifierAndLabel(const QString &identifier, const LabelRef &label) override;
    void setValue(const QVariant &value) override;
    void setTarget(QObject *target);
    void setAction(const QByteArray &action);
    BRTImageView *imageView() const;

protected:
    QWidget *viewForField() override;
};
