/*
 * A line edit that leaves its text unchecked while it is typed and judges it only in check().
 * value() parses the digits once group separators are removed. check() compares the count with the
 * limit and shows a refusal in the attached label. Any edit or setValue hides the label again, and
 * the window is refitted whenever the label's visibility changes.
 */
#include "tabwright/application/Commands/CountField.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/platform/StringsTable.h"

#include <QLabel>
#include <QLayout>
#include <QLocale>

#include <limits>

using namespace tabwright;

CountField::CountField(QWidget *parent)
    : QLineEdit(parent)
    , m_limit(std::numeric_limits<qint64>::max())
{
    // Whatever the user typed shows; a refusal goes when the text changes.
    connect(this, &QLineEdit::textEdited, this, [this] { setMessageShown(false); });
}

void CountField::setValue(qint64 value)
{
    // For example, 2000 shows as "2,000" in an English locale, and value() reads that back as
    // 2000.
    setText(QLocale().toString(value));
    setMessageShown(false);
}

qint64 CountField::value() const
{
    QString digits = text().trimmed();
    const QLocale locale;
    for (const QString &separator : {locale.groupSeparator(), QStringLiteral(","), QStringLiteral(" "),
                                     QStringLiteral("\u00a0"), QStringLiteral("\u202f")})
        digits.remove(separator);
    if (digits.isEmpty())
        return -1;
    qint64 value = 0;
    for (const QChar c : std::as_const(digits)) {
        // A sign, a decimal point or a letter makes the whole text invalid, so "-5" gives -1.
        if (c < u'0' || c > u'9')
            return -1;
        const int digit = c.unicode() - u'0';
        // Overflow clamps to the maximum, and every later digit keeps it there, so a 30-digit text
        // reads as the qint64 maximum instead of wrapping.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            value = std::numeric_limits<qint64>::max();
        else
            value = value * 10 + digit;
    }
    return value;
}

void CountField::setLimit(qint64 limit, const QString &message)
{
    m_limit = limit;
    m_limitMessage = message;
}

void CountField::setMessageLabel(QLabel *label)
{
    m_message = label;
    if (m_message) {
        m_message->setWordWrap(true);
        m_message->hide();
    }
}

bool CountField::check()
{
    const qint64 count = value();
    if (count < 0) {
        showRefusal(localizedString(QStringLiteral("LSCountNotWhole")).arg(text().trimmed()));
        return false;
    }
    if (count > m_limit) {
        showRefusal(m_limitMessage.arg(QLocale().toString(m_limit)));
        return false;
    }
    setMessageShown(false);
    return true;
}

void CountField::showRefusal(const QString &text)
{
    if (m_message)
        m_message->setText(text);
    setMessageShown(true);
    setFocus();
    selectAll();
}

void CountField::setMessageShown(bool shown)
{
    // Nothing is done when no label is set or it already has the wanted visibility, so the window
    // is not refitted on every keystroke.
    if (!m_message || m_message->isHidden() != shown)
        return;
    m_message->setVisible(shown);
    BRTNSViewExtension::fitWindowToContent(*window());
}
