/*
 * Keeps the value in m_value and the text as the formatter writes it, and setDoubleValue() is the
 * only place that sets both. When editing finishes, commitText() runs: text the formatter accepts
 * becomes the value and clears the refusal. Any other text gets a reason from refusalOf(), shown
 * in a tooltip below the field and emitted with textRefused(). Changing the digits or the show
 * type reformats the held value at once.
 */
#include "tabwright/BRTAppKit/BRTNumberTextField/BRTNumberTextField.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/StringsTable.h"

#include <QToolTip>

using namespace tabwright;

BRTNumberTextField::BRTNumberTextField(QWidget *parent)
    : QLineEdit(parent), m_formatter(std::make_unique<BRTNumberValueFormatter>())
{
    AnyLengthEditors::takeAnyLength(this);
    m_formatter->setShowNumberType(BRTNumberValueFormatter::Percent);
    m_formatter->setNumberOfDigitsAfterPoint(4);
    // Both Return and loss of focus end editing, so both commit the text.
    connect(this, &QLineEdit::editingFinished, this, &BRTNumberTextField::commitText);
    setDoubleValue(0);
}

// Delegating first sets up the percent defaults and the editingFinished connection. The archive
// then overwrites the formatter's settings, and the text is redrawn in the archived format.
BRTNumberTextField::BRTNumberTextField(const QCborMap &coder, QWidget *parent) : BRTNumberTextField(parent)
{
    m_formatter->initWithCoder(coder);
    m_wraps = false;
    setDoubleValue(0);
}

BRTNumberTextField::~BRTNumberTextField() = default;

void BRTNumberTextField::encodeWithCoder(QCborMap &coder) const
{
    m_formatter->encodeWithCoder(coder);
}

quint32 BRTNumberTextField::numberOfDigitsAfterPoint() const
{
    return m_formatter->numberOfDigitsAfterPoint();
}

void BRTNumberTextField::setNumberOfDigitsAfterPoint(quint32 digits)
{
    m_formatter->setNumberOfDigitsAfterPoint(digits);
    setDoubleValue(m_value);
}

qint32 BRTNumberTextField::showNumberType() const
{
    return m_formatter->showNumberType();
}

void BRTNumberTextField::setShowNumberType(qint32 showType)
{
    m_formatter->setShowNumberType(showType);
    setDoubleValue(m_value);
}

void BRTNumberTextField::setDoubleValue(double value)
{
    m_value = value;
    setText(m_formatter->stringFromNumber(value));
}

void BRTNumberTextField::commitText()
{
    const QString typed = text();
    // Accepted text is rewritten in the field's own format: "0.5%" comes back as "0.5000%".
    if (const std::optional<double> value = m_formatter->numberFromString(typed)) {
        m_refusal.clear();
        setDoubleValue(*value);
        return;
    }
    m_refusal = refusalOf(typed);
    // Return keeps the focus here: the text stays to be mended. Leaving the
    // field shows the value it still holds.
    if (hasFocus())
        selectAll();
    else
        setDoubleValue(m_value);
    // Mapped to global coordinates at the field's lower left corner, so the tooltip sits just
    // under the text.
    QToolTip::showText(mapToGlobal(QPoint(0, height())), m_refusal, this);
    emit textRefused(m_refusal);
}

QString BRTNumberTextField::refusalOf(const QString &typed) const
{
    const auto text = [](const char *key) { return StringsTable::localizedString(tableName(), QString::fromLatin1(key)); };
    // The lenient reading separates a bound problem from text that is no number. For example, with
    // a minimum of 0, text read as -5 gives the below-minimum message, which names "0.0000%".
    const std::optional<double> read = m_formatter->numberReadFromString(typed);
    if (read && minimum() && *read < *minimum())
        return text("BRTNumberTextFieldBelowMinimum").arg(typed.trimmed(), m_formatter->stringFromNumber(*minimum()));
    if (read && maximum() && *read > *maximum())
        return text("BRTNumberTextFieldAboveMaximum").arg(typed.trimmed(), m_formatter->stringFromNumber(*maximum()));
    // This also covers text read within the bounds that numberFromString() still refused; that
    // message names the value the field holds.
    return text("BRTNumberTextFieldNotANumber").arg(typed.trimmed(), m_formatter->stringFromNumber(m_value));
}
