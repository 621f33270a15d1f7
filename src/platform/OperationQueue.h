// A queue of work blocks run on threads of its own pool, several at a time.
// An operation is waiting, running or finished; cancelling one only raises
// its flag: a waiting operation is then skipped, a running one must look at
// the flag itself. The queue reports its operation count whenever it
// changes, on the thread that changed it. Owned by whoever made it; its
// destructor cancels everything and waits for the running blocks.
#pragma once

#include "tabwright/platform/ThreadHandOff.h"

#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tabwright {

class Operation
{
public:
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    bool isFinished() const { return m_finished.load(std::memory_order_acquire); }
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }

private:
    friend class OperationQueue;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_finished{false};
};

class OperationQueue : public QObject
{
    Q_OBJECT

public:
    using Block = std::function<void(const Operation &operation)>;

    explicit OperationQueue(QObject *parent = nullptr);
    ~OperationQueue() override;

    // Queues `block`; it runs on a pool thread unless cancelled before it starts.
    std::shared_ptr<Operation> addOperationWithBlock(Block block);

    // Operations added and not finished yet (waiting or running).
    qsizetype operationCount() const { return m_operationCount.load(); }

    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();

    int maxConcurrentOperationCount() const { return m_pool.maxThreadCount(); }
    void setMaxConcurrentOperationCount(int count) { m_pool.setMaxThreadCount(count); }

signals:
    // Emitted on the queue's thread: at once when an operation is added
    // there, from its event loop when one finishes on a pool thread. A count
    // of 0 may be outdated by the time a queued receiver sees it.
    void operationCountChanged(qsizetype count);

private:
    void finish(const std::shared_ptr<Operation> &operation);

    QThreadPool m_pool;
    ThreadHandOff::Order m_finished;
    std::atomic<qsizetype> m_operationCount{0};
    mutable QMutex m_mutex;
    std::vector<std::shared_ptr<Operation>> m_operations; // not finished yet
};

} // namespace tabwright
