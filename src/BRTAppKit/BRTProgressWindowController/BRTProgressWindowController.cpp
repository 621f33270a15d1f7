/*
 * Drives the progress window from a stack of shared descriptors guarded by a mutex. The setup
 * methods replace the stack; progress notifications from any thread push, update and pop entries;
 * the top entry is what the window shows. While the window shows, a refresh timer re-reads that
 * top descriptor, because workers change its values without signalling. The operation queue's
 * count changes drive the rest: a rise starts listening to the notifications, and a queued report
 * of zero closes the window, clears the stack and calls the stored completion handler. Cancel
 * marks every descriptor, cancels the queue and stops listening, but the window waits for that
 * zero report.
 */
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindowController.h"

#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindow.h"
#include "tabwright/platform/DrawingThreads.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/ThreadHandOff.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/ZQProgressWindowController.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The bar's integer range stands for the descriptor's double range.
constexpr int BarScale = 10000;
// The cache key of the image the picture shows, so the timer scales it once.
constexpr char ShownImageProperty[] = "tw_shownImageKey";

// Without an application object no thread counts as main, so the main-thread-only methods refuse
// and handleCompletion raises.
bool isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QString defaultTitle()
{
    return StringsTable::localizedString(QStringLiteral("BRTProgressWindow"), QStringLiteral("DefaultTitle"));
}

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Maps the descriptor's value onto 0..BarScale: min 0, max 200 and current 50 give 0.25 * 10000 =
// 2500; a current of 250 is clamped to 200 and gives 10000; min 5 with max 5 gives 0.
int barValue(const BRTProgressDescriptor &descriptor)
{
    const double minValue = descriptor.minValue();
    const double maxValue = descriptor.maxValue();
    const double current = descriptor.currentValue();
    // An empty or reversed range (a scan of no rows) shows an empty bar.
    if (!(maxValue > minValue) || std::isnan(current))
        return 0;
    // The range check above must come first, since std::clamp requires minValue not to be above
    // maxValue.
    const double clamped = std::clamp(current, minValue, maxValue);
    return static_cast<int>(std::lround((clamped - minValue) / (maxValue - minValue) * BarScale));
}

} // namespace

BRTProgressWindowController::BRTProgressWindowController(QObject *parent)
    : QObject(parent)
    , m_opQueue(new OperationQueue(this))
{
    // The work may use up the memory while the window draws.
    DrawingThreads::makeReady();
    // The third argument is allowCancel, so until a setup call the stage offers no Cancel.
    m_progressDescriptors.append(std::make_shared<BRTProgressDescriptor>(defaultTitle(), QString(), false));
    m_refreshTimer.setInterval(RefreshIntervalMilliseconds);
    connect(&m_refreshTimer, &QTimer::timeout, this, &BRTProgressWindowController::refreshShownValues);

    // Rising counts arrive directly when work is added on the main thread, so
    // the listeners are up before the work can post; the empty queue is
    // always handled from the event loop, never inside a caller's frame.
    connect(m_opQueue, &OperationQueue::operationCountChanged, this, [this](qsizetype count) {
        // The count in the signal may be stale when it comes from a worker; checking the live
        // count as well keeps a late rise, reported after the queue emptied, from starting to
        // listen again.
        if (count > 0 && m_opQueue->operationCount() > 0) // reports from workers may come late
            startProcessingNotifications();
    });
    // Queued, so completion runs from the event loop; the live count check drops a zero if new
    // work was added before the event was handled.
    connect(m_opQueue, &OperationQueue::operationCountChanged, this, [this](qsizetype count) {
        if (count == 0 && m_opQueue->operationCount() == 0)
            handleCompletion();
    }, Qt::QueuedConnection);
}

BRTProgressWindowController::~BRTProgressWindowController()
{
    // Listeners and the timer go first, so nothing calls into a controller that is being
    // destroyed.
    stopProcessingNotifications();
    m_refreshTimer.stop();
    // Cut before the queue is deleted, so any count change it reports while going away reaches no
    // handler here.
    m_opQueue->disconnect(this);
    delete m_opQueue; // cancels what waits and lets the running work return
    // The window is made without a parent, so the controller deletes it; the QPointer gives null
    // if it is already gone.
    delete m_window.data();
}

std::shared_ptr<BRTProgressDescriptor>
BRTProgressWindowController::replaceStack(std::shared_ptr<BRTProgressDescriptor> descriptor)
{
    m_isCancelled = false;
    m_closeWindowOnCompletion = true;
    {
        QMutexLocker lock(&m_stackMutex);
        m_progressDescriptors = {descriptor};
    }
    // Signal and refresh happen outside the lock, because updateGUI takes the non-recursive mutex
    // again through currentProgressDescriptor.
    emit currentProgressDescriptorChanged();
    updateGUI();
    return descriptor;
}

std::shared_ptr<BRTProgressDescriptor>
BRTProgressWindowController::setupAsIndeterminateWithTitleAllowCancel(const QString &title, bool allowCancel)
{
    // Only a null title takes the default; an empty one stays empty. A title of "Import" gives the
    // info text "Import…".
    const QString stageTitle = title.isNull() ? defaultTitle() : title;
    return replaceStack(
        std::make_shared<BRTProgressDescriptor>(stageTitle, stageTitle + QChar(0x2026), allowCancel));
}

std::shared_ptr<BRTProgressDescriptor>
BRTProgressWindowController::setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
    const QString &title, double minValue, double maxValue, double initialValue, bool allowCancel)
{
    const QString stageTitle = title.isNull() ? defaultTitle() : title;
    auto descriptor = std::make_shared<BRTProgressDescriptor>(stageTitle, stageTitle + QChar(0x2026), minValue,
                                                              maxValue, allowCancel);
    // The determinate constructor takes no current value, so it is set afterwards.
    descriptor->setCurrentValue(initialValue);
    return replaceStack(std::move(descriptor));
}

bool BRTProgressWindowController::refuseOffMainThread(const char *method) const
{
    // Returns true when refused; every caller then returns at once without changing state.
    if (isMainThread())
        return false;
    qWarning("%s It is not allowed to invoke this method from a concurrent thread.", method);
    return true;
}

bool BRTProgressWindowController::handleEmptyQueue(const CompletionHandler &completionHandler)
{
    // An empty queue would never report a count of zero again, so without this the handler would
    // never run and the window would never close.
    if (m_opQueue->operationCount() > 0)
        return false;
    qWarning("Warning: BRTProgressWindowController no operations in queue");
    if (completionHandler)
        completionHandler(false);
    return true;
}

void BRTProgressWindowController::beginProgressSheetForWindowCompletionHandler(QWidget *window,
                                                                               CompletionHandler completionHandler)
{
    // The null check raises before the thread check, so a null window fails on any thread.
    if (!window)
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("Invalid parameter not satisfying: aWindow != nil"));
    if (refuseOffMainThread("-beginProgressSheetForWindow:completionHandler:"))
        return;
    if (handleEmptyQueue(completionHandler))
        return;
    // Stored before showing, so the queued completion finds it.
    m_completionBlock = std::move(completionHandler);
    startShowing(Presentation::Sheet);
    SheetPresenter::beginSheet(m_window, window, {});
}

void BRTProgressWindowController::showProgressWindowWithCompletionHandler(CompletionHandler completionHandler)
{
    if (refuseOffMainThread("-showProgressWindowWithCompletionHandler:"))
        return;
    if (handleEmptyQueue(completionHandler))
        return;
    m_completionBlock = std::move(completionHandler);
    // The presentation is recorded first, so closeWindow ends the session the way it was started.
    startShowing(Presentation::Modal);
    m_window->setWindowModality(Qt::ApplicationModal);
    // The handler may have released this controller (with deleteLater) by
    // the time the run returns: touch nothing afterwards.
    m_window->exec();
}

void BRTProgressWindowController::showProgressWindow()
{
    if (refuseOffMainThread("-showProgressWindow:"))
        return;
    // Listening starts here at once instead of waiting for the queue's first rise.
    startProcessingNotifications();
    startShowing(Presentation::Window);
    m_window->show();
}

void BRTProgressWindowController::hideProgressWindow()
{
    if (refuseOffMainThread("-hideProgressWindow:"))
        return;
    // Stops listening and closes, but leaves the stack and the stored handler as they are.
    stopProcessingNotifications();
    closeWindow();
}

void BRTProgressWindowController::startShowing(Presentation presentation)
{
    // Called for its side effect: it creates the window and wires Cancel on first use.
    window();
    m_presentation = presentation;
    updateGUI();
    m_refreshTimer.start();
}

void BRTProgressWindowController::closeWindow()
{
    m_refreshTimer.stop();
    // The presentation is reset before the window check, so a second close does no sheet or modal
    // ending again.
    const Presentation presentation = std::exchange(m_presentation, Presentation::None);
    if (!m_window)
        return;
    switch (presentation) {
    case Presentation::Sheet:
        SheetPresenter::endSheet(m_window, 0);
        break;
    case Presentation::Modal:
        // Ends the exec() run, which returns control to showProgressWindowWithCompletionHandler.
        m_window->done(0);
        break;
    case Presentation::Window:
    case Presentation::None:
        m_window->hide();
        break;
    }
}

void BRTProgressWindowController::handleCompletion()
{
    if (!isMainThread())
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("it is not allowd to call this on secondary thread!"));
    stopProcessingNotifications();
    // m_closeWindowOnCompletion starts true and every setup call sets it true again.
    if (m_closeWindowOnCompletion)
        closeWindow();
    // Everything of ours is settled before the handler runs: it may release
    // this controller.
    const bool cancelled = m_isCancelled;
    // Moving the handler out means a second completion calls nothing; the local copy stays valid
    // even if the handler releases this controller.
    CompletionHandler completionHandler = std::exchange(m_completionBlock, {});
    // Afterwards currentProgressDescriptor is null until the next setup, so updateGUI and the
    // timer leave the controls as they are.
    removeAllProgressDescriptors();
    if (completionHandler)
        completionHandler(cancelled);
}

void BRTProgressWindowController::cancel()
{
    if (!isMainThread()) {
        // Re-posted to this object's thread, where the real work happens.
        QMetaObject::invokeMethod(this, &BRTProgressWindowController::cancel, Qt::QueuedConnection);
        return;
    }
    m_isCancelled = true;
    {
        QMutexLocker lock(&m_stackMutex);
        // Marked so that work which reads its descriptor can see the cancel; this is done under
        // the lock because workers read the stack.
        for (const auto &descriptor : std::as_const(m_progressDescriptors))
            descriptor->setCancelled(true);
    }
    m_opQueue->cancelAllOperations();
    // Notifications that the returning work still posts are no longer shown.
    stopProcessingNotifications();
    // Disabled so a second click does nothing; the next stage's updateGUI enables it again.
    if (m_window)
        m_window->cancelButton()->setEnabled(false);
}

void BRTProgressWindowController::addProgressDescriptor(const std::shared_ptr<BRTProgressDescriptor> &descriptor)
{
    // A null descriptor is ignored, and no signal is sent for it.
    if (!descriptor)
        return;
    {
        QMutexLocker lock(&m_stackMutex);
        // Appended on top, so it becomes the current descriptor that the window shows.
        m_progressDescriptors.append(descriptor);
    }
    emit currentProgressDescriptorChanged();
    updateGUI();
}

void BRTProgressWindowController::removeProgressDescriptor(const BRTProgressDescriptor *descriptor)
{
    {
        QMutexLocker lock(&m_stackMutex);
        // Matches by pointer identity and removes every copy; if none matches, the signal and the
        // refresh still happen.
        m_progressDescriptors.removeIf([descriptor](const auto &d) { return d.get() == descriptor; });
    }
    emit currentProgressDescriptorChanged();
    updateGUI();
}

void BRTProgressWindowController::removeAllProgressDescriptors()
{
    {
        QMutexLocker lock(&m_stackMutex);
        // Unlike the other stack changes there is no updateGUI here, so the window keeps the last
        // values it showed.
        m_progressDescriptors.clear();
    }
    emit currentProgressDescriptorChanged();
}

std::shared_ptr<BRTProgressDescriptor> BRTProgressWindowController::currentProgressDescriptor() const
{
    QMutexLocker lock(&m_stackMutex);
    // Returns a shared copy, so the caller keeps the descriptor alive even after it leaves the
    // stack.
    return m_progressDescriptors.isEmpty() ? nullptr : m_progressDescriptors.last();
}

BRTProgressWindow *BRTProgressWindowController::window()
{
    if (!m_window) {
        m_window = new BRTProgressWindow;
        // Runs only when the window is first made, so any connections made there are made once.
        windowDidLoad();
    }
    return m_window;
}

void BRTProgressWindowController::prepareWindow()
{
    if (refuseOffMainThread("-prepareWindow"))
        return;
    BRTProgressWindow *prepared = window();
    // grab() paints the widget into a pixmap without showing it, which loads what drawing needs.
    prepared->ensurePolished();
    prepared->adjustSize();
    prepared->grab();
}

void BRTProgressWindowController::windowDidLoad()
{
    // A subclass that overrides windowDidLoad must call this version, or Cancel stays unconnected.
    connect(m_window->cancelButton(), &QPushButton::clicked, this, &BRTProgressWindowController::cancel);
    updateGUI();
}

void BRTProgressWindowController::updateGUI()
{
    const auto descriptor = currentProgressDescriptor();
    if (!m_window || !descriptor)
        return;
    refreshShownValues();
    // A hidden button leaves its room to the bar (see the window's layout).
    // A new stage offers Cancel again, even after a cancel: work added since
    // may still be cancelled.
    QPushButton *cancelButton = m_window->cancelButton();
    // Both visibility and enabled state follow the current stage's allowCancel.
    cancelButton->setVisible(descriptor->allowCancel());
    cancelButton->setEnabled(descriptor->allowCancel());
}

// The work sets its values without telling anyone, so the shown window reads
// them again on a timer. Only the values: Cancel keeps the state the stage
// and a cancel gave it.
void BRTProgressWindowController::refreshShownValues()
{
    const auto descriptor = currentProgressDescriptor();
    if (!m_window || !descriptor)
        return;
    QProgressBar *bar = m_window->progressIndicator();
    if (descriptor->isIndeterminate()) {
        // The range is set only when the bar's mode changes, not on every tick; a maximum of 0 is
        // Qt's busy mode.
        if (bar->maximum() != 0)
            bar->setRange(0, 0); // busy: the bar animates by itself
    } else {
        if (bar->maximum() != BarScale)
            bar->setRange(0, BarScale);
        bar->setValue(barValue(*descriptor));
    }

    const QString title = descriptor->title();
    m_window->setWindowTitle(title);
    setTextIfChanged(m_window->titleTextField(), title);
    setTextIfChanged(m_window->infoTextField(), descriptor->infoText());
    setTextIfChanged(m_window->progressDescriptionTextField(), descriptor->progressDescription());

    const QImage image = descriptor->image();
    QLabel *imageView = m_window->imageView();
    // A null image hides the picture.
    imageView->setVisible(!image.isNull());
    // Compares the stored cache key with the image's key, so each new image is smooth-scaled once
    // rather than on every tick; it is scaled to the label's size at that moment.
    if (imageView->property(ShownImageProperty).toLongLong() != image.cacheKey()) {
        imageView->setProperty(ShownImageProperty, image.cacheKey());
        imageView->setPixmap(image.isNull() ? QPixmap()
                                            : QPixmap::fromImage(image.scaled(imageView->size(), Qt::KeepAspectRatio,
                                                                              Qt::SmoothTransformation)));
    }
}

void BRTProgressWindowController::startProcessingNotifications()
{
    // Idempotent: a second start adds no duplicate observers.
    if (m_shouldProcessNotfications)
        return;
    m_shouldProcessNotfications = true;
    NotificationCenter *center = NotificationCenter::defaultCenter();
    m_beginObserver = center->addObserver(this, ZQWillBeginProcessingWithProgressDescriptor, nullptr,
                                          [this](const Notification &notification) {
        deliverOnMainThread(notification, &BRTProgressWindowController::didBeginProcessing);
    });
    m_updateObserver = center->addObserver(this, ZQUpdateProcessingWithProgressDescriptor, nullptr,
                                           [this](const Notification &notification) {
        deliverOnMainThread(notification, &BRTProgressWindowController::didUpdateProcessing);
    });
    m_endObserver = center->addObserver(this, ZQDidEndProcessingWithProgressDescriptor, nullptr,
                                        [this](const Notification &notification) {
        deliverOnMainThread(notification, &BRTProgressWindowController::didEndProcessing);
    });
}

void BRTProgressWindowController::stopProcessingNotifications()
{
    if (!m_shouldProcessNotfications)
        return;
    m_shouldProcessNotfications = false;
    NotificationCenter *center = NotificationCenter::defaultCenter();
    // Each token is reset to 0 as it is removed.
    for (NotificationCenter::ObserverToken *token : {&m_beginObserver, &m_updateObserver, &m_endObserver})
        center->removeObserver(std::exchange(*token, 0));
}

void BRTProgressWindowController::deliverOnMainThread(
    const Notification &notification,
    void (BRTProgressWindowController::*handler)(const std::shared_ptr<BRTProgressDescriptor> &, const QVariantMap &))
{
    // The posters name the descriptor as the object; keep it alive on the way.
    auto *object = static_cast<BRTProgressDescriptor *>(const_cast<void *>(notification.object));
    // weak_from_this gives an empty pointer for a descriptor that no shared_ptr owns; such a
    // notification is dropped. A notification without an object goes on with a null descriptor,
    // which every handler ignores.
    std::shared_ptr<BRTProgressDescriptor> descriptor = object ? object->weak_from_this().lock() : nullptr;
    if (object && !descriptor) {
        qWarning("BRTProgressWindowController: ignoring \"%s\" for a descriptor not held by a shared pointer",
                 qPrintable(notification.name));
        return;
    }
    // On the main thread the handler runs synchronously, inside the post.
    if (isMainThread()) {
        (this->*handler)(descriptor, notification.userInfo);
        return;
    }
    // The captured shared_ptr keeps the descriptor alive across the hop. The flag is checked when
    // the job runs, so posts queued before a cancel, hide or completion are dropped.
    ThreadHandOff::send(
        [this, handler, descriptor, userInfo = notification.userInfo] {
            if (m_shouldProcessNotfications)
                (this->*handler)(descriptor, userInfo);
        },
        [this](auto &&job) { QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection); });
}

void BRTProgressWindowController::didBeginProcessing(const std::shared_ptr<BRTProgressDescriptor> &descriptor,
                                                     const QVariantMap &)
{
    if (!descriptor)
        return;
    // A pushed stage with an empty title or info text inherits them from the stage below. This
    // edits the pushed descriptor itself, so its poster sees the copied text.
    if (const auto below = currentProgressDescriptor()) {
        if (descriptor->title().isEmpty())
            descriptor->setTitle(below->title());
        if (descriptor->infoText().isEmpty())
            descriptor->setInfoText(below->infoText());
    }
    addProgressDescriptor(descriptor);
}

void BRTProgressWindowController::didUpdateProcessing(const std::shared_ptr<BRTProgressDescriptor> &descriptor,
                                                      const QVariantMap &change)
{
    if (!descriptor)
        return;
    for (auto it = change.cbegin(); it != change.cend(); ++it) {
        // Each key is set by name; an unknown key is warned about and skipped, and the remaining
        // keys are still applied.
        if (!descriptor->setValueForKey(it.key(), it.value()))
            qWarning("BRTProgressWindowController: a progress descriptor has no settable key \"%s\"",
                     qPrintable(it.key()));
    }
    // Refreshes at once instead of waiting for the next tick.
    refreshShownValues();
}

void BRTProgressWindowController::didEndProcessing(const std::shared_ptr<BRTProgressDescriptor> &descriptor,
                                                   const QVariantMap &)
{
    // Pops by identity; a descriptor that is not on the stack changes nothing there.
    if (descriptor)
        removeProgressDescriptor(descriptor.get());
}
