// The feedback window: the user picks a subject, gives an e-mail address and
// a message, chooses whether to get a copy, and sends; the form goes with
// the application's version to the "BRTFeedbackProviderCGIURL" endpoint.
// Success (an HTTP 2xx answer) closes the window and thanks the user; any
// other outcome says so and leaves the window open with everything as
// typed. Without an endpoint the user is told so and may copy or save the
// message instead (which closes the window). The address and the copy
// choice are remembered once sending was tried. One provider lives while
// its window is shown.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QDialog;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class BRTFeedbackProvider : public QObject
{
    Q_OBJECT
public:
    inline static const QString EMailAddressDefaultKey = QStringLiteral("BRTFeedbackProvidereMailAddressDefaultKey");
    inline static const QString SendMeACopyDefaultKey = QStringLiteral("BRTFeedbackProviderSendMeACopyDefaultKey");

    // Registers the two defaults (address "", copy on). Done by the first
    // provider; callable earlier.
    static void initialize();
    // Makes a provider, shows its window modally and lets it go.
    static void showFeedbackProviderDialog();

    BRTFeedbackProvider();
    ~BRTFeedbackProvider() override;

    // Sets the window from the defaults (message empty, first subject) and
    // runs it modally: the instance form of showFeedbackProviderDialog().
    void showDialog();
    void prepareDialog();
    void sendFeedbackButtonAction();
    // Empties the message, selects the first subject and closes the window.
    void closeFeedbackWindow();
    // Opens the feedback web page, then closes like closeFeedbackWindow().
    void openURL();
    // Opens `address` as a link of a text is opened (web, ftp and gopher
    // servers and one plain mail recipient; a beep for another scheme, which
    // might run a program). An empty address opens nothing.
    static void openPage(const QString &address);

    QDialog *feedbackWindow() const { return m_feedbackWindow.get(); }
    QComboBox *subjectField() const { return m_subjectField; }
    QLineEdit *emailAdress() const { return m_emailAdress; }
    QPlainTextEdit *messageText() const { return m_messageText; }
    QCheckBox *sendMeACopyButton() const { return m_sendMeACopyButton; }
    QPushButton *webPageButton() const { return m_webPageButton; }

private:
    std::unique_ptr<QDialog> m_feedbackWindow;
    QComboBox *m_subjectField = nullptr;
    QLineEdit *m_emailAdress = nullptr;
    QPlainTextEdit *m_messageText = nullptr;
    QCheckBox *m_sendMeACopyButton = nullptr;
    QPushButton *m_webPageButton = nullptr;
};
