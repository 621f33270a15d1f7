/*
 * Builds the URL and e-mail fields as a compound of an editable text field and a small button
 * field that opens the text's address. The init step creates both sub-fields and connects the text
 * field's validity signal to the button's enabled state. In a read-only form, visibility depends
 * on the text field's replacement string and value state. Before opening anything, the button
 * action checks that there is one value, that it is a string, that it is not blank, and that it
 * parses and is safe, beeping on most failures. Subclasses supply the address string and the URL
 * to open.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAddressField.h"

#include "tabwright/FoundationExtensions/Strings/BRTNSStringExtension.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorOpening.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorSmallButtonField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTextField.h"
#include "tabwright/platform/KeyValueValues.h"

#include <QIcon>
#include <QUrl>

using namespace tabwright;

namespace {

// The address button: enabled only while the address it opens is valid,
// whatever the form enables.
class AddressButtonField : public BRTTextViewInspectorSmallButtonField
{
public:
    explicit AddressButtonField(const BRTTextViewInspectorTextField *textField)
        : m_textField(textField)
    {
    }
    bool isEnabled() const override
    {
        // Once the text field is gone, the QPointer reads null and only the base enabled state
        // counts.
        return BRTTextViewInspectorSmallButtonField::isEnabled() && (!m_textField || m_textField->isValid());
    }
    void validityChanged()
    {
        // Sets the state on the existing control directly; before a view exists there is nothing
        // to update.
        if (view())
            view()->setEnabled(isEnabled());
    }

private:
    // A QPointer, so a destroyed text field reads as null instead of dangling.
    QPointer<const BRTTextViewInspectorTextField> m_textField;
};

} // namespace

BRTTextViewInspectorAddressField::BRTTextViewInspectorAddressField(QObject *parent)
    : BRTTextViewInspectorCompoundField(parent)
{
}

void BRTTextViewInspectorAddressField::initWithPropertyNameOfEntity(const QString &propertyName,
                                                                    const BRTEntityDescription &entity)
{
    // Starts with an empty identifier and label; the identifier is set from propertyName only
    // after both sub-fields are added.
    BRTTextViewInspectorCompoundField::initWithIdentifierPlaceholderAndLabel(QString(), QString(), nullptr);
    // Editable, so that every rebuild leaves the text field editable.
    setEditable(true);

    // The text field must be added first and the button second, because textField() and
    // buttonField() read them back by position 0 and 1.
    auto text = makeWithPropertyNameOfEntity<BRTTextViewInspectorTextField>(propertyName, entity);
    text->setShouldAppendNewline(false);
    text->setValidationMethod(validationMethod());
    // The raw pointer is taken before ownership moves into the compound, so the button and the
    // connection can still reach the text field.
    BRTTextViewInspectorTextField *textField = text.get();
    addField(std::move(text));

    auto button = std::make_unique<AddressButtonField>(textField);
    button->initWithIdentifierAndLabel(QStringLiteral("button"), nullptr);
    button->setImage(QIcon(QStringLiteral(":/images/%1.png").arg(buttonImageName())));
    button->setAction([this] { buttonPressed(); });
    button->setViewShouldAlwaysBeVisible(true);
    AddressButtonField *buttonField = button.get();
    // The button is the connection's context object, so the connection ends when the button is
    // destroyed.
    connect(textField, &BRTTextViewInspectorField::validChanged, buttonField, [buttonField] { buttonField->validityChanged(); });
    addField(std::move(button));

    setIdentifier(propertyName);
    setEntity(entity);
}

BRTTextViewInspectorTextField *BRTTextViewInspectorAddressField::textField() const
{
    // qobject_cast yields null if the first entry is some other type.
    return allFields().isEmpty() ? nullptr : qobject_cast<BRTTextViewInspectorTextField *>(allFields().first());
}

BRTTextViewInspectorSmallButtonField *BRTTextViewInspectorAddressField::buttonField() const
{
    return allFields().size() < 2 ? nullptr : qobject_cast<BRTTextViewInspectorSmallButtonField *>(allFields().at(1));
}

bool BRTTextViewInspectorAddressField::shouldBeVisibleWithEditableState(bool editable) const
{
    if (!BRTTextViewInspectorCompoundField::shouldBeVisibleWithEditableState(editable))
        return false;
    const BRTTextViewInspectorTextField *text = textField();
    // When editable, or when there is no text field, the base visibility alone decides; read-only,
    // the line stays only for a non-null replacement string or a value state other than nothing.
    return editable || !text || !text->notEditableReplacementString().isNull()
        || text->valueState() != BRTTextViewInspectorFieldValueStateNothing;
}

void BRTTextViewInspectorAddressField::bindAddressFieldToObjectWithKeyPath(QObject *object, const QString &keyPath)
{
    if (BRTTextViewInspectorTextField *text = textField())
        text->bind(QStringLiteral("value"), object, keyPath);
}

void BRTTextViewInspectorAddressField::buttonPressed()
{
    const BRTTextViewInspectorTextField *text = textField();
    // Several values or no value both beep.
    if (!text || text->valueState() != BRTTextViewInspectorFieldValueStateSingle) {
        BRTTextViewInspectorOpening::beep();
        return;
    }
    QVariant address = text->value();
    // An array uses its first element; an empty array gives an invalid QVariant, which fails the
    // string check below.
    if (KeyValue::isArray(address))
        address = KeyValue::elements(address).value(0);
    if (address.typeId() != QMetaType::QString) {
        BRTTextViewInspectorOpening::beep();
        return;
    }
    const QString string = address.toString();
    QString blankless = string;
    // Only spaces and tabs are stripped, and only for the blank test: " \t " beeps, while the
    // unstripped string is what gets parsed and opened.
    blankless.remove(u' ').remove(u'\t');
    if (blankless.isEmpty()) {
        BRTTextViewInspectorOpening::beep();
        return;
    }
    // A text that forms no URL at all (a leading space, say) opens nothing;
    // one that forms an address not safe to open is refused with a beep.
    if (!QUrl(addressString(string), QUrl::StrictMode).isValid())
        return;
    // The subclass decides whether the text is safe to open; no URL means a beep.
    if (const std::optional<QUrl> url = urlForText(string))
        BRTTextViewInspectorOpening::openUrl(*url);
    else
        BRTTextViewInspectorOpening::beep();
}

BRTTextViewInspectorURLField::BRTTextViewInspectorURLField(QObject *parent)
    : BRTTextViewInspectorAddressField(parent)
{
}

QString BRTTextViewInspectorURLField::addressString(const QString &text) const
{
    return BRTNSStringExtension::completedURLStringForString(text);
}

std::optional<QUrl> BRTTextViewInspectorURLField::urlForText(const QString &text) const
{
    return BRTTextViewInspectorOpening::webUrlForText(text);
}

BRTTextViewInspectorEmailField::BRTTextViewInspectorEmailField(QObject *parent)
    : BRTTextViewInspectorAddressField(parent)
{
}

QString BRTTextViewInspectorEmailField::addressString(const QString &text) const
{
    return QStringLiteral("mailto:") + text;
}

std::optional<QUrl> BRTTextViewInspectorEmailField::urlForText(const QString &text) const
{
    return BRTTextViewInspectorOpening::mailUrlForAddress(text);
}
