/*
 * Checks SheetPresenter and DocumentAlerts. A sheet is shown modal to a window, or to the
 * application when there is no window. beginSheet returns before the sheet ends, and the
 * completion runs once with the pressed button's tag or the code passed to endSheet. Alerts from
 * makeAlert end themselves with a button's tag and delete themselves afterward. Alerts over one
 * window wait in turn. Each test gets a shown main window and a parentless dialog with OK tagged 1
 * and Cancel tagged 0.
 */
#include "tabwright/platform/SheetPresenter.h"
#include "ScreenPress.h"

#include "tabwright/platform/DocumentAlerts.h"
#include "tabwright/platform/Tag.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

using namespace tabwright;

namespace {

// Returns the first child push button whose tag matches, or null. Untagged buttons read as −999,
// so they never match a real tag.
QPushButton *buttonTagged(QWidget *parent, qint64 tag)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>())
        if (Tag::tag(button, -999) == tag)
            return button;
    return nullptr;
}

class SheetPresenterTest : public ::testing::Test
{
protected:
    // The window is shown so that a window-modal sheet has a visible parent.
    void SetUp() override
    {
        window.setWindowTitle("Document");
        window.resize(480, 320);
        window.setCentralWidget(new QLabel("a;b;c\n1;2;3"));
        window.show();

        // The sheet starts without a parent; the first test checks that beginSheet parents it to
        // the window.
        sheet = new QDialog(nullptr);
        sheet->setWindowTitle("Sheet");
        auto *layout = new QVBoxLayout(sheet);
        layout->addWidget(new QLabel("Remove the selected rows?"));
        auto *box = new QDialogButtonBox;
        layout->addWidget(box);
        SheetPresenter::addEndingButton(sheet, box, "OK", 1);
        SheetPresenter::addEndingButton(sheet, box, "Cancel", 0, QDialogButtonBox::RejectRole);
    }
    // The QPointer is null if the sheet is already gone, and deleting null does nothing.
    void TearDown() override { delete sheet; }

    QMainWindow window;
    QPointer<QDialog> sheet;
};

TEST_F(SheetPresenterTest, BeginsWindowModalAndEndsWithThePressedButtonsTag)
{
    std::optional<qint64> code;
    SheetPresenter::beginSheet(sheet, &window, [&](qint64 returnCode) { code = returnCode; });
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &window);
    // The completion has not run, because beginSheet does not block until the sheet ends.
    EXPECT_FALSE(code.has_value()); // begun, not run: the caller has returned

    TestSupport::saveSheetScreenshot(sheet, "sheet.png");

    ScreenPress::click(buttonTagged(sheet, 1));
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(sheet->isVisible());

    // The same dialog can be begun again once it has ended.
    SheetPresenter::beginSheet(sheet, &window, [&](qint64 returnCode) { code = returnCode; });
    ScreenPress::click(buttonTagged(sheet, 0));
    EXPECT_EQ(code, 0);
}

TEST_F(SheetPresenterTest, EscapeOrCodeWiderThanIntEndsTheSheet)
{
    std::optional<qint64> code;
    SheetPresenter::beginSheet(sheet, &window, [&](qint64 returnCode) { code = returnCode; });
    // reject() ends the sheet with 0 here, the same value as the Cancel button's tag.
    sheet->reject(); // Escape, or the window's close button
    EXPECT_EQ(code, 0);

    int calls = 0;
    SheetPresenter::beginSheet(sheet, &window, [&](qint64 returnCode) { code = returnCode; ++calls; });
    // The code is larger than INT_MAX and still reaches the completion whole, so it is carried as
    // qint64 and not cut to an int result.
    SheetPresenter::endSheet(sheet, 0x80000A01LL);
    SheetPresenter::endSheet(sheet, 5); // already ended: no second completion
    EXPECT_EQ(code, 0x80000A01LL);
    EXPECT_EQ(calls, 1);
}

TEST_F(SheetPresenterTest, CompletionMayBeginTheSheetAgain)
{
    std::vector<qint64> codes;
    // A std::function captured by reference lets the completion name itself and begin the sheet
    // again.
    std::function<void(qint64)> didEnd = [&](qint64 returnCode) {
        codes.push_back(returnCode);
        // The sheet is begun again only after the first ending, so the chain stops.
        if (codes.size() == 1)
            SheetPresenter::beginSheet(sheet, &window, didEnd);
    };
    SheetPresenter::beginSheet(sheet, &window, didEnd);
    SheetPresenter::endSheet(sheet, 1);
    // The sheet is visible again because the completion reopened it during endSheet.
    ASSERT_TRUE(sheet->isVisible());
    SheetPresenter::endSheet(sheet, 0);
    EXPECT_EQ(codes, (std::vector<qint64>{1, 0}));
}

TEST_F(SheetPresenterTest, AlertSheetEndsWithTheTagOfItsButton)
{
    struct Case
    {
        const char *name;
        std::function<void(QMessageBox *)> end;
        qint64 expected;
    };
    // Escape and closing the window both give 1001, the Cancel tag, while Return gives 1000, the
    // first button.
    const Case cases[] = {
        {"first", [](QMessageBox *a) { ScreenPress::click(buttonTagged(a, 1000)); }, 1000},
        {"third", [](QMessageBox *a) { ScreenPress::click(buttonTagged(a, 1002)); }, 1002},
        {"escape", [](QMessageBox *a) { TestSupport::pressKey(a, Qt::Key_Escape); }, 1001},
        {"return", [](QMessageBox *a) { TestSupport::pressKey(a, Qt::Key_Return); }, 1000},
        {"window closed", [](QMessageBox *a) { a->close(); }, 1001},
    };
    for (const Case &c : cases) {
        QPointer<QMessageBox> alert = SheetPresenter::makeAlert(
            "Do you really want to remove the selected rows?", "This can be undone.",
            {{"Remove", 1000}, {"Cancel", 1001}, {"Keep Both", 1002}});
        std::optional<qint64> code;
        SheetPresenter::beginAlertSheet(alert, &window, [&](qint64 returnCode) { code = returnCode; });
        ASSERT_TRUE(alert->isVisible()) << c.name;
        if (&c == &cases[0])
            TestSupport::saveSheetScreenshot(alert, "alert.png");
        c.end(alert);
        EXPECT_EQ(code, c.expected) << c.name;
        // Flushing deferred deletes runs the alert's own deleteLater, which nulls the QPointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alert.isNull()) << c.name << ": the alert deletes itself";
        // This does nothing when the alert deleted itself, and otherwise keeps a failing case from
        // leaking.
        delete alert;
    }
}

// Two alerts that come together over one window show one after the other,
// each answered by its own buttons; the one that waits is not on screen.
TEST_F(SheetPresenterTest, AlertsOverOneWindowShowOneAtATime)
{
    std::vector<QString> answers;
    QPointer<QMessageBox> first = SheetPresenter::makeAlert("The rows do not all have the same number of fields.",
                                                            {}, {{"Fix It", 1000}, {"Open Read-Only", 1001}});
    SheetPresenter::beginAlertSheet(first, &window,
                                    [&](qint64 code) { answers.push_back(code == 1001 ? "read-only" : "fix"); });
    // The second alert goes over the same window, so it waits behind the first.
    QPointer<QMessageBox> second = DocumentAlerts::askAboutChangedFile(
        &window, "table.csv", "It was written to while it was read.",
        [&](DocumentAlerts::ChangedFileChoice choice) {
            answers.push_back(choice == DocumentAlerts::ChangedFileChoice::Cancel ? "cancel" : "other");
        });
    // Pending events are handled here, and the second alert still stays hidden.
    QApplication::processEvents();
    ASSERT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible()) << "the second waits";
    ScreenPress::click(buttonTagged(first, 1001));
    EXPECT_EQ(answers, std::vector<QString>{"read-only"});
    // The waiting alert is shown by a later event, so the test polls for up to 2000 ms.
    ASSERT_TRUE(TestSupport::waitFor([&] { return second && second->isVisible(); }, 2000));
    EXPECT_EQ(second->windowModality(), Qt::WindowModal);
    ScreenPress::click(second->button(QMessageBox::Cancel));
    EXPECT_EQ(answers, (std::vector<QString>{"read-only", "cancel"}));

    // A sheet deleted while it waits is skipped; the next one shows.
    QPointer<QMessageBox> shown = SheetPresenter::makeAlert("One", {}, {{"OK", 1}});
    QPointer<QMessageBox> dropped = SheetPresenter::makeAlert("Two", {}, {{"OK", 1}});
    QPointer<QMessageBox> last = SheetPresenter::makeAlert("Three", {}, {{"OK", 1}});
    // Three alerts are queued with empty completions.
    for (QMessageBox *alert : {shown.data(), dropped.data(), last.data()})
        SheetPresenter::beginAlertSheet(alert, &window, {});
    // Deleting the middle alert while it waits must not stop the queue.
    delete dropped;
    ScreenPress::click(buttonTagged(shown, 1));
    // The third alert shows after the first ends, skipping the deleted one.
    ASSERT_TRUE(TestSupport::waitFor([&] { return last && last->isVisible(); }, 2000));
    ScreenPress::click(buttonTagged(last, 1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(last.isNull());
}

// A button marked for it answers Escape and the window's close button: the
// one that loses nothing, wherever it stands.
TEST_F(SheetPresenterTest, TheMarkedButtonAnswersEscapeAndClosing)
{
    for (const bool escape : {true, false}) {
        QPointer<QMessageBox> alert = SheetPresenter::makeAlert(
            "1 line begins with # and was read as a comment.", {}, {{"Open Read-Only", 1000, true}, {"Continue", 1001}});
        EXPECT_EQ(alert->defaultButton(), buttonTagged(alert, 1000));
        EXPECT_EQ(alert->escapeButton(), buttonTagged(alert, 1000));
        std::optional<qint64> code;
        SheetPresenter::beginAlertSheet(alert, &window, [&](qint64 returnCode) { code = returnCode; });
        if (escape)
            TestSupport::pressKey(alert, Qt::Key_Escape);
        else
            alert->close();
        // Both paths end with the marked button's tag, even though it is listed first.
        EXPECT_EQ(code, 1000) << (escape ? "Escape" : "closed");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SheetPresenterTest, WithoutAWindowTheSheetIsApplicationModal)
{
    std::optional<qint64> code;
    // With no window, the sheet falls back to application modality.
    SheetPresenter::beginSheet(sheet, nullptr, [&](qint64 returnCode) { code = returnCode; });
    EXPECT_EQ(sheet->windowModality(), Qt::ApplicationModal);
    ScreenPress::click(buttonTagged(sheet, 1));
    EXPECT_EQ(code, 1);
}

} // namespace
