/*
 * Tests the alert helpers on a shown main window. BRTBeginAlertSheet puts up a window-modal
 * QMessageBox and returns before its completion runs. A suppress identifier adds a "Do not show
 * this message again" box, and ticking it records the identifier in UserDefaults. After that, the
 * same call runs the completion at once with the suppress return code. Buttons map to 1, 0 and -1
 * in the order given, and any other ending maps to -1. The fixture resets suppression around each
 * test, and the tests flush deferred deletes so that shownAlert sees only the current alert.
 */
#include "tabwright/FoundationExtensions/Alerts/BRTAlertExtensions.h"
#include "ScreenPress.h"

#include "tabwright/FoundationExtensions/Alerts/BRTAlertSheetCompletionHandlerRunner.h"
#include "tabwright/FoundationExtensions/Alerts/BRTAppKitSuppressAlertsAndWarnings.h"
#include "tabwright/FoundationExtensions/Alerts/BRTBlockSheet.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/Tag.h"
#include "TestSupport.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

using namespace tabwright;

namespace {

// Key under which suppression is stored in UserDefaults; SetUp and TearDown reset it, so a tick in
// one test does not silence the next.
const QString Identifier = QStringLiteral("TBWDefaultRowDeleteAlertSuppress");

// Matches on visible button text; gives nullptr when no button has that title or it is not a
// QPushButton.
QPushButton *buttonTitled(QMessageBox *alert, const QString &title)
{
    for (QAbstractButton *button : alert->buttons())
        if (button->text() == title)
            return qobject_cast<QPushButton *>(button);
    return nullptr;
}

// Records what the completion received; the handler captures this, so a Completion must outlive
// the alert it is given to.
struct Completion
{
    int calls = 0;
    std::optional<qint64> code;
    bool checkBoxShown = false;
    QMessageBox *alert = nullptr;

    BRTExtensions::AlertCompletionHandler handler()
    {
        return [this](QMessageBox *endedAlert, qint64 returnCode) {
            ++calls;
            code = returnCode;
            alert = endedAlert;
            // The check box is looked at inside the call, while the ended alert still exists; a
            // null alert counts as no box.
            checkBoxShown = endedAlert && endedAlert->checkBox();
        };
    }
};

class BRTAlertExtensionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BRTAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(defaults());
        window.setWindowTitle("people.csv");
        window.resize(560, 360);
        window.setCentralWidget(new QLabel("name;city\nAda;London\nGrace;Arlington"));
        window.show();
    }
    void TearDown() override
    {
        BRTAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(defaults());
        // Ended alerts are deleted later; flushing here keeps one test's alert from being found by
        // the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static UserDefaults &defaults() { return *UserDefaults::standardUserDefaults(); }

    // The remove-rows confirmation as the document asks it.
    void beginRemoveRowsConfirmation(Completion &completion, const QString &identifier = Identifier)
    {
        // "No" is the first button and "Yes" the second, so No ends with 1 and Yes with 0; the
        // suppress return code is 0.
        BRTBeginAlertSheet("Do you really want to remove the selected rows?", "No", "Yes", QString(), &window,
                           identifier, 0, completion.handler(), "You can undo this.");
    }
    // findChild returns the first QMessageBox under the window, which is why each test flushes
    // deferred deletes after ending an alert.
    QMessageBox *shownAlert() { return window.findChild<QMessageBox *>(); }

    QMainWindow window;
};

TEST_F(BRTAlertExtensionsTest, NewIdentifierShowsTheAlertWithItsCheckBox)
{
    Completion completion;
    beginRemoveRowsConfirmation(completion);
    QMessageBox *alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(alert->checkBox());
    EXPECT_EQ(alert->checkBox()->text(), "Do not show this message again");
    EXPECT_FALSE(alert->checkBox()->isChecked());
    EXPECT_EQ(alert->informativeText(), "You can undo this.");
    // The completion has not run yet: a sheet ends later, after the begin call has returned.
    EXPECT_EQ(completion.calls, 0); // a sheet: the caller has returned first
    TestSupport::saveSheetScreenshot(alert, "suppressible-alert.png");

    ScreenPress::click(buttonTitled(alert, "No"));
    // The box was not ticked, so the identifier stays showable.
    EXPECT_EQ(completion.code, 1);
    EXPECT_TRUE(BRTAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(defaults(), Identifier));
}

TEST_F(BRTAlertExtensionsTest, TickedBoxSilencesTheIdentifierWhicheverButtonEnds)
{
    for (const QString button : {"No", "Yes"}) {
        // Each round starts unsilenced, since the round before left the identifier suppressed.
        BRTAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(defaults());
        Completion shown;
        beginRemoveRowsConfirmation(shown);
        QPointer<QMessageBox> alert = shownAlert();
        ASSERT_TRUE(alert);
        ScreenPress::click(alert->checkBox());
        ScreenPress::click(buttonTitled(alert, button));
        // The return code follows the button whether or not the box is ticked.
        EXPECT_EQ(shown.code, button == "No" ? 1 : 0) << qPrintable(button);
        EXPECT_FALSE(BRTAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(defaults(), Identifier));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alert.isNull()) << "the alert goes once its completion has run";

        // Silenced: the completion runs at once with the code on suppress.
        Completion silenced;
        // The suppress return code is 7 here, and the handler receives exactly that value, without
        // waiting for a click.
        BRTBeginAlertSheet("Remove?", "No", "Yes", QString(), &window, Identifier, 7, silenced.handler());
        EXPECT_EQ(silenced.calls, 1);
        EXPECT_EQ(silenced.code, 7);
        EXPECT_TRUE(silenced.checkBoxShown);
        // The silenced alert is built with its box but never shown; it is read here, before the
        // flush deletes it.
        EXPECT_FALSE(silenced.alert->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(shownAlert());
    }

    BRTAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(defaults());
    Completion again;
    beginRemoveRowsConfirmation(again);
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(again.calls, 0);
    // Rejecting ends the last alert, so none stays open into TearDown.
    shownAlert()->reject();
}

TEST_F(BRTAlertExtensionsTest, WithoutIdentifierNoCheckBoxAndAlwaysShown)
{
    // Even with the show state for an empty identifier set to false, an alert without an
    // identifier appears in both rounds and has no check box.
    BRTAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(defaults(), false, "");
    for (int round = 0; round < 2; ++round) {
        Completion completion;
        beginRemoveRowsConfirmation(completion, QString());
        QMessageBox *alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_FALSE(alert->checkBox());
        ScreenPress::click(buttonTitled(alert, "Yes"));
        EXPECT_EQ(completion.code, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(BRTAlertExtensionsTest, ButtonsAndDismissalMapToOneZeroOrMinusOne)
{
    struct Case
    {
        const char *name;
        std::function<void(QMessageBox *)> end;
        qint64 expected;
    };
    // First button 1, second 0, third -1; Return presses the first button. Escape, closing the
    // window and any other end code all give -1.
    const Case cases[] = {
        {"first button", [](QMessageBox *a) { ScreenPress::click(buttonTitled(a, "Save")); }, 1},
        {"second button", [](QMessageBox *a) { ScreenPress::click(buttonTitled(a, "Don't Save")); }, 0},
        {"third button", [](QMessageBox *a) { ScreenPress::click(buttonTitled(a, "Cancel")); }, -1},
        {"Return presses the first", [](QMessageBox *a) { TestSupport::pressKey(a, Qt::Key_Return); }, 1},
        {"Escape presses none",
         [](QMessageBox *a) { TestSupport::pressKey(a->focusWidget() ? a->focusWidget() : a, Qt::Key_Escape); }, -1},
        {"closing the window presses none", [](QMessageBox *a) { a->close(); }, -1},
        {"another code", [](QMessageBox *a) { SheetPresenter::endSheet(a, 1003); }, -1},
    };
    for (const Case &c : cases) {
        Completion completion;
        BRTBeginAlertSheet("Save the changes?", "Save", "Don't Save", "Cancel", &window, QString(), 0,
                           completion.handler());
        QMessageBox *alert = shownAlert();
        ASSERT_TRUE(alert) << c.name;
        c.end(alert);
        EXPECT_EQ(completion.calls, 1) << c.name;
        EXPECT_EQ(completion.code, c.expected) << c.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(BRTAlertExtensionsTest, WithoutWindowRunsApplicationModalAndMapsLikeASheet)
{
    const std::pair<const char *, qint64> cases[] = {{"OK", 1}, {"Cancel", 0}, {"Help", -1}};
    for (const auto &[button, expected] : cases) {
        bool wasApplicationModal = false;
        // The alert is application-modal and BRTBeginAlert blocks in its loop, so this zero timer
        // runs inside that loop; it ticks the box and clicks the button.
        QTimer::singleShot(0, [&, title = QString(button)] {
            auto *alert = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(alert);
            wasApplicationModal = alert->windowModality() == Qt::ApplicationModal;
            alert->checkBox()->setChecked(true);
            ScreenPress::click(buttonTitled(alert, title));
        });
        Completion completion;
        BRTBeginAlert("Replace the file?", "OK", "Cancel", "Help", "ReplaceFile", 0, completion.handler());
        // The completion has already run when the blocking call returns, unlike with a sheet.
        EXPECT_EQ(completion.calls, 1) << button << ": ended before the begin call returned";
        EXPECT_EQ(completion.code, expected) << button;
        EXPECT_TRUE(wasApplicationModal) << button;
        // Ticking the box silences "ReplaceFile" whichever button ends the alert, so it is reset
        // for the next round.
        EXPECT_FALSE(BRTAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(defaults(), "ReplaceFile"));
        BRTAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(defaults());
    }
}

TEST_F(BRTAlertExtensionsTest, InformativeTextAndButtonsAsGiven)
{
    struct Case
    {
        QString alternate, other, informative;
        QStringList expectedButtons;
        QString expectedInformative;
    };
    // Empty alternate and other titles add no button; texts with % or %@ come through as given,
    // not formatted.
    const Case cases[] = {
        {QString(), QString(), QString(), {"OK"}, ""},
        {"Cancel", QString(), "50% of the rows are empty.", {"OK", "Cancel"}, "50% of the rows are empty."},
        {QString(), "More", "%@ stays as it is", {"OK", "More"}, "%@ stays as it is"},
    };
    for (const Case &c : cases) {
        BRTBeginAlertSheet("Message", "OK", c.alternate, c.other, &window, QString(), 0, {}, c.informative);
        QMessageBox *alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->informativeText(), c.expectedInformative);
        QStringList titles;
        // Tags count up from AlertFirstButtonReturn in the order the titles were passed.
        qint64 expectedTag = BRTExtensions::AlertFirstButtonReturn;
        for (const QString &title : c.expectedButtons) {
            QPushButton *button = buttonTitled(alert, title);
            ASSERT_TRUE(button) << qPrintable(title);
            EXPECT_EQ(Tag::tag(button), expectedTag++);
        }
        EXPECT_EQ(alert->buttons().size(), c.expectedButtons.size());
        // An empty completion is allowed; ending the alert then calls nothing.
        ScreenPress::click(buttonTitled(alert, "OK")); // no completion given: nothing to call
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(BRTAlertExtensionsTest, RunnerRefusesAnotherAlert)
{
    QMessageBox own;
    QMessageBox stranger;
    // The runner is bound to one alert; an end reported for any other alert throws a
    // ProgrammerError.
    BRTAlertSheetCompletionHandlerRunner runner(&own, Identifier, 0, {});
    try {
        runner.alertDidEndReturnCodeContextInfo(&stranger, 1000, nullptr);
        FAIL() << "no programmer error";
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.name(), "NSInternalInconsistencyException");
        EXPECT_EQ(error.reason(), "Got a alert different from what I expected -- This should never happen");
    }
}

TEST_F(BRTAlertExtensionsTest, RunnerIsAttachedToItsAlertUntilTheEnd)
{
    Completion completion;
    beginRemoveRowsConfirmation(completion);
    QMessageBox *alert = shownAlert();
    // The runner can be found from its alert while it is shown, carrying the identifier and
    // suppress code it was begun with.
    BRTAlertSheetCompletionHandlerRunner *runner = BRTExtensions::myBRTAlertSheetCompletionHandlerRunner(alert);
    ASSERT_TRUE(runner);
    EXPECT_EQ(runner->alert(), alert);
    EXPECT_EQ(runner->suppressIdentifier(), Identifier);
    EXPECT_EQ(runner->suppressReturnCode(), 0);
    // The click ends the alert, so it does not stay open.
    ScreenPress::click(buttonTitled(alert, "No"));
}

TEST_F(BRTAlertExtensionsTest, BlockSheetGetsTheTagOfThePressedButton)
{
    QDialog sheet;
    auto *layout = new QVBoxLayout(&sheet);
    layout->addWidget(new QLabel("Insert rows"));
    auto *box = new QDialogButtonBox;
    layout->addWidget(box);
    // Each ending button carries its tag, and the block receives the tag of the button that was
    // pressed.
    SheetPresenter::addEndingButton(&sheet, box, "Insert", 1);
    SheetPresenter::addEndingButton(&sheet, box, "Cancel", 0, QDialogButtonBox::RejectRole);

    // The same dialog is begun twice; each round clicks the button whose tag matches, and the
    // sheet is hidden afterwards.
    for (const qint64 tag : {1, 0}) {
        std::optional<qint64> code;
        BRTExtension::beginSheetModalForWindowDidEndBlock(&sheet, &window, [&](qint64 returnCode) { code = returnCode; });
        EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
        for (QPushButton *button : sheet.findChildren<QPushButton *>())
            if (Tag::tag(button) == tag)
                ScreenPress::click(button);
        EXPECT_EQ(code, tag);
        EXPECT_FALSE(sheet.isVisible());
    }
    sheet.setParent(nullptr);
}

} // namespace
