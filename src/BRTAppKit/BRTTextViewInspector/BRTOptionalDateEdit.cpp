#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTOptionalDateEdit.h"

#include "tabwright/platform/StringsTable.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimeZone>
#include <QToolTip>

using namespace tabwright;

namespace {

// The locale's short date form with the year in full: a two-digit year would
// fold every typed year into one century and drop the digits beyond two.
QString shortFormatWithFullYear()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return format.replace(twoDigitYear, QStringLiteral("yyyy"));
}

} // namespace

BRTOptionalDateEdit::BRTOptionalDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setDisplayFormat(shortFormatWithFullYear());
    setCalendarPopup(false);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The lowest date stands for "no date" and shows as a blank.
    setMinimumDate(QDate(100, 1, 1));
    setSpecialValueText(QStringLiteral(" "));
    connect(this, &QDateEdit::dateChanged, this, &BRTOptionalDateEdit::userChangedDate);
    clear();
}

void BRTOptionalDateEdit::setDateTimeValue(const QDateTime &value)
{
    if (!value.isValid()) {
        clear();
        return;
    }
    m_value = value;
    const QSignalBlocker blocker(this);
    setDate(value.date());
}

void BRTOptionalDateEdit::clear()
{
    m_value = QDateTime();
    const QSignalBlocker blocker(this);
    setDate(minimumDate());
}

void BRTOptionalDateEdit::focusInEvent(QFocusEvent *event)
{
    // Editing a cleared picker starts from today, as a day has to be shown
    // before one of its parts can be changed.
    if (!hasDate()) {
        const QSignalBlocker blocker(this);
        setDate(QDate::currentDate());
    }
    QDateEdit::focusInEvent(event);
}

void BRTOptionalDateEdit::userChangedDate(QDate date)
{
    if (!date.isValid() || date == minimumDate())
        return;
    const QTime time = m_value.isValid() ? m_value.time() : QTime(0, 0);
    const QDateTime chosen = m_value.isValid() ? QDateTime(date, time, m_value.timeZone()) : QDateTime(date, time);
    if (chosen == m_value)
        return;
    m_value = chosen;
    emit dateChosen();
}

QValidator::State BRTOptionalDateEdit::validate(QString &input, int &pos) const
{
    const QValidator::State state = QDateEdit::validate(input, pos);
    if (state == QValidator::Invalid)
        refuse(input);
    return state;
}

void BRTOptionalDateEdit::fixup(QString &input) const
{
    // Editing ends on a text that is no date the picker takes: the last
    // date comes back.
    refuse(input);
    QDateEdit::fixup(input);
}

void BRTOptionalDateEdit::refuse(const QString &typed) const
{
    if (!hasFocus())
        return;
    const QLocale locale;
    // The lowest date stands for "no date": the first the user can pick is
    // the day after it.
    m_refusal = StringsTable::localizedString(QStringLiteral("BRTTextViewInspector"),
                                              QStringLiteral("BRTOptionalDateEditRefused"))
                    .arg(typed.trimmed(), locale.toString(minimumDate().addDays(1), displayFormat()),
                         locale.toString(maximumDate(), displayFormat()));
    QToolTip::showText(mapToGlobal(QPoint(0, height())), m_refusal, const_cast<BRTOptionalDateEdit *>(this));
    emit const_cast<BRTOptionalDateEdit *>(this)->inputRefused(m_refusal);
}
