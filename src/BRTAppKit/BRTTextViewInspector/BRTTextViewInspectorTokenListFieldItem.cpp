/*
 * Implements one row of a token list: the row builds a frameless token line edit as its control,
 * keeps the control's text in step with the bound model object, and hands edit endings and typed
 * line breaks to the list that contains it. When bound through "value" to a model object, the row
 * observes that object's value at the list's value key path and shows it as token text; a plain
 * value is shown directly by setValue instead. The list must name its value key path before any
 * row is bound. Unbinding "value" drops the observation and the label binding together.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTokenListFieldItem.h"

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTokenListField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTokenLineEdit.h"
#include "tabwright/platform/KeyValueObservation.h"
#include "tabwright/platform/ProgrammerError.h"

using namespace tabwright;

BRTTextViewInspectorTokenListFieldItem::BRTTextViewInspectorTokenListFieldItem(QObject *parent)
    : BRTTextViewInspectorViewField(parent)
{
}

void BRTTextViewInspectorTokenListFieldItem::initWithIdentifierPlaceholderAndLabel(const QString &identifier,
                                                                                  const QString &placeholder,
                                                                                  const LabelRef &label)
{
    BRTTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    // This must come after the base initialiser, which resets the width flag to false.
    setViewWidthShouldBeAdjusted(true);
    // tokenField() is null when the base initialiser made no token control, so the placeholder is
    // only copied when there is one.
    if (BRTTokenLineEdit *field = tokenField())
        field->setPlaceholderText(placeholder);
}

QWidget *BRTTextViewInspectorTokenListFieldItem::viewForField()
{
    auto *field = new BRTTokenLineEdit;
    // A starting size; with the frame off, the field sits flush in the inspector's text.
    field->resize(233, 17);
    field->setFrame(false);
    field->setFont(smallControlFont());
    field->setPlaceholderText(placeholder());
    // Both signals reach the list only while the row's compound field is a token list; a row
    // standing alone ignores them. Because `this` is the connection context, the lambdas stop
    // firing once the row is gone.
    connect(field, &BRTTokenLineEdit::editingEnded, this, [this] {
        if (BRTTextViewInspectorTokenListField *list = tokenListField())
            list->controlTextShouldEndEditing(this);
    });
    connect(field, &BRTTokenLineEdit::lineBreakEntered, this, [this] {
        if (BRTTextViewInspectorTokenListField *list = tokenListField())
            list->controlTextDidChangeWithLineBreak(this);
    });
    return field;
}

BRTTokenLineEdit *BRTTextViewInspectorTokenListFieldItem::tokenField() const
{
    // Null when the row has no control or its control is not a token line edit.
    return qobject_cast<BRTTokenLineEdit *>(view());
}

BRTTextViewInspectorTokenListField *BRTTextViewInspectorTokenListFieldItem::tokenListField() const
{
    return qobject_cast<BRTTextViewInspectorTokenListField *>(compoundField());
}

void BRTTextViewInspectorTokenListFieldItem::setEditable(bool editable)
{
    BRTTextViewInspectorViewField::setEditable(editable);
    if (BRTTokenLineEdit *field = tokenField())
        field->setReadOnly(!editable);
}

void BRTTextViewInspectorTokenListFieldItem::setPlaceholder(const QString &placeholder)
{
    BRTTextViewInspectorViewField::setPlaceholder(placeholder);
    if (BRTTokenLineEdit *field = tokenField())
        field->setPlaceholderText(placeholder);
}

void BRTTextViewInspectorTokenListFieldItem::setValue(const QVariant &value)
{
    // A plain value (not a model object) is its own text.
    if (!KeyValue::object(value) && !m_textObservation)
        showText(value);
    // The text is shown before the base class stores the value. While an observation exists, the
    // text comes only from the observed key path.
    BRTTextViewInspectorViewField::setValue(value);
}

void BRTTextViewInspectorTokenListFieldItem::showText(const QVariant &value)
{
    if (BRTTokenLineEdit *field = tokenField()) {
        // A value holding the separator is shown as one quoted token, so
        // that writing the row back keeps it whole.
        const QString text =
            KeyValue::isNilOrNull(value) ? QString() : BRTTokenLineEdit::textOfToken(value.toString());
        // Only a changed text is set, so showing the same value again leaves the control
        // untouched.
        if (field->text() != text)
            field->setText(text);
    }
}

QString BRTTextViewInspectorTokenListFieldItem::notEditableReplacementString() const
{
    // A nil value gives a null string, which the read-only visibility test counts as no
    // replacement text.
    if (KeyValue::isNil(value()))
        return QString();
    const BRTTokenLineEdit *field = tokenField();
    // Tokens "a" and "b" give "a; b". A row without a control also gives a null string.
    return field ? field->tokens().join(QStringLiteral("; ")) : QString();
}

void BRTTextViewInspectorTokenListFieldItem::bind(const QString &binding, QObject *object, const QString &keyPath,
                                                   const BRTBindingOptions &options)
{
    BRTTextViewInspectorViewField::bind(binding, object, keyPath, options);
    // Any other binding needs only the base class.
    if (binding != u"value")
        return;
    BRTTextViewInspectorTokenListField *list = tokenListField();
    // The row reads its text through the list's value key path, so binding without a list, or with
    // that key path empty, raises.
    if (!list || list->modelKeyPathForValue().isEmpty())
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("a token list row is bound before its list names the value key path"));
    // The bound key path leads to the model object. A value that is not an object gets no
    // observation, and setValue then shows it as plain text.
    QObject *model = KeyValue::object(KeyValueCoding::valueForKeyPath(object, keyPath));
    if (!model)
        return;
    // Rebinding replaces any earlier observation.
    delete m_textObservation;
    m_textObservation = KeyValueObservation::observe(
        model, list->modelKeyPathForValue(), this,
        [this](const KeyValueChange &) {
            if (m_textObservation)
                showText(m_textObservation->value());
        },
        KeyValueObservation::Initial);
    // The text is also shown at once, read straight from the model at the same key path.
    showText(KeyValueCoding::valueForKeyPath(model, list->modelKeyPathForValue()));
    // The label binding is made only when the list names a label key path; it ties the row's
    // selected label to the model's value there.
    if (!list->modelKeyPathForLabel().isEmpty())
        BRTTextViewInspectorViewField::bind(QStringLiteral("selectedRepresentedObjectOfLabel"), model,
                                            list->modelKeyPathForLabel());
}

void BRTTextViewInspectorTokenListFieldItem::unbind(const QString &binding)
{
    if (binding == u"value") {
        // Nulling the pointer lets setValue show plain values again. The label binding made in
        // bind is dropped along with it.
        delete m_textObservation;
        m_textObservation = nullptr;
        BRTTextViewInspectorViewField::unbind(QStringLiteral("selectedRepresentedObjectOfLabel"));
    }
    BRTTextViewInspectorViewField::unbind(binding);
}
