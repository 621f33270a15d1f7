#include "tabwright/BRTAppKit/BRTNumberTextField/BRTNumberTextField.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/platform/KeyedArchive.h"

using namespace tabwright;

BRTNumberTextField::BRTNumberTextField(QWidget *parent)
    : QLineEdit(parent), m_formatter(std::make_unique<BRTNumberValueFormatter>())
{
    AnyLengthEditors::takeAnyLength(this);
    m_formatter->setShowNumberType(BRTNumberValueFormatter::Percent);
    m_formatter->setNumberOfDigitsAfterPoint(4);
    connect(this, &QLineEdit::editingFinished, this, &BRTNumberTextField::commitText);
    setDoubleValue(0);
}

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
    setDoubleValue(m_formatter->numberFromString(text()).value_or(m_value));
}
