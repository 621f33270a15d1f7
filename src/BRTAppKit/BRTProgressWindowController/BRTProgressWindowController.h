// Runs long work on its operation queue while a progress sheet (or a modal or
// plain window) shows the top of its descriptor stack; when the queue has run
// empty it closes the window and calls the completion handler on the main
// thread with the cancelled flag. States: idle -> set up -> running (shown,
// listening to the progress notifications) -> maybe cancelled -> completed.
// One controller per job, owned by whoever starts the job.
//
// A main-thread timer re-reads the current descriptor while the window
// shows, so a worker only stores numbers. The controller settles its own
// state before it calls the handler; an owner that releases it from the
// handler must use deleteLater(), since a modal run may still be on the
// stack. Everything but operationQueue(), currentProgressDescriptor() and
// cancel() is for the main thread.
#pragma once

#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressDescriptor.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/OperationQueue.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class BRTProgressWindow;
class QWidget;

class BRTProgressWindowController : public QObject
{
    Q_OBJECT

public:
    using CompletionHandler = std::function<void(bool cancelled)>;

    // Idle, with one indeterminate descriptor titled with the default title;
    // the window is made on first use.
    explicit BRTProgressWindowController(QObject *parent = nullptr);
    ~BRTProgressWindowController() override;

    // Replace the whole stack by one new descriptor (the result), clear the
    // cancelled state and close the window on completion. A null title
    // takes the default title; the info text is the title and an ellipsis.
    std::shared_ptr<BRTProgressDescriptor> setupAsIndeterminateWithTitleAllowCancel(const QString &title,
                                                                                    bool allowCancel);
    std::shared_ptr<BRTProgressDescriptor> setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
        const QString &title, double minValue, double maxValue, double initialValue, bool allowCancel);

    // Add work here before showing the window. Safe from any thread.
    OperationQueue *operationQueue() const { return m_opQueue; }

    // Shows the window as a sheet on `window` until the queue has run empty,
    // then calls `completionHandler` (may be empty). With an empty queue it
    // warns and calls the handler at once with false. A null window throws.
    void beginProgressSheetForWindowCompletionHandler(QWidget *window, CompletionHandler completionHandler);
    // The same with an application-modal window; returns when the queue has
    // run empty and the handler has run.
    void showProgressWindowWithCompletionHandler(CompletionHandler completionHandler);
    // Shows / closes the window without a modal session.
    void showProgressWindow();
    void hideProgressWindow();

    // Marks every descriptor cancelled, cancels the queue's operations and
    // stops listening; the window stays until the running work returns.
    // Also the Cancel button's action; from another thread it is handed to
    // the main thread.
    void cancel();

    void addProgressDescriptor(const std::shared_ptr<BRTProgressDescriptor> &descriptor);
    void removeProgressDescriptor(const BRTProgressDescriptor *descriptor); // by identity
    void removeAllProgressDescriptors();
    // The top of the stack, or null. Safe from any thread.
    std::shared_ptr<BRTProgressDescriptor> currentProgressDescriptor() const;

    CompletionHandler completionBlock() const { return m_completionBlock; }
    void setCompletionBlock(CompletionHandler completionBlock) { m_completionBlock = std::move(completionBlock); }
    bool closeWindowOnCompletion() const { return m_closeWindowOnCompletion; }

    BRTProgressWindow *window();
    bool isWindowLoaded() const { return !m_window.isNull(); }
    // Makes the window and draws it once where it is not seen, so that
    // showing it later costs little: the style, the fonts, their glyphs and
    // the threads drawing uses are then ready. For work that may need the
    // window soon and waits meanwhile.
    void prepareWindow();

    // Puts the current descriptor into the controls (only with a loaded
    // window and a current descriptor); Cancel is shown and enabled when
    // the stage allows it.
    void updateGUI();

    // How often the shown window re-reads the current descriptor.
    static constexpr int RefreshIntervalMilliseconds = 50;

signals:
    void currentProgressDescriptorChanged();

protected:
    virtual void windowDidLoad();

private:
    enum class Presentation { None, Window, Sheet, Modal };

    std::shared_ptr<BRTProgressDescriptor> replaceStack(std::shared_ptr<BRTProgressDescriptor> descriptor);
    bool refuseOffMainThread(const char *method) const;
    bool handleEmptyQueue(const CompletionHandler &completionHandler);
    void startShowing(Presentation presentation);
    void closeWindow();
    // The bar, texts and picture of the current descriptor; not Cancel.
    void refreshShownValues();
    void handleCompletion();
    void startProcessingNotifications();
    void stopProcessingNotifications();
    // Runs `handler` for a progress notification on the main thread.
    void deliverOnMainThread(const Notification &notification,
                             void (BRTProgressWindowController::*handler)(
                                 const std::shared_ptr<BRTProgressDescriptor> &, const QVariantMap &));
    void didBeginProcessing(const std::shared_ptr<BRTProgressDescriptor> &descriptor, const QVariantMap &);
    void didUpdateProcessing(const std::shared_ptr<BRTProgressDescriptor> &descriptor, const QVariantMap &change);
    void didEndProcessing(const std::shared_ptr<BRTProgressDescriptor> &descriptor, const QVariantMap &);

    mutable QMutex m_stackMutex; // the stack is read by workers
    QList<std::shared_ptr<BRTProgressDescriptor>> m_progressDescriptors;
    OperationQueue *m_opQueue;
    bool m_closeWindowOnCompletion = true;
    bool m_shouldProcessNotfications = false;
    bool m_isCancelled = false;
    CompletionHandler m_completionBlock;
    QPointer<BRTProgressWindow> m_window;
    Presentation m_presentation = Presentation::None;
    QTimer m_refreshTimer;
    NotificationCenter::ObserverToken m_beginObserver = 0;
    NotificationCenter::ObserverToken m_updateObserver = 0;
    NotificationCenter::ObserverToken m_endObserver = 0;
};
