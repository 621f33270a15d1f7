/*
 * Makes large batches of empty rows on the progress controller's operation queue while its sheet
 * shows. The worker runs makeRows into a shared Result. The sheet's completion handler then passes
 * that Result to the caller on the interface thread and hands any remaining rows to
 * BackgroundRelease. m_progress is non-null from the start of make until that handler runs, which
 * is what isBusy reports, so a second make in the meantime is ignored.
 */
#include "tabwright/application/Commands/RowColumn/EmptyRowsMaker.h"

#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindowController.h"
#include "tabwright/platform/BackgroundRelease.h"

#include <algorithm>
#include <memory>
#include <new>

using namespace tabwright;

namespace {

// How many rows are made between two looks at Cancel and the progress.
constexpr qint64 RowsPerStep = 16384;

// One hook shared by every instance; it is empty unless a test sets it.
std::function<void(const std::function<bool()> &cancelled)> &stepHook()
{
    static std::function<void(const std::function<bool()> &)> hook;
    return hook;
}

} // namespace

void EmptyRowsMaker::setStepHook(std::function<void(const std::function<bool()> &cancelled)> hook)
{
    stepHook() = std::move(hook);
}

EmptyRowsMaker::EmptyRowsMaker(QObject *parent) : QObject(parent) {}

// The progress controller is our child: deleting it cancels the job and
// waits for the worker, which holds nothing of ours.
EmptyRowsMaker::~EmptyRowsMaker() = default;

EmptyRowsMaker::Result::Outcome EmptyRowsMaker::makeRows(qint64 count, qint64 columns, const CSVRowArray &before,
                                                         qint64 position, Result &result,
                                                         const std::function<bool()> &cancelled,
                                                         const std::function<void(qint64 made)> &progress)
{
    const CSVRowPointer emptyRow = CSVRow::rowWithEmptyFields(columns);
    result.rows.reserve(count);
    // Rows are made in steps of RowsPerStep, with Cancel checked before each step. For example, a
    // count of 40000 takes steps of 16384, 16384 and 7232, and progress reports 16384, 32768 and
    // 40000.
    while (result.rows.size() < count) {
        if (stepHook())
            stepHook()(cancelled);
        if (cancelled())
            return Result::Outcome::Cancelled;
        const qint64 end = std::min(count, result.rows.size() + RowsPerStep);
        for (qint64 n = result.rows.size(); n < end; ++n)
            result.rows.append(emptyRow->mutableCopy());
        progress(result.rows.size());
    }
    // The merged list is before[0, position), then the new rows, then before[position, end). For
    // example, position 2 in five rows gives b0, b1, the new rows, b2, b3, b4. position must not
    // exceed before.size().
    result.merged.reserve(before.size() + count);
    for (qint64 n = 0; n < position; ++n)
        result.merged.append(before.at(n));
    result.merged.append(result.rows);
    for (qint64 n = position; n < before.size(); ++n)
        result.merged.append(before.at(n));
    // A Cancel that arrives during the merge still reports Cancelled.
    return cancelled() ? Result::Outcome::Cancelled : Result::Outcome::Made;
}

void EmptyRowsMaker::make(qint64 count, qint64 columns, const CSVRowArray &before, qint64 position, QWidget *window,
                          const QString &title, Completion completion)
{
    // A refused call never runs its completion.
    if (isBusy() || !window)
        return;
    m_progress = new BRTProgressWindowController(this);
    const auto descriptor = m_progress->setupAsDeterminateWithTitleMinValueMaxValueInitialValueAllowCancel(
        title, 0.0, double(count), 0.0, true);
    // Filled by the worker; read by the completion, which runs after it.
    auto result = std::make_shared<Result>();
    m_progress->operationQueue()->addOperationWithBlock(
        [count, columns, before, position, result, descriptor](const Operation &operation) {
            try {
                result->outcome = makeRows(
                    count, columns, before, position, *result, [&operation] { return operation.isCancelled(); },
                    [&descriptor](qint64 made) { descriptor->setCurrentValue(double(made)); });
            } catch (const std::bad_alloc &) {
                // A failed allocation while making the rows or while merging becomes OutOfMemory
                // instead of leaving the worker.
                result->outcome = Result::Outcome::OutOfMemory;
            }
            // outcome starts as Cancelled, so any result other than Made drops both lists.
            if (result->outcome != Result::Outcome::Made) {
                // Let go here, off the interface thread.
                result->rows = {};
                result->merged = {};
            }
        });
    m_progress->beginProgressSheetForWindowCompletionHandler(
        window, [this, result, completion = std::move(completion)](bool cancelled) {
            // The controller may still be inside its own timer.
            m_progress->deleteLater();
            m_progress = nullptr;
            // A Cancel that comes after the worker finished still counts, so the completion
            // inserts nothing.
            if (cancelled && result->outcome == Result::Outcome::Made)
                result->outcome = Result::Outcome::Cancelled;
            // The completion may move rows or merged out of the Result; the release calls below
            // free only what it left.
            completion(*result);
            // What the completion did not take goes on the work pool.
            BackgroundRelease::release(std::move(result->rows));
            BackgroundRelease::release(std::move(result->merged));
        });
}
