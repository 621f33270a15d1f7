/*
 * Keeps a first-come queue of modal dialogs for each top-level window, so only one is up at a
 * time. present() finds the window's WindowSheetQueue by object name among its direct children, or
 * makes one. The queue stores each dialog with its show callback and runs the callback at once
 * when nothing is current and no advance is pending. The current dialog ends on finished(), on
 * destruction, or on a Hide event caught by an event filter. ended() then drops those hooks and
 * moves to the next entry on a zero-delay timer.
 */
#include "tabwright/platform/SheetQueue.h"

#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace tabwright {

namespace {

// Looked up among direct children only, so each top-level window has at most one queue.
const QString QueueName = QStringLiteral("tw_sheetQueue");

class WindowSheetQueue : public QObject
{
public:
    // Parented to the window, so the queue and any callbacks still waiting are deleted with it.
    explicit WindowSheetQueue(QWidget *window)
        : QObject(window)
    {
        setObjectName(QueueName);
    }

    void present(QDialog *dialog, std::function<void()> show)
    {
        m_waiting.append({dialog, std::move(show)});
        // While a deferred advance is pending, a newcomer is only appended; the timer shows the
        // head of the list, which keeps arrival order.
        if (!m_current && !m_advancing)
            showNext();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A dialog hidden without finishing (hide() in place of done()) is
        // over as well.
        if (watched == m_current && event->type() == QEvent::Hide)
            ended();
        // Returning false lets the dialog still receive its Hide event.
        return false;
    }

private:
    struct Waiting
    {
        QPointer<QDialog> dialog;
        std::function<void()> show;
    };

    void showNext()
    {
        while (!m_waiting.isEmpty()) {
            Waiting next = m_waiting.takeFirst();
            // A waiting dialog deleted before its turn reads null through the QPointer and is
            // skipped.
            if (!next.dialog)
                continue;
            m_current = next.dialog;
            // The connections are kept so ended() can cut them; the first end of the current
            // dialog is then the only one that advances the queue.
            m_finished = connect(next.dialog, &QDialog::finished, this, [this] { ended(); });
            m_destroyed = connect(next.dialog, &QObject::destroyed, this, [this] { ended(); });
            next.dialog->installEventFilter(this);
            next.show();
            return;
        }
    }

    // The next one shows once the event loop turns: the answer to this one
    // is acted on first, and the dialog has left the screen.
    void ended()
    {
        // A single dialog can report its end up to three times (Hide, finished, destroyed). A
        // dialog being destroyed may already read null while its hooks stand, so m_finished,
        // cleared only here, is checked as well.
        if (!m_current && !m_finished)
            return;
        disconnect(m_finished);
        disconnect(m_destroyed);
        m_finished = {};
        if (m_current)
            m_current->removeEventFilter(this);
        m_current = nullptr;
        // With nothing waiting no timer starts; m_current is now null, so the next present() shows
        // at once.
        if (m_waiting.isEmpty() || m_advancing)
            return;
        m_advancing = true;
        QTimer::singleShot(0, this, [this] {
            m_advancing = false;
            // Shows only if no dialog became current before the timer fired.
            if (!m_current)
                showNext();
        });
    }

    QList<Waiting> m_waiting;
    QPointer<QDialog> m_current;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_destroyed;
    bool m_advancing = false;
};

} // namespace

void SheetQueue::present(QDialog *dialog, QWidget *window, std::function<void()> show)
{
    QWidget *top = window ? window->window() : nullptr;
    // With no top-level window there is no queue to wait in.
    if (!top) {
        show();
        return;
    }
    auto *queue = top->findChild<WindowSheetQueue *>(QueueName, Qt::FindDirectChildrenOnly);
    if (!queue)
        queue = new WindowSheetQueue(top);
    queue->present(dialog, std::move(show));
}

} // namespace tabwright
