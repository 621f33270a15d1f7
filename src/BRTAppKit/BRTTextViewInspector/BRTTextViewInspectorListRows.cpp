/*
 * Gives a text view inspector its list rows. The inspector makes one BRTTextViewInspectorListRows
 * on first use and makes it the delegate of each list field it appends. That object hands out add
 * and remove buttons for each row, and their clicks go through the list or its array controller.
 * When a list reports an inserted or removed row, the matching entry is put into or cut out of the
 * document in place, placed by the neighbouring rows or by the previous visible field; where no
 * place is found, the whole text storage is rebuilt. Both delegate callbacks do nothing while the
 * inspector's field editing counter is above zero, and a list's batch signals are forwarded to
 * beginFieldEditing() and endFieldEditing().
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorListRows.h"

#include "tabwright/platform/ArrayController.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspector.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorCompoundField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorListField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorRuns.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewController.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewField.h"

#include <QIcon>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

using namespace tabwright;

namespace {

// Makes a button with no parent, so whoever places it takes it over; with no focus policy a click
// leaves the keyboard where it was.
QToolButton *rowButton(const QString &name, const QString &image)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->resize(16, 18);
    button->move(0, 3);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(QIcon(image));
    button->setIconSize(QSize(12, 12));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

// The whole lines (line ends included) that hold `range`.
TextRange paragraphRange(const QTextDocument &document, TextRange range)
{
    // The last character is end() - 1, but an empty range has none, so its own location picks the
    // block: {location 5, length 0} and {location 5, length 1} both give the line holding position
    // 5.
    const QTextBlock first = document.findBlock(int(range.location));
    const QTextBlock last = document.findBlock(int(std::max<qint64>(range.location, range.end() - 1)));
    const qint64 start = first.position();
    // A block's length counts its line end, so the range reaches the start of the next line; the
    // clamp keeps it off the document's final separator, which characterCount() counts but a
    // cursor cannot select.
    qint64 end = last.position() + last.length();
    end = std::min<qint64>(end, document.characterCount() - 1);
    return {start, end - start};
}

} // namespace

// ---- Inspector operations that work on entries outside a rebuild -----------------

BRTTextViewInspectorListRows &BRTTextViewInspector::listRows()
{
    // Made on first use and kept for the inspector's lifetime.
    if (!m_listRows)
        m_listRows = std::make_unique<BRTTextViewInspectorListRows>(this);
    return *m_listRows;
}

void BRTTextViewInspector::appendFieldEntry(BRTTextViewInspectorField *field)
{
    // A compound field gets no entry of its own, only its sub-fields get entries; any other field
    // goes at the end of the text, with the next visible index.
    if (auto *compound = qobject_cast<BRTTextViewInspectorCompoundField *>(field))
        appendCompoundField(compound);
    else
        insertFieldEntry(field, BRTTextViewInspectorRuns(*document()).length(), m_visibleFieldsArray.size());
}

bool BRTTextViewInspector::appendCompoundField(BRTTextViewInspectorCompoundField *compound)
{
    // Sub-fields hidden under the inspector's editable state are skipped; the rest take editable
    // and enabled flags derived from the compound's own.
    for (BRTTextViewInspectorField *subField : compound->allFields()) {
        if (!subField->shouldBeVisibleWithEditableState(editableState()))
            continue;
        subField->setEditable(subField->shouldBeEditableWithEditableState(compound->isEditable()));
        subField->setEnabled(subField->shouldBeEnabledWithEditableState(compound->isEnabled()));
        // The list's delegate is set before its rows are appended, so later insertions and
        // removals reach listRows(); nested compounds recurse through appendFieldEntry().
        if (auto *list = qobject_cast<BRTTextViewInspectorListField *>(subField))
            listRows().adoptListField(list);
        appendFieldEntry(subField);
    }
    // Called once all visible sub-fields are in the text; the function always returns true.
    compound->hasBecomeVisibleInInspector(this);
    return true;
}

// ---- Row buttons -----------------------------------------------------------------

BRTTextViewInspectorListRows::BRTTextViewInspectorListRows(BRTTextViewInspector *inspector)
    : m_inspector(inspector)
{
}

BRTTextViewInspectorListRows::~BRTTextViewInspectorListRows()
{
    // data() is null for a button already deleted elsewhere, and deleting null does nothing, so
    // each live button is deleted once.
    for (const QList<QPointer<QToolButton>> &buttons : std::as_const(m_buttons))
        for (const QPointer<QToolButton> &button : buttons)
            delete button.data();
}

QToolButton *BRTTextViewInspectorListRows::addButton()
{
    return rowButton(QStringLiteral("addRowButton"), QStringLiteral(":/images/BRTTextViewInspectorAddRow.png"));
}

QToolButton *BRTTextViewInspectorListRows::removeButton()
{
    return rowButton(QStringLiteral("removeRowButton"), QStringLiteral(":/images/BRTTextViewInspectorRemoveRow.png"));
}

void BRTTextViewInspectorListRows::adoptListField(BRTTextViewInspectorListField *list)
{
    // The delegate is set on every call, but the connections are made once per list, tracked by
    // address; the destroyed handler drops the address, so a later list at the same address is
    // connected again.
    list->setDelegate(this);
    if (m_adoptedLists.contains(list))
        return;
    m_adoptedLists.insert(list);
    connect(list, &QObject::destroyed, this, [this, list] { m_adoptedLists.remove(list); });
    // A change of many rows shows with one rebuild.
    connect(list, &BRTTextViewInspectorListField::rowChangesWillBegin, this, [this] { m_inspector->beginFieldEditing(); });
    connect(list, &BRTTextViewInspectorListField::rowChangesDidEnd, this, [this] { m_inspector->endFieldEditing(); });
}

bool BRTTextViewInspectorListRows::shouldDisplayAddButtonForListFieldRowFieldAtRowIndex(
    BRTTextViewInspectorListField *list, BRTTextViewInspectorField *, qsizetype) const
{
    // All three must hold; the row and its index are not consulted.
    return list->canAdd() && list->isEditable() && m_inspector->editableState();
}

bool BRTTextViewInspectorListRows::shouldDisplayRemoveButtonForListFieldRowFieldAtRowIndex(
    BRTTextViewInspectorListField *list, BRTTextViewInspectorField *row, qsizetype index) const
{
    // A row with a value needs the controller's permission, since removing it removes the object;
    // a row without one may go regardless. Row 0 never gets a remove button, so the buttons alone
    // cannot empty a list.
    if (!list->canRemove() && !KeyValue::isNil(row->value()))
        return false;
    if (index == 0 || !list->isEditable())
        return false;
    return m_inspector->editableState();
}

BRTTextViewInspectorListRows::RowButtons BRTTextViewInspectorListRows::rowButtonsForField(BRTTextViewInspectorField *row)
{
    // Rows of anything but a list field get no buttons.
    auto *list = qobject_cast<BRTTextViewInspectorListField *>(row->compoundField());
    if (!list)
        return {};
    // The buttons of an earlier entry of this row go; the row's own end
    // takes the last ones with it.
    for (const QPointer<QToolButton> &old : m_buttons.value(row))
        delete old.data();
    // The key is kept, emptied, so the destroyed connection below is not made a second time for
    // the same row.
    if (m_buttons.contains(row))
        m_buttons[row].clear();
    const qsizetype index = list->indexOfField(row);
    RowButtons buttons;
    // The clicks hold a guarded pointer, so a click after the row is gone does nothing.
    QPointer<BRTTextViewInspectorField> rowPointer(row);
    if (shouldDisplayAddButtonForListFieldRowFieldAtRowIndex(list, row, index)) {
        buttons.add = addButton();
        connect(buttons.add, &QToolButton::clicked, this, [this, rowPointer] {
            if (rowPointer)
                addListRow(rowPointer);
        });
    }
    if (shouldDisplayRemoveButtonForListFieldRowFieldAtRowIndex(list, row, index)) {
        buttons.remove = removeButton();
        connect(buttons.remove, &QToolButton::clicked, this, [this, rowPointer] {
            if (rowPointer)
                removeListRow(rowPointer);
        });
    }
    if (buttons.add || buttons.remove) {
        if (!m_buttons.contains(row)) {
            // Connected only when the row first gets a key; deleteLater() defers the buttons'
            // deletion to the event loop instead of deleting them inside the row's destruction.
            connect(row, &QObject::destroyed, this, [this, row] {
                for (const QPointer<QToolButton> &old : m_buttons.take(row))
                    if (old)
                        old->deleteLater();
            });
        }
        QList<QPointer<QToolButton>> &kept = m_buttons[row];
        // Only the buttons actually made are kept, add before remove.
        for (QToolButton *button : {buttons.add, buttons.remove})
            if (button)
                kept.append(button);
    }
    return buttons;
}

void BRTTextViewInspectorListRows::addListRow(BRTTextViewInspectorField *row)
{
    auto *list = qobject_cast<BRTTextViewInspectorListField *>(row->compoundField());
    if (!list)
        return;
    // Example: a click on the row at index 2 inserts at 3, just after it, with the same label; an
    // empty list inserts at 0.
    const qsizetype index = list->rowCount() == 0 ? 0 : list->indexOfField(row) + 1;
    list->insertRowAtIndexWithLabel(index, row->label());
    m_inspector->jumpToField(list->rowAtIndex(index));
}

void BRTTextViewInspectorListRows::removeListRow(BRTTextViewInspectorField *row)
{
    auto *list = qobject_cast<BRTTextViewInspectorListField *>(row->compoundField());
    if (!list || list->rowCount() == 0)
        return;
    // A row that shows an object goes with it: the controller's removal
    // takes the row out, once. Rows without value have nothing to remove.
    auto *controller = qobject_cast<ArrayController *>(list->observableController());
    if (controller && !KeyValue::isNil(row->value())) {
        // The position counts only rows with a value: with rows [A, blank, B], B at row index 2
        // has arranged position 1.
        const qsizetype position = list->arrangedPositionOfRow(row);
        // A position outside the controller's objects falls through to removing the row from the
        // list.
        if (position >= 0 && position < controller->count()) {
            controller->removeObjectAtArrangedObjectIndex(position);
            return;
        }
    }
    // Rows without a value, rows of a list with no array controller and rows out of range leave
    // the list directly, which tells the delegate.
    list->removeRow(row);
}

// ---- Partial updates -------------------------------------------------------------

void BRTTextViewInspectorListRows::rebuildSoon()
{
    // Rebuilds the inspector's text storage from its fields.
    m_inspector->updateTextFieldStorage();
}

bool BRTTextViewInspectorListRows::insertRow(BRTTextViewInspectorListField *list, BRTTextViewInspectorField *row,
                                             qsizetype index)
{
    const QTextDocument &document = *m_inspector->document();
    QList<BRTTextViewInspectorField *> &visible = m_inspector->m_visibleFieldsArray;
    // One row means the new row is the list's only one, so no sibling marks its place; it goes
    // after the line of the visible field before the list.
    if (list->rowCount() == 1) {
        // Only a list that is the inspector's first top-level field may have no field before it.
        const bool first = !m_inspector->m_fieldsArray.isEmpty() && m_inspector->m_fieldsArray.first() == list;
        if (first) {
            // After the form's leading empty line, never before it.
            return m_inspector->insertFieldAtCharacterIndexVisibleRowIndex(row, std::min<qint64>(1, document.characterCount() - 1), 0);
        }
        BRTTextViewInspectorField *previous = previousVisibleFieldForField(list);
        // No previous visible field (the list follows a compound, or only hidden fields), or a
        // previous field with no characters, gives no place, and the caller rebuilds.
        if (!previous)
            return false;
        const TextRange characters = m_inspector->charRangeOfField(previous);
        if (characters.location == NotFound)
            return false;
        return m_inspector->insertFieldAtCharacterIndexVisibleRowIndex(
            row, paragraphRange(document, characters).end(), visible.indexOf(previous) + 1);
    }
    // Example: inserting at 2 puts the entry at the end of row 1's line, with the visible index
    // just after row 1; row 1 must be in the text and among the visible fields.
    if (index > 0) {
        BRTTextViewInspectorField *before = list->rowAtIndex(index - 1);
        const TextRange characters = m_inspector->charRangeOfField(before);
        if (characters.location == NotFound || !visible.contains(before))
            return false;
        return m_inspector->insertFieldAtCharacterIndexVisibleRowIndex(
            row, paragraphRange(document, characters).end(), visible.indexOf(before) + 1);
    }
    // At index 0 with other rows, the former first row is now at index 1: the entry goes just
    // before its first character and takes its visible index, moving it down.
    BRTTextViewInspectorField *after = list->rowAtIndex(1);
    const TextRange characters = m_inspector->charRangeOfField(after);
    if (characters.location == NotFound || !visible.contains(after))
        return false;
    return m_inspector->insertFieldAtCharacterIndexVisibleRowIndex(row, characters.location, visible.indexOf(after));
}

void BRTTextViewInspectorListRows::listFieldDidInsertRowAtIndex(BRTTextViewInspectorField *listField,
                                                                BRTTextViewInspectorField *row, qsizetype index)
{
    // Outside form mode the row gets no entry here.
    if (m_inspector->fieldEditingCounter() > 0 || m_inspector->displayMode() != BRTTextViewInspector::FormMode)
        return;
    auto *list = qobject_cast<BRTTextViewInspectorListField *>(listField);
    if (!list || !row->shouldBeVisibleWithEditableState(m_inspector->editableState()))
        return;
    // Only view fields get an entry in place; where the rows around give no
    // sound place, the form is built anew.
    if (!qobject_cast<BRTTextViewInspectorViewField *>(row))
        return;
    // Set before the entry is made, as appendCompoundField() does for rows shown with the whole
    // form.
    row->setEditable(row->shouldBeEditableWithEditableState(list->isEditable()));
    row->setEnabled(row->shouldBeEnabledWithEditableState(list->isEnabled()));
    // False means the neighbouring rows gave no place; the rebuilt text storage then shows the
    // row.
    if (!insertRow(list, row, index))
        rebuildSoon();
}

void BRTTextViewInspectorListRows::listFieldDidRemoveRowAtIndex(BRTTextViewInspectorField *, BRTTextViewInspectorField *row,
                                                                qsizetype)
{
    if (m_inspector->fieldEditingCounter() > 0)
        return;
    TextRange range = m_inspector->charRangeOfField(row);
    // A row that never got an entry (hidden, or not a view field) has no characters to cut.
    if (range.location == NotFound)
        return;
    QTextDocument &document = *m_inspector->document();
    // A row that ends its own line takes the whole line, line end included, so no blank line is
    // left behind; otherwise only its own characters go.
    if (row->shouldAppendNewline())
        range = paragraphRange(document, range);
    // The embedded views are collected while the range still holds them, then detached and
    // returned before their characters are deleted.
    const QList<QWidget *> views = m_inspector->viewsInCharacterRange(range);
    QTextCursor cursor(&document);
    // Grouping the deletion in one edit block makes the document treat it as a single change.
    cursor.beginEditBlock();
    for (QWidget *view : views) {
        m_inspector->m_attachedViews.removeAll(view);
        BRTTextViewInspectorViewController::returnView(view);
    }
    m_inspector->m_applyingSelection = true;
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_inspector->m_applyingSelection = false;
    // The row also leaves the visible fields, so later neighbour lookups and visible indexes no
    // longer count it.
    m_inspector->m_visibleFieldsArray.removeAll(row);
    cursor.endEditBlock();
    // Layout and repaint come after the edit block has closed.
    m_inspector->layoutDidChange();
    m_inspector->viewport()->update();
}

BRTTextViewInspectorField *BRTTextViewInspectorListRows::previousVisibleFieldForField(BRTTextViewInspectorField *field) const
{
    // Searches the inspector's top-level fields, descending into compounds.
    return previousVisibleFieldForFieldSearchingFieldArray(field, m_inspector->m_fieldsArray);
}

BRTTextViewInspectorField *BRTTextViewInspectorListRows::previousVisibleFieldForFieldSearchingFieldArray(
    BRTTextViewInspectorField *field, const QList<BRTTextViewInspectorField *> &fields, bool *found) const
{
    // The candidate is the last visible plain field seen before `field` at this level.
    BRTTextViewInspectorField *candidate = nullptr;
    for (BRTTextViewInspectorField *entry : fields) {
        if (entry == field) {
            if (found)
                *found = true;
            // This may be null when `field` is first at its level, or when only hidden fields or a
            // compound come before it.
            return candidate;
        }
        if (auto *compound = qobject_cast<BRTTextViewInspectorCompoundField *>(entry)) {
            // The `inside` flag tells a match inside the compound that has no field before it
            // apart from no match at all; both give a null answer.
            bool inside = false;
            if (BRTTextViewInspectorField *answer =
                    previousVisibleFieldForFieldSearchingFieldArray(field, compound->allFields(), &inside)) {
                if (found)
                    *found = true;
                return answer;
            }
            if (inside) {
                if (found)
                    *found = true;
                return nullptr;
            }
            // A compound in between resets the candidate. Example: for [A visible, C compound, L],
            // L gets null, not A.
            candidate = nullptr;
        } else if (m_inspector->m_visibleFieldsArray.contains(entry)) {
            candidate = entry;
        }
    }
    // Reached only when `field` is not found at this level or below.
    return nullptr;
}
