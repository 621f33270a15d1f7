/*
 * Implements the base of inspector fields whose value sits in a control. The field makes or takes
 * over one widget, owns it, deletes it on replacement or destruction, and passes its enabled state
 * and delegate on to it. Initialisation picks the control (the one given, or one from the
 * subclass's viewForField), makes the field editable when the control edits in place, and resets
 * the placement flags. Copies carry those flags over. Separators are plain view fields around a
 * one-pixel line. Static helpers give the small control font, the distinct elements of a value,
 * and a number test.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewField.h"

#include "tabwright/FoundationExtensions/Strings/BRTNSStringExtension.h"
#include "tabwright/platform/KeyValueValues.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMetaProperty>

using namespace tabwright;

BRTTextViewInspectorViewField::BRTTextViewInspectorViewField(QObject *parent)
    : BRTTextViewInspectorField(parent)
{
}

// m_view is a QPointer, so a control already destroyed elsewhere reads as null and the delete does
// nothing.
BRTTextViewInspectorViewField::~BRTTextViewInspectorViewField()
{
    // The control may live in an inspector's viewport; deleting it takes it
    // out of there as well.
    delete m_view.data();
}

std::unique_ptr<BRTTextViewInspectorViewField> BRTTextViewInspectorViewField::separatorField()
{
    // A time stamp serves as the identifier when none is given.
    return separatorFieldWithIdentifier(BRTNSStringExtension::timeStampForFileOperation());
}

std::unique_ptr<BRTTextViewInspectorViewField> BRTTextViewInspectorViewField::separatorFieldWithIdentifier(
    const QString &identifier)
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    // A plain line in the mid tone: a sunken one needs two pixels.
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    line->resize(100, 1);
    line->setFixedHeight(1);
    // Because a view is passed here, viewForField is not called; the field takes over the line and
    // has no label.
    auto field = viewFieldWithIdentifierFieldViewAndLabel<BRTTextViewInspectorViewField>(identifier, line, nullptr);
    // The separator flag keeps the field visible in read-only forms and stops setEnabled from
    // touching the line.
    field->setSeparator(true);
    return field;
}

void BRTTextViewInspectorViewField::initWithIdentifierFieldViewPlaceholderAndLabel(const QString &identifier,
                                                                                   QWidget *view,
                                                                                   const QString &placeholder,
                                                                                   const LabelRef &label)
{
    BRTTextViewInspectorField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    // Without a given view, the subclass's viewForField makes the control; the virtual call
    // reaches the subclass because this runs after construction. In the base class no control
    // results.
    setView(view ? view : viewForField());
    // This only ever turns editing on, never off.
    if (m_view && viewEditsInPlace(m_view))
        setEditable(true);
    // The flags are reset after the control is chosen, so a subclass that sets them must do so
    // after calling this initialiser.
    m_viewShouldNotShowAtAttachmentPosition = false;
    m_viewWidthShouldBeAdjusted = false;
}

void BRTTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(const QString &identifier,
                                                                          const QString &placeholder,
                                                                          const LabelRef &label)
{
    initWithIdentifierFieldViewPlaceholderAndLabel(identifier, nullptr, placeholder, label);
}

void BRTTextViewInspectorViewField::setView(QWidget *view)
{
    // Without this check, setting the same control again would delete it and then keep the
    // dangling pointer.
    if (view == m_view)
        return;
    // The old control is deleted, not handed back.
    delete m_view.data();
    m_view = view;
}

bool BRTTextViewInspectorViewField::viewEditsInPlace(QWidget *view) const
{
    if (const auto *spinBox = qobject_cast<const QAbstractSpinBox *>(view))
        return !spinBox->isReadOnly();
    if (const auto *lineEdit = qobject_cast<const QLineEdit *>(view))
        return !lineEdit->isReadOnly();
    // Any widget other than a spin box or line edit does not count as editing in place.
    return false;
}

void BRTTextViewInspectorViewField::setDelegate(QObject *delegate)
{
    BRTTextViewInspectorField::setDelegate(delegate);
    if (!m_view)
        return;
    const QMetaObject *meta = m_view->metaObject();
    const int index = meta->indexOfProperty("delegate");
    // A view without a writable "delegate" property is left alone.
    if (index >= 0 && meta->property(index).isWritable())
        meta->property(index).write(m_view, QVariant::fromValue(delegate));
}

void BRTTextViewInspectorViewField::setEnabled(bool enabled)
{
    BRTTextViewInspectorField::setEnabled(enabled);
    // A separator's line keeps its own state. The control follows isEnabled(), which is the base
    // class's result, not the raw argument.
    if (m_view && !isSeparator())
        m_view->setEnabled(isEnabled());
}

bool BRTTextViewInspectorViewField::shouldBeVisibleWithEditableState(bool editable) const
{
    if (!BRTTextViewInspectorField::shouldBeVisibleWithEditableState(editable))
        return false;
    // A non-empty string and an empty but non-null one both count as replacement text. In a
    // read-only form, a non-separator field whose replacement string is null shows only if it is
    // flagged always visible.
    return m_viewShouldAlwaysBeVisible || editable || !notEditableReplacementString().isNull() || isSeparator();
}

std::unique_ptr<BRTTextViewInspectorField> BRTTextViewInspectorViewField::copyWithZone() const
{
    auto copy = BRTTextViewInspectorField::copyWithZone();
    // The flags are copied only when the base copy is itself a view field.
    if (auto *viewCopy = qobject_cast<BRTTextViewInspectorViewField *>(copy.get())) {
        viewCopy->m_viewShouldAlwaysBeVisible = m_viewShouldAlwaysBeVisible;
        viewCopy->m_viewShouldNotShowAtAttachmentPosition = m_viewShouldNotShowAtAttachmentPosition;
        viewCopy->m_viewWidthShouldBeAdjusted = m_viewWidthShouldBeAdjusted;
    }
    return copy;
}

QFont BRTTextViewInspectorViewField::smallControlFont()
{
    QFont font = QApplication::font();
    // Always 11 pixels, whatever the application font's size.
    font.setPixelSize(11);
    return font;
}

QVariantList BRTTextViewInspectorViewField::distinctObjects(const QVariant &value)
{
    return KeyValue::distinctUnion(KeyValue::elements(value));
}

bool BRTTextViewInspectorViewField::isNumber(const QVariant &value)
{
    return KeyValue::isNumber(value);
}

void BRTTextViewInspectorViewField::userChoseValue(const QVariant &value)
{
    // The control shows the value before it is pushed to the bound model.
    setValue(value);
    propagateValueForBinding(value, QStringLiteral("value"));
}
