#include "tabwright/application/Document/CSVReadProgress.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindowController.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/ThreadHandOff.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>

using namespace tabwright;

namespace {

CSVReadProgress::Timing currentTiming;
std::function<void(const BRTProgressDescriptor &)> beforeReadHook;
std::function<void(qint64)> progressHook;

// The bytes every parser of the read has read, in the window's descriptor;
// Cancel there stops them all.
class DescriptorObserver : public BRTCSVReadObserver
{
public:
    explicit DescriptorObserver(std::shared_ptr<BRTProgressDescriptor> descriptor)
        : m_descriptor(std::move(descriptor))
    {
    }
    bool parserShouldStop() override { return m_descriptor->isCancelled(); }
    void parserDidReadBytes(qint64 count) override
    {
        const qint64 bytes = m_bytes.fetch_add(count, std::memory_order_relaxed) + count;
        m_descriptor->setCurrentValue(double(bytes));
        if (progressHook)
            progressHook(bytes);
    }
    void readingStartsOver() override
    {
        m_bytes.store(0, std::memory_order_relaxed);
        m_descriptor->setCurrentValue(0);
    }

private:
    std::shared_ptr<BRTProgressDescriptor> m_descriptor;
    std::atomic<qint64> m_bytes{0};
};

} // namespace

bool CSVReadProgress::run(const QString &title, qint64 fileBytes,
                          const std::function<void(BRTCSVReadObserver *)> &read)
{
    if (fileBytes < currentTiming.minimumBytes) {
        read(nullptr);
        return true;
    }
    BRTProgressWindowController controller;
    const std::shared_ptr<BRTProgressDescriptor> descriptor =
        controller.setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
            localizedString(QStringLiteral("LSReadingFileProgress")).arg(title), 0,
            double(fileBytes), 0, true);
    DescriptorObserver observer(descriptor);
    QEventLoop waiting;
    std::atomic<bool> done{false};
    // A failure of the read (running out of memory, say) belongs to the
    // caller, not to the pool thread, where it would end the application.
    std::exception_ptr failure;
    controller.operationQueue()->addOperationWithBlock([&](const Operation &) {
        try {
            if (beforeReadHook)
                beforeReadHook(*descriptor);
            read(&observer);
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true);
        ThreadHandOff::send([&waiting] { waiting.quit(); }, [&waiting](auto &&job) {
            QMetaObject::invokeMethod(&waiting, std::move(job), Qt::QueuedConnection);
        });
    });
    // The windows go on drawing; what the user does waits until the read is
    // over or the progress window takes over. A read that goes on for a
    // while gets its window ready beforehand, so that it shows at once: on
    // a busy machine making it can take the better part of a second.
    QTimer::singleShot(currentTiming.showAfterMilliseconds / 4, &waiting, [&controller] { controller.prepareWindow(); });
    QTimer::singleShot(currentTiming.showAfterMilliseconds, &waiting, &QEventLoop::quit);
    if (!done.load())
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done.load())
        controller.showProgressWindowWithCompletionHandler({});
    // The block has posted its last event to `waiting` before it returns.
    controller.operationQueue()->waitUntilAllOperationsAreFinished();
    if (failure)
        std::rethrow_exception(failure);
    return !descriptor->isCancelled();
}

void CSVReadProgress::setTiming(const Timing &timing)
{
    currentTiming = timing;
}

CSVReadProgress::Timing CSVReadProgress::timing()
{
    return currentTiming;
}

void CSVReadProgress::setProgressHook(std::function<void(qint64)> hook)
{
    progressHook = std::move(hook);
}

void CSVReadProgress::setBeforeReadHook(std::function<void(const BRTProgressDescriptor &)> hook)
{
    beforeReadHook = std::move(hook);
}
