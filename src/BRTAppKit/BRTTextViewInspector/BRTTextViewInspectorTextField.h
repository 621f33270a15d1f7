// The field whose value the inspector shows inline, as a run of editable text:
// it turns the bound value (a string, a number, a collection from a multiple
// selection, or nothing) into the text shown and typed text back into a
// value, reduces a collection of equal values to one, shows multi-line
// strings on several lines (joined by U+2028) and checks the value with one
// of a few validation methods whose result it pushes through "isValid".
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorField.h"
#include "tabwright/platform/Formatter.h"

class BRTTextViewInspectorTextField;

// What an inspector does for the text fields it shows: redraw one field's
// value in place. The inspector that shows a text field derives from it.
class BRTTextViewInspectorTextFieldDisplay
{
public:
    virtual ~BRTTextViewInspectorTextFieldDisplay() = default;
    virtual void updateDisplayOfTextField(BRTTextViewInspectorTextField *field) = 0;
};

// Which check validate() applies to the display string.
enum BRTTextViewInspectorValidationMethod : qint32 {
    BRTTextViewInspectorValidationNone = 0,
    BRTTextViewInspectorValidationEMail = 1,
    BRTTextViewInspectorValidationURL = 2,
    // Any other value: always invalid.
};

class BRTTextViewInspectorTextField : public BRTTextViewInspectorField
{
    Q_OBJECT

public:
    // Editable.
    Q_INVOKABLE explicit BRTTextViewInspectorTextField(QObject *parent = nullptr);
    ~BRTTextViewInspectorTextField() override;

    static std::unique_ptr<BRTTextViewInspectorTextField> fieldWithIdentifierAndLabel(const QString &identifier,
                                                                                      const LabelRef &label)
    {
        return makeWithIdentifierAndLabel<BRTTextViewInspectorTextField>(identifier, label);
    }
    static std::unique_ptr<BRTTextViewInspectorTextField>
    fieldWithIdentifierPlaceholderAndLabel(const QString &identifier, const QString &placeholder, const LabelRef &label)
    {
        return makeWithIdentifierPlaceholderAndLabel<BRTTextViewInspectorTextField>(identifier, placeholder, label);
    }
    static std::unique_ptr<BRTTextViewInspectorTextField> fieldWithPropertyNameOfEntity(const QString &propertyName,
                                                                                        const BRTEntityDescription &entity)
    {
        return makeWithPropertyNameOfEntity<BRTTextViewInspectorTextField>(propertyName, entity);
    }

    // The text that stands for the value; null when there is none (no value,
    // several different values, a value the formatter cannot show). A
    // collection of one distinct object becomes that object as the value.
    QString displayStringForValue();
    // The value a typed text stands for: nil for the placeholder and the
    // multiple-values and no-selection texts (case ignored); the formatter's
    // value; else the text, each U+2028 turned back into a line feed.
    QVariant valueObjectForString(const QString &text) const;
    void validate() override;
    // The base setter, then validation and a redraw by the inspector.
    void setValue(const QVariant &value) override;
    // Sent by the inspector after it stored a value the user typed.
    virtual void valueDidChangedFromTextInspector();
    // Completions while typing; none here. `indexOfSelectedItem` may name
    // the entry to preselect.
    virtual QStringList completionsForPartialStringIndexOfSelectedItem(const QString &partialString,
                                                                       qsizetype *indexOfSelectedItem);
    bool isMultipleValue() const;
    bool isValueEmpty() const;
    bool shouldBeVisibleWithEditableState(bool editable) const override;
    std::unique_ptr<BRTTextViewInspectorField> copyWithZone() const override;

    // The localized texts the form shows for several values and for an empty
    // collection.
    static QString multipleValuesText();
    static QString noSelectionText();

    double overrideFontSizeWithPointSize() const { return m_overrideFontSizeWithPointSize; }
    void setOverrideFontSizeWithPointSize(double size) { m_overrideFontSizeWithPointSize = size; }
    bool supportTextCompletion() const { return m_supportTextCompletion; }
    void setSupportTextCompletion(bool support) { m_supportTextCompletion = support; }
    bool supportMultipleValues() const { return m_supportMultipleValues; }
    void setSupportMultipleValues(bool support) { m_supportMultipleValues = support; }
    // Null when none; the field keeps its own copy.
    const tabwright::Formatter *formatter() const { return m_formatter.get(); }
    void setFormatter(const tabwright::Formatter *formatter);
    qint32 validationMethod() const { return m_validationMethod; }
    void setValidationMethod(qint32 method) { m_validationMethod = method; }
    bool supportNewLine() const { return m_supportNewLine; }
    void setSupportNewLine(bool support) { m_supportNewLine = support; }

protected:
    bool countsCollectionsAsSingleValue() const override { return m_supportMultipleValues; }

private:
    double m_overrideFontSizeWithPointSize = 0;
    bool m_supportTextCompletion = false;
    bool m_supportMultipleValues = false;
    std::unique_ptr<tabwright::Formatter> m_formatter;
    qint32 m_validationMethod = BRTTextViewInspectorValidationNone;
    bool m_supportNewLine = false;
};
