// The inspector's editing rules without widgets: which selection is allowed,
// what typing does to a value run, where Tab goes, and what an ended edit
// hands over for committing. It works on the inspector's document and asks
// the inspector (through Hooks) about fields.
//
// States: not editing (editedStart() is NotFound) or editing the value run
// that starts at editedStart(). The start is held by a text cursor, so text
// inserted or removed before it (an in-place value update of another field)
// moves it along; after every edit it is put back on the start of its run.
// The text the run showed when editing began is kept, so an edit that
// changed nothing commits nothing.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorRuns.h"

#include <QObject>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

#include <functional>

class QTextDocument;

class BRTTextViewInspectorEditingCore
{
public:
    struct Hooks
    {
        // May the value run at this index be opened for typing?
        std::function<bool(qint64 index)> editableFieldAtIndex;
        // The attributes a value run of the field at `index` gets: grey
        // placeholder attributes (`showsPlaceholder`) or black value
        // attributes; both carry `placeholder` as the placeholder attribute.
        std::function<QTextCharFormat(qint64 index, const QString &placeholder, bool showsPlaceholder)> valueFormat;
        // Does typing in the field at `index` start completion?
        std::function<bool(qint64 index)> completesAtIndex;
        // The completion timer fired.
        std::function<void()> completionDue;
    };

    // What a typed change comes to.
    enum class Change {
        Refused,  // nothing changes
        Replaced, // the core replaced the whole run itself; see lastReplacement()
        Allowed,  // the caller makes the change with typingFormat()
    };

    // What an ended edit leaves to commit.
    struct EndedEdit
    {
        QObject *field = nullptr; // null: nothing to commit
        QString text;             // the run's text, paragraph breaks as line feeds
        bool changed = false;     // differs from the text when editing began
    };

    BRTTextViewInspectorEditingCore(QTextDocument &document, Hooks hooks);

    QTextDocument &document() const { return m_document; }
    BRTTextViewInspectorRuns runs() const { return BRTTextViewInspectorRuns(m_document); }

    bool editableState() const { return m_editableState; }
    void setEditableState(bool editable) { m_editableState = editable; }

    qint64 editedStart() const;
    bool isEditing() const { return editedStart() != tabwright::NotFound; }
    // Starts editing the run at `start` (NotFound: stops, committing nothing).
    void setEditedStart(qint64 start);
    // The edited run when it is a value run; (NotFound, 0) otherwise.
    tabwright::TextRange currentEditingCharRange() const;

    // The selection the rules allow for a proposed one, and the start of the
    // run that is edited with it (NotFound: none).
    struct AllowedSelection
    {
        tabwright::TextRange range;
        qint64 editedStart = tabwright::NotFound;
    };
    AllowedSelection allowedSelection(tabwright::TextRange proposed) const;
    // The allowed selection; with `updateEditingInfo` the edited run
    // follows it.
    tabwright::TextRange validateProposedRange(tabwright::TextRange proposed, bool updateEditingInfo);

    // Typing `text` over `range`.
    Change shouldChangeTextInRange(tabwright::TextRange range, const QString &text);
    // The characters the last whole-run replacement wrote.
    tabwright::TextRange lastReplacement() const { return m_lastReplacement; }
    // The attributes typed text gets: those of the edited run with the
    // field's value attributes; empty when nothing is edited.
    QTextCharFormat typingFormat() const;
    qint64 nextInsertionIndex() const { return m_nextInsertionIndex; }

    // Leaves the edited run and hands over what to commit.
    EndedEdit endEditing();

    // The next value run after (or before) the run at `index`, wrapping
    // around the text once; the run at `index` when there is none.
    tabwright::TextRange nextEditableRange(qint64 index, bool forward) const;
    // The same walk over field entries.
    tabwright::TextRange nextEditableFieldRange(qint64 index, bool forward) const;
    // Tab's search: value runs from `index` on until one is editable; after
    // one round without success (NotFound, 0).
    tabwright::TextRange findEditableRange(qint64 index, bool forward) const;

    // The completion timer: 0.5 s after the last partial edit.
    void startCompletionTimer();
    void stopCompletionTimer();
    QTimer &completionTimer() { return m_completionTimer; }
    // What the timer does when it fires: stops and asks for completion.
    void doCompletion();
    // A selection change stops completion unless it is the caret landing
    // where the last keystroke put it.
    void selectionDidChange(tabwright::TextRange selection);

private:
    // Starts from the run at `index` (`fromRun`) or from the longest range of
    // `property` there.
    tabwright::TextRange nextRange(int property, qint64 index, bool forward, bool fromRun) const;

    QTextDocument &m_document;
    Hooks m_hooks;
    bool m_editableState = false;
    QTextCursor m_editCursor; // null while not editing
    QString m_textAtEditStart;
    qint64 m_nextInsertionIndex = tabwright::NotFound;
    tabwright::TextRange m_lastReplacement{tabwright::NotFound, 0};
    QTimer m_completionTimer;
};
