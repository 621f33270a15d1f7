/*
 * Runs blocks on the queue's own thread pool, each paired with an Operation that the caller also
 * holds and that can be cancelled. Operations stay listed under the mutex from when they are added
 * until they finish. The count is signalled on the adding thread when a block is added, and
 * through a queued call when one finishes. The destructor cancels everything and waits, because
 * running blocks still use the queue.
 */
#include "tabwright/platform/OperationQueue.h"

#include "tabwright/platform/ThreadHandOff.h"

#include <QMutexLocker>
#include <QRunnable>

#include <algorithm>

namespace tabwright {

OperationQueue::OperationQueue(QObject *parent)
    : QObject(parent)
{
}

OperationQueue::~OperationQueue()
{
    // The blocks and their count reports use this object until they return.
    cancelAllOperations();
    waitUntilAllOperationsAreFinished();
}

std::shared_ptr<Operation> OperationQueue::addOperationWithBlock(Block block)
{
    auto operation = std::make_shared<Operation>();
    {
        QMutexLocker lock(&m_mutex);
        m_operations.push_back(operation);
    }
    // The new count is signalled at once, on the thread that added the block.
    const qsizetype count = ++m_operationCount;
    emit operationCountChanged(count);
    ThreadHandOff::send(
        [this, operation, block = std::move(block)] {
            // A block cancelled before it starts is skipped, but finish still runs, so the count
            // still goes down.
            if (!operation->isCancelled())
                block(*operation);
            finish(operation);
        },
        [this](auto &&job) { m_pool.start(std::move(job)); }, &m_finished);
    return operation;
}

void OperationQueue::finish(const std::shared_ptr<Operation> &operation)
{
    {
        QMutexLocker lock(&m_mutex);
        // Once removed, an operation is out of reach of cancelAllOperations.
        m_operations.erase(std::remove(m_operations.begin(), m_operations.end(), operation), m_operations.end());
    }
    // A release store, so a reader that loads the flag with acquire also sees what the block
    // wrote.
    operation->m_finished.store(true, std::memory_order_release);
    const qsizetype count = --m_operationCount;
    // Said on the queue's own thread, so that receivers never read a count
    // that Qt copied on a pool thread.
    ThreadHandOff::send([this, count] { emit operationCountChanged(count); },
                        [this](auto &&job) { QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection); });
}

void OperationQueue::cancelAllOperations()
{
    QMutexLocker lock(&m_mutex);
    // Reaches every operation still listed, both waiting and running.
    for (const auto &operation : m_operations)
        operation->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    // The pool is drained first, then whatever the hand-offs left in m_finished is collected.
    m_pool.waitForDone();
    m_finished.collect();
}

} // namespace tabwright
