// Desktop services for applications of the library: the dock icon (nothing
// on this desktop corresponds to it), composing an e-mail in the user's
// mail program through xdg-email, and starting the application at login
// through an XDG autostart entry.
#pragma once

#include <QString>
#include <QStringList>

namespace BRTNSWorkspaceExtension {

// Texts of the relaunch alert, in the table "BRTLocalizable".
inline const QString LocalizableTable = QStringLiteral("BRTLocalizable");
inline const QString RelaunchNowKey = QStringLiteral("BRTLRelaunchNow");
inline const QString LaterKey = QStringLiteral("BRTLLater");
inline const QString RelaunchAlertTitleKey = QStringLiteral("BRTLRelaunchAlertTitle");
inline const QString RelaunchAlertTextKey = QStringLiteral("BRTLRelaunchAlertText");

// The desktop has no dock icon to show or hide: nothing changes.
void setShowsDockIcon(bool shows);

// Opens a new message with the subject (empty for a null one), the
// recipient and body when given and one attachment per path. Every text
// reaches the mail program as the value of its option or, the recipient, as
// a mailto: address with every character a mailto: address or an option
// could read escaped: no text can add an option, a header or an attachment.
// xdg-email refuses an empty value, so an empty subject or body is left
// out, which gives the same message. Answers NO (and logs why) when
// xdg-email is missing or fails.
bool emailToSubjectBodyAttachments(const QString &recipient, const QString &subject, const QString &body,
                                   const QStringList &attachments);
// The arguments handed to xdg-email for such a message.
QStringList emailArguments(const QString &recipient, const QString &subject, const QString &body,
                           const QStringList &attachments);

// The running executable as a login item of the user's session.
bool isAppRegisteredAsLoginItem();
void addAppAsLoginItem();
void removeAppFromLoginItem();

} // namespace BRTNSWorkspaceExtension

// Login items as XDG autostart entries in one folder, for one executable.
// An entry is this program's when its Exec line starts with the
// executable's path; entries that cannot be read are skipped.
class BRTLoginItems
{
public:
    // ~/.config/autostart (XDG_CONFIG_HOME honoured).
    static QString userAutostartFolder();

    BRTLoginItems(const QString &autostartFolder, const QString &executablePath, const QString &applicationName);

    bool isRegistered() const;
    // Writes "<application name>.desktop"; answers whether it was written.
    bool add() const;
    // Removes every entry that starts this executable.
    void remove() const;

    // The Exec value for a program path: quoted and escaped as desktop
    // entries require, and back (the program of an Exec value).
    static QString execValueForProgram(const QString &path);
    static QString programOfExecValue(const QString &value);

private:
    QStringList entriesOfThisProgram() const;

    QString m_folder;
    QString m_executablePath;
    QString m_applicationName;
};
