// Helpers of the controller tests: a fresh application state per test (empty
// defaults, no recorded session), a stand-in document window that is the
// document's display, and answering the open assistant as a user would.
#pragma once

#include "../Document/RecordingDocumentDisplay.h"

#include "tabwright/application/OpenAssistant/OpenAssistantWindow.h"
#include "tabwright/application/Presets/PresetPopUps.h"
#include "tabwright/application/Controller/RestorableSession.h"
#include "tabwright/platform/UserDefaults.h"
#include "ScreenPress.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace ControllerTestSupport {

// A window that shows nothing but keeps the display calls of its document.
class FakeDocumentWindow : public QWidget, public RecordingDocumentDisplay
{
public:
    explicit FakeDocumentWindow(CSVDocument *document) : RecordingDocumentDisplay(document), m_document(document) {}
    ~FakeDocumentWindow() override
    {
        if (m_document && m_document->display() == this)
            m_document->setDisplay(nullptr);
    }

private:
    QPointer<CSVDocument> m_document;
};

inline QWidget *makeFakeWindow(CSVDocument *document)
{
    return new FakeDocumentWindow(document);
}

inline FakeDocumentWindow *fakeWindowOf(CSVDocument *document)
{
    return document->windows().isEmpty() ? nullptr : dynamic_cast<FakeDocumentWindow *>(document->windows().first());
}

inline void resetApplicationState()
{
    UserDefaults::standardUserDefaults()->resetAll();
    RestorableSession().save({});
}

// Once an open (or import) assistant not answered yet is up: lets `act` set
// its controls, then presses OK, or Cancel when `accept` is false. It looks
// every few milliseconds: the assistant may come after other events, and on
// a busy machine after a later call of this, which answers the next one.
// None within TestSupport::kWaitMilliseconds fails the test; the end of the
// test ends the looking.
inline void answerAssistantWhenShown(std::function<void(OpenAssistantWindow *)> act, bool accept = true)
{
    static constexpr char answered[] = "answeredByTheTest";
    auto *looking = new QTimer(qApp);
    const QDeadlineTimer deadline(TestSupport::kWaitMilliseconds);
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QObject::connect(looking, &QTimer::timeout, [looking, act, accept, deadline, test] {
        auto *window = qobject_cast<OpenAssistantWindow *>(QApplication::activeModalWidget());
        const bool ended = ::testing::UnitTest::GetInstance()->current_test_info() != test;
        if (!ended && (!window || window->property(answered).toBool())) {
            if (deadline.hasExpired()) {
                ADD_FAILURE() << "no open assistant came to be answered";
                looking->stop();
                looking->deleteLater();
            }
            return;
        }
        looking->stop();
        looking->deleteLater();
        if (ended)
            return;
        window->setProperty(answered, true);
        if (act)
            act(window);
        ScreenPress::click(
            window->findChild<QDialogButtonBox *>()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
    });
    looking->start(5);
}

inline void chooseSeparator(OpenAssistantWindow *window, BRTCSVSeparatorType separator)
{
    PresetPopUps::selectItemWithTag(window->separatorPopUp(), separator);
    window->loadCSVPreview();
}

} // namespace ControllerTestSupport
