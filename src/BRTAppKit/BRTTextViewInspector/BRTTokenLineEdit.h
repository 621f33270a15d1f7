// A one-line token field: its tokens are its text split at ";", each
// trimmed, empty ones dropped. A token may open with a quoted stretch (a
// quote inside doubled), which keeps ";" and spaces; text after the closing
// quote joins it. A value that holds ";", starts with a quote or has spaces
// at its ends is shown that way, so every value reads back as the one token
// it is; a quote that is never closed is an ordinary character. Return ends the edit: after a
// change editingEnded() follows, as when the user leaves the field. A line
// break typed (Alt+Return) or pasted is announced by lineBreakEntered()
// instead; a pasted text's line breaks separate tokens, so every line is
// kept. A line break ends the edit itself (its receiver writes the row
// back), so no editingEnded() follows it.
#pragma once

#include <QLineEdit>
#include <QStringList>

class BRTTokenLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit BRTTokenLineEdit(QWidget *parent = nullptr);

    static QStringList tokensOfString(const QString &text);
    // How `token` is shown so that tokensOfString() gives it back whole.
    static QString textOfToken(const QString &token);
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
