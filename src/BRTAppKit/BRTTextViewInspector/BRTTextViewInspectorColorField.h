// A view field showing a colour in a colour well. One colour (also the one
// distinct colour of a selection) is shown; several, none or a null
// selection clear the well; anything else shows black. A colour the user
// chooses becomes the value.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewField.h"

class ColorWell;

class BRTTextViewInspectorColorField : public BRTTextViewInspectorViewField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorColorField(QObject *parent = nullptr);

    void setValue(const QVariant &value) override;
    ColorWell *colorWell() const;

protected:
    QWidget *viewForField() override;

private:
    void colorWellChanged();
};
