// The empty rows of a large insert, made on the work pool while the progress
// sheet shows over the window with Cancel: ten million of them take seconds,
// which the window must not stand still for. The rows are laid into a copy of
// the document's rows there too, so that the interface thread only swaps the
// lists. When made, the completion gets them on the interface thread; after
// Cancel, or when memory runs out, it gets none and the made rows go on the
// work pool. One job at a time; a child of whoever starts it.
#pragma once

#include "tabwright/application/Document/CSVRow.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class BRTProgressWindowController;
class QWidget;

class EmptyRowsMaker : public QObject
{
    Q_OBJECT
public:
    // Fewer rows than this are made at once on the interface thread: they
    // take a fraction of a second.
    static constexpr qint64 MadeAtOnceBelow = 250000;

    struct Result
    {
        // Why nothing was made: the user cancelled, or memory ran out.
        enum class Outcome { Made, Cancelled, OutOfMemory } outcome = Outcome::Cancelled;
        // The new rows alone, and `before` with them at the position.
        CSVRowArray rows;
        CSVRowArray merged;
    };
    using Completion = std::function<void(Result &result)>;

    explicit EmptyRowsMaker(QObject *parent = nullptr);
    ~EmptyRowsMaker() override;

    bool isBusy() const { return !m_progress.isNull(); }
    // Makes `count` rows of `columns` empty fields and lays them into a copy
    // of `before` at `position`, with the progress sheet titled `title` over
    // `window`.
    void make(qint64 count, qint64 columns, const CSVRowArray &before, qint64 position, QWidget *window,
              const QString &title, Completion completion);

    // The same work on the calling thread; `cancelled` is asked now and then
    // and `progress` told how many rows are made. Throws std::bad_alloc.
    static Result::Outcome makeRows(qint64 count, qint64 columns, const CSVRowArray &before, qint64 position,
                                    Result &result, const std::function<bool()> &cancelled,
                                    const std::function<void(qint64 made)> &progress);

    // For tests: run on the worker before each step of rows, given whether
    // the job was cancelled; it may wait, as slow work would.
    static void setStepHook(std::function<void(const std::function<bool()> &cancelled)> hook);

private:
    QPointer<BRTProgressWindowController> m_progress;
};
