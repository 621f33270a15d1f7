/*
 * Turns the bound value into display text and typed text back into a value, and keeps a validity
 * flag in step with the value. setValue stores the value through the base class and runs validate.
 * It then asks the inspector to redraw this field, if the inspector implements
 * BRTTextViewInspectorTextFieldDisplay. validate reads displayStringForValue, so each value change
 * also runs the display conversion, which may replace a collection by its single element.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTextField.h"

#include "tabwright/FoundationExtensions/Strings/BRTNSStringExtension.h"
#include "tabwright/platform/KeyValueValues.h"
#include "tabwright/platform/StringsTable.h"

#include <QCollator>

using namespace tabwright;

namespace {

const QString InspectorTable = QStringLiteral("BRTTextViewInspector");
constexpr QChar LineSeparator(0x2028);

bool isLineEnd(QChar c)
{
    const char16_t unit = c.unicode();
    // Line feed, vertical tab, form feed, carriage return, next line and the Unicode line and
    // paragraph separators all count as line ends.
    return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

// Localized comparison that ignores case.
bool isSameText(const QString &a, const QString &b)
{
    // Each thread builds its own case-insensitive collator once and reuses it.
    static thread_local QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(a, b) == 0;
}

} // namespace

BRTTextViewInspectorTextField::BRTTextViewInspectorTextField(QObject *parent)
    : BRTTextViewInspectorField(parent)
{
    setEditable(true);
}

BRTTextViewInspectorTextField::~BRTTextViewInspectorTextField() = default;

QString BRTTextViewInspectorTextField::multipleValuesText()
{
    return StringsTable::localizedString(InspectorTable, QStringLiteral("BRTTextViewInspectorMultipleValues"));
}

QString BRTTextViewInspectorTextField::noSelectionText()
{
    return StringsTable::localizedString(InspectorTable, QStringLiteral("BRTTextViewInspectorNoSelection"));
}

QString BRTTextViewInspectorTextField::displayStringForValue()
{
    QVariant shown = value();
    if (KeyValue::isNil(shown))
        return {};
    // Without multiple-value support, a collection is shown only when all its elements are one
    // distinct value. That value is then stored, so later reads see it instead of the collection.
    if (KeyValue::isCollection(shown) && !m_supportMultipleValues) {
        const QVariantList distinct = KeyValue::distinctUnion(KeyValue::elements(shown));
        if (distinct.size() != 1)
            return {};
        shown = distinct.first();
        storeValue(shown); // the field keeps the one value it stands for
    }
    if (m_formatter)
        return m_formatter->stringForObjectValue(shown);
    // Without a formatter only a string has text; a number gives null.
    if (shown.metaType() != QMetaType::fromType<QString>())
        return {};
    const QString text = shown.toString();
    if (std::none_of(text.cbegin(), text.cend(), isLineEnd))
        return text;
    // Splits at line ends and drops empty pieces. "a\r\nb\n\nc" gives "a", "b", "c", because CR LF
    // and the double line feed leave empty pieces between them.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineEnd(text[i])) {
            if (i > start)
                lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return lines.join(LineSeparator);
}

QVariant BRTTextViewInspectorTextField::valueObjectForString(const QString &text) const
{
    // A null text gives nil; an empty text does not.
    if (text.isNull())
        return {};
    // A field without placeholder has none to compare with: an empty text
    // stays an empty string.
    if ((!placeholder().isNull() && isSameText(text, placeholder())) || isSameText(text, multipleValuesText()))
        return {};
    if (m_formatter) {
        // If the formatter cannot read the text, the text itself becomes the value.
        if (std::optional<QVariant> parsed = m_formatter->objectValueForString(text))
            return *parsed;
    }
    // The shown text joins lines with U+2028; the value keeps line feeds.
    QString typed = text;
    typed.replace(LineSeparator, u'\n');
    return typed;
}

void BRTTextViewInspectorTextField::validate()
{
    // An unknown method leaves valid false. The result is both stored and sent through the
    // "isValid" binding.
    bool valid = false;
    switch (m_validationMethod) {
    case BRTTextViewInspectorValidationNone:
        valid = true;
        break;
    case BRTTextViewInspectorValidationEMail:
        valid = BRTNSStringExtension::validateEMailAddress(displayStringForValue());
        break;
    case BRTTextViewInspectorValidationURL:
        valid = BRTNSStringExtension::validateURL(displayStringForValue());
        break;
    default:
        break;
    }
    setValid(valid);
    propagateValueForBinding(valid, QStringLiteral("isValid"));
}

void BRTTextViewInspectorTextField::setValue(const QVariant &value)
{
    BRTTextViewInspectorField::setValue(value);
    validate();
    // The inspector need not implement the display interface; without it the value is stored and
    // checked but not redrawn.
    if (auto *display = dynamic_cast<BRTTextViewInspectorTextFieldDisplay *>(textViewInspector()))
        display->updateDisplayOfTextField(this);
}

void BRTTextViewInspectorTextField::valueDidChangedFromTextInspector()
{
    validate();
}

QStringList BRTTextViewInspectorTextField::completionsForPartialStringIndexOfSelectedItem(const QString &, qsizetype *)
{
    return {};
}

bool BRTTextViewInspectorTextField::isMultipleValue() const
{
    const QVariant current = value();
    // A set counts its elements, an array its distinct ones: [1, 1] is one value, [1, 2] is
    // several.
    if (KeyValue::isSet(current))
        return KeyValue::elements(current).size() > 1;
    if (KeyValue::isArray(current))
        return KeyValue::distinctUnion(current.toList()).size() > 1;
    return false;
}

bool BRTTextViewInspectorTextField::isValueEmpty() const
{
    const QVariant current = value();
    if (KeyValue::isNil(current))
        return true;
    if (current.metaType() == QMetaType::fromType<QString>()) {
        const QString text = current.toString();
        // Only spaces and tabs, or nothing at all, count as empty; a line feed does not.
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' ' || c == u'\t'; });
    }
    if (KeyValue::isCollection(current))
        return KeyValue::elements(current).isEmpty();
    if (current.metaType().id() != QMetaType::QString && current.canConvert<double>() && !KeyValue::isNull(current)
        && !KeyValue::object(current)) {
        // As a float and as a whole number: a value too small for a float
        // counts as 0, and so does one that only a double tells apart.
        return float(current.toDouble()) == 0 && current.toLongLong() == 0;
    }
    return false;
}

bool BRTTextViewInspectorTextField::shouldBeVisibleWithEditableState(bool editable) const
{
    if (!BRTTextViewInspectorField::shouldBeVisibleWithEditableState(editable))
        return false;
    // A read-only field stays visible only with a replacement text or a value state other than
    // Nothing.
    return editable || !notEditableReplacementString().isNull()
        || valueState() != BRTTextViewInspectorFieldValueStateNothing;
}

std::unique_ptr<BRTTextViewInspectorField> BRTTextViewInspectorTextField::copyWithZone() const
{
    std::unique_ptr<BRTTextViewInspectorField> copy = BRTTextViewInspectorField::copyWithZone();
    // The cast assumes the base copy has this field's class. supportNewLine starts false in the
    // copy instead of being taken over.
    auto *field = static_cast<BRTTextViewInspectorTextField *>(copy.get());
    field->m_overrideFontSizeWithPointSize = m_overrideFontSizeWithPointSize;
    field->m_supportTextCompletion = m_supportTextCompletion;
    field->m_supportMultipleValues = m_supportMultipleValues;
    field->setFormatter(m_formatter.get());
    field->m_validationMethod = m_validationMethod;
    field->m_supportNewLine = false;
    return copy;
}

void BRTTextViewInspectorTextField::setFormatter(const Formatter *formatter)
{
    // The field's own copy is compared, so passing formatter() back changes nothing. Any other
    // formatter is cloned, and the caller keeps its own.
    if (formatter == m_formatter.get())
        return;
    m_formatter = formatter ? formatter->copy() : nullptr;
}
