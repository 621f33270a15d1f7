// A one-line token field: its tokens are its text split at ";", each
// trimmed, empty ones dropped. Return ends the edit: after a change
// editingEnded() follows, as when the user leaves the field. A line break
// typed (Alt+Return) or pasted is announced by lineBreakEntered() instead,
// before the field would drop it; a pasted text keeps what stands before its
// first line break. A line break ends the edit itself (its receiver writes
// the row back), so no editingEnded() follows it.
#pragma once

#include <QLineEdit>
#include <QStringList>

class BRTTokenLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit BRTTokenLineEdit(QWidget *parent = nullptr);

    static QStringList tokensOfString(const QString &text);
    QStringList tokens() const { return tokensOfString(text()); }
    // Pastes `text` as the keyboard's paste does (tests use it directly).
    void pasteText(const QString &text);

signals:
    void lineBreakEntered();
    void editingEnded();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void endEditing();

    bool m_edited = false;
};
