/*
 * Decides which text of the inspector's document may be selected and edited, and tracks the one
 * run being edited. The edit start is a document cursor, so it follows text changes, and
 * setEditedStart snapshots the run text that endEditing compares. Selection, change and walking
 * methods read placeholder and field attributes through runs() and ask the hooks which fields are
 * editable or complete. Accepted typing restarts a single-shot completion timer.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorEditingCore.h"

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAttributes.h"

#include <QSet>
#include <QTextDocument>

#include <algorithm>

using namespace tabwright;

using namespace BRTTextViewInspectorAttribute;

namespace {

constexpr int CompletionDelayMs = 500;

bool contains(TextRange outer, TextRange inner)
{
    // Inclusive of both ends: an empty range at the outer end counts as inside.
    return inner.location >= outer.location && inner.end() <= outer.end();
}

QString plainRunText(const QString &raw)
{
    QString text = raw;
    // Paragraph breaks read from a QTextDocument come as U+2029; callers get newlines.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

BRTTextViewInspectorEditingCore::BRTTextViewInspectorEditingCore(QTextDocument &document, Hooks hooks)
    : m_document(document)
    , m_hooks(std::move(hooks))
{
    m_completionTimer.setSingleShot(true);
    m_completionTimer.setInterval(CompletionDelayMs);
    // Using the member timer as the connection context ties the connection's life to the core.
    QObject::connect(&m_completionTimer, &QTimer::timeout, &m_completionTimer, [this] { doCompletion(); });
}

qint64 BRTTextViewInspectorEditingCore::editedStart() const
{
    return m_editCursor.isNull() ? NotFound : qint64(m_editCursor.position());
}

void BRTTextViewInspectorEditingCore::setEditedStart(qint64 start)
{
    // Repeating the current start must not retake the snapshot mid-edit.
    if (start == editedStart())
        return;
    if (start == NotFound) {
        m_editCursor = QTextCursor();
        m_textAtEditStart.clear();
        return;
    }
    m_editCursor = QTextCursor(&m_document);
    m_editCursor.setPosition(int(start));
    // Text typed at the very start of the run joins the run: the run start
    // must not move past it.
    m_editCursor.setKeepPositionOnInsert(true);
    const BRTTextViewInspectorRuns r = runs();
    // Snapshot compared in endEditing to decide whether the run changed.
    m_textAtEditStart = r.text(r.runAt(start));
}

TextRange BRTTextViewInspectorEditingCore::currentEditingCharRange() const
{
    const qint64 start = editedStart();
    if (start == NotFound)
        return {NotFound, 0};
    const BRTTextViewInspectorRuns r = runs();
    if (!r.hasAttributeAt(placeholderProperty(), start))
        return {NotFound, 0};
    return r.runAt(start);
}

BRTTextViewInspectorEditingCore::AllowedSelection
BRTTextViewInspectorEditingCore::allowedSelection(TextRange proposed) const
{
    const BRTTextViewInspectorRuns r = runs();
    const qint64 current = editedStart();
    TextRange probe = proposed;
    if (current != NotFound) {
        const TextRange edited = r.runAt(current);
        if (proposed.length == 0) {
            // A caret at the edited run's end is moved to its start so the probe lands inside the
            // run; e.g. run {10,5} and caret 15 give probe {10,0}.
            probe = {proposed.location == edited.end() ? edited.location : proposed.location, 0};
        } else {
            const qint64 start = std::max(proposed.location, edited.location);
            const qint64 end = std::min(proposed.end(), edited.end());
            // Intersection with the edited run; e.g. proposal {12,6} gives {12,3}, and a disjoint
            // one gives {0,0}.
            probe = start < end ? TextRange{start, end - start} : TextRange{0, 0};
        }
    }

    // The probe must end before the text end and start on a placeholder run that wholly holds it
    // and that the hook calls editable.
    if (probe.end() < r.length() && r.hasAttributeAt(placeholderProperty(), probe.location)) {
        const TextRange run = r.runAt(probe.location);
        if (contains(run, probe) && m_hooks.editableFieldAtIndex && m_hooks.editableFieldAtIndex(run.location)) {
            const QString placeholder = r.valueAt(placeholderProperty(), probe.location).toString();
            TextRange answer = run;
            // The whole run is selected unless it is the run being edited and already holds text
            // other than its placeholder; then the caret stays or the selection is clipped to the
            // run.
            if (r.text(run) != placeholder && run.location == current) {
                if (proposed.length == 0) {
                    answer = proposed;
                } else {
                    const qint64 start = std::max(proposed.location, run.location);
                    const qint64 end = std::min(proposed.end(), run.end());
                    answer = {start, std::max<qint64>(end - start, 0)};
                }
            }
            return {answer, run.location};
        }
    }
    return {{0, 0}, NotFound};
}

TextRange BRTTextViewInspectorEditingCore::validateProposedRange(TextRange proposed, bool updateEditingInfo)
{
    const AllowedSelection allowed = allowedSelection(proposed);
    if (updateEditingInfo)
        setEditedStart(allowed.editedStart);
    return allowed.range;
}

QTextCharFormat BRTTextViewInspectorEditingCore::typingFormat() const
{
    const qint64 start = editedStart();
    if (start == NotFound)
        return {};
    const BRTTextViewInspectorRuns r = runs();
    QTextCharFormat format = r.formatAt(start);
    // Merging the value format makes typed text look like a value, not like the placeholder.
    if (m_hooks.valueFormat && format.hasProperty(placeholderProperty()))
        format.merge(m_hooks.valueFormat(start, placeholderOf(format), false));
    return format;
}

BRTTextViewInspectorEditingCore::Change BRTTextViewInspectorEditingCore::shouldChangeTextInRange(TextRange range,
                                                                                               const QString &text)
{
    if (!m_editableState || !isEditing())
        return Change::Refused;
    const BRTTextViewInspectorRuns r = runs();
    const TextRange edited = r.runAt(editedStart());
    if (!contains(edited, range))
        return Change::Refused;

    QTextCharFormat format = r.formatAt(range.location);
    const TextRange run = r.runAt(range.location);
    // A whole value run is replaced here: empty text restores the placeholder in its look, other
    // text takes the value look; the document is already changed when Replaced is returned.
    if (range == run && format.hasProperty(placeholderProperty())) {
        const QString placeholder = placeholderOf(format);
        const bool showPlaceholder = text.isEmpty();
        if (m_hooks.valueFormat)
            format.merge(m_hooks.valueFormat(range.location, placeholder, showPlaceholder));
        const QString replacement = showPlaceholder ? placeholder : text;
        QTextCursor cursor(&m_document);
        cursor.setPosition(int(run.location));
        cursor.setPosition(int(run.end()), QTextCursor::KeepAnchor);
        cursor.insertText(replacement, format);
        m_lastReplacement = {run.location, replacement.size()};
        stopCompletionTimer();
        return Change::Replaced;
    }
    // Where the caret lands after this change; e.g. range {20,3} with "ab" gives 22, the only
    // caret position that keeps the completion timer running.
    m_nextInsertionIndex = range.location + text.size();
    startCompletionTimer();
    return Change::Allowed;
}

BRTTextViewInspectorEditingCore::EndedEdit BRTTextViewInspectorEditingCore::endEditing()
{
    const qint64 start = editedStart();
    const QString before = m_textAtEditStart;
    // The edit state is cleared first; the local start still locates the run.
    setEditedStart(NotFound);
    EndedEdit ended;
    if (start == NotFound)
        return ended;
    const BRTTextViewInspectorRuns r = runs();
    const QTextCharFormat format = r.formatAt(start);
    if (!format.hasProperty(placeholderProperty()))
        return ended;
    ended.field = fieldOf(format);
    const QString raw = r.text(r.runAt(start));
    ended.text = plainRunText(raw);
    // Compared raw, before the newline conversion, against the snapshot from setEditedStart.
    ended.changed = raw != before;
    return ended;
}

TextRange BRTTextViewInspectorEditingCore::nextRange(int property, qint64 index, bool forward, bool fromRun) const
{
    if (index == NotFound)
        return {0, 0};
    const BRTTextViewInspectorRuns r = runs();
    const qint64 length = r.length();
    const auto inText = [&](qint64 i) { return i >= 0 && i < length; };
    const auto carries = [&](qint64 i) { return inText(i) && r.hasAttributeAt(property, i); };
    const auto beyond = [&](TextRange range) { return forward ? range.end() : range.location - 1; };

    // Steps past the current range in the chosen direction and takes a carrying range found there,
    // else skips one stretch and tries once more; then the same from the first (forward) or last
    // (backward) character; else the start range.
    TextRange first = fromRun ? r.runAt(index) : r.longestRange(property, index);
    if (first.location == NotFound)
        first = {index, 0};
    const qint64 i1 = beyond(first);
    if (carries(i1))
        return r.longestRange(property, i1);
    if (inText(i1)) {
        const qint64 i2 = beyond(r.longestRange(property, i1));
        if (carries(i2))
            return r.longestRange(property, i2);
    }
    const qint64 i3 = forward ? 0 : length - 1;
    if (carries(i3))
        return r.longestRange(property, i3);
    if (inText(i3)) {
        const qint64 i4 = beyond(r.longestRange(property, i3));
        if (carries(i4))
            return r.longestRange(property, i4);
    }
    return first;
}

TextRange BRTTextViewInspectorEditingCore::nextEditableRange(qint64 index, bool forward) const
{
    return nextRange(placeholderProperty(), index, forward, true);
}

TextRange BRTTextViewInspectorEditingCore::nextEditableFieldRange(qint64 index, bool forward) const
{
    // Unlike nextRange, which answers {0,0}, this keeps NotFound for a missing index.
    if (index == NotFound)
        return {NotFound, 0};
    return nextRange(fieldProperty(), index, forward, false);
}

TextRange BRTTextViewInspectorEditingCore::findEditableRange(qint64 index, bool forward) const
{
    QSet<qint64> visited;
    qint64 start = index;
    for (;;) {
        const TextRange range = nextEditableRange(start, forward);
        start = range.location;
        // Without the hook no range is accepted, and the loop ends on the first repeated start.
        if (m_hooks.editableFieldAtIndex && m_hooks.editableFieldAtIndex(start))
            return range;
        // The walk is deterministic: meeting a start twice means a full round.
        if (visited.contains(start))
            return {NotFound, 0};
        visited.insert(start);
    }
}

void BRTTextViewInspectorEditingCore::startCompletionTimer()
{
    const qint64 start = editedStart();
    if (start == NotFound || !m_hooks.completesAtIndex || !m_hooks.completesAtIndex(start))
        return;
    // Restarting resets the interval, so completion comes 500 ms after the last accepted
    // keystroke.
    m_completionTimer.start();
}

void BRTTextViewInspectorEditingCore::stopCompletionTimer()
{
    m_completionTimer.stop();
}

void BRTTextViewInspectorEditingCore::doCompletion()
{
    stopCompletionTimer();
    if (m_hooks.completionDue)
        m_hooks.completionDue();
}

void BRTTextViewInspectorEditingCore::selectionDidChange(TextRange selection)
{
    // Any selection other than a caret exactly where the last typed text ended cancels a pending
    // completion.
    if (!(selection.length == 0 && selection.location == m_nextInsertionIndex))
        stopCompletionTimer();
}
