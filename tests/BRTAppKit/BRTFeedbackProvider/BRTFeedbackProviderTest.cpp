/*
 * Tests BRTFeedbackProvider from the window to the wire. The tests cover the window's start from
 * user defaults and posting to a LoopbackHttpServer whose URL goes into the
 * "BRTFeedbackProviderCGIURL" default. They also cover the thank-you and failure alerts, the
 * no-address alert with its copy, save and cancel paths, and openPage's scheme rules.
 * sendFeedbackButtonAction returns only after its alert is dismissed, so timer-driven helpers,
 * created beforehand, poll for the alert and answer it.
 */
#include "tabwright/BRTAppKit/BRTFeedbackProvider/BRTFeedbackProvider.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorOpening.h"
#include "../BRTCrashReporter/LoopbackHttpServer.h"
#include "../BRTCrashReporter/NoAddressAlertAnswerer.h"
#include "TestSupport.h"
#include "tabwright/platform/UserDefaults.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Closes the next alert once it is up and keeps its title and a picture.
class AlertCatcher
{
public:
    // Polls every 5 ms and stops at the first visible alert. An alert with a parent is pictured as
    // a sheet over its window, and one without a parent alone.
    explicit AlertCatcher(QString screenshot)
        : m_screenshot(std::move(screenshot))
    {
        QObject::connect(m_timer, &QTimer::timeout, [this] {
            if (QMessageBox *alert = TestSupport::visibleAlert()) {
                m_timer->stop();
                title = alert->windowTitle();
                TestSupport::saveScreenshot(alert->parentWidget() ? TestSupport::grabSheetOverWindow(alert) : alert->grab(),
                                            m_screenshot);
                alert->accept();
            }
        });
        m_timer->start(5);
    }
    // The timer has no parent, so it is deleted here.
    ~AlertCatcher() { delete m_timer.data(); }
    QString title;

private:
    QString m_screenshot;
    QPointer<QTimer> m_timer = new QTimer;
};

class FeedbackProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults *defaults = UserDefaults::standardUserDefaults();
        // Removing the stored address and send-copy choice makes each test start from the built-in
        // defaults.
        defaults->removeObjectForKey(BRTFeedbackProvider::EMailAddressDefaultKey);
        defaults->removeObjectForKey(BRTFeedbackProvider::SendMeACopyDefaultKey);
    }
    void TearDown() override
    {
        TestSupport::closeAlerts();
        // Removed so that no later test posts to a server that is gone.
        UserDefaults::standardUserDefaults()->removeObjectForKey("BRTFeedbackProviderCGIURL");
    }
    void useServer(const LoopbackHttpServer &server)
    {
        UserDefaults::standardUserDefaults()->setObjectForKey(server.url("/feedback").toString(), "BRTFeedbackProviderCGIURL");
    }
    static void fill(BRTFeedbackProvider &provider)
    {
        provider.prepareDialog();
        provider.feedbackWindow()->show();
        // Index 3 is the subject the sent form carries as "[Tabwright] Question".
        provider.subjectField()->setCurrentIndex(3);
        provider.emailAdress()->setText("me@example.org");
        provider.messageText()->setPlainText("The table is great.\nThanks!");
        // Unchecked, which the form sends as NO and the provider later remembers.
        provider.sendMeACopyButton()->setChecked(false);
    }
};

} // namespace

TEST_F(FeedbackProviderTest, TheWindowStartsFromTheDefaults)
{
    BRTFeedbackProvider provider;
    provider.prepareDialog();
    // With nothing stored, send-copy starts checked and the address starts empty.
    EXPECT_TRUE(provider.sendMeACopyButton()->isChecked());
    EXPECT_EQ(provider.emailAdress()->text(), "");
    EXPECT_EQ(provider.subjectField()->currentIndex(), 0);
    EXPECT_FALSE(provider.webPageButton()->isVisibleTo(provider.feedbackWindow())); // no page configured
    TestSupport::saveWindowScreenshot(provider.feedbackWindow(), "feedback-window.png");

    // Closing without sending keeps the stored address.
    UserDefaults::standardUserDefaults()->setObjectForKey("old@example.org", BRTFeedbackProvider::EMailAddressDefaultKey);
    provider.prepareDialog();
    provider.emailAdress()->setText("new@example.org");
    provider.messageText()->setPlainText("never sent");
    provider.closeFeedbackWindow();
    // Only a send stores the address, and closing clears the message.
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey(BRTFeedbackProvider::EMailAddressDefaultKey), "old@example.org");
    EXPECT_EQ(provider.messageText()->toPlainText(), "");
}

TEST_F(FeedbackProviderTest, SentFeedbackIsThankedForAndRemembered)
{
    // Both 2xx answers must count as sent.
    for (const auto answer : {LoopbackHttpServer::Answer::Ok200, LoopbackHttpServer::Answer::NoContent204}) {
        LoopbackHttpServer server(answer);
        useServer(server);
        BRTFeedbackProvider provider;
        fill(provider);
        AlertCatcher alert("feedback-sent.png");
        // Returns after the catcher has accepted the alert, so its title is already set.
        provider.sendFeedbackButtonAction();
        EXPECT_EQ(alert.title, "Thank you for your feedback");
        EXPECT_FALSE(provider.feedbackWindow()->isVisible());
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_TRUE(server.head().contains("\r\nUser-Agent: BRTFeedbackProvider\r\n"));
        EXPECT_TRUE(server.head().contains("\r\nContent-Type: multipart/form-data; boundary=0xKhTmLbOuNdArY\r\n"));
        const QByteArray body = server.body();
        // The feedback body opens with its own Content-Type line before the first delimiter.
        EXPECT_TRUE(body.startsWith("Content-Type: multipart/form-data; boundary=0xKhTmLbOuNdArY\r\n\r\n--0xKhTmLbOuNdArY\r\n"));
        EXPECT_TRUE(body.contains("name=\"subject\"\r\n\r\n[Tabwright] Question\r\n"));
        EXPECT_TRUE(body.contains("name=\"from\"\r\n\r\nme@example.org\r\n"));
        EXPECT_TRUE(body.contains("name=\"message\"\r\n\r\nThe table is great.\nThanks!\r\n"));
        EXPECT_TRUE(body.contains("name=\"sendmeacopy\"\r\n\r\nNO\r\n"));
        EXPECT_TRUE(body.contains("name=\"appversion\"\r\n\r\n0.1.0\r\n--0xKhTmLbOuNdArY--\r\n"));
    }
    BRTFeedbackProvider next;
    // A fresh provider takes the address and unchecked send-copy that the successful send stored.
    next.prepareDialog();
    EXPECT_FALSE(next.sendMeACopyButton()->isChecked());
    EXPECT_EQ(next.emailAdress()->text(), "me@example.org");
}

TEST_F(FeedbackProviderTest, AFailedSendSaysSoAndKeepsEverything)
{
    QUrl refused;
    {
        LoopbackHttpServer gone(LoopbackHttpServer::Answer::Ok200);
        // The server's thread ends with this scope, leaving a closed port behind.
        refused = gone.url("/feedback");
    }
    LoopbackHttpServer failing(LoopbackHttpServer::Answer::Error500);
    // A 500 answer and a refused connection must both give the same failure alert.
    for (const QString &address : {failing.url("/feedback").toString(), refused.toString()}) {
        UserDefaults::standardUserDefaults()->setObjectForKey(address, "BRTFeedbackProviderCGIURL");
        BRTFeedbackProvider provider;
        fill(provider);
        AlertCatcher alert("feedback-failed.png");
        provider.sendFeedbackButtonAction();
        EXPECT_EQ(alert.title, "Your feedback could not be sent") << address.toStdString();
        // On failure the window stays open with every field kept, so the user can try again.
        EXPECT_TRUE(provider.feedbackWindow()->isVisible());
        EXPECT_EQ(provider.subjectField()->currentIndex(), 3);
        EXPECT_EQ(provider.emailAdress()->text(), "me@example.org");
        EXPECT_EQ(provider.messageText()->toPlainText(), "The table is great.\nThanks!");
        provider.closeFeedbackWindow();
    }
    // Only the 500 server was reached, once, so no post was retried.
    EXPECT_EQ(failing.requests().size(), 1);
}

TEST_F(FeedbackProviderTest, WithoutAnAddressTheMessageCanBeCopiedOrSavedInstead)
{
    // The text that copying or saving produces: subject, sender and version lines, a blank line,
    // then the message.
    const QString message = "Subject: [Tabwright] Question\nFrom: me@example.org\nVersion: 0.1.0\n\n"
                            "The table is great.\nThanks!";
    const QString saved = TestSupport::scratchDirectory() + "/feedback-kept.txt";
    // An empty URL, a string that is not a URL and an ftp URL each count as having no address. The
    // button picks copy, save, save with the panel cancelled, or cancel.
    const struct
    {
        const char *name;
        QString address;
        QString button;
        QString savePath;
        bool windowStays;
        QString clipboard;
    } cases[] = {
        {"copied", QString(), "Copy Report", QString(), false, message},
        {"saved", "not an address", QString::fromUtf8("Save Report\u2026"), saved, false, "before"},
        {"save panel cancelled", QString(), QString::fromUtf8("Save Report\u2026"), QString(), true, "before"},
        {"cancelled", "ftp://example.org/feedback", "Cancel", QString(), true, "before"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // "before" shows whether the alert overwrote the clipboard.
        QGuiApplication::clipboard()->setText("before");
        UserDefaults::standardUserDefaults()->setObjectForKey(c.address, "BRTFeedbackProviderCGIURL");
        BRTFeedbackProvider provider;
        fill(provider);
        NoAddressAlertAnswerer alert(c.button, c.savePath, "feedback-no-address.png");
        provider.sendFeedbackButtonAction();
        EXPECT_EQ(alert.title, "This copy of Tabwright has no address to send reports to.");
        EXPECT_FALSE(alert.informativeText.contains("server")) << "the network is not blamed";
        EXPECT_TRUE(alert.buttons.contains("Copy Report") && alert.buttons.contains(QString::fromUtf8("Save Report\u2026")))
            << alert.buttons.join(", ").toStdString();
        // The window closes only when the message was copied or saved.
        EXPECT_EQ(provider.feedbackWindow()->isVisible(), c.windowStays);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
        if (c.windowStays)
            EXPECT_EQ(provider.messageText()->toPlainText(), "The table is great.\nThanks!");
        if (!c.savePath.isEmpty())
            EXPECT_EQ(QString::fromUtf8(TestSupport::fileContents(c.savePath)), message);
        // No thanks for a message that was not sent.
        EXPECT_EQ(TestSupport::closeAlerts(), 0);
        provider.closeFeedbackWindow();
    }
}

// The page button opens its address as any link of a text opens: every
// server kind the link detection makes, a beep for a scheme that might run
// a program, nothing at all for no address.
TEST(FeedbackPage, OpensServersAndRefusesOtherSchemes)
{
    QList<QUrl> opened;
    int beeps = 0;
    // The opener and beeper are replaced so that openPage records what it would open or beep,
    // instead of doing it.
    BRTTextViewInspectorOpening::setUrlOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    BRTTextViewInspectorOpening::setBeeper([&beeps] { ++beeps; });
    const struct
    {
        const char *address;
        const char *opened; // null: nothing opened
        int beeps;
    } cases[] = {
        {"https://tabwright.example/feedback", "https://tabwright.example/feedback", 0},
        {"ftp://ftp.tabwright.example/pub/", "ftp://ftp.tabwright.example/pub/", 0},
        {"mailto:support@tabwright.example", "mailto:support@tabwright.example", 0},
        {"file:///usr/bin/xterm", nullptr, 1},
        {"tabwright-helper://run", nullptr, 1},
        {"", nullptr, 0},
    };
    for (const auto &c : cases) {
        opened.clear();
        beeps = 0;
        BRTFeedbackProvider::openPage(c.address);
        // An https, ftp or mailto address is opened unchanged. A file or unknown scheme gives one
        // beep, and an empty address does nothing.
        EXPECT_EQ(opened, c.opened ? QList<QUrl>{QUrl(c.opened)} : QList<QUrl>{}) << c.address;
        EXPECT_EQ(beeps, c.beeps) << c.address;
    }
    // The hooks capture this test's locals, so they are cleared before those locals go out of
    // scope.
    BRTTextViewInspectorOpening::setUrlOpener({});
    BRTTextViewInspectorOpening::setBeeper({});
}
