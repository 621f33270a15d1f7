/*
 * Implements the inspector field model. The constructor exposes the "value" and "isValid" bindings
 * on first use, the init members set identity, placeholder and label, and copyWithZone rebuilds a
 * field of the receiver's dynamic class through its meta-object. Label state lives in setLabel and
 * setSelectedRepresentedObjectOfLabel, which call each other: choosing a represented object looks
 * up the matching label in the effective label array, and setting a label with a represented
 * object selects that object; both keep the placeholder and the pop-up in step. A user's choice,
 * from a menu action or a pop-up index, ends in labelSelectionDidChangeToLabel, which pushes the
 * object back through its binding and tells the delegate.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorField.h"

#include "tabwright/BRTAppKit/BRTPopUpButton/BRTPopUpButton.h"
#include "tabwright/platform/KeyValueValues.h"

#include <QAction>
#include <QCollator>
#include <QMenu>

#include <algorithm>

using namespace tabwright;

namespace {

// ValueBinding and IsValidBinding are exposed on the class.
// SelectedRepresentedObjectOfLabelBinding is only used to push a user's label choice back to the
// model.
const QString ValueBinding = QStringLiteral("value");
const QString IsValidBinding = QStringLiteral("isValid");
const QString SelectedRepresentedObjectOfLabelBinding = QStringLiteral("selectedRepresentedObjectOfLabel");

// The popup's frame and the platform numbers it is configured with.
constexpr QRect LabelPopupFrame(0, 0, 80, 14);
// The small control size's font.
constexpr qreal LabelPopupFontSize = 9;

void exposeFieldBindings()
{
    // The lambda runs on the first call only, so each field constructed after that skips the
    // exposure.
    static const bool exposed = [] {
        BRTBindingTable::exposeBinding(&BRTTextViewInspectorField::staticMetaObject, ValueBinding);
        BRTBindingTable::exposeBinding(&BRTTextViewInspectorField::staticMetaObject, IsValidBinding);
        return true;
    }();
    Q_UNUSED(exposed);
}

} // namespace

BRTTextViewInspectorField::BRTTextViewInspectorField(QObject *parent)
    : QObject(parent)
{
    exposeFieldBindings();
}

BRTTextViewInspectorField::~BRTTextViewInspectorField()
{
    // Every binding ends here, the label selection's included.
    m_bindings.unbindAll();
    // The pop-up is made without a parent, so nothing else frees it. If the inspector reparented
    // it and the new parent already deleted it, the QPointer reads null and the delete does
    // nothing.
    delete m_labelSelectionPopup.data();
}

void BRTTextViewInspectorField::initWithIdentifierPlaceholderAndLabel(const QString &identifier,
                                                                      const QString &placeholder,
                                                                      const LabelRef &label)
{
    setPlaceholder(placeholder);
    // The default placeholder must be stored before setLabel, which falls back to it when the
    // label has no label-dependent placeholder.
    m_defaultPlaceholder = placeholder;
    m_identifier = identifier;
    setLabel(label);
    m_lineFragmentRect = QRectF();
}

void BRTTextViewInspectorField::initWithIdentifierAndLabel(const QString &identifier, const LabelRef &label)
{
    initWithIdentifierPlaceholderAndLabel(identifier, QString(), label);
}

void BRTTextViewInspectorField::initWithPropertyNameOfEntity(const QString &propertyName,
                                                             const BRTEntityDescription &entity)
{
    // A null property name leaves label, placeholder and identifier null.
    LabelRef label;
    QString placeholder;
    if (!propertyName.isNull()) {
        // A property always has its label; an entity without a model has no
        // texts to give it, so it stays empty.
        const BRTManagedObjectModel *model = entity.managedObjectModel;
        label = BRTTextViewInspectorFieldLabel::fieldLabelWithString(
            model ? model->localizedLabelForPropertyNameOfEntity(propertyName, entity) : QString());
        if (model)
            placeholder = model->localizedPlaceholderForPropertyNameOfEntity(propertyName, entity);
    }
    initWithIdentifierPlaceholderAndLabel(propertyName, placeholder, label);
    // Set after the designated initialiser, which leaves the entity untouched.
    m_entity = entity;
}

std::unique_ptr<BRTTextViewInspectorField> BRTTextViewInspectorField::copyWithZone() const
{
    std::unique_ptr<BRTTextViewInspectorField> copy(
        qobject_cast<BRTTextViewInspectorField *>(metaObject()->newInstance(Q_ARG(QObject *, nullptr))));
    Q_ASSERT_X(copy, "BRTTextViewInspectorField::copyWithZone", "a field class lacks its Q_INVOKABLE constructor");
    copy->initWithIdentifierPlaceholderAndLabel(m_identifier, m_placeholder, m_label ? m_label->copyWithZone() : nullptr);
    copy->setLabelArray(m_hasLabelArray ? std::optional<LabelArray>(m_labelArray) : std::nullopt);
    // While init ran, the copy had no label array and no compound field, so a label with a
    // represented object found no match and was dropped. Selecting that object now, with the array
    // in place, picks the array's matching entry.
    if (m_label)
        copy->setSelectedRepresentedObjectOfLabel(m_label->representedObject());
    copy->m_isSeparator = m_isSeparator;
    copy->m_isEditable = m_isEditable;
    copy->m_isEnabled = m_isEnabled;
    copy->m_isHidden = m_isHidden;
    copy->m_isLabelHidden = m_isLabelHidden;
    copy->m_isValid = m_isValid;
    copy->m_shouldAppendNewline = m_shouldAppendNewline;
    copy->m_suppressFieldIfNotEditable = m_suppressFieldIfNotEditable;
    copy->m_minimumHeight = m_minimumHeight;
    copy->m_suppressMinimumHeight = m_suppressMinimumHeight;
    copy->m_conditionallySetsHidden = m_conditionallySetsHidden;
    copy->m_entity = m_entity;
    // Label handling above may have reset the placeholder to the default, so the source's current
    // placeholder is put back.
    copy->setPlaceholder(m_placeholder);
    copy->setDelegate(m_delegate);
    return copy;
}

void BRTTextViewInspectorField::bind(const QString &binding, QObject *object, const QString &keyPath,
                                     const BRTBindingOptions &options)
{
    m_bindings.bind(binding, object, keyPath, options);
}

void BRTTextViewInspectorField::unbind(const QString &binding)
{
    m_bindings.unbind(binding);
}

std::optional<BRTBindingInfo> BRTTextViewInspectorField::infoForBinding(const QString &binding) const
{
    return m_bindings.infoForBinding(binding);
}

void BRTTextViewInspectorField::propagateValueForBinding(const QVariant &value, const QString &binding)
{
    BRTNSObject_Extension::propagateValueForBinding(*this, value, binding);
}

BRTTextViewInspectorFieldValueState BRTTextViewInspectorField::valueState() const
{
    // For example, [] gives Empty, [null] gives Nothing, [a] gives Single, and [a, b] gives
    // Multiple unless countsCollectionsAsSingleValue() says Single. A plain nil or null gives
    // Nothing; any other value gives Single.
    if (KeyValue::isCollection(m_value)) {
        const QVariantList objects = KeyValue::elements(m_value);
        if (objects.isEmpty())
            return BRTTextViewInspectorFieldValueStateEmpty;
        if (objects.size() >= 2) {
            return countsCollectionsAsSingleValue() ? BRTTextViewInspectorFieldValueStateSingle
                                                    : BRTTextViewInspectorFieldValueStateMultiple;
        }
        return KeyValue::isNull(objects.first()) ? BRTTextViewInspectorFieldValueStateNothing
                                                 : BRTTextViewInspectorFieldValueStateSingle;
    }
    return KeyValue::isNilOrNull(m_value) ? BRTTextViewInspectorFieldValueStateNothing
                                          : BRTTextViewInspectorFieldValueStateSingle;
}

bool BRTTextViewInspectorField::isSubFieldOf(const BRTTextViewInspectorField *field) const
{
    // The chain ends because compoundField() is a weak pointer that reads null at the top or once
    // a parent is gone.
    for (const BRTTextViewInspectorField *each = this; each; each = each->compoundField()) {
        if (each == field)
            return true;
    }
    return false;
}

bool BRTTextViewInspectorField::shouldBeVisibleWithEditableState(bool editable) const
{
    // A hidden compound field hides all of its sub-fields, whatever their own flags say.
    if (m_compoundField && !m_compoundField->shouldBeVisibleWithEditableState(editable))
        return false;
    if (m_suppressFieldIfNotEditable && !editable)
        return false;
    if (m_isHidden)
        return false;
    // Only the Nothing state hides the field; an empty collection still shows it.
    if (m_conditionallySetsHidden && valueState() == BRTTextViewInspectorFieldValueStateNothing)
        return false;
    return true;
}

bool BRTTextViewInspectorField::shouldBeEnabledWithEditableState(bool) const
{
    return true;
}

BRTTextViewInspectorField::LabelArray BRTTextViewInspectorField::effectiveLabelArray() const
{
    // The field's own array wins even when empty; otherwise the nearest compound field's array is
    // used.
    if (m_hasLabelArray)
        return m_labelArray;
    if (m_compoundField)
        return m_compoundField->effectiveLabelArray();
    return {};
}

bool BRTTextViewInspectorField::hasEffectiveLabelArray() const
{
    return m_hasLabelArray || (m_compoundField && m_compoundField->hasEffectiveLabelArray());
}

bool BRTTextViewInspectorField::shouldDisplayLabelMenu() const
{
    // A single label offers no choice, so two are needed, and only editable fields show the menu.
    return effectiveLabelArray().size() >= 2 && isEditable();
}

std::unique_ptr<QMenu> BRTTextViewInspectorField::labelMenu()
{
    if (effectiveLabelArray().size() < 2)
        return nullptr;
    return createLabelMenu();
}

std::unique_ptr<QMenu> BRTTextViewInspectorField::createLabelMenu()
{
    if (!hasEffectiveLabelArray())
        return nullptr;
    LabelArray labels = effectiveLabelArray();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // With a stable sort, labels whose texts compare equal keep their label-array order. The
    // collator uses the default locale.
    std::stable_sort(labels.begin(), labels.end(), [&collator](const LabelRef &a, const LabelRef &b) {
        return collator.compare(a->label(), b->label()) < 0;
    });
    auto menu = std::make_unique<QMenu>(QString());
    for (const LabelRef &label : std::as_const(labels)) {
        QAction *item = menu->addAction(label->label());
        item->setData(QVariant::fromValue(label));
        // The lambda gets a guarded pointer, which reads null if the action is gone;
        // labelSelectionDidChange ignores null.
        QPointer<QAction> guarded(item);
        connect(item, &QAction::triggered, this, [this, guarded] { labelSelectionDidChange(guarded); });
    }
    return menu;
}

BRTPopUpButton *BRTTextViewInspectorField::labelSelectionPopup()
{
    if (m_labelSelectionPopup)
        return m_labelSelectionPopup;
    // No parent: the field deletes the pop-up in its destructor.
    auto *popup = new BRTPopUpButton;
    m_labelSelectionPopup = popup;
    popup->setGeometry(LabelPopupFrame);
    popup->cell().setBordered(false);
    popup->cell().setAlignment(BRTPopUpButtonCell::RightAlignment);
    popup->setFrame(false);
    QFont small = popup->font();
    small.setPointSizeF(LabelPopupFontSize);
    popup->setFont(small);
    popup->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The menu is kept because a pop-up index maps to the action at the same position. Items are
    // added in the menu's sorted order for that reason. With fewer than two labels the menu is
    // null and the pop-up stays empty.
    m_labelPopupMenu = labelMenu();
    if (m_labelPopupMenu) {
        for (QAction *item : m_labelPopupMenu->actions())
            popup->addItem(item->text(), item->data());
    }
    connect(popup, &QComboBox::activated, this, [this](int index) {
        // The bounds check guards indexes the menu's actions don't cover.
        if (m_labelPopupMenu && index >= 0 && index < m_labelPopupMenu->actions().size())
            labelSelectionDidChange(m_labelPopupMenu->actions().at(index));
    });
    selectLabelInPopup();
    return popup;
}

BRTTextViewInspectorField::LabelRef BRTTextViewInspectorField::labelWithRepresentedObject(const QVariant &object) const
{
    const LabelArray labels = effectiveLabelArray();
    const auto found = std::find_if(labels.cbegin(), labels.cend(), [&object](const LabelRef &label) {
        // Labels whose represented object is nil are skipped, so a nil `object` matches nothing.
        return label && !KeyValue::isNil(label->representedObject())
            && KeyValue::isEqual(label->representedObject(), object);
    });
    return found == labels.cend() ? nullptr : *found;
}

void BRTTextViewInspectorField::setLabel(const LabelRef &label)
{
    // The same label again changes nothing, not even the placeholder.
    if (label == m_label)
        return;
    // Kept so the signal at the end compares the selection from before the call with the one after
    // it.
    const QVariant selectedBefore = m_selectedRepresentedObjectOfLabel;
    m_label.reset();
    // Cleared so that the new label's object differs from the stored selection and
    // setSelectedRepresentedObjectOfLabel does its lookup. A label without a represented object
    // leaves the selection empty.
    m_selectedRepresentedObjectOfLabel = QVariant();
    m_label = label;
    // This call may set m_label again, to the array's entry for the object or to null when none
    // matches.
    if (label && !KeyValue::isNil(label->representedObject()))
        setSelectedRepresentedObjectOfLabel(label->representedObject());
    // The placeholder of the label the field ends with: the argument may have
    // been replaced by its entry of the label array, or dropped.
    if (m_label && !m_label->labelDependentPlaceholder().isNull())
        setPlaceholder(m_label->labelDependentPlaceholder());
    else
        setPlaceholder(m_defaultPlaceholder);
    if (!KeyValue::isEqual(selectedBefore, m_selectedRepresentedObjectOfLabel))
        emit selectedRepresentedObjectOfLabelChanged();
}

void BRTTextViewInspectorField::setLabelArray(const std::optional<LabelArray> &labels)
{
    // nullopt and an empty list differ: only nullopt lets hasEffectiveLabelArray() defer to the
    // compound field.
    m_hasLabelArray = labels.has_value();
    m_labelArray = labels.value_or(LabelArray());
}

void BRTTextViewInspectorField::setSelectedRepresentedObjectOfLabel(const QVariant &object)
{
    if (KeyValue::isEqual(object, m_selectedRepresentedObjectOfLabel))
        return;
    // Cleared first, so a nil object ends with no selection while the label is kept.
    m_selectedRepresentedObjectOfLabel = QVariant();
    if (KeyValue::isNil(object)) {
        emit selectedRepresentedObjectOfLabelChanged();
        return; // the label stays
    }
    // Stored before setLabel so that the nested call sees the old selection. The recursion ends
    // there: setLabel(match) clears the selection and calls back here with the same object; the
    // lookup finds `match` again, and setLabel returns because `match` is already the label.
    m_selectedRepresentedObjectOfLabel = object;
    const LabelRef match = labelWithRepresentedObject(object);
    setLabel(match);
    if (!match) {
        // No label stands for the object: the field ends without label and
        // selection, also when it had no label before.
        m_selectedRepresentedObjectOfLabel = QVariant();
        setPlaceholder(m_defaultPlaceholder);
    }
    // A selection always leaves a pop-up behind; it is made here if it doesn't exist yet.
    if (m_labelSelectionPopup)
        selectLabelInPopup();
    else
        labelSelectionPopup(); // made now, it selects the label itself
    emit selectedRepresentedObjectOfLabelChanged();
}

void BRTTextViewInspectorField::selectLabelInPopup()
{
    if (!m_labelSelectionPopup || !m_label)
        return;
    for (int i = 0; i < m_labelSelectionPopup->count(); ++i) {
        // Matches by label object identity; when nothing matches, the pop-up's current index stays
        // as it was.
        if (m_labelSelectionPopup->itemData(i).value<LabelRef>() == m_label) {
            m_labelSelectionPopup->setCurrentIndex(i);
            return;
        }
    }
}

void BRTTextViewInspectorField::labelSelectionDidChange(QAction *item)
{
    if (item)
        labelSelectionDidChangeToLabel(item->data().value<LabelRef>());
}

void BRTTextViewInspectorField::labelSelectionDidChangeToLabel(const LabelRef &chosen)
{
    // Choosing the label already shown sends nothing to the model or the delegate.
    if (chosen == m_label)
        return;
    setLabel(chosen);
    // A null choice passes an empty QVariant, so the selection ends empty.
    setSelectedRepresentedObjectOfLabel(chosen ? chosen->representedObject() : QVariant());
    // Nothing reaches the model when this binding is unbound.
    propagateValueForBinding(m_selectedRepresentedObjectOfLabel, SelectedRepresentedObjectOfLabelBinding);
    if (BRTTextViewInspectorFieldDelegate *delegate = delegateInterface();
        delegate && delegate->respondsToInspectorFieldDidChangeLabelSelection()) {
        // Passes m_label, which may be the array entry setLabel settled on rather than `chosen`.
        delegate->inspectorFieldDidChangeLabelSelection(this, m_label);
    }
}

void BRTTextViewInspectorField::setEditable(bool editable)
{
    changeFlag(m_isEditable, editable, &BRTTextViewInspectorField::editableChanged);
}

void BRTTextViewInspectorField::setHidden(bool hidden)
{
    changeFlag(m_isHidden, hidden, &BRTTextViewInspectorField::hiddenChanged);
}

void BRTTextViewInspectorField::setEnabled(bool enabled)
{
    changeFlag(m_isEnabled, enabled, &BRTTextViewInspectorField::enabledChanged);
}

void BRTTextViewInspectorField::setValid(bool valid)
{
    changeFlag(m_isValid, valid, &BRTTextViewInspectorField::validChanged);
}

void BRTTextViewInspectorField::setValue(const QVariant &value)
{
    storeValue(value);
}

void BRTTextViewInspectorField::storeValue(const QVariant &value)
{
    // A value KeyValue calls equal but of another meta type still counts as a change. The value is
    // stored in either case.
    const bool changed = !KeyValue::isEqual(value, m_value) || value.metaType() != m_value.metaType();
    m_value = value;
    if (changed)
        emit valueChanged();
}

void BRTTextViewInspectorField::changeFlag(bool &flag, bool value, void (BRTTextViewInspectorField::*changed)())
{
    if (flag == value)
        return;
    flag = value;
    // `changed` is a pointer to the signal to emit; it is reached only when the flag really
    // changed.
    emit(this->*changed)();
}

BRTTextViewInspectorFieldDelegate *BRTTextViewInspectorField::delegateInterface() const
{
    // The delegate is held as a plain QObject. The result is null when the delegate is gone or
    // doesn't derive from the delegate interface.
    return dynamic_cast<BRTTextViewInspectorFieldDelegate *>(m_delegate.data());
}
