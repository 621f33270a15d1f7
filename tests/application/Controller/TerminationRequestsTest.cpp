// SIGTERM and SIGHUP (a logout, a closed terminal, `kill`) quit as File >
// Quit does: the questions about unsaved changes first, and a Cancel keeps
// everything open.
#include "tabwright/application/Controller/TerminationRequests.h"
#include "ScreenPress.h"

#include "ControllerTestSupport.h"

#include "tabwright/application/Controller/AppController.h"
#include "tabwright/application/Controller/DocumentController.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

using namespace tabwright;

using namespace ControllerTestSupport;

namespace {

class TerminationRequestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetApplicationState();
        app = std::make_unique<AppController>();
        app->applicationWillFinishLaunching();
        app->documentController()->setWindowMaker(&makeFakeWindow);
        path = TestSupport::writeScratchFile("signalled.csv", "1,2\n");
        answerAssistantWhenShown({});
        document = app->documentController()->openDocumentWithContentsOfURL(path);
        ASSERT_NE(document, nullptr);
        document->setStringValueToRowArrayWithColumn("9", document->rowArrays().at(0), 0);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        TestSupport::closeAlerts();
        for (CSVDocument *each : app->documentController()->documents())
            each->close();
        app.reset();
        QApplication::processEvents();
    }

    // The Save / Don't Save / Cancel questions on screen after a while.
    static int questionsAfterAWhile()
    {
        TestSupport::waitFor([] { return false; }, 150);
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            count += qobject_cast<QMessageBox *>(widget) && widget->isVisible();
        return count;
    }

    std::unique_ptr<AppController> app;
    QString path;
    CSVDocument *document = nullptr;
};

TEST_F(TerminationRequestsTest, EachSignalAsksAboutUnsavedChangesAsQuitDoes)
{
    TerminationRequests requests(*app);
    requests.startAnswering();
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(::raise(signal), 0);
        QMessageBox *question = TestSupport::waitForAlert();
        ASSERT_NE(question, nullptr) << "the application did not ask";
        // Another signal while the question is up asks nothing more.
        ::raise(signal);
        EXPECT_EQ(questionsAfterAWhile(), 1);
        question->reject(); // Cancel
        EXPECT_EQ(questionsAfterAWhile(), 0);
        EXPECT_EQ(app->documentController()->documents().size(), 1) << "Cancel keeps the document open";
        EXPECT_TRUE(document->isDocumentEdited());
    }
    ::raise(SIGTERM);
    QMessageBox *question = TestSupport::waitForAlert();
    ASSERT_NE(question, nullptr);
    // The question is gone once answered: nothing of it is looked at after.
    for (QAbstractButton *button : question->buttons()) {
        if (question->buttonRole(button) == QMessageBox::DestructiveRole) {
            ScreenPress::click(button); // Don't Save
            break;
        }
    }
    EXPECT_TRUE(TestSupport::waitFor([&] { return app->documentController()->documents().isEmpty(); }));
    EXPECT_EQ(TestSupport::fileContents(path), "1,2\n");
}

// A signal that comes while the user cannot choose File > Quit either waits
// until that is over, then asks once.
TEST_F(TerminationRequestsTest, ASignalWaitsUntilTheUserIsFree)
{
    struct Case
    {
        const char *name;
        // Raises the signal while the user is busy; answers when busy ended.
        std::function<void(TerminationRequests &)> raiseWhileBusy;
    };
    const Case cases[] = {
        {"during the launch",
         [](TerminationRequests &requests) {
             ::raise(SIGTERM);
             EXPECT_EQ(questionsAfterAWhile(), 0);
             requests.startAnswering();
         }},
        {"while a dialog waits for an answer",
         [](TerminationRequests &requests) {
             requests.startAnswering();
             QDialog dialog;
             dialog.setModal(true);
             dialog.open();
             ::raise(SIGTERM);
             ::raise(SIGHUP);
             EXPECT_EQ(questionsAfterAWhile(), 0);
             EXPECT_TRUE(requests.isWaiting());
             dialog.accept();
         }},
        {"in an inner event loop (a file being read)",
         [](TerminationRequests &requests) {
             requests.startAnswering();
             // The application's loop, and one inside it.
             QEventLoop application;
             QTimer::singleShot(0, &application, [&application] {
                 QEventLoop inner;
                 QTimer::singleShot(0, &inner, [&inner] {
                     ::raise(SIGTERM);
                     EXPECT_EQ(questionsAfterAWhile(), 0);
                     inner.quit();
                 });
                 TestSupport::runLoop(inner);
                 application.quit();
             });
             TestSupport::runLoop(application);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TerminationRequests requests(*app);
        c.raiseWhileBusy(requests);
        QMessageBox *question = TestSupport::waitForAlert();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(questionsAfterAWhile(), 1);
        question->reject();
        QApplication::processEvents();
        EXPECT_FALSE(requests.isWaiting());
    }
}

} // namespace
