/*
 * Shows a form of value runs in a QTextEdit and lets the user edit one value at a time. Every
 * cursor change is passed to an editing core that narrows it to an allowed range; leaving the
 * edited value commits it first (commitEditLeftBy). Typing, pasting, deleting and completion all
 * reach the document through typeText, which asks the core and either lets the core rewrite the
 * run, inserts the text itself, or drops it. The m_applyingSelection flag keeps cursor changes
 * made here from being handled again by selectionMoved, and m_layingOut keeps layoutDidChange from
 * re-entering itself. Painting draws a rollover shape under the text, then a grey frame with a
 * cached shadow image around the edited value.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspector.h"

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAttachmentHandler.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTextField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAttributes.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewController.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewTextAttachmentCell.h"
#include "tabwright/platform/Shadow.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

using namespace tabwright;

using namespace BRTTextViewInspectorAttribute;

namespace {

// The raised editor's picture reaches this far past the edited value.
constexpr int ShadowMargin = 15;
// The frame paintEvent draws around the edited value lies 2 pixels outside its line rectangles on
// every side.
constexpr qreal RaisedEditorOutset = 2;

// Keys that only move or extend the cursor; keyPressEvent hands these alone to QTextEdit's own
// handling.
bool isNavigation(QKeyEvent *event)
{
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::MoveToNextChar,       QKeySequence::MoveToPreviousChar,   QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,   QKeySequence::MoveToNextLine,       QKeySequence::MoveToPreviousLine,
        QKeySequence::MoveToNextPage,       QKeySequence::MoveToPreviousPage,   QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,      QKeySequence::MoveToStartOfBlock,   QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument, QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,   QKeySequence::SelectNextWord,       QKeySequence::SelectPreviousWord,
        QKeySequence::SelectNextLine,       QKeySequence::SelectPreviousLine,   QKeySequence::SelectNextPage,
        QKeySequence::SelectPreviousPage,   QKeySequence::SelectStartOfLine,    QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,   QKeySequence::SelectEndOfBlock,     QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,  QKeySequence::SelectAll,
    };
    for (QKeySequence::StandardKey key : keys) {
        if (event->matches(key))
            return true;
    }
    return false;
}

// How a deleting key widens an empty selection.
std::optional<QTextCursor::MoveOperation> deletion(QKeyEvent *event)
{
    // Word and line deletes are tested before plain Backspace, since a word delete such as
    // Ctrl+Backspace also reports Key_Backspace.
    if (event->matches(QKeySequence::DeleteStartOfWord))
        return QTextCursor::StartOfWord;
    if (event->matches(QKeySequence::DeleteEndOfWord))
        return QTextCursor::EndOfWord;
    if (event->matches(QKeySequence::DeleteEndOfLine))
        return QTextCursor::EndOfLine;
    if (event->key() == Qt::Key_Backspace)
        return QTextCursor::PreviousCharacter;
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Delete)
        return QTextCursor::NextCharacter;
    return std::nullopt;
}

TextRange rangeOf(const QTextCursor &cursor)
{
    // The range ignores the cursor's direction: anchor 8 and position 3 give {3, 5}.
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

TextRange intersection(TextRange a, TextRange b)
{
    const qint64 start = std::max(a.location, b.location);
    const qint64 end = std::min(a.end(), b.end());
    // Answers {NotFound, 0} when the ranges do not overlap; {2, 5} and {4, 10} give {4, 3}.
    return start < end ? TextRange{start, end - start} : TextRange{NotFound, 0};
}

} // namespace

void BRTTextViewInspector::setInspectorDelegate(std::shared_ptr<BRTTextViewInspectorDelegate> delegate)
{
    m_inspectorDelegate = std::move(delegate);
}

// ---- Selection -------------------------------------------------------------

TextRange BRTTextViewInspector::selectedRange() const
{
    return rangeOf(textCursor());
}

void BRTTextViewInspector::applySelection(TextRange range)
{
    // Both ends are clamped to the runs' length, so a range {8, 5} in a text of 10 selects 8 to
    // 10.
    const qint64 length = BRTTextViewInspectorRuns(*document()).length();
    QTextCursor cursor(document());
    cursor.setPosition(int(std::clamp<qint64>(range.location, 0, length)));
    cursor.setPosition(int(std::clamp<qint64>(range.end(), 0, length)), QTextCursor::KeepAnchor);
    // The flag makes selectionMoved ignore the cursor change setTextCursor causes; the core is
    // told of the range directly below instead.
    m_applyingSelection = true;
    setTextCursor(cursor);
    m_applyingSelection = false;
    m_core->selectionDidChange(range);
    updateCaret();
    viewport()->update();
}

void BRTTextViewInspector::setSelectedRange(TextRange range)
{
    // A read-only form ignores selections set in code.
    if (!editableState())
        return;
    commitEditLeftBy(range);
    // The owner, told of the commit, may have made the form read-only.
    if (editableState())
        applySelection(m_core->validateProposedRange(range, true));
}

bool BRTTextViewInspector::commitEditLeftBy(TextRange &proposed)
{
    // Only a proposal whose allowed range starts in another edited value, or in none, commits; the
    // proposal is updated in place to follow the commit.
    if (!isEditing() || m_core->allowedSelection(proposed).editedStart == currentEditedStartLocation())
        return false;
    // A selection that moves to another value run, or out of every run,
    // must not leave the typed text behind uncommitted: it would show until
    // the next rebuild and never reach the model. The commit may rewrite the
    // edited run, so a cursor keeps the proposed range in its place.
    QTextCursor tracked(document());
    tracked.setPosition(int(proposed.location));
    tracked.setPosition(int(proposed.end()), QTextCursor::KeepAnchor);
    endEditing();
    // The tracked cursor moves with edits the commit makes before it: if three typed characters
    // before the proposal become one, a proposal at 20 comes back at 18.
    proposed = rangeOf(tracked);
    return true;
}

// Handles cursor changes made by QTextEdit itself (clicks, navigation keys); changes made by
// applySelection or typeText return at once.
void BRTTextViewInspector::selectionMoved()
{
    if (m_applyingSelection)
        return;
    const QTextCursor cursor = textCursor();
    TextRange proposed = rangeOf(cursor);
    if (!editableState()) {
        // A read-only form keeps the cursor collapsed at the start; the test skips reapplying when
        // it already is.
        if (proposed != TextRange{0, 0})
            applySelection({0, 0});
        return;
    }
    const bool committed = commitEditLeftBy(proposed);
    if (!editableState()) {
        applySelection({0, 0}); // the owner made the form read-only on the commit
        return;
    }
    const TextRange allowed = m_core->validateProposedRange(proposed, true);
    // The cursor is reset when the commit moved text or the core narrowed the range; otherwise it
    // already shows the allowed range and only the core and the caret are updated.
    if (committed || allowed != rangeOf(textCursor())) {
        applySelection(allowed);
        return;
    }
    m_core->selectionDidChange(allowed);
    updateCaret();
    viewport()->update();
}

void BRTTextViewInspector::updateCaret()
{
    // A zero-width cursor hides the caret whenever no value is being edited.
    setCursorWidth(isEditing() ? 1 : 0);
}

qint64 BRTTextViewInspector::characterIndexAt(const QPoint &viewportPoint) const
{
    // Adds the scroll offsets to turn a viewport point into a document point for the layout's hit
    // test.
    const QPointF point = QPointF(viewportPoint)
                          + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(point, Qt::FuzzyHit);
    if (position < 0)
        return NotFound;
    // The hit test answers the nearest caret position; the character under
    // the point is the one before it when the point lies left of the caret.
    const QTextBlock block = document()->findBlock(position);
    const QTextLayout *layout = block.layout();
    if (!layout || position == block.position())
        return position;
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    // Clicking the right half of character 4 gives caret position 5, whose x lies right of the
    // point, so 4 is answered; at a block's start there is no earlier character and the position
    // stands.
    if (line.isValid() && point.x() < layout->position().x() + line.cursorToX(position - block.position()))
        return position - 1;
    return position;
}

// ---- Typing ----------------------------------------------------------------

void BRTTextViewInspector::typeText(TextRange range, const QString &text)
{
    using Change = BRTTextViewInspectorEditingCore::Change;
    // Set for the whole change, so cursor moves made by the core's rewrite or by insertText are
    // not handled by selectionMoved; it is cleared before applySelection, which sets it again
    // itself.
    m_applyingSelection = true;
    // Replaced means the core rewrote the run itself, Allowed means the text is inserted here,
    // Refused means the document stays as it was.
    const Change change = m_core->shouldChangeTextInRange(range, text);
    TextRange selection = range;
    if (change == Change::Replaced) {
        const TextRange replaced = m_core->lastReplacement();
        // After a deletion the placeholder is selected again, so the next
        // keystroke replaces it.
        selection = text.isEmpty() ? replaced : TextRange{replaced.end(), 0};
    } else if (change == Change::Allowed) {
        QTextCursor cursor(document());
        cursor.setPosition(int(range.location));
        cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
        cursor.insertText(text, m_core->typingFormat());
        // The caret lands after the inserted text: typing "ab" over {3, 2} leaves it at 5, counted
        // in the same UTF-16 units as document positions.
        selection = {range.location + text.size(), 0};
    }
    m_applyingSelection = false;
    if (change == Change::Refused)
        return;
    // Relayout after every accepted change, so attached controls follow the text that moved.
    layoutDidChange();
    applySelection(selection);
}

void BRTTextViewInspector::deleteRange(TextRange range)
{
    // An empty range is never sent to the core, so a delete that widened to nothing changes
    // nothing.
    if (range.length > 0)
        typeText(range, QString());
}

QString BRTTextViewInspector::pastedText(const QString &text) const
{
    // New lines are kept only when the active field is a text field that allows them.
    const auto *field = qobject_cast<const BRTTextViewInspectorTextField *>(activeField());
    const bool newLines = field && field->supportNewLine();
    QString result = text;
    // A Windows break is made one character first, so it becomes one space or one line separator
    // rather than two.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only line breaks change: a paragraph break would split the form.
    // Everything else (tabs, control characters) is the value as pasted.
    for (QChar &c : result) {
        // "a\r\nb" becomes "a b" in a one-line field and "a", a line separator, "b" in a field
        // that takes new lines.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator
            || c == QChar::LineSeparator)
            c = newLines ? QChar(QChar::LineSeparator) : QChar(QLatin1Char(' '));
    }
    return result;
}

void BRTTextViewInspector::cutSelection()
{
    // Copy runs before the delete, so the clipboard holds the text even if the core refuses the
    // deletion.
    if (selectedRange().length == 0)
        return;
    copy();
    deleteRange(selectedRange());
}

void BRTTextViewInspector::pasteClipboard()
{
    if (const QMimeData *data = QApplication::clipboard()->mimeData())
        insertFromMimeData(data);
}

bool BRTTextViewInspector::canInsertFromMimeData(const QMimeData *source) const
{
    // Pasting needs an editable form, a value being edited and text on the source.
    return editableState() && isEditing() && source->hasText();
}

void BRTTextViewInspector::insertFromMimeData(const QMimeData *source)
{
    if (!canInsertFromMimeData(source))
        return;
    typeText(selectedRange(), pastedText(source->text()));
}

QMimeData *BRTTextViewInspector::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    QString text = textCursor().selectedText();
    // QTextCursor reports block breaks as paragraph separators; both separators become "\n" and
    // the attachment placeholders are dropped, so copied text holds no control characters.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.remove(QChar::ObjectReplacementCharacter);
    data->setText(text);
    return data;
}

void BRTTextViewInspector::keyPressEvent(QKeyEvent *event)
{
    if (m_completer && m_completer->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            event->ignore(); // the completer's own keys
            return;
        default:
            break;
        }
    }
    // Copy is tested before the editable check, so a read-only form can still be copied from.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (!editableState()) {
        event->ignore();
        return;
    }
    // Shift does not count against plain, so capital letters still type.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (event->matches(QKeySequence::Cut)) {
        cutSelection();
    } else if (event->matches(QKeySequence::Paste)) {
        pasteClipboard();
    } else if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        // Undo is off: a value reaches the model at the end of each edit.
    } else if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier))) {
        insertBacktab();
    } else if (event->key() == Qt::Key_Tab && plain) {
        insertTab();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        insertNewline();
    } else if (const auto move = deletion(event)) {
        TextRange range = selectedRange();
        // An empty selection is widened by the key's move: Backspace with the caret at 7 deletes
        // {6, 1}.
        if (range.length == 0) {
            QTextCursor cursor = textCursor();
            cursor.movePosition(*move, QTextCursor::KeepAnchor);
            range = rangeOf(cursor);
            // Word and line deletes stop at the edges of the edited value.
            const TextRange edited = currentEditingCharRange();
            // Only widenings of more than one character are clipped: with an edited value {10, 5},
            // a word delete from 12 back to 4 gives {4, 8} and deletes {10, 2}; a range with no
            // overlap is left as it is.
            if (edited.location != NotFound && range.length > 1) {
                const TextRange inside = intersection(range, edited);
                range = inside.location == NotFound ? range : inside;
            }
        }
        deleteRange(range);
    } else if (isNavigation(event)) {
        QTextEdit::keyPressEvent(event); // moves the cursor only; selectionMoved() checks it
    } else if (!event->text().isEmpty() && plain && event->text().at(0).isPrint()) {
        typeText(selectedRange(), event->text());
    } else {
        event->ignore();
    }
}

void BRTTextViewInspector::inputMethodEvent(QInputMethodEvent *event)
{
    if (!editableState() || !isEditing()) {
        event->ignore();
        return;
    }
    if (!event->commitString().isEmpty()) {
        TextRange range = selectedRange();
        // The replacement is relative to the caret: position 12 with replacementStart -2 and
        // length 2 replaces {10, 2}.
        if (event->replacementLength() > 0)
            range = {textCursor().position() + event->replacementStart(), event->replacementLength()};
        // Committed text is filtered like pasted text, so line breaks follow the field's rule.
        typeText(range, pastedText(event->commitString()));
    }
    // The preedit text is only shown, never stored: the base class may have it.
    QInputMethodEvent preedit(event->preeditString(), event->attributes());
    QTextEdit::inputMethodEvent(&preedit);
}

void BRTTextViewInspector::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    // The items follow the same rules as the keys: copy also in a read-only form, cut, paste and
    // select all only while a value is edited.
    const bool editing = editableState() && isEditing();
    const bool selected = selectedRange().length > 0;
    menu.addAction(tr("Cu&t"), this, [this] { cutSelection(); })->setEnabled(editing && selected);
    menu.addAction(tr("&Copy"), this, [this] { copy(); })->setEnabled(selected);
    menu.addAction(tr("&Paste"), this, [this] { pasteClipboard(); })
        ->setEnabled(editing && QApplication::clipboard()->mimeData()
                     && QApplication::clipboard()->mimeData()->hasText());
    menu.addSeparator();
    menu.addAction(tr("Select All"), this, [this] {
        // Select All goes through setSelectedRange, so the core narrows it to what may be
        // selected.
        setSelectedRange({0, BRTTextViewInspectorRuns(*document()).length()});
    })->setEnabled(editing);
    menu.exec(event->globalPos());
}

bool BRTTextViewInspector::focusNextPrevChild(bool next)
{
    // In an editable form Tab moves between fields (keyPressEvent).
    if (editableState())
        return false;
    return QWidget::focusNextPrevChild(next);
}

void BRTTextViewInspector::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    viewport()->update();
}

void BRTTextViewInspector::focusOutEvent(QFocusEvent *event)
{
    // A pop-up (the completer, a menu) or another window taking the keyboard
    // does not end the edit.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        endEditing();
    QTextEdit::focusOutEvent(event);
    viewport()->update();
}

void BRTTextViewInspector::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    // Activation changes repaint, since the frame's shadow is drawn only while the window is
    // active.
    if (event->type() == QEvent::ActivationChange)
        viewport()->update();
}

// ---- Completion --------------------------------------------------------------

void BRTTextViewInspector::doCompletionRequest()
{
    // Completion works only at a bare caret inside an edited value.
    const TextRange edited = currentEditingCharRange();
    const TextRange selection = selectedRange();
    if (edited.location == NotFound || selection.length != 0)
        return;
    // The partial word: back from the caret to a space or the value's start.
    const BRTTextViewInspectorRuns runs(*document());
    qint64 start = selection.location;
    // A value "big red" starting at 10 with the caret at 17 walks back to 14, giving the partial
    // word {14, 3}.
    while (start > edited.location && !runs.text().at(start - 1).isSpace())
        --start;
    const TextRange partial{start, selection.location - start};
    qint64 index = -1;
    const QStringList completions = completionsForPartialWordRangeIndexOfSelectedItem(partial, &index);
    if (completions.isEmpty())
        return;
    // The completer and its model are made once, on the first request that has completions; the
    // activated handler replaces whatever range the latest request stored.
    if (!m_completer) {
        m_completionModel = new QStringListModel(this);
        m_completer = new QCompleter(m_completionModel, this);
        m_completer->setWidget(this);
        m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        connect(m_completer, qOverload<const QString &>(&QCompleter::activated), this,
                [this](const QString &completion) { typeText(m_completionRange, pastedText(completion)); });
    }
    m_completionRange = partial;
    m_completionModel->setStringList(completions);
    QRect rect = cursorRect();
    // The popup opens under the caret, 200 pixels wide.
    rect.setWidth(200);
    m_completer->complete(rect);
    // The core's preferred item is selected only when its index lies within the list.
    if (index >= 0 && index < completions.size())
        m_completer->popup()->setCurrentIndex(m_completionModel->index(int(index)));
}

// ---- Layout ------------------------------------------------------------------

void BRTTextViewInspector::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    layoutDidChange();
}

void BRTTextViewInspector::scrollContentsBy(int dx, int dy)
{
    QTextEdit::scrollContentsBy(dx, dy);
    // Attached controls are child widgets placed in viewport coordinates, so every scroll moves
    // them again.
    placeAttachedViews();
}

void BRTTextViewInspector::layoutDidChange()
{
    // The guard stops a resize caused while fitting from starting another layout pass inside this
    // one.
    if (m_layingOut)
        return;
    m_layingOut = true;
    // Fitting can show or hide the scroll bar, which changes the width again.
    for (int pass = 0; pass < 3 && m_fittedViewportWidth != viewport()->width(); ++pass)
        fitFollowingViewWidths();
    applyTypesetterRules();
    placeAttachedViews();
    m_layingOut = false;
}

void BRTTextViewInspector::fitFollowingViewWidths()
{
    // Controls are sized when their entry is built, which may be before the
    // inspector is shown or while it has another width. The text stays as
    // it is: only the attachments whose control changed width are laid out
    // again, so an edit in progress goes on untouched.
    m_fittedViewportWidth = viewport()->width();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            auto *cell = dynamic_cast<BRTTextViewInspectorFieldTextAttachmentCell *>(cellOf(fragment.charFormat()));
            auto *field = cell ? qobject_cast<BRTTextViewInspectorField *>(cell->field()) : nullptr;
            QWidget *view = cell ? cell->view() : nullptr;
            if (!field || !view)
                continue;
            const int width = followingViewWidth(field);
            // A negative answer, or a width the control already has, leaves that control alone.
            if (width < 0 || width == view->width())
                continue;
            view->resize(width, view->height());
            // Only this attachment's fragment is marked for relayout; the rest of the text keeps
            // its layout.
            document()->markContentsDirty(fragment.position(), fragment.length());
        }
    }
}

void BRTTextViewInspector::placeAttachedViews()
{
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const qreal padding = document()->documentMargin();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            auto *cell = cellOf(fragment.charFormat());
            if (!cell || !cell->view())
                continue;
            const int inBlock = fragment.position() - block.position();
            const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
            if (!line.isValid())
                continue;
            // The attachment's origin is its character's x on the line and the line's baseline
            // (top plus ascent).
            const QPointF origin = layout->position() + QPointF(line.cursorToX(inBlock), line.y() + line.ascent());
            const QSizeF size = cell->cellSize();
            const QRectF frame = cell->cellFrame(QRectF(0, 0, size.width(), size.height()), line.height());
            QWidget *view = cell->view();
            // Document coordinates minus the scroll offsets give the control's place in the
            // viewport.
            view->move((cell->viewOrigin(origin, frame, padding) - scroll).toPoint());
            view->setCursor(Qt::ArrowCursor);
            view->show();
        }
    }
}

QList<QRectF> BRTTextViewInspector::lineRectsForRange(TextRange range) const
{
    QList<QRectF> rects;
    // A range of NotFound gives no rectangles.
    if (range.location == NotFound)
        return rects;
    // Starts at the block holding the range's start and stops at the first block beginning past
    // its end.
    for (QTextBlock block = document()->findBlock(int(range.location)); block.isValid() && block.position() < range.end();
         block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qint64 lineStart = block.position() + line.textStart();
            const qint64 lineEnd = lineStart + line.textLength();
            const qint64 start = std::max(range.location, lineStart);
            const qint64 end = std::min(range.end(), lineEnd);
            if (start >= end)
                continue;
            const qreal x1 = line.cursorToX(int(start - block.position()));
            const qreal x2 = line.cursorToX(int(end - block.position()));
            // Taking the smaller x and the absolute width keeps the rectangle right where x2 lies
            // left of x1, as on a right-to-left line.
            rects.append(QRectF(layout->position() + QPointF(std::min(x1, x2), line.y()),
                                QSizeF(std::abs(x2 - x1), line.height())));
        }
    }
    return rects;
}

// ---- Drawing -----------------------------------------------------------------

void BRTTextViewInspector::calcSelectedRect()
{
    const TextRange edited = currentEditingCharRange();
    // With no value being edited the rectangle is null and paintEvent draws no frame.
    if (edited.location == NotFound) {
        m_selectedRect = QRectF();
        return;
    }
    const QList<QRectF> rects = lineRectsForRange(edited);
    QRectF united;
    for (const QRectF &rect : rects)
        united = united.isNull() ? rect : united.united(rect);
    const BRTTextViewInspectorRuns runs(*document());
    if (!rects.isEmpty() && edited.length > 0 && runs.text().at(edited.end() - 1) == QChar::LineSeparator) {
        // The empty line after a trailing line separator belongs to the value.
        const QRectF &first = rects.first();
        const QRectF &last = rects.last();
        // An extra line, as tall as the first, is added below the last one: with rects at y 0 and
        // 20, each 20 high, the frame reaches down to 60.
        united = united.united(QRectF(first.x(), last.y() + first.height(), last.width(), last.height()));
    }
    m_selectedRect = united;
}

QImage BRTTextViewInspector::shadowImageAroundPath(const QPainterPath &path) const
{
    const QRectF bounds = path.boundingRect().toAlignedRect();
    const bool raised = hasFocus() && window()->isActiveWindow();
    // The key holds the size, the raised state and the path's element count; the frame always
    // starts at the same corner, so its position need not be in the key.
    const QString key = QStringLiteral("%1x%2/%3/%4").arg(bounds.width()).arg(bounds.height()).arg(raised).arg(path.elementCount());
    if (key == m_shadowImageKey) // the caret blinks: most paints draw the same frame
        return m_shadowImage;
    // The image is ShadowMargin larger on every side to leave room for the shadow: bounds of 100
    // by 22 give 130 by 52.
    QImage image(QSize(int(bounds.width()) + 2 * ShadowMargin, int(bounds.height()) + 2 * ShadowMargin),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(ShadowMargin - bounds.x(), ShadowMargin - bounds.y());
    if (raised) {
        // Only a focused inspector in the active window draws the shadow.
        static const ::Shadow shadow(QColor(0, 0, 0, 85), QPointF(0, -4.479167), 5.520833);
        painter.save();
        shadow.drawWithShadow(painter, bounds.adjusted(-1, -1, 1, 1),
                              [&](QPainter &p) { p.fillPath(path, Qt::white); });
        painter.restore();
    }
    painter.save();
    // Clearing inside the path takes the shadow's white fill away again, so the text beneath shows
    // through and only the shadow outside and the grey border remain.
    painter.setClipPath(path);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(bounds, Qt::transparent);
    painter.restore();
    const float grey = 0.6f;
    QPen pen(QColor::fromRgbF(grey, grey, grey, 1.0f));
    pen.setWidthF(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.end();
    m_shadowImageKey = key;
    m_shadowImage = image;
    return image;
}

QPainterPath BRTTextViewInspector::rolloverForCharacterRange(TextRange range) const
{
    const QList<QRectF> rects = lineRectsForRange(range);
    QRectF bounds;
    for (const QRectF &rect : rects)
        bounds = bounds.isNull() ? rect : bounds.united(rect);
    QPainterPath path;
    if (bounds.isNull())
        return path;
    // Half the height as radius makes a pill shape whose round ends reach past the lines' bounds;
    // a height of 20 adds a 10-pixel cap on each side.
    const qreal radius = bounds.height() * 0.5;
    path.moveTo(bounds.left(), bounds.top());
    path.arcTo(QRectF(bounds.left() - radius, bounds.top(), 2 * radius, 2 * radius), 90, 180);
    path.lineTo(bounds.right(), bounds.bottom());
    path.arcTo(QRectF(bounds.right() - radius, bounds.top(), 2 * radius, 2 * radius), 270, 180);
    path.closeSubpath();
    return path;
}

void BRTTextViewInspector::setRollover(const QPainterPath &path)
{
    // Each new rollover repaints the viewport at once.
    m_rollover = path;
    viewport()->update();
}

QTextCharFormat BRTTextViewInspector::rolloverAttributes()
{
    // A single format built on first use and returned by value after that.
    static const QTextCharFormat attributes = [] {
        QTextCharFormat format;
        format.setForeground(Qt::white);
        return format;
    }();
    return attributes;
}

void BRTTextViewInspector::paintEvent(QPaintEvent *event)
{
    calcSelectedRect();
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The rollover is filled before the base class paints, so the text is drawn over it.
    if (!m_rollover.isEmpty()) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(m_rollover.translated(-scroll), QColor(0x80, 0x80, 0x80));
    }
    QTextEdit::paintEvent(event);
    // The frame is drawn after the text, on top of it.
    if (m_selectedRect.isNull())
        return;
    const QRectF r = m_selectedRect.adjusted(-RaisedEditorOutset, -RaisedEditorOutset, RaisedEditorOutset,
                                             RaisedEditorOutset)
                         .translated(-scroll);
    // Rounding to whole pixels keeps the image size the same from paint to paint, so the cache key
    // matches; a width of 103.4 becomes 103.
    const qreal w = std::floor(r.width() + 0.5);
    const qreal h = std::floor(r.height() + 0.5);
    QPainterPath frame;
    // Half a pixel in, so the one-pixel frame covers whole pixels.
    frame.addRect(QRectF(0.5, 0.5, w - 1, h - 1));
    const QImage image = shadowImageAroundPath(frame);
    QPainter painter(viewport());
    // The image is moved back by ShadowMargin, so the frame inside it lands on the rounded corner
    // of r.
    painter.drawImage(QPointF(std::round(r.x()) - ShadowMargin, std::round(r.y()) - ShadowMargin), image);
}
