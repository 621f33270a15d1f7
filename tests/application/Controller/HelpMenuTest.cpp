// Help > Tabwright Website on a desktop that may have no browser.
#include "tabwright/application/Controller/AppController.h"
#include "TestSupport.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// Answers what the opener was asked to open while it lives.
class RecordingOpener
{
public:
    explicit RecordingOpener(bool starts) : m_saved(AppController::urlOpener())
    {
        AppController::urlOpener() = [this, starts](const QUrl &url) {
            opened << url;
            return starts;
        };
    }
    ~RecordingOpener() { AppController::urlOpener() = m_saved; }
    RecordingOpener(const RecordingOpener &) = delete;
    RecordingOpener &operator=(const RecordingOpener &) = delete;

    QList<QUrl> opened;

private:
    std::function<bool(const QUrl &)> m_saved;
};

TEST(HelpMenu, TheWebsiteOpensInTheBrowserOrAnAlertGivesItsAddress)
{
    AppController app;
    const QUrl site(AppController::webLink());
    ASSERT_TRUE(site.isValid());
    {
        RecordingOpener browser(true);
        app.visitURL();
        EXPECT_EQ(browser.opened, QList<QUrl>{site});
        EXPECT_EQ(TestSupport::closeAlerts(), 0);
    }
    RecordingOpener none(false);
    app.visitURL();
    QMessageBox *alert = TestSupport::waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "No web browser could be started.");
    // Wide enough for a title bar to show the whole title beside its buttons.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    EXPECT_GE(alert->width(), QFontMetrics(titleFont).horizontalAdvance(alert->windowTitle()) + 120);
    // The address is in the alert, and can be selected to be copied.
    QLabel *address = nullptr;
    for (QLabel *label : alert->findChildren<QLabel *>())
        if (label->text().contains(site.toString()))
            address = label;
    ASSERT_NE(address, nullptr);
    EXPECT_TRUE(address->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(address->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    TestSupport::saveScreenshot(alert->grab(), "website-no-browser.png");
    EXPECT_EQ(TestSupport::closeAlerts(), 1);
}

} // namespace
