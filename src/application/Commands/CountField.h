// The field of a sheet that asks how many of something to add. It takes
// whatever is typed, keystroke by keystroke, and judges the text only when
// the sheet's OK is pressed: a text that is no whole number, or a count
// beyond the field's limit, is then refused with a line under the field that
// says why and names the limit, and the text stays selected for mending. A
// field that refused keystrokes would turn 2000 into 200 without a word.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class CountField : public QLineEdit
{
    Q_OBJECT
public:
    explicit CountField(QWidget *parent = nullptr);

    // Shown with the locale's group separators.
    void setValue(qint64 value);
    // The whole number typed (group separators allowed), the largest number
    // for one too long to hold, and -1 for a text that is no whole number.
    qint64 value() const;

    // Counts above `limit` are refused with `message`, in which %1 stands
    // for the limit.
    void setLimit(qint64 limit, const QString &message);
    qint64 limit() const { return m_limit; }

    // Where the refusal shows; hidden while there is none.
    void setMessageLabel(QLabel *label);
    QLabel *messageLabel() const { return m_message; }

    // Whether the text can be taken; when not, says why and selects it.
    bool check();

private:
    void showRefusal(const QString &text);
    void setMessageShown(bool shown);

    qint64 m_limit;
    QString m_limitMessage;
    QPointer<QLabel> m_message;
};
