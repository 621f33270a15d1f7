// One row of a token list: a view field whose control is a token field
// (a one-line field whose tokens are separated by ";"). Bound to an object,
// it shows the object's value at the token list's value key path and
// follows the label the object names at the label key path. A read-only
// form shows its text.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewField.h"

class BRTTokenLineEdit;
class BRTTextViewInspectorTokenListField;
namespace tabwright { class KeyValueObservation; }

class BRTTextViewInspectorTokenListFieldItem : public BRTTextViewInspectorViewField
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit BRTTextViewInspectorTokenListFieldItem(QObject *parent = nullptr);

    void initWithIdentifierPlaceholderAndLabel(const QString &identifier, const QString &placeholder,
                                               const LabelRef &label) override;
    void setEditable(bool editable) override;
    void setPlaceholder(const QString &placeholder) override;
    void setValue(const QVariant &value) override;
    QString notEditableReplacementString() const override;
    // "value" also binds the shown text and, when the token list has a label
    // key path, the selected label.
    void bind(const QString &binding, QObject *object, const QString &keyPath,
              const BRTBindingOptions &options = {}) override;
    void unbind(const QString &binding) override;

    BRTTokenLineEdit *tokenField() const;
    BRTTextViewInspectorTokenListField *tokenListField() const;

protected:
    QWidget *viewForField() override;

private:
    void showText(const QVariant &value);

    tabwright::KeyValueObservation *m_textObservation = nullptr;
};
