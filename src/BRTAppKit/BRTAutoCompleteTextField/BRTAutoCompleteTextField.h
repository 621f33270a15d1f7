// A text field that offers completions while the user types: after each key
// release that gives characters (text, or a function key such as Up, Home or
// F5), other than Tab, Return, Enter, Backspace, Left or Right, the
// completion list is filled by the delegate and shown.
#pragma once

#include <QLineEdit>
#include <QStringList>

class QCompleter;
class QStringListModel;

class BRTAutoCompleteTextField;

class BRTAutoCompleteTextFieldDelegate
{
public:
    virtual ~BRTAutoCompleteTextFieldDelegate() = default;
    // The completions of `text`, in the order to show them.
    virtual QStringList completionsForText(BRTAutoCompleteTextField *field, const QString &text) = 0;
};

class BRTAutoCompleteTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit BRTAutoCompleteTextField(QWidget *parent = nullptr);

    BRTAutoCompleteTextFieldDelegate *delegate() const { return m_delegate; }
    void setDelegate(BRTAutoCompleteTextFieldDelegate *delegate) { m_delegate = delegate; }

    // Fills the completion list from the delegate and shows it; nothing
    // without a delegate.
    void complete();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    BRTAutoCompleteTextFieldDelegate *m_delegate = nullptr;
    QStringListModel *m_completions;
    QCompleter *m_completer;
};
