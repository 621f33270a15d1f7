// Records the opposite of every change as a closure and replays it. Closures
// registered during one turn of the event loop (or between an outermost
// begin/end pair) form one undo step with one action name. While undoing, the
// closures register their own opposites onto the redo stack and vice versa,
// so undo and redo run through the same editing primitives.
// States: idle, collecting a step (grouping level > 0), undoing, redoing.
// Owned by its document (or by whoever created it); not thread-safe.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace tabwright {

class UndoManager : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit UndoManager(QObject *parent = nullptr);
    ~UndoManager() override;

    // Registering. `target` only tags the closure for removeAllActionsWithTarget().
    void registerUndo(Action action);
    void registerUndo(const void *target, Action action);
    void removeAllActions();
    void removeAllActionsWithTarget(const void *target);

    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disabledCount == 0; }

    // Grouping. With groupsByEvent() (the default) the first registration of a
    // turn opens a group that closes when control is back in the event loop;
    // explicit groups then nest inside it. Nested groups merge into the
    // outermost one: only whole steps are undone.
    void beginUndoGrouping();
    void endUndoGrouping();
    int groupingLevel() const { return m_level; }
    bool groupsByEvent() const { return m_groupsByEvent; }
    void setGroupsByEvent(bool groupsByEvent);
    // Ends the group opened for this turn now, if nothing is nested in it, so
    // that what was registered so far becomes a step before the turn ends.
    void closeEventGroup();

    // Names the step being collected (while undoing: the redo step being
    // built, which starts out with the name of the step being undone); with
    // no group open, the newest step. Ignored while registration is disabled.
    void setActionName(const QString &actionName);
    // While undoing, the name of the step being undone; while redoing,
    // redoActionName() is the name of the step being redone.
    QString undoActionName() const;
    QString redoActionName() const;
    QString undoMenuItemTitle() const { return undoMenuTitleForUndoActionName(undoActionName()); }
    QString redoMenuItemTitle() const { return redoMenuTitleForUndoActionName(redoActionName()); }
    // "Undo <name>", or plain "Undo" for an empty name (likewise for redo).
    static QString undoMenuTitleForUndoActionName(const QString &actionName);
    static QString redoMenuTitleForUndoActionName(const QString &actionName);

    bool canUndo() const;
    bool canRedo() const;
    // Both first close a group this turn opened; with an explicit group still
    // open inside it they raise InternalInconsistencyException.
    void undo();
    void redo();
    bool isUndoing() const { return m_mode == Mode::Undoing; }
    bool isRedoing() const { return m_mode == Mode::Redoing; }

    // Largest number of steps kept on each stack; 0 (the default) keeps all.
    int levelsOfUndo() const { return m_levelsOfUndo; }
    void setLevelsOfUndo(int levels);

signals:
    // canUndo(), canRedo() or an action name may have changed.
    void stateChanged();
    // An ordinary change (neither undo nor redo) was recorded as a new step.
    void didCloseUndoGroup();
    // Around the replay of a step (not emitted when there is none).
    void willUndoChange();
    void willRedoChange();
    void didUndoChange();
    void didRedoChange();

private:
    enum class Mode { Normal, Undoing, Redoing };
    struct Entry
    {
        const void *target = nullptr;
        Action action;
    };
    struct Step
    {
        QString actionName;
        std::vector<Entry> entries;
    };

    void openGroup(QString actionName);
    void closeOutermostGroup();
    void scheduleEventGroupClose();
    void replayTopStep(std::vector<Step> &from, Mode mode);
    void closeEventGroupForReplay(const char *operation);
    void trim(std::vector<Step> &stack);

    std::vector<Step> m_undoStack; // back() is the most recent step
    std::vector<Step> m_redoStack;
    Step m_open;                   // the step being collected while m_level > 0
    int m_level = 0;
    bool m_openedByEvent = false;
    bool m_closeScheduled = false;
    bool m_groupsByEvent = true;
    int m_disabledCount = 0;
    int m_levelsOfUndo = 0;
    Mode m_mode = Mode::Normal;
    QString m_replayedName;        // name of the step being undone or redone
};

} // namespace tabwright
