/*
 * Exercises the progress sheet controller, its stage descriptors, its operation queue and the
 * notification helpers that push, update and pop stages, against a real document window with a
 * filled table. Each fixture test sets up a stage, queues work that usually blocks on the
 * `release` semaphore, begins the sheet and then drives the event loop with `waitUntil` while
 * checking the bar, the buttons and the completion handler. The `Completion` record captures what
 * the handler saw at the moment it ran, including thread, sheet visibility and stack state.
 * Workers must be let go through `release` before a test ends, and `TearDown` frees any that are
 * still waiting before it deletes the controller.
 */
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindowController.h"
#include "ScreenPress.h"

#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindow.h"
#include "CapturedMessages.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/ProgrammerError.h"
#include "TestSupport.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/ZQProgressWindowController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTableWidget>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>

using namespace tabwright;

namespace {

// A single ellipsis character; the setup methods append it to a title to form the default info
// text, so the expected texts are built from it.
const QString Ellipsis = QString(QChar(0x2026));

// Turns the event loop until `done` holds or a few seconds have passed.
bool waitUntil(const std::function<bool()> &done, int timeoutMilliseconds = 5000)
{
    // Measures the timeout from the first check, so a predicate that is already true returns at
    // once without turning the loop.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Returns false rather than failing, which lets tests pass an always-false predicate to
        // simply pump events for a fixed time.
        if (clock.elapsed() > timeoutMilliseconds)
            return false;
        // Events must be processed here because timer refreshes, queued cross-thread notifications
        // and completion calls all arrive through the event loop; the 1 ms sleep keeps the loop
        // from spinning a core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// What the completion handler saw when it ran.
struct Completion
{
    // Counted, not flagged, so a second call to the handler can be detected after the first.
    int calls = 0;
    std::optional<bool> cancelled;
    bool onMainThread = false;
    // Starts true so a handler that never runs cannot satisfy a check that the sheet was already
    // hidden.
    bool sheetStillVisible = true;
    // Starts false for the same reason: only a handler that ran with an empty descriptor stack
    // sets it.
    bool stackEmpty = false;
};

// The sheet needs a visible parent window, so the fixture builds a 640×400 main window whose
// central widget is a 12×4 table of labelled cells, and a fresh controller per test.
class ProgressWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document.setWindowTitle("Untitled.csv");
        auto *table = new QTableWidget(12, 4);
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < 4; ++column)
                table->setItem(row, column, new QTableWidgetItem(QString("r%1c%2").arg(row + 1).arg(column + 1)));
        document.setCentralWidget(table);
        document.resize(640, 400);
        document.show();
        // Held through a QPointer because some tests delete the controller from inside its
        // completion handler, which must leave this pointer null.
        controller = new BRTProgressWindowController;
    }
    void TearDown() override
    {
        // Lets up to 100 blocked workers pass so no queued block is still waiting when the
        // controller and its queue go away; extra permits are harmless.
        release.release(100);
        // A controller already deleted by a test leaves the QPointer null, and deleting null does
        // nothing.
        delete controller.data();
    }

    BRTProgressWindowController::CompletionHandler recordInto(Completion &completion)
    {
        // Captures `completion` by reference, so the record must outlive every call to the
        // handler; the handler reads the controller's window and stack at the moment it runs, not
        // later.
        return [this, &completion](bool cancelled) {
            ++completion.calls;
            completion.cancelled = cancelled;
            completion.onMainThread = QThread::currentThread() == qApp->thread();
            completion.sheetStillVisible = controller->window()->isVisible();
            completion.stackEmpty = controller->currentProgressDescriptor() == nullptr;
        };
    }

    // A sheet with Cancel over work that ignores cancelling and waits for
    // `release`; returns once the work runs.
    void beginWorkThatIgnoresCancel(Completion &completion)
    {
        // Cancel is allowed, but the block below never polls the cancel flag, so only releasing
        // the gate ends the work.
        controller->setupAsIndeterminateWithTitleAllowCancel("Scan", true);
        controller->operationQueue()->addOperationWithBlock([this](const Operation &) {
            workStarted = true;
            TestSupport::passGate(release);
        });
        controller->beginProgressSheetForWindowCompletionHandler(&document, recordInto(completion));
        // The wait matters: an operation cancelled while still queued is skipped, so cancelling
        // too early would test a different path.
        ASSERT_TRUE(waitUntil([this] { return workStarted.load(); })) << "work cancelled before it starts never runs";
    }

    // Both accessors go through `window()`, so calling them before the sheet exists loads it.
    QProgressBar *bar() { return controller->window()->progressIndicator(); }
    QPushButton *cancelButton() { return controller->window()->cancelButton(); }

    QMainWindow document;
    QPointer<BRTProgressWindowController> controller;
    QSemaphore release; // a worker waits here until the test lets it go
    std::atomic<bool> workStarted{false};
};

TEST(ProgressDescriptorTest, ConstructorsSetTheStageKind)
{
    // The three-argument constructor builds a busy stage: zero range, zero value and no progress
    // description at all, not even an empty one.
    BRTProgressDescriptor busy("Scan", "Scanning", true);
    EXPECT_TRUE(busy.isIndeterminate());
    EXPECT_TRUE(busy.allowCancel());
    EXPECT_EQ(busy.minValue(), 0);
    EXPECT_EQ(busy.maxValue(), 0);
    EXPECT_EQ(busy.currentValue(), 0);
    EXPECT_TRUE(busy.progressDescription().isNull());

    // The ranged constructor starts the value at the minimum, here 1, and a new stage is never
    // cancelled.
    BRTProgressDescriptor ranged("Scan", "Scanning", 1, 500, false);
    EXPECT_FALSE(ranged.isIndeterminate());
    EXPECT_FALSE(ranged.allowCancel());
    EXPECT_EQ(ranged.currentValue(), 1);
    EXPECT_FALSE(ranged.isCancelled());
}

TEST(ProgressDescriptorTest, SetsKnownKeysOfFittingKindsOnly)
{
    BRTProgressDescriptor descriptor("Scan", "Scanning", 0, 10, false);
    // Each case names a key, a value and whether `setValueForKey` should accept it: known keys
    // with a value of fitting kind succeed, a text for a number, the read-only `allowCancel` key
    // and an unknown key are refused.
    struct Case { const char *key; QVariant value; bool accepted; };
    const Case cases[] = {
        {"title", "Sort", true},
        {"infoText", "Sorting rows", true},
        {"progressDescription", "row 3", true},
        {"currentValue", 7.5f, true},
        {"maxValue", 20, true},
        {"minValue", "two", false},
        {"allowCancel", true, false},
        {"colour", "red", false},
    };
    // The key is streamed into the failure message so a failing case can be told apart.
    for (const Case &c : cases)
        EXPECT_EQ(descriptor.setValueForKey(c.key, c.value), c.accepted) << c.key;
    EXPECT_EQ(descriptor.title(), "Sort");
    EXPECT_EQ(descriptor.infoText(), "Sorting rows");
    EXPECT_EQ(descriptor.progressDescription(), "row 3");
    // The float 7.5 is exact in both float and double, so an equality check is fine here.
    EXPECT_EQ(descriptor.currentValue(), 7.5);
    EXPECT_EQ(descriptor.maxValue(), 20);
    // The refused text for `minValue` left the original 0 untouched.
    EXPECT_EQ(descriptor.minValue(), 0);
}

TEST_F(ProgressWindowTest, StartsWithTheDefaultStageAndSetupReplacesTheStack)
{
    // Even before any setup the controller holds one default stage, titled "Processing", busy and
    // without Cancel.
    auto first = controller->currentProgressDescriptor();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), "Processing");
    EXPECT_TRUE(first->infoText().isEmpty());
    EXPECT_TRUE(first->isIndeterminate());
    EXPECT_FALSE(first->allowCancel());

    // Setup returns the descriptor it put on the stack, so the returned pointer can be compared
    // with the current one.
    auto named = controller->setupAsIndeterminateWithTitleAllowCancel("Finding duplicates", true);
    EXPECT_EQ(controller->currentProgressDescriptor(), named);
    EXPECT_EQ(named->infoText(), "Finding duplicates" + Ellipsis);
    // The indeterminate setup also turns on closing the window once the work completes.
    EXPECT_TRUE(controller->closeWindowOnCompletion());

    // An empty title falls back to "Processing", and the info text is derived from that fallback
    // title plus the ellipsis.
    auto untitled = controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel({}, 1, 10, 4, false);
    EXPECT_EQ(untitled->title(), "Processing");
    EXPECT_EQ(untitled->infoText(), "Processing" + Ellipsis);
    EXPECT_EQ(untitled->currentValue(), 4);
    // Removing the one descriptor empties the stack, which proves setup replaced the default stage
    // instead of pushing onto it.
    controller->removeProgressDescriptor(untitled.get());
    EXPECT_EQ(controller->currentProgressDescriptor(), nullptr) << "the setup left a single descriptor";
}

TEST_F(ProgressWindowTest, BarShowsTheValueClampedIntoTheRange)
{
    // Each determinate bar runs 0 to 10000, and a value maps to (value − min) / (max − min) ×
    // 10000 after clamping into the range; for 1..11 at 6 that is 5/10 × 10000 = 5000, and for
    // 0..3 at 1 it is 3333.
    struct Case { double minValue, maxValue, value; int expected; };
    const Case cases[] = {
        {1, 10, 0, 0},        // below the minimum: the minimum
        {1, 10, 20, 10000},   // above the maximum: the maximum
        {1, 11, 6, 5000},
        {0, 3, 1, 3333},
        {1, 0, 1, 0},         // reversed range (no rows): an empty bar, never busy
        {5, 5, 5, 0},
    };
    // Each setup replaces the previous stage, and `updateGUI` pushes it to the bar without waiting
    // for the refresh timer.
    for (const Case &c : cases) {
        controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel("Scan", c.minValue, c.maxValue,
                                                                                     c.value, false);
        controller->updateGUI();
        EXPECT_EQ(bar()->minimum(), 0);
        // A reversed or empty range must still give maximum 10000, since a maximum of 0 would put
        // the bar into busy mode.
        EXPECT_EQ(bar()->maximum(), 10000) << "determinate " << c.minValue << ".." << c.maxValue;
        EXPECT_EQ(bar()->value(), c.expected) << c.minValue << ".." << c.maxValue << " at " << c.value;
    }
}

TEST_F(ProgressWindowTest, WorkUpdatesTheDescriptorAndTheBarFollowsOnTheTimer)
{
    auto descriptor =
        controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel("Scan", 0, 100, 0, false);
    // The worker sets a value and then blocks, so the test can see each value reach the bar before
    // the next one is set.
    controller->operationQueue()->addOperationWithBlock([this, descriptor](const Operation &) {
        descriptor->setCurrentValue(40);
        TestSupport::passGate(release);
        descriptor->setCurrentValue(80);
        TestSupport::passGate(release);
    });
    Completion completion;
    controller->beginProgressSheetForWindowCompletionHandler(&document, recordInto(completion));
    ASSERT_TRUE(controller->window()->isVisible());
    // A sheet opened over a document is window-modal, blocking only that window.
    EXPECT_EQ(controller->window()->windowModality(), Qt::WindowModal);

    // Nothing but the refresh timer tells the bar about these values.
    EXPECT_TRUE(waitUntil([&] { return bar()->value() == 4000; }));
    // The handler must not run while the worker is still blocked.
    EXPECT_EQ(completion.calls, 0);
    release.release();
    EXPECT_TRUE(waitUntil([&] { return bar()->value() == 8000; }));
    release.release();

    ASSERT_TRUE(waitUntil([&] { return completion.calls > 0; }));
    // Extra events after the first call would reveal a second call to the handler.
    QCoreApplication::processEvents();
    EXPECT_EQ(completion.calls, 1);
    EXPECT_EQ(completion.cancelled, false);
    EXPECT_TRUE(completion.onMainThread);
    EXPECT_FALSE(completion.sheetStillVisible) << "the sheet ends before the handler runs";
    EXPECT_TRUE(completion.stackEmpty);
    // The stored completion block is cleared once it has been called.
    EXPECT_FALSE(controller->completionBlock());
}

TEST_F(ProgressWindowTest, CancelStopsWorkThatWatchesTheFlag)
{
    auto descriptor =
        controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel("Scan", 0, 1e6, 0, true);
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    auto operation = controller->operationQueue()->addOperationWithBlock([&, descriptor](const Operation &) {
        started = true;
        // The loop polls the descriptor's flag each row and sleeps 50 µs, so one million rows
        // would take about 50 s; only a cancel ends it in time.
        for (int row = 0; row < 1000000; ++row) {
            if (descriptor->isCancelled()) {
                sawCancel = true;
                return;
            }
            descriptor->setCurrentValue(row);
            QThread::usleep(50);
        }
    });
    Completion completion;
    controller->beginProgressSheetForWindowCompletionHandler(&document, recordInto(completion));
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));
    ASSERT_TRUE(cancelButton()->isVisible());
    ASSERT_TRUE(cancelButton()->isEnabled());

    // The click takes effect synchronously: the descriptor is flagged and the button disabled
    // before the work notices.
    ScreenPress::click(cancelButton());
    EXPECT_TRUE(descriptor->isCancelled());
    EXPECT_FALSE(cancelButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return completion.calls > 0; }));
    EXPECT_TRUE(sawCancel);
    // Cancelling also cancels the queued operation itself, not just the descriptor.
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_EQ(completion.cancelled, true);
    EXPECT_TRUE(completion.onMainThread);
    EXPECT_FALSE(completion.sheetStillVisible);
    QCoreApplication::processEvents();
    EXPECT_EQ(completion.calls, 1);
}

TEST_F(ProgressWindowTest, CancelledSheetWaitsForWorkThatIgnoresTheFlag)
{
    Completion completion;
    beginWorkThatIgnoresCancel(completion);
    // Rejecting the dialog takes the same path as pressing Cancel.
    controller->window()->reject(); // Escape acts as Cancel
    EXPECT_FALSE(cancelButton()->isEnabled());

    // Pumps events for 200 ms to give the refresh timer a chance to run and to show the sheet does
    // not close early.
    waitUntil([] { return false; }, 200);
    // The sheet stays up while the cancelled work is still running; it closes only when the queue
    // has drained.
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(completion.calls, 0);
    EXPECT_FALSE(cancelButton()->isEnabled()) << "the refresh timer keeps a cancelled button disabled";

    release.release();
    // Once the ignoring worker returns, the handler reports cancelled because the user asked for
    // it, even though the work ran to the end.
    ASSERT_TRUE(waitUntil([&] { return completion.calls > 0; }));
    EXPECT_EQ(completion.cancelled, true);
}

TEST_F(ProgressWindowTest, AStageBegunAfterACancelOffersCancelAgain)
{
    Completion completion;
    beginWorkThatIgnoresCancel(completion);
    ASSERT_TRUE(ScreenPress::click(cancelButton()));
    waitUntil([] { return false; }, 200);
    EXPECT_FALSE(cancelButton()->isEnabled()) << "the refresh timer keeps a cancelled button disabled";

    // More work joins the running window and announces its own stage.
    auto second = controller->operationQueue()->addOperationWithBlock([this](const Operation &) { TestSupport::passGate(release); });
    auto stage = ZQProgressWindowController::postWillBeginProcessingWithTitleInfoTextAllowCancel(
        *NotificationCenter::defaultCenter(), "Second pass", "Comparing", true);
    // The pushed stage is applied synchronously when posted on the main thread.
    EXPECT_EQ(controller->currentProgressDescriptor(), stage);
    EXPECT_TRUE(cancelButton()->isVisible());
    ASSERT_TRUE(cancelButton()->isEnabled()) << "the new stage can be cancelled";
    ASSERT_TRUE(ScreenPress::click(cancelButton()));
    EXPECT_TRUE(stage->isCancelled());
    // The second click cancels the new operation as well as the new stage.
    EXPECT_TRUE(second->isCancelled());
    EXPECT_FALSE(cancelButton()->isEnabled());

    // Two permits free both blocked workers so the queue can drain.
    release.release(2);
    ASSERT_TRUE(waitUntil([&] { return completion.calls > 0; }));
    EXPECT_EQ(completion.cancelled, true);
}

TEST_F(ProgressWindowTest, WorkCancelledBeforeItStartsIsSkipped)
{
    // A standalone queue, not the controller's, shows how cancelled operations behave; with one
    // concurrent operation the second must wait behind the first.
    OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    std::atomic<int> ran{0};
    queue.addOperationWithBlock([&](const Operation &) {
        ++ran;
        TestSupport::passGate(release);
    });
    auto waiting = queue.addOperationWithBlock([&](const Operation &) { ++ran; });
    EXPECT_EQ(queue.operationCount(), 2);
    ASSERT_TRUE(waitUntil([&] { return ran.load() == 1; }));
    // Cancelling while the first block is blocked: the running block goes on to the end, the
    // waiting one never runs.
    queue.cancelAllOperations();
    release.release();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_TRUE(waiting->isCancelled());
    // A skipped operation still counts as finished and leaves the queue, so the count drops to 0.
    EXPECT_TRUE(waiting->isFinished());
    EXPECT_EQ(queue.operationCount(), 0);
}

TEST_F(ProgressWindowTest, IndeterminateStageWithoutCancelWidensTheBar)
{
    controller->setupAsIndeterminateWithTitleAllowCancel("Scan", true);
    controller->operationQueue()->addOperationWithBlock([this](const Operation &) { TestSupport::passGate(release); });
    Completion completion;
    controller->beginProgressSheetForWindowCompletionHandler(&document, recordInto(completion));
    EXPECT_EQ(bar()->minimum(), 0);
    // A minimum and maximum of 0 is Qt's busy mode for a progress bar.
    EXPECT_EQ(bar()->maximum(), 0) << "busy mode";
    // Recorded before the change so the widened bar can be compared with where the button ended.
    const int buttonRight = cancelButton()->geometry().right();
    EXPECT_LT(bar()->geometry().right(), cancelButton()->geometry().left());

    // A stage without cancel: the bar takes the button's room.
    controller->addProgressDescriptor(std::make_shared<BRTProgressDescriptor>("Scan", "Scanning rows", 0, 10, false));
    QCoreApplication::processEvents();
    EXPECT_FALSE(cancelButton()->isVisible());
    EXPECT_FALSE(cancelButton()->isEnabled());
    EXPECT_EQ(bar()->maximum(), 10000) << "determinate again";
    // With Cancel hidden, the bar stretches to the button's old right edge.
    EXPECT_EQ(bar()->geometry().right(), buttonRight);

    release.release();
    ASSERT_TRUE(waitUntil([&] { return completion.calls > 0; }));
    EXPECT_EQ(completion.cancelled, false);
}

TEST_F(ProgressWindowTest, EmptyQueueWarnsAndCallsTheHandlerAtOnce)
{
    CapturedMessages log;
    Completion completion;
    // With nothing queued, the handler runs before the call returns, with cancelled false, and no
    // sheet appears.
    controller->beginProgressSheetForWindowCompletionHandler(&document, recordInto(completion));
    EXPECT_EQ(completion.calls, 1) << "synchronously";
    EXPECT_EQ(completion.cancelled, false);
    // `isWindowLoaded` is checked first so the check does not load the window through `window()`.
    EXPECT_FALSE(controller->isWindowLoaded() && controller->window()->isVisible());

    // An empty handler is accepted; each of the three calls logs the same warning, hence three
    // identical lines.
    controller->beginProgressSheetForWindowCompletionHandler(&document, {});
    controller->showProgressWindowWithCompletionHandler({});
    EXPECT_EQ(log.lines(), QStringList(3, "Warning: BRTProgressWindowController no operations in queue"));
}

TEST_F(ProgressWindowTest, WorkFinishedBeforeTheSheetCountsAsAnEmptyQueue)
{
    controller->operationQueue()->addOperationWithBlock([](const Operation &) {});
    // The work is finished before the sheet begins, so the queue is already empty.
    controller->operationQueue()->waitUntilAllOperationsAreFinished();
    CapturedMessages log;
    Completion completion;
    controller->beginProgressSheetForWindowCompletionHandler(&document, recordInto(completion));
    EXPECT_EQ(completion.calls, 1);
    // Waits long enough for any delayed report of the empty queue, which must neither call the
    // handler again nor add a second warning.
    waitUntil([] { return false; }, 100); // the late report of the empty queue
    EXPECT_EQ(completion.calls, 1);
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(ProgressWindowTest, RefusesANullWindowAndCallsFromOtherThreads)
{
    try {
        // A null window raises ProgrammerError instead of being ignored.
        controller->beginProgressSheetForWindowCompletionHandler(nullptr, {});
        FAIL() << "no exception";
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.reason(), "Invalid parameter not satisfying: aWindow != nil");
    }

    // Work is queued so these calls cannot be refused for an empty queue; only the wrong thread is
    // left as the reason.
    controller->operationQueue()->addOperationWithBlock([this](const Operation &) { TestSupport::passGate(release); });
    CapturedMessages log;
    bool called = false;
    // Each of the four methods, called off the main thread, logs a refusal and returns without
    // showing anything or calling a handler.
    QThread *thread = QThread::create([&] {
        controller->beginProgressSheetForWindowCompletionHandler(&document, [&](bool) { called = true; });
        controller->showProgressWindowWithCompletionHandler([&](bool) { called = true; });
        controller->showProgressWindow();
        controller->hideProgressWindow();
    });
    thread->start();
    // The wait has a time limit so a hang fails the test instead of blocking it.
    ASSERT_TRUE(thread->wait(TestSupport::kWaitMilliseconds));
    delete thread;
    EXPECT_FALSE(called);
    EXPECT_EQ(log.lines(), QStringList({
        "-beginProgressSheetForWindow:completionHandler: It is not allowed to invoke this method from a concurrent thread.",
        "-showProgressWindowWithCompletionHandler: It is not allowed to invoke this method from a concurrent thread.",
        "-showProgressWindow: It is not allowed to invoke this method from a concurrent thread.",
        "-hideProgressWindow: It is not allowed to invoke this method from a concurrent thread.",
    }));
    EXPECT_FALSE(controller->isWindowLoaded() && controller->window()->isVisible());
}

TEST_F(ProgressWindowTest, OwnerMayReleaseTheControllerInsideTheHandler)
{
    controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel("Scan", 1, 3, 1, false);
    // Tracks the window separately so the test can see it is destroyed with the controller.
    QPointer<BRTProgressWindow> sheet = controller->window();
    controller->operationQueue()->addOperationWithBlock([](const Operation &) { QThread::msleep(20); });
    int calls = 0;
    controller->beginProgressSheetForWindowCompletionHandler(&document, [&](bool) {
        ++calls;
        // `deleteLater` defers the deletion until the controller has finished the call that runs
        // this handler.
        controller->deleteLater();
    });
    // The QPointer turns null only once the deferred deletion has actually run.
    ASSERT_TRUE(waitUntil([&] { return controller.isNull(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sheet.isNull()) << "the controller takes its window along";
    // Keeps the loop running briefly so any late event aimed at the deleted controller would show
    // up as a crash here.
    waitUntil([] { return false; }, 50);
}

TEST_F(ProgressWindowTest, ModalRunEndsWithTheQueueAndMayReleaseTheController)
{
    // A busy stage with an empty title and no Cancel.
    controller->setupAsIndeterminateWithTitleAllowCancel({}, false);
    controller->operationQueue()->addOperationWithBlock([](const Operation &) { QThread::msleep(30); });
    Completion completion;
    auto record = recordInto(completion);
    // This call runs the window modally and returns only when the queue is empty, so the checks
    // below run after the handler.
    controller->showProgressWindowWithCompletionHandler([&](bool cancelled) {
        record(cancelled);
        controller->deleteLater();
    });
    // The run has returned: the handler has run inside it.
    EXPECT_EQ(completion.calls, 1);
    EXPECT_EQ(completion.cancelled, false);
    EXPECT_FALSE(completion.sheetStillVisible);
    // The handler ran inside the modal run; the controller is deleted only once control is back in
    // the event loop.
    EXPECT_TRUE(waitUntil([&] { return controller.isNull(); }));
}

TEST_F(ProgressWindowTest, NotificationsPushUpdateAndPopStages)
{
    auto base = controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel("Scan", 0, 10, 0, false);
    controller->operationQueue()->addOperationWithBlock([this](const Operation &) { TestSupport::passGate(release); });
    Completion completion;
    controller->beginProgressSheetForWindowCompletionHandler(&document, recordInto(completion));
    NotificationCenter &center = *NotificationCenter::defaultCenter();
    BRTProgressWindow *window = controller->window();

    // A stage posted with null title and info text takes both from the stage beneath it; 1 of 0..4
    // maps to 2500 on the bar.
    auto pushed = ZQProgressWindowController::postWillBeginProcessingWithTitleInfoTextMinValueMaxValueStartValueAllowCancel(
        center, {}, {}, 0, 4, 1, false);
    EXPECT_EQ(controller->currentProgressDescriptor(), pushed);
    EXPECT_EQ(pushed->title(), "Scan") << "a stage without texts takes those below";
    EXPECT_EQ(window->infoTextField()->text(), "Scan" + Ellipsis);
    EXPECT_EQ(bar()->value(), 2500);

    // From a worker thread: applied on the main thread.
    QThread *poster = QThread::create([&] {
        ZQProgressWindowController::postUpdateProgressDescriptorWithTitleInfoTextCurrentValueProgressDescription(
            center, pushed, {}, "Comparing rows", 3, "row 3 of 4");
    });
    poster->start();
    ASSERT_TRUE(poster->wait(TestSupport::kWaitMilliseconds));
    delete poster;
    ASSERT_TRUE(waitUntil([&] { return window->infoTextField()->text() == "Comparing rows"; }));
    EXPECT_EQ(pushed->currentValue(), 3);
    EXPECT_EQ(window->progressDescriptionTextField()->text(), "row 3 of 4");
    // The post gave a null title, so no title was sent and the title field keeps "Scan".
    EXPECT_EQ(window->titleTextField()->text(), "Scan") << "a null title is not sent";

    // Ending a stage pops it and restores the stage beneath, including its derived info text.
    ZQProgressWindowController::postDidEndProcessingWithProgressDescriptor(center, pushed);
    EXPECT_EQ(controller->currentProgressDescriptor(), base);
    EXPECT_EQ(window->infoTextField()->text(), "Scan" + Ellipsis);

    // After `cancel` the controller stops observing, so a later stage post leaves the stack
    // unchanged.
    controller->cancel(); // stops listening
    auto ignored = ZQProgressWindowController::postWillBeginProcessingWithTitleInfoTextAllowCancel(center, "X", "Y", true);
    EXPECT_EQ(controller->currentProgressDescriptor(), base);
    release.release();
    ASSERT_TRUE(waitUntil([&] { return completion.calls > 0; }));
}

TEST_F(ProgressWindowTest, PlainWindowListensWhileShown)
{
    auto base = controller->setupAsIndeterminateWithTitleAllowCancel("Import", false);
    NotificationCenter &center = *NotificationCenter::defaultCenter();
    // A plain window is not modal and observes stage notifications only while shown.
    controller->showProgressWindow();
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(controller->window()->windowModality(), Qt::NonModal);
    auto stage = ZQProgressWindowController::postWillBeginProcessingWithTitleInfoTextAllowCancel(
        center, "Reading", "Reading rows", false);
    EXPECT_EQ(controller->currentProgressDescriptor(), stage);

    controller->hideProgressWindow();
    EXPECT_FALSE(controller->window()->isVisible());
    ZQProgressWindowController::postDidEndProcessingWithProgressDescriptor(center, stage);
    // After hiding, the end notification is not received, so the stage stays on the stack.
    EXPECT_EQ(controller->currentProgressDescriptor(), stage) << "no longer listening";
}

TEST(ProgressNotificationsTest, UpdateHelpersSendOnlyWhatWasGiven)
{
    NotificationCenter &center = *NotificationCenter::defaultCenter();
    // A huge range so the value below needs float rounding; the busy descriptor has no range at
    // all.
    auto ranged = std::make_shared<BRTProgressDescriptor>("T", "I", 0, 1e9, false);
    auto busy = std::make_shared<BRTProgressDescriptor>("T", "I", false);
    QList<Notification> posted;
    QObject observer;
    // Records every update notification posted to the center, in order.
    center.addObserver(&observer, ZQUpdateProcessingWithProgressDescriptor, nullptr,
                       [&](const Notification &n) { posted.append(n); });

    using namespace ZQProgressWindowController;
    // A null info text is omitted entirely, while an empty one is sent as an empty value.
    postUpdateProgressDescriptorWithInfoText(center, ranged, {});
    postUpdateProgressDescriptorWithInfoText(center, ranged, "");
    // A null progress description is left out of the notification.
    postUpdateProgressDescriptorWithCurrentValueProgressDescription(center, ranged, 123456789, {});
    // A busy descriptor has no value to report, so only the description is sent.
    postUpdateProgressDescriptorWithCurrentValueProgressDescription(center, busy, 5, "d");
    postUpdateProgressDescriptorWithTitleInfoTextCurrentValueProgressDescription(center, busy, "t", {}, 1, {});
    postUpdateProgressDescriptorWithProgressDescription(center, busy, "p");
    ASSERT_EQ(posted.size(), 6);
    EXPECT_EQ(posted[0].userInfo, QVariantMap());
    EXPECT_EQ(posted[1].userInfo, QVariantMap({{"infoText", ""}}));
    EXPECT_EQ(posted[2].userInfo.value("currentValue").metaType().id(), QMetaType::Float);
    // 123456789 cannot be held exactly by a float, so the expected value goes through the same
    // float conversion.
    EXPECT_EQ(posted[2].userInfo.value("currentValue").toDouble(), double(float(123456789)));
    EXPECT_EQ(posted[3].userInfo, QVariantMap({{"progressDescription", "d"}})) << "no value when indeterminate";
    EXPECT_EQ(posted[4].userInfo, QVariantMap({{"title", "t"}}));
    EXPECT_EQ(posted[5].userInfo, QVariantMap({{"progressDescription", "p"}}));
    // The notification's sender object is the descriptor the helper was given.
    EXPECT_EQ(posted[5].object, busy.get());
}

// The share of the bar's groove, left to right, that shows the chunk: the
// columns along the bar's middle row that are nearer the highlight colour
// than the groove's right end.
double filledShareOfBar(const QImage &picture, const QRect &bar, const QColor &highlight)
{
    // Samples only the middle row of the bar, where the chunk and the groove are drawn without
    // edge shading.
    const int y = bar.center().y();
    // Taken 3 px in from the right end as the unfilled groove colour; this assumes the fill does
    // not reach that far.
    const QColor empty = picture.pixelColor(bar.right() - 3, y);
    // Colour distance here is the sum of absolute red, green and blue differences.
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    int filled = 0;
    for (int x = bar.left(); x <= bar.right(); ++x) {
        const QColor pixel = picture.pixelColor(x, y);
        // Each column counts as filled when it is closer to the highlight than to the empty
        // reference.
        filled += distance(pixel, highlight) < distance(pixel, empty);
    }
    // QRect width covers left through right inclusive, matching the loop's range.
    return double(filled) / bar.width();
}

// The sheet as the user sees it over the document: titled, with the stage's
// text, a bar filled to the stage's share and Cancel; then a busy stage that
// may not be cancelled.
TEST_F(ProgressWindowTest, TheSheetShowsTheStageOverTheDocument)
{
    auto descriptor = controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
        "Finding duplicate rows", 1, 20000, 8200, true);
    controller->operationQueue()->addOperationWithBlock([this](const Operation &) { TestSupport::passGate(release); });
    Completion completion;
    controller->beginProgressSheetForWindowCompletionHandler(&document, recordInto(completion));
    // Set after the sheet begins; `updateGUI` then pushes it to the window without waiting for the
    // timer.
    descriptor->setProgressDescription("Row 8,200 of 20,000");
    controller->updateGUI();
    QCoreApplication::processEvents();
    BRTProgressWindow *sheet = controller->window();
    const QPixmap shot = TestSupport::grabSheetOverWindow(sheet);
    TestSupport::saveScreenshot(shot, "progress-sheet.png");

    // Hanging from the document's top edge, centred across it.
    const QRect frame = document.geometry();
    // The sheet's rectangle expressed in the document frame's coordinates, the same ones the
    // grabbed picture uses.
    const QRect area(sheet->geometry().topLeft() - frame.topLeft(), sheet->size());
    // Centred to within 1 px, allowing for an odd width.
    EXPECT_LE(std::abs(area.center().x() - frame.width() / 2), 1);
    EXPECT_LT(area.top(), 8);
    EXPECT_TRUE(QRect(QPoint(), frame.size()).contains(area));

    EXPECT_TRUE(sheet->titleTextField()->isVisible());
    EXPECT_EQ(sheet->titleTextField()->text(), "Finding duplicate rows");
    EXPECT_EQ(sheet->progressDescriptionTextField()->text(), "Row 8,200 of 20,000");
    EXPECT_TRUE(cancelButton()->isVisible());
    EXPECT_TRUE(cancelButton()->isEnabled());
    // (8200 - 1) / (20000 - 1) of the bar is filled, in the picture too.
    const QRect barArea(bar()->mapTo(sheet, QPoint()) + area.topLeft(), bar()->size());
    const QColor highlight = bar()->palette().color(QPalette::Highlight);
    // 8199 / 19999 ≈ 0.41 of the groove should be highlighted; the 2 px trimmed on each side skip
    // the bar's frame.
    EXPECT_NEAR(filledShareOfBar(shot.toImage(), barArea.adjusted(2, 0, -2, 0), highlight), 0.41, 0.05);

    controller->addProgressDescriptor(
        std::make_shared<BRTProgressDescriptor>("Sorting rows", "Sorting 20,000 rows" + Ellipsis, false));
    QCoreApplication::processEvents();
    TestSupport::saveScreenshot(TestSupport::grabSheetOverWindow(sheet), "progress-sheet-busy.png");
    EXPECT_EQ(sheet->infoTextField()->text(), "Sorting 20,000 rows" + Ellipsis);
    EXPECT_EQ(bar()->maximum(), 0) << "busy";
    EXPECT_FALSE(cancelButton()->isVisible());
    release.release();
    ASSERT_TRUE(waitUntil([&] { return completion.calls > 0; }));
}

} // namespace

// The sheet over its window while work runs; the walk's press on Cancel is
// let go outside it, so the work goes on.
TEST_F(ProgressWindowTest, TheSheetTakesTheMouse)
{
    // Cancel is allowed so the button is visible for the mouse walk.
    controller->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel("Scan", 0, 10, 0, true);
    std::atomic<bool> started{false};
    controller->operationQueue()->addOperationWithBlock([this, &started](const Operation &) {
        started = true;
        // Blocks directly on the semaphore until the test lets it go.
        release.acquire();
    });
    Completion completion;
    controller->beginProgressSheetForWindowCompletionHandler(&document, recordInto(completion));
    ASSERT_TRUE(waitUntil([&] { return started.load() && cancelButton()->isVisible(); }));
    // The helper walks the mouse across the sheet and reports how many presses the sheet received;
    // the press on Cancel is released outside it, so no click results.
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(controller->window(), "progress sheet"), 1);
    // No cancel was triggered, so the stage is still running.
    EXPECT_FALSE(controller->currentProgressDescriptor()->isCancelled());
    release.release();
    ASSERT_TRUE(waitUntil([&] { return completion.calls > 0; }));
    EXPECT_EQ(completion.cancelled, false);
}
