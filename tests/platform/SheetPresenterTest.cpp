#include "tabwright/platform/SheetPresenter.h"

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

namespace {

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
    void SetUp() override
    {
        window.setWindowTitle("Document");
        window.resize(480, 320);
        window.setCentralWidget(new QLabel("a;b;c\n1;2;3"));
        window.show();

        sheet = new QDialog(nullptr);
        sheet->setWindowTitle("Sheet");
        auto *layout = new QVBoxLayout(sheet);
        layout->addWidget(new QLabel("Remove the selected rows?"));
        auto *box = new QDialogButtonBox;
        layout->addWidget(box);
        SheetPresenter::addEndingButton(sheet, box, "OK", 1);
        SheetPresenter::addEndingButton(sheet, box, "Cancel", 0, QDialogButtonBox::RejectRole);
    }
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
    EXPECT_FALSE(code.has_value()); // begun, not run: the caller has returned

    TestSupport::saveSheetScreenshot(sheet, "sheet.png");

    buttonTagged(sheet, 1)->click();
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(sheet->isVisible());

    SheetPresenter::beginSheet(sheet, &window, [&](qint64 returnCode) { code = returnCode; });
    buttonTagged(sheet, 0)->click();
    EXPECT_EQ(code, 0);
}

TEST_F(SheetPresenterTest, EscapeOrCodeWiderThanIntEndsTheSheet)
{
    std::optional<qint64> code;
    SheetPresenter::beginSheet(sheet, &window, [&](qint64 returnCode) { code = returnCode; });
    sheet->reject(); // Escape, or the window's close button
    EXPECT_EQ(code, 0);

    int calls = 0;
    SheetPresenter::beginSheet(sheet, &window, [&](qint64 returnCode) { code = returnCode; ++calls; });
    SheetPresenter::endSheet(sheet, 0x80000A01LL);
    SheetPresenter::endSheet(sheet, 5); // already ended: no second completion
    EXPECT_EQ(code, 0x80000A01LL);
    EXPECT_EQ(calls, 1);
}

TEST_F(SheetPresenterTest, CompletionMayBeginTheSheetAgain)
{
    std::vector<qint64> codes;
    std::function<void(qint64)> didEnd = [&](qint64 returnCode) {
        codes.push_back(returnCode);
        if (codes.size() == 1)
            SheetPresenter::beginSheet(sheet, &window, didEnd);
    };
    SheetPresenter::beginSheet(sheet, &window, didEnd);
    SheetPresenter::endSheet(sheet, 1);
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
    const Case cases[] = {
        {"first", [](QMessageBox *a) { buttonTagged(a, 1000)->click(); }, 1000},
        {"third", [](QMessageBox *a) { buttonTagged(a, 1002)->click(); }, 1002},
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alert.isNull()) << c.name << ": the alert deletes itself";
        delete alert;
    }
}

TEST_F(SheetPresenterTest, WithoutAWindowTheSheetIsApplicationModal)
{
    std::optional<qint64> code;
    SheetPresenter::beginSheet(sheet, nullptr, [&](qint64 returnCode) { code = returnCode; });
    EXPECT_EQ(sheet->windowModality(), Qt::ApplicationModal);
    buttonTagged(sheet, 1)->click();
    EXPECT_EQ(code, 1);
}

} // namespace
