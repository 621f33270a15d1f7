/*
 * Keeps undo and redo stacks of steps, each a named list of closures, and collects newly
 * registered closures into the open step while the grouping level is above zero. A registration
 * with no group open either opens a group for the current event-loop turn, which a queued call
 * closes later, or raises when grouping by event is off. undo() and redo() close that turn's
 * group, pop the top step, open a new group named after it and run its closures newest first in
 * Undoing or Redoing mode. The closures' own registrations therefore land on the opposite stack
 * when closeOutermostGroup() files the group. After each push a stack is cut from its oldest end
 * to levelsOfUndo.
 */
#include "tabwright/platform/UndoManager.h"

#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/ProgrammerError.h"

#include <algorithm>

namespace tabwright {

UndoManager::UndoManager(QObject *parent)
    : QObject(parent)
{
}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(Action action)
{
    // Tagged with a null target, so apart from removeAllActions() only
    // removeAllActionsWithTarget(nullptr) drops it.
    registerUndo(nullptr, std::move(action));
}

void UndoManager::registerUndo(const void *target, Action action)
{
    // While registration is disabled the closure is dropped, not deferred, so it never runs.
    if (!isUndoRegistrationEnabled())
        return;
    // No group is open. With grouping by event off this is an error. Otherwise a group for this
    // turn opens and its close is queued, so every registration until control returns to the loop
    // joins one step.
    if (m_level == 0) {
        if (!m_groupsByEvent)
            ProgrammerError::raise(InternalInconsistencyException,
                                   QStringLiteral("registerUndo: called with no open undo group"));
        openGroup({});
        m_openedByEvent = true;
        scheduleEventGroupClose();
    }
    // Taken before the push: canUndo() starts counting the open step once it has its first entry,
    // which is the moment to signal.
    const bool firstOfStep = m_open.entries.empty();
    // A new change makes the undone steps meaningless; undo and redo
    // themselves register onto the opposite stack and keep it.
    const bool dropsRedo = m_mode == Mode::Normal && !m_redoStack.empty();
    if (dropsRedo)
        m_redoStack.clear();
    m_open.entries.push_back(Entry{target, std::move(action)});
    // Emitted on transitions only: a replace-all registers a million closures.
    if (m_mode == Mode::Normal && (firstOfStep || dropsRedo))
        emit stateChanged();
}

// Also resets the disable counter, so an enable without a fresh disable now raises. The open step
// is emptied, but m_level and any queued close are left as they were.
void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    m_open.entries.clear();
    m_disabledCount = 0;
    emit stateChanged();
}

void UndoManager::removeAllActionsWithTarget(const void *target)
{
    // Steps left empty are erased from both stacks, so canUndo() and canRedo() never count an
    // empty step. The open step is only emptied of the target; if nothing remains,
    // closeOutermostGroup() discards it.
    const auto dropTarget = [target](Step &step) {
        std::erase_if(step.entries, [target](const Entry &entry) { return entry.target == target; });
    };
    const auto isEmpty = [](const Step &step) { return step.entries.empty(); };
    for (std::vector<Step> *stack : {&m_undoStack, &m_redoStack}) {
        std::for_each(stack->begin(), stack->end(), dropTarget);
        std::erase_if(*stack, isEmpty);
    }
    dropTarget(m_open);
    emit stateChanged();
}

void UndoManager::disableUndoRegistration()
{
    // A counter, so disable/enable pairs nest: registration resumes only when every disable has
    // been matched.
    ++m_disabledCount;
}

void UndoManager::enableUndoRegistration()
{
    if (m_disabledCount == 0)
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("enableUndoRegistration: undo registration is already enabled"));
    --m_disabledCount;
}

void UndoManager::beginUndoGrouping()
{
    // Inside an open group only the depth grows; the entries and the name stay with the outermost
    // group.
    if (m_level > 0) {
        ++m_level;
        return;
    }
    // openGroup() sets the level to 1. With grouping by event the level then becomes 2, so in
    // begin, register, end during one turn, end leaves level 1 and the step closes only at the
    // queued close.
    openGroup({});
    // Everything of this turn stays one step: the explicit group nests
    // inside the group of the turn.
    if (m_groupsByEvent) {
        m_openedByEvent = true;
        ++m_level;
        scheduleEventGroupClose();
    }
}

void UndoManager::endUndoGrouping()
{
    if (m_level == 0)
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("endUndoGrouping: called with no matching beginUndoGrouping"));
    // Under an event group the queued close may already have run at level 2 and done nothing.
    // Dropping back to 1 therefore schedules it again, or the turn's group would never close.
    if (--m_level == 0)
        closeOutermostGroup();
    else if (m_level == 1 && m_openedByEvent)
        scheduleEventGroupClose();
}

void UndoManager::setGroupsByEvent(bool groupsByEvent)
{
    // Affects only later registrations; a group already opened for this turn still closes through
    // its queued call.
    m_groupsByEvent = groupsByEvent;
}

void UndoManager::closeEventGroup()
{
    // Only a group opened for the turn and holding nothing nested (level exactly 1) is closed. An
    // explicit outermost group is left for endUndoGrouping().
    if (m_openedByEvent && m_level == 1) {
        m_level = 0;
        closeOutermostGroup();
    }
}

void UndoManager::setActionName(const QString &actionName)
{
    // Nothing is being recorded, so there is nothing to name: renaming the
    // last step here would give it the name of an unrecorded change.
    if (!isUndoRegistrationEnabled())
        return;
    // With no group open and an empty undo stack there is nothing to name and no signal. During
    // replay the signal is held back, because replayTopStep() emits stateChanged once at the end.
    if (m_level > 0)
        m_open.actionName = actionName;
    else if (!m_undoStack.empty())
        m_undoStack.back().actionName = actionName;
    else
        return;
    if (m_mode == Mode::Normal)
        emit stateChanged();
}

QString UndoManager::undoActionName() const
{
    // The step being undone is already off the stack, so its name comes from m_replayedName.
    if (m_mode == Mode::Undoing)
        return m_replayedName;
    // An open group counts only once it has an entry, and only outside replay, where the open
    // group is the opposite step being built.
    if (m_mode == Mode::Normal && m_level > 0 && !m_open.entries.empty())
        return m_open.actionName;
    return m_undoStack.empty() ? QString() : m_undoStack.back().actionName;
}

QString UndoManager::redoActionName() const
{
    if (m_mode == Mode::Redoing)
        return m_replayedName;
    return m_redoStack.empty() ? QString() : m_redoStack.back().actionName;
}

QString UndoManager::undoMenuTitleForUndoActionName(const QString &actionName)
{
    // The two-argument key gives a format whose placeholder arg() fills with the name.
    if (actionName.isEmpty())
        return StringsTable::localizedString(QStringLiteral("UndoManager"), QStringLiteral("Undo"));
    return StringsTable::localizedString(QStringLiteral("UndoManager"), QStringLiteral("UndoWithActionName"))
        .arg(actionName);
}

QString UndoManager::redoMenuTitleForUndoActionName(const QString &actionName)
{
    if (actionName.isEmpty())
        return StringsTable::localizedString(QStringLiteral("UndoManager"), QStringLiteral("Redo"));
    return StringsTable::localizedString(QStringLiteral("UndoManager"), QStringLiteral("RedoWithActionName"))
        .arg(actionName);
}

bool UndoManager::canUndo() const
{
    if (m_mode == Mode::Normal && m_level > 0 && !m_open.entries.empty())
        return true;
    return !m_undoStack.empty();
}

bool UndoManager::canRedo() const
{
    return !m_redoStack.empty();
}

void UndoManager::undo()
{
    // Raises when called during a replay or with an explicit group open. Otherwise this turn's
    // group is closed first, so the changes made so far in the turn are the step that gets undone.
    closeEventGroupForReplay("undo");
    replayTopStep(m_undoStack, Mode::Undoing);
}

void UndoManager::redo()
{
    closeEventGroupForReplay("redo");
    replayTopStep(m_redoStack, Mode::Redoing);
}

void UndoManager::setLevelsOfUndo(int levels)
{
    // A negative count is taken as 0, which keeps everything. Both stacks are cut at once, and
    // each loses its oldest steps.
    m_levelsOfUndo = std::max(0, levels);
    trim(m_undoStack);
    trim(m_redoStack);
    emit stateChanged();
}

void UndoManager::openGroup(QString actionName)
{
    // Overwrites m_open. Every caller reaches this at level 0; replayTopStep() relies on
    // closeEventGroupForReplay() having raised otherwise.
    m_open = Step{std::move(actionName), {}};
    m_level = 1;
}

void UndoManager::closeOutermostGroup()
{
    // m_open is moved out and reset before anything is pushed, so a slot reacting to the signals
    // below sees no open step. An empty group leaves no step and emits nothing.
    Step step = std::move(m_open);
    m_open = Step();
    m_openedByEvent = false;
    if (step.entries.empty())
        return;
    // Undoing files the group on the redo stack and redoing on the undo stack. Only an ordinary
    // change signals here; replayTopStep() sends the replay signals itself.
    switch (m_mode) {
    case Mode::Undoing:
        m_redoStack.push_back(std::move(step));
        trim(m_redoStack);
        break;
    case Mode::Redoing:
        m_undoStack.push_back(std::move(step));
        trim(m_undoStack);
        break;
    case Mode::Normal:
        m_undoStack.push_back(std::move(step));
        trim(m_undoStack);
        emit didCloseUndoGroup();
        emit stateChanged();
        break;
    }
}

void UndoManager::scheduleEventGroupClose()
{
    // One queued close at a time: every registration and group in the same turn shares it.
    if (m_closeScheduled)
        return;
    m_closeScheduled = true;
    // A queued call runs once the current event has been handled. When an
    // explicit group is still open then, endUndoGrouping() schedules anew.
    QMetaObject::invokeMethod(this, [this] {
        m_closeScheduled = false;
        closeEventGroup();
    }, Qt::QueuedConnection);
}

void UndoManager::closeEventGroupForReplay(const char *operation)
{
    if (m_mode != Mode::Normal)
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("%1: called while undoing or redoing").arg(QLatin1String(operation)));
    // A level still above zero after closing means an explicit group is open, either nested in the
    // event group or as the outermost group.
    closeEventGroup();
    if (m_level > 0)
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("%1: called with an undo group still open").arg(QLatin1String(operation)));
}

void UndoManager::replayTopStep(std::vector<Step> &from, Mode mode)
{
    // An empty stack does nothing and emits nothing.
    if (from.empty())
        return;
    if (mode == Mode::Undoing)
        emit willUndoChange();
    else
        emit willRedoChange();
    // Popped before replay, so the closures see the remaining stack; the step's name stays
    // readable through m_replayedName.
    Step step = std::move(from.back());
    from.pop_back();
    m_mode = mode;
    m_replayedName = step.actionName;
    // The opposite step starts out with the name of the step it reverses.
    openGroup(step.actionName);
    // Runs on both exits so the opposite step is filed and the mode returns to Normal even when a
    // closure throws. The popped step itself is not restored then.
    const auto finish = [this] {
        m_level = 0;
        closeOutermostGroup();
        m_mode = Mode::Normal;
        m_replayedName.clear();
    };
    try {
        // Newest first: closures [a, b, c] run c, b, a. Each registers its own opposite, so the
        // opposite step lists them reversed, and replaying it runs them in the original order
        // again.
        for (auto entry = step.entries.rbegin(); entry != step.entries.rend(); ++entry)
            entry->action();
    } catch (...) {
        finish();
        emit stateChanged();
        throw;
    }
    finish();
    if (mode == Mode::Undoing)
        emit didUndoChange();
    else
        emit didRedoChange();
    emit stateChanged();
}

void UndoManager::trim(std::vector<Step> &stack)
{
    // Example: with levelsOfUndo 3 and 5 steps, the 2 oldest at the front are erased, leaving the
    // 3 newest at the back.
    if (m_levelsOfUndo > 0 && stack.size() > size_t(m_levelsOfUndo))
        stack.erase(stack.begin(), stack.end() - m_levelsOfUndo);
}

} // namespace tabwright
