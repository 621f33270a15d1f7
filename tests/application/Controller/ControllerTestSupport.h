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

#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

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

// Once the open (or import) assistant is up: lets `act` set its controls,
// then presses OK, or Cancel when `accept` is false.
inline void answerAssistantWhenShown(std::function<void(OpenAssistantWindow *)> act, bool accept = true)
{
    QTimer::singleShot(0, [act, accept] {
        auto *window = qobject_cast<OpenAssistantWindow *>(QApplication::activeModalWidget());
        if (!window)
            return;
        if (act)
            act(window);
        ScreenPress::click(
            window->findChild<QDialogButtonBox *>()->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel));
    });
}

// Presses OK on every open assistant that shows while this lives, each once,
// however long the one before took to be read.
class AssistantsAnswered
{
public:
    AssistantsAnswered()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *window = qobject_cast<OpenAssistantWindow *>(QApplication::activeModalWidget());
            if (!window || window == m_answered)
                return;
            m_answered = window;
            ScreenPress::click(window->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
    QPointer<OpenAssistantWindow> m_answered;
};

inline void chooseSeparator(OpenAssistantWindow *window, BRTCSVSeparatorType separator)
{
    PresetPopUps::selectItemWithTag(window->separatorPopUp(), separator);
    window->loadCSVPreview();
}

} // namespace ControllerTestSupport
