// The model of one entry of a text view inspector's form and the base class
// of every field class: identity, the label the user may switch between
// (through a small label pop-up), placeholder, value with the bindings
// "value" and "isValid", the flags that decide whether the field is shown,
// editable and enabled, layout hints for the inspector's typesetter, and weak
// links to the compound field that contains it and to the inspector that
// shows it.
//
// Fields are made in two steps, as the library's classes are: the constructor
// sets the defaults, then one of the init...() members (virtual, so that the
// receiving class's override runs) sets identity, label and placeholder; the
// static makers below do both. Every field class declares a Q_INVOKABLE
// constructor taking the parent, so that copies are made of the receiver's
// class. Main thread only.
#pragma once

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTBinding.h"
#include "tabwright/FoundationExtensions/Models/BRTManagedObjectModel.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorFieldDelegate.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorFieldLabel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariant>

#include <memory>
#include <optional>

class BRTPopUpButton;
class QAction;
class QMenu;

// The answer of BRTTextViewInspectorField::valueState().
enum BRTTextViewInspectorFieldValueState : qint32 {
    // A single value; also a collection of two or more values for a text
    // field that supports multiple values.
    BRTTextViewInspectorFieldValueStateSingle = 0,
    // Several values: a list or set of two or more objects.
    BRTTextViewInspectorFieldValueStateMultiple = 1,
    // An empty list or set.
    BRTTextViewInspectorFieldValueStateEmpty = 2,
    // Nothing: nil, the null object, or a collection of only the null object.
    BRTTextViewInspectorFieldValueStateNothing = 3,
};

class BRTTextViewInspectorField : public QObject, public BRTBindable
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool isValid READ isValid WRITE setValid NOTIFY validChanged)
    Q_PROPERTY(QVariant selectedRepresentedObjectOfLabel READ selectedRepresentedObjectOfLabel WRITE
                   setSelectedRepresentedObjectOfLabel NOTIFY selectedRepresentedObjectOfLabelChanged)
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool isEditable READ isEditable WRITE setEditable NOTIFY editableChanged)
    Q_PROPERTY(bool isHidden READ isHidden WRITE setHidden NOTIFY hiddenChanged)
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder)

public:
    using LabelRef = BRTTextViewInspectorFieldLabelRef;
    using LabelArray = QList<LabelRef>;

    // The defaults: enabled, valid, ending with a line end; everything else
    // off, zero or nil.
    Q_INVOKABLE explicit BRTTextViewInspectorField(QObject *parent = nullptr);
    ~BRTTextViewInspectorField() override;

    // The designated initialiser: placeholder and default placeholder,
    // identifier, label (through setLabel()) and a zero line fragment.
    virtual void initWithIdentifierPlaceholderAndLabel(const QString &identifier, const QString &placeholder,
                                                       const LabelRef &label);
    virtual void initWithIdentifierAndLabel(const QString &identifier, const LabelRef &label);
    // Label and placeholder from the model's localization of the property
    // (the entity's model; none without one), then the designated
    // initialiser with the property name as identifier; keeps the entity.
    virtual void initWithPropertyNameOfEntity(const QString &propertyName, const BRTEntityDescription &entity);

    // A new field of `Field` made with the initialiser of the same name.
    template<class Field>
    static std::unique_ptr<Field> makeWithIdentifierAndLabel(const QString &identifier, const LabelRef &label)
    {
        auto field = std::make_unique<Field>();
        field->initWithIdentifierAndLabel(identifier, label);
        return field;
    }
    template<class Field>
    static std::unique_ptr<Field> makeWithIdentifierPlaceholderAndLabel(const QString &identifier,
                                                                        const QString &placeholder,
                                                                        const LabelRef &label)
    {
        auto field = std::make_unique<Field>();
        field->initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
        return field;
    }
    template<class Field>
    static std::unique_ptr<Field> makeWithPropertyNameOfEntity(const QString &propertyName,
                                                               const BRTEntityDescription &entity)
    {
        auto field = std::make_unique<Field>();
        field->initWithPropertyNameOfEntity(propertyName, entity);
        return field;
    }

    // A new field of the receiver's class with identifier, placeholder, a
    // copy of the label re-selected from the same label array, the flags and
    // layout switches, entity and delegate; no value, compound field,
    // replacement text, inset, context, data source, inspector or pop-up.
    virtual std::unique_ptr<BRTTextViewInspectorField> copyWithZone() const;

    // Bindings ("value", "isValid" exposed; "selectedRepresentedObjectOfLabel"
    // bindable as well). A model change sets the property of the same name.
    virtual void bind(const QString &binding, QObject *object, const QString &keyPath,
                      const BRTBindingOptions &options = {});
    virtual void unbind(const QString &binding);
    std::optional<BRTBindingInfo> infoForBinding(const QString &binding) const override;
    QStringList exposedBindings() const { return m_bindings.exposedBindings(); }
    // Pushes `value` back to the model through `binding`; nothing when unbound.
    void propagateValueForBinding(const QVariant &value, const QString &binding);

    // Queries used by the inspector.
    bool isSeparator() const { return m_isSeparator; }
    bool hasLabel() const { return m_label != nullptr; }
    BRTTextViewInspectorFieldValueState valueState() const;
    // Whether `field` is the receiver or a compound field up its chain.
    bool isSubFieldOf(const BRTTextViewInspectorField *field) const;
    virtual bool shouldBeVisibleWithEditableState(bool editable) const;
    virtual bool shouldBeEditableWithEditableState(bool editable) const { return editable; }
    virtual bool shouldBeEnabledWithEditableState(bool editable) const;
    // Records the inspector that lays the field out.
    void hasBecomeVisibleInInspector(QObject *inspector) { setTextViewInspector(inspector); }

    // Labels.
    LabelArray effectiveLabelArray() const;
    // Whether the field or a compound field up its chain has a label array
    // (an empty one counts).
    bool hasEffectiveLabelArray() const;
    bool shouldDisplayLabelMenu() const;
    // Null unless the effective label array has two labels or more.
    std::unique_ptr<QMenu> labelMenu();
    // One item per label, sorted by label text (localized, case ignored);
    // each item carries its label as data and, when triggered, sends
    // labelSelectionDidChange(). Null without an effective label array; an
    // empty array gives an empty menu.
    std::unique_ptr<QMenu> createLabelMenu();
    // The field's label pop-up, made on the first call; the field owns it
    // (and deletes it with itself), the inspector may reparent and place it.
    BRTPopUpButton *labelSelectionPopup();
    // The first label of the effective label array whose represented object
    // equals `object`; labels without one never match.
    LabelRef labelWithRepresentedObject(const QVariant &object) const;
    LabelRef label() const { return m_label; }
    void setLabel(const LabelRef &label);
    LabelArray labelArray() const { return m_labelArray; }
    bool hasLabelArray() const { return m_hasLabelArray; }
    // A shallow copy: the same label objects. std::nullopt removes the array.
    void setLabelArray(const std::optional<LabelArray> &labels);
    QVariant selectedRepresentedObjectOfLabel() const { return m_selectedRepresentedObjectOfLabel; }
    void setSelectedRepresentedObjectOfLabel(const QVariant &object);
    // The user chose `item` (a menu item carrying a label).
    void labelSelectionDidChange(QAction *item);
    // The same for a label chosen without a menu item.
    void labelSelectionDidChangeToLabel(const LabelRef &label);

    // Validation: nothing in the base class.
    virtual void validate() {}

    // Plain accessors.
    void setSeparator(bool separator) { m_isSeparator = separator; }
    bool isEditable() const { return m_isEditable; }
    virtual void setEditable(bool editable);
    bool isHidden() const { return m_isHidden; }
    void setHidden(bool hidden);
    virtual bool isEnabled() const { return m_isEnabled; }
    virtual void setEnabled(bool enabled);
    bool isValid() const { return m_isValid; }
    void setValid(bool valid);
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    QVariant value() const { return m_value; }
    virtual void setValue(const QVariant &value);
    bool isLabelHidden() const { return m_isLabelHidden; }
    void setLabelHidden(bool hidden) { m_isLabelHidden = hidden; }
    bool shouldAppendNewline() const { return m_shouldAppendNewline; }
    void setShouldAppendNewline(bool append) { m_shouldAppendNewline = append; }
    bool suppressFieldIfNotEditable() const { return m_suppressFieldIfNotEditable; }
    void setSuppressFieldIfNotEditable(bool suppress) { m_suppressFieldIfNotEditable = suppress; }
    double minimumHeight() const { return m_minimumHeight; }
    void setMinimumHeight(double height) { m_minimumHeight = height; }
    double insetValue() const { return m_insetValue; }
    void setInsetValue(double inset) { m_insetValue = inset; }
    virtual QString notEditableReplacementString() const { return m_notEditableReplacementString; }
    void setNotEditableReplacementString(const QString &text) { m_notEditableReplacementString = text; }
    // Weak: null once the compound field is gone.
    BRTTextViewInspectorField *compoundField() const { return m_compoundField; }
    void setCompoundField(BRTTextViewInspectorField *field) { m_compoundField = field; }
    const std::optional<BRTEntityDescription> &entity() const { return m_entity; }
    void setEntity(const std::optional<BRTEntityDescription> &entity) { m_entity = entity; }
    QString placeholder() const { return m_placeholder; }
    virtual void setPlaceholder(const QString &placeholder) { m_placeholder = placeholder; }
    QString defaultPlaceholder() const { return m_defaultPlaceholder; }
    void setDefaultPlaceholder(const QString &placeholder) { m_defaultPlaceholder = placeholder; }
    QRectF lineFragmentRect() const { return m_lineFragmentRect; }
    void setLineFragmentRect(const QRectF &rect) { m_lineFragmentRect = rect; }
    bool suppressMinimumHeight() const { return m_suppressMinimumHeight; }
    void setSuppressMinimumHeight(bool suppress) { m_suppressMinimumHeight = suppress; }
    bool conditionallySetsHidden() const { return m_conditionallySetsHidden; }
    void setConditionallySetsHidden(bool conditionally) { m_conditionallySetsHidden = conditionally; }
    // Weak; calls go to it when it derives from BRTTextViewInspectorFieldDelegate.
    QObject *delegate() const { return m_delegate; }
    virtual void setDelegate(QObject *delegate) { m_delegate = delegate; }
    // Stored only; not owned.
    // Null once the context is gone: the field never keeps a dangling one.
    QObject *managedObjectContext() const { return m_managedObjectContext; }
    void setManagedObjectContext(QObject *context) { m_managedObjectContext = context; }
    QObject *dataSource() const { return m_dataSource; }
    void setDataSource(QObject *dataSource) { m_dataSource = dataSource; }
    // Weak: null once the inspector is gone.
    QObject *textViewInspector() const { return m_textViewInspector; }
    void setTextViewInspector(QObject *inspector) { m_textViewInspector = inspector; }

signals:
    void valueChanged();
    void validChanged();
    void selectedRepresentedObjectOfLabelChanged();
    void enabledChanged();
    void editableChanged();
    void hiddenChanged();

protected:
    // Whether a collection of two or more values counts as one value (text
    // fields that support multiple values).
    virtual bool countsCollectionsAsSingleValue() const { return false; }
    BRTTextViewInspectorFieldDelegate *delegateInterface() const;
    // Sets the value without the side effects of subclasses' setters.
    void storeValue(const QVariant &value);

private:
    void selectLabelInPopup();
    void changeFlag(bool &flag, bool value, void (BRTTextViewInspectorField::*changed)());

    bool m_isSeparator = false;
    bool m_isEditable = false;
    bool m_isHidden = false;
    bool m_isEnabled = true;
    bool m_isValid = true;
    QString m_identifier;
    QVariant m_value;
    LabelRef m_label;
    LabelArray m_labelArray;
    bool m_hasLabelArray = false;
    QVariant m_selectedRepresentedObjectOfLabel;
    bool m_isLabelHidden = false;
    bool m_shouldAppendNewline = true;
    bool m_suppressFieldIfNotEditable = false;
    double m_minimumHeight = 0;
    double m_insetValue = 0;
    QString m_notEditableReplacementString;
    QPointer<BRTTextViewInspectorField> m_compoundField;
    std::optional<BRTEntityDescription> m_entity;
    QString m_placeholder;
    QString m_defaultPlaceholder;
    QRectF m_lineFragmentRect;
    bool m_suppressMinimumHeight = false;
    bool m_conditionallySetsHidden = false;
    QPointer<QObject> m_delegate;
    QPointer<QObject> m_managedObjectContext;
    QPointer<QObject> m_dataSource;
    QPointer<QObject> m_textViewInspector;
    QPointer<BRTPopUpButton> m_labelSelectionPopup;
    std::unique_ptr<QMenu> m_labelPopupMenu;
    BRTBindingTable m_bindings{this};
};
