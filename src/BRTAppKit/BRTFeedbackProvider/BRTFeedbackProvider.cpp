/*
 * Runs the modal feedback dialog, with a subject choice, an e-mail address, a message and a copy
 * box, and sends it as the feedback form to the info dictionary's address. The window is built
 * once, in the constructor. showFeedbackProviderDialog makes a provider on the stack, fills the
 * fields from user defaults and blocks in exec() until a button closes the window. Sending stores
 * the address and copy choice back into the defaults before posting, and a NotSent outcome leaves
 * the window open with its text. The web page button opens the feedback page and closes the
 * window.
 */
#include "tabwright/BRTAppKit/BRTFeedbackProvider/BRTFeedbackProvider.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/BRTAppKit/BRTCrashReporter/BRTReportAlert.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorOpening.h"
#include "tabwright/platform/InfoDictionary.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Names both the strings table and the window's object name.
const QString TableName = QStringLiteral("BRTFeedbackProvider");
// Sent as the User-Agent header of the feedback post.
const QByteArray UserAgent = QByteArrayLiteral("BRTFeedbackProvider");

QString text(const char *key)
{
    return StringsTable::localizedString(TableName, QString::fromLatin1(key));
}

} // namespace

void BRTFeedbackProvider::initialize()
{
    // These give an empty address and a checked copy box when nothing has been stored yet.
    UserDefaults::standardUserDefaults()->registerDefaults(
        {{EMailAddressDefaultKey, QString(QLatin1String(""))}, {SendMeACopyDefaultKey, true}});
}

void BRTFeedbackProvider::showFeedbackProviderDialog()
{
    // The provider lives only for the dialog's exec(); its window, and the widgets the layouts put
    // in it, go when it is destroyed.
    BRTFeedbackProvider provider;
    provider.showDialog();
}

BRTFeedbackProvider::BRTFeedbackProvider()
    : m_feedbackWindow(std::make_unique<QDialog>())
    , m_subjectField(new QComboBox)
    , m_emailAdress(AnyLengthEditors::takeAnyLength(new QLineEdit))
    , m_messageText(new QPlainTextEdit)
    , m_sendMeACopyButton(new QCheckBox(text("FEEDBACK_SEND_ME_A_COPY")))
    , m_webPageButton(new QPushButton(text("FEEDBACK_WEB_PAGE")))
{
    // Runs before prepareDialog reads the two keys, so both have values on first use.
    initialize();
    QDialog *window = m_feedbackWindow.get();
    window->setObjectName(TableName);
    window->setWindowTitle(text("FEEDBACK_WINDOW_TITLE"));

    m_subjectField->setEditable(true);
    AnyLengthEditors::editorTakingAnyLength(m_subjectField);
    for (const char *key : {"FEEDBACK_SUBJECT_GENERAL", "FEEDBACK_SUBJECT_BUG", "FEEDBACK_SUBJECT_FEATURE", "FEEDBACK_SUBJECT_QUESTION"})
        m_subjectField->addItem(text(key));
    // Tab moves focus instead of typing a tab into the message.
    m_messageText->setTabChangesFocus(true);

    auto *explanation = new QLabel(text("FEEDBACK_EXPLANATION"));
    explanation->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(text("FEEDBACK_SUBJECT_LABEL"), m_subjectField);
    form->addRow(text("FEEDBACK_EMAIL_LABEL"), m_emailAdress);
    form->addRow(text("FEEDBACK_MESSAGE_LABEL"), m_messageText);
    form->addRow(QString(), m_sendMeACopyButton);

    auto *buttons = new QDialogButtonBox;
    QPushButton *send = buttons->addButton(text("FEEDBACK_SEND"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(text("FEEDBACK_CANCEL"), QDialogButtonBox::RejectRole);
    buttons->addButton(m_webPageButton, QDialogButtonBox::HelpRole);
    send->setDefault(true);
    // Not auto-default, so focusing this button does not take Return away from Send.
    m_webPageButton->setAutoDefault(false);
    // Without a page the button would open nothing and still close the
    // window, throwing the typed message away.
    m_webPageButton->setVisible(!InfoDictionary::stringForKey(InfoDictionary::FeedbackURL).isEmpty());
    connect(send, &QPushButton::clicked, this, &BRTFeedbackProvider::sendFeedbackButtonAction);
    connect(cancel, &QPushButton::clicked, this, &BRTFeedbackProvider::closeFeedbackWindow);
    connect(m_webPageButton, &QPushButton::clicked, this, &BRTFeedbackProvider::openURL);

    auto *layout = new QVBoxLayout(window);
    layout->addWidget(explanation);
    layout->addLayout(form, 1);
    layout->addWidget(buttons);
    window->resize(520, 420);
}

BRTFeedbackProvider::~BRTFeedbackProvider() = default;

void BRTFeedbackProvider::prepareDialog()
{
    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    // Every showing starts from the stored copy choice and address, with an empty message, the
    // first subject and focus in the message.
    m_sendMeACopyButton->setChecked(defaults->boolForKey(SendMeACopyDefaultKey));
    m_emailAdress->setText(defaults->stringForKey(EMailAddressDefaultKey));
    m_messageText->clear();
    m_subjectField->setCurrentIndex(0);
    m_messageText->setFocus();
}

void BRTFeedbackProvider::showDialog()
{
    prepareDialog();
    m_feedbackWindow->exec();
}

void BRTFeedbackProvider::sendFeedbackButtonAction()
{
    const QString message = m_messageText->toPlainText();
    const QString address = m_emailAdress->text();
    // A missing prefix is empty: the chosen subject goes anyway.
    const QString subject = InfoDictionary::stringForKey(InfoDictionary::FeedbackSubjectPrefix) + m_subjectField->currentText();

    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    // Stored before posting, so they persist whether the post succeeds, fails or is later
    // cancelled.
    defaults->setObjectForKey(address, EMailAddressDefaultKey);
    defaults->setBoolForKey(m_sendMeACopyButton->isChecked(), SendMeACopyDefaultKey);

    const QString version = InfoDictionary::stringForKey(InfoDictionary::BundleShortVersionString);
    // The readable text fills subject, address, version and message into the text's placeholders
    // for copying or saving; the offered file name takes the bundle name.
    const BRTReportAlert::Outcome outcome = BRTReportAlert::postFromWindow(
        m_feedbackWindow.get(),
        {QUrl(InfoDictionary::stringForKey(InfoDictionary::FeedbackProviderCGIURL)),
         BRTMultipartForm::feedbackForm(subject, address, message, m_sendMeACopyButton->isChecked(), version), UserAgent,
         text("FEEDBACK_REPORT_TEXT").arg(subject, address, version, message),
         text("FEEDBACK_FILE_NAME").arg(InfoDictionary::stringForKey(InfoDictionary::BundleName))},
        {text("FEEDBACK_ERROR_TITLE"), text("FEEDBACK_ERROR_MESSAGE"), text("FEEDBACK_OK")});
    if (outcome == BRTReportAlert::Outcome::NotSent)
        return; // the window stays with everything as typed
    // Kept and Sent both close the window; only Sent is followed by the success alert, which has
    // no parent because the window is already hidden.
    closeFeedbackWindow();
    if (outcome == BRTReportAlert::Outcome::Sent)
        BRTReportAlert::run(nullptr, {text("FEEDBACK_SUCCESS_TITLE"), text("FEEDBACK_SUCCESS_MESSAGE"), text("FEEDBACK_OK")},
                            false);
}

void BRTFeedbackProvider::closeFeedbackWindow()
{
    // Clears the message and subject but leaves the address and copy box, which prepareDialog
    // refills from the defaults next time.
    m_messageText->clear();
    m_subjectField->setCurrentIndex(0);
    // done() ends the exec() that showDialog waits in, always with Rejected, even after a
    // successful send.
    m_feedbackWindow->done(QDialog::Rejected);
    m_feedbackWindow->hide();
}

void BRTFeedbackProvider::openURL()
{
    openPage(InfoDictionary::stringForKey(InfoDictionary::FeedbackURL));
    // The window closes even when the page could not be opened.
    closeFeedbackWindow();
}

void BRTFeedbackProvider::openPage(const QString &address)
{
    if (address.isEmpty())
        return;
    // An address that urlForLink turns down gives a beep instead of a page.
    if (const std::optional<QUrl> page = BRTTextViewInspectorOpening::urlForLink(QUrl(address)))
        BRTTextViewInspectorOpening::openUrl(*page);
    else
        BRTTextViewInspectorOpening::beep();
}
