// A text field for whole numbers: it carries its own copy of a formatter
// shared by the class (pattern "#0", lenient parsing, whole numbers only).
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTextField.h"

class BRTTextViewInspectorIntegerField : public BRTTextViewInspectorTextField
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit BRTTextViewInspectorIntegerField(QObject *parent = nullptr);

    // Sets up the formatter, then the text field's initialisation.
    void initWithIdentifierPlaceholderAndLabel(const QString &identifier, const QString &placeholder,
                                               const LabelRef &label) override;

    static std::unique_ptr<BRTTextViewInspectorIntegerField> fieldWithIdentifierAndLabel(const QString &identifier,
                                                                                         const LabelRef &label)
    {
        return makeWithIdentifierAndLabel<BRTTextViewInspectorIntegerField>(identifier, label);
    }
    static std::unique_ptr<BRTTextViewInspectorIntegerField>
    fieldWithIdentifierPlaceholderAndLabel(const QString &identifier, const QString &placeholder, const LabelRef &label)
    {
        return makeWithIdentifierPlaceholderAndLabel<BRTTextViewInspectorIntegerField>(identifier, placeholder, label);
    }
    static std::unique_ptr<BRTTextViewInspectorIntegerField>
    fieldWithPropertyNameOfEntity(const QString &propertyName, const BRTEntityDescription &entity)
    {
        return makeWithPropertyNameOfEntity<BRTTextViewInspectorIntegerField>(propertyName, entity);
    }

    // The formatter the class shares, made on first use.
    static const tabwright::IntegerFormatter &sharedFormatter();
};
