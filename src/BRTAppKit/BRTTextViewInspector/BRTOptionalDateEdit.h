// A date picker that shows days only, in the locale's short date format and
// without buttons, and that can show no date at all (a cleared picker shows
// an empty field). A date the user picks keeps the time of day of the date
// it replaces, so a model's time stamps do not lose their time. The year is
// shown and typed with all its digits, also where the locale's short form
// has two; a typed date the picker cannot take is refused with a word at the
// field that names the dates it takes.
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
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    // Why the last text typed was refused; empty until one is.
    QString refusal() const { return m_refusal; }

signals:
    // The user picked another day; dateTimeValue() holds it.
    void dateChosen();
    void inputRefused(const QString &reason);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    void userChangedDate(QDate date);
    // Says at the field which dates it takes; only while the user types.
    void refuse(const QString &typed) const;

    QDateTime m_value;
    mutable QString m_refusal;
};
