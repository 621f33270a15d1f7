// A date picker that shows days only, in the locale's short date format and
// without buttons, and that can show no date at all (a cleared picker shows
// an empty field). A date the user picks keeps the time of day of the date
// it replaces, so a model's time stamps do not lose their time.
#pragma once

#include <QDateEdit>
#include <QDateTime>

class BRTOptionalDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit BRTOptionalDateEdit(QWidget *parent = nullptr);

    // Invalid when the picker shows no date.
    QDateTime dateTimeValue() const { return m_value; }
    bool hasDate() const { return m_value.isValid(); }
    // Shows `value`; an invalid date time clears the picker.
    void setDateTimeValue(const QDateTime &value);
    void clear() override;

signals:
    // The user picked another day; dateTimeValue() holds it.
    void dateChosen();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void userChangedDate(QDate date);

    QDateTime m_value;
};
