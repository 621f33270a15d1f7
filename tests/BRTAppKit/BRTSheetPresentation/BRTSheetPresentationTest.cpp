/*
 * Tests the shared sheet presentation, which dims a window's central widget with an overlay child
 * while a sheet is up. Preparing adds or reuses one overlay that fades in; cleaning up fades it
 * out and then removes it. A property or a user default switches the effect off. The presentation
 * is one shared object, so the fixture resets its property and defaults key before each test and
 * waits after each until the window's overlay is gone. Fades run on a real clock, so tests poll
 * with processed events instead of sleeping.
 */
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "ScreenPress.h"

#include "tabwright/FoundationExtensions/Alerts/BRTAlertExtensions.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentationView.h"
#include "TestSupport.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Polls the condition, processing events for at most 10 ms between checks. It returns true as soon
// as the condition holds, and false once more than timeoutMs has passed without it.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Waits end with the fades they wait for; this bound only stops a hang
// (a slow or sanitized build can take far longer than the fade itself).
constexpr int FadeWaitMs = 30000;

// Waits for the overlay's running fade to reach its end.
bool waitForTheFade(BRTSheetPresentationView *overlay)
{
    // Guarded pointer: if the fade object is deleted, the wait ends instead of reading it. A null
    // fade, meaning none is running, ends the wait at once.
    const QPointer<QPropertyAnimation> fade = overlay->runningFade();
    return waitUntil([&] { return !fade || fade->state() == QAbstractAnimation::Stopped; }, FadeWaitMs);
}

class BRTSheetPresentationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared presentation keeps its state from earlier tests, so each test starts with the
        // defaults key removed and the property set back on.
        UserDefaults::standardUserDefaults()->removeObjectForKey(BRTSheetPresentation::highlightSheetsDefaultsKey());
        presentation->setUseHighlightEffect(true);

        // Six rows of mostly white cells give the lightness check a light pixel to dim.
        auto *table = new QTableWidget(6, 3);
        table->setHorizontalHeaderLabels({"Name", "City", "Born"});
        const char *cells[][3] = {{"Ada", "London", "1815"}, {"Grace", "New York", "1906"},
                                  {"Alan", "London", "1912"}, {"Edsger", "Rotterdam", "1930"},
                                  {"Barbara", "New York", "1939"}, {"Donald", "Milwaukee", "1938"}};
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 3; ++column)
                table->setItem(row, column, new QTableWidgetItem(cells[row][column]));
        table->horizontalHeader()->setStretchLastSection(true);
        window.setWindowTitle("people.csv");
        window.setCentralWidget(table);
        window.resize(560, 300);
        window.show();
    }
    void TearDown() override
    {
        // Cleans up even after tests that already did; clean-up with no overlay is allowed, as
        // CleanUpTwiceRemovesOnce shows. It then waits until the window has no overlay, so the
        // next test starts bare.
        presentation->cleanUpSheetPresentationForWindow(&window);
        waitUntil([&] { return !presentation->presentationViewForWindow(&window); }, FadeWaitMs);
        UserDefaults::standardUserDefaults()->removeObjectForKey(BRTSheetPresentation::highlightSheetsDefaultsKey());
    }

    QList<BRTSheetPresentationView *> overlays() const
    {
        // Direct children only, so widgets nested inside the table are not counted.
        return window.centralWidget()->findChildren<BRTSheetPresentationView *>(Qt::FindDirectChildrenOnly);
    }
    bool overlayGone() const { return overlays().isEmpty(); }

    BRTSheetPresentation *presentation = BRTSheetPresentation::sharedSheetPresentation();
    QMainWindow window;
};

TEST_F(BRTSheetPresentationTest, OneOverlayCoversTheContentWhileTheSheetIsUp)
{
    EXPECT_EQ(BRTSheetPresentation::sharedSheetPresentation(), presentation);
    EXPECT_TRUE(presentation->useHighlightEffect());

    presentation->prepareSheetPresentationForWindow(&window);
    // Two prepares still give one overlay, and a single clean-up below removes it.
    presentation->prepareSheetPresentationForWindow(&window); // a nested sheet
    ASSERT_EQ(overlays().size(), 1);
    BRTSheetPresentationView *overlay = overlays().first();
    EXPECT_EQ(presentation->presentationViewForWindow(&window), overlay);
    EXPECT_EQ(overlay->geometry(), window.centralWidget()->rect());
    EXPECT_EQ(window.centralWidget()->children().last(), overlay) << "topmost";
    // Alpha 102 of 255 is 40%, which is why the white cells read about 40% darker.
    EXPECT_EQ(BRTSheetPresentationView::fillColor(), QColor(0, 0, 0, 102));
    // Mouse events pass through the overlay to the content beneath.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));

    ASSERT_TRUE(waitForTheFade(overlay));
    EXPECT_EQ(overlay->opacity(), 1.0) << "fades in";
    const QImage dimmed = window.grab().toImage();
    const QColor contentPixel = dimmed.pixelColor(window.centralWidget()->geometry().center());
    EXPECT_LT(contentPixel.lightness(), 170) << "white cells read about 40% darker";

    window.resize(700, 420);
    QApplication::processEvents();
    EXPECT_EQ(overlay->geometry(), window.centralWidget()->rect()) << "follows the content's size";

    presentation->cleanUpSheetPresentationForWindow(&window);
    // Right after clean-up the overlay is still a child while it fades out; it leaves only when
    // the fade ends.
    EXPECT_FALSE(overlayGone()) << "fades out first";
    EXPECT_TRUE(waitUntil([&] { return overlayGone(); }, FadeWaitMs));
    EXPECT_EQ(presentation->presentationViewForWindow(&window), nullptr);
}

TEST_F(BRTSheetPresentationTest, EffectOffAddsNothing)
{
    struct Case { const char *name; std::function<void()> switchOff; };
    // Two ways to turn the effect off. Each case restores both afterwards, so the next case starts
    // with the effect on.
    const Case cases[] = {
        {"property", [&] { presentation->setUseHighlightEffect(false); }},
        {"user default", [] {
             UserDefaults::standardUserDefaults()->setBoolForKey(false, "TBWDefaultHighlightSheetsKey");
         }},
    };
    for (const Case &c : cases) {
        c.switchOff();
        EXPECT_FALSE(presentation->useHighlightEffect()) << c.name;
        presentation->prepareSheetPresentationForWindow(&window);
        EXPECT_TRUE(overlayGone()) << c.name;
        presentation->cleanUpSheetPresentationForWindow(&window); // nothing to clean up
        EXPECT_TRUE(overlayGone()) << c.name;
        UserDefaults::standardUserDefaults()->removeObjectForKey(BRTSheetPresentation::highlightSheetsDefaultsKey());
        presentation->setUseHighlightEffect(true);
    }
    // With the defaults key set to true and the property left true by the loop, the effect reads
    // as on.
    UserDefaults::standardUserDefaults()->setBoolForKey(true, BRTSheetPresentation::highlightSheetsDefaultsKey());
    EXPECT_TRUE(presentation->useHighlightEffect());
}

TEST_F(BRTSheetPresentationTest, SwitchingOffWhileShownStillRemovesTheOverlay)
{
    presentation->prepareSheetPresentationForWindow(&window);
    presentation->setUseHighlightEffect(false);
    // Clean-up still removes the overlay even though the effect is off by then.
    presentation->cleanUpSheetPresentationForWindow(&window);
    EXPECT_TRUE(waitUntil([&] { return overlayGone(); }, FadeWaitMs));
}

TEST_F(BRTSheetPresentationTest, CleanUpTwiceRemovesOnce)
{
    presentation->prepareSheetPresentationForWindow(&window);
    QPointer<BRTSheetPresentationView> overlay = overlays().value(0);
    presentation->cleanUpSheetPresentationForWindow(&window);
    presentation->cleanUpSheetPresentationForWindow(&window);
    EXPECT_TRUE(waitUntil([&] { return overlayGone(); }, FadeWaitMs));
    // The overlay is destroyed through deferred deletion; flushing those events lets the guarded
    // pointer show it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overlay.isNull());
    // A third clean-up, after the overlay is deleted, must not fail.
    presentation->cleanUpSheetPresentationForWindow(&window); // already gone
}

TEST_F(BRTSheetPresentationTest, SheetBegunWhileTheLastOneFadesOutStaysDimmed)
{
    presentation->prepareSheetPresentationForWindow(&window);
    ASSERT_EQ(overlays().size(), 1);
    BRTSheetPresentationView *overlay = overlays().first();
    ASSERT_TRUE(waitForTheFade(overlay));
    // Clean-up starts the fade-out, and processing events lets it begin before the next sheet
    // arrives.
    presentation->cleanUpSheetPresentationForWindow(&window);
    QApplication::processEvents();
    // This prepare reuses the fading overlay instead of adding a second one, and fades it back in.
    presentation->prepareSheetPresentationForWindow(&window); // the next sheet, at once

    // The fade back in began last: at its end the fade-out would have ended too.
    ASSERT_TRUE(waitForTheFade(overlay));
    ASSERT_EQ(overlays().size(), 1);
    EXPECT_EQ(overlays().first(), overlay);
    EXPECT_EQ(overlay->opacity(), 1.0);
}

TEST_F(BRTSheetPresentationTest, OverlayComesAndGoesWithAnAlertSheet)
{
    std::optional<qint64> code;
    presentation->prepareSheetPresentationForWindow(&window);
    // Button texts No and Yes, with no third button. The handler records the return code and
    // performs the clean-up that pairs with the prepare above.
    BRTBeginAlertSheet("Do you really want to remove the selected rows?", "No", "Yes", QString(), &window,
                       "DimmingTestAlert", 0,
                       [&](QMessageBox *, qint64 returnCode) {
                           code = returnCode;
                           presentation->cleanUpSheetPresentationForWindow(&window);
                       },
                       "You can undo this.");
    auto *alert = window.findChild<QMessageBox *>();
    ASSERT_TRUE(alert);
    ASSERT_EQ(overlays().size(), 1);
    ASSERT_TRUE(waitForTheFade(overlays().first()));
    TestSupport::saveSheetScreenshot(alert, "dimmed-window-with-alert.png");

    // The alert may be gone once pressed: nothing of it is looked at after.
    for (QAbstractButton *button : alert->buttons()) {
        if (button->text() == "Yes") {
            ScreenPress::click(button);
            break;
        }
    }
    // Pressing Yes yields return code 0.
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(waitUntil([&] { return overlayGone(); }, FadeWaitMs));
}

} // namespace
