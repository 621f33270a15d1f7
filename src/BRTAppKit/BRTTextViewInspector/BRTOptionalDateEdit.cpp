#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTOptionalDateEdit.h"

#include <QLocale>
#include <QSignalBlocker>
#include <QTimeZone>

BRTOptionalDateEdit::BRTOptionalDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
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
