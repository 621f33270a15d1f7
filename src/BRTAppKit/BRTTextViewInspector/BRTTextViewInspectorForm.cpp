// The inspector's form: set-up, display modes, the field list, the text
// written for each field, committing edits, moving between fields and the
// minimum-height and inset rules applied after layout.
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspector.h"

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAttachmentHandler.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAttributes.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorCompoundField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorListField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTextField.h"
#include "tabwright/BRTAppKit/BRTPopUpButton/BRTPopUpButton.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewController.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewTextAttachmentCell.h"
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTBinding.h"
#include "tabwright/platform/KeyValueValues.h"
#include "tabwright/platform/StringsTable.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCompleter>
#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include <cmath>

using namespace tabwright;

using namespace BRTTextViewInspectorAttribute;

namespace {

// Name of the strings table that holds the localized texts for several values and no selection.
const QString Table = QStringLiteral("BRTTextViewInspector");
// A pixel size, not a point size: systemFont passes it to setPixelSize. Labels and values use it
// unless a text field overrides the value size.
constexpr qreal FontSize = 11;
// Bottom margin of every entry block, and the base that applyTypesetterRules subtracts from a top
// margin to find the extra room it added.
constexpr qreal ParagraphSpacing = 7;

// Shared by every inspector in the process and set through setMinFieldLabelWidth; zero means no
// floor on the label column width.
float s_minFieldLabelWidth = 0;

// Starts from the application font so the family follows the platform; the size is truncated to
// whole pixels, so 11.5 would become 11.
QFont systemFont(qreal pixelSize, bool bold = false)
{
    QFont font = QApplication::font();
    font.setPixelSize(int(pixelSize));
    font.setBold(bold);
    return font;
}

const QColor &darkGrey()
{
    static const QColor colour = QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3);
    return colour;
}

const QColor &grey()
{
    static const QColor colour = QColor::fromRgbF(0.5, 0.5, 0.5);
    return colour;
}

// Takes the format by value, so the caller's format is untouched. The field property is what lets
// fieldAtIndex and charRangeOfField map any character of an entry back to its field.
QTextCharFormat withField(QTextCharFormat format, BRTTextViewInspectorField *field)
{
    format.setProperty(fieldProperty(), fieldValue(field));
    return format;
}

} // namespace

BRTTextViewInspector::BRTTextViewInspector(QWidget *parent)
    : QTextEdit(parent)
{
    // The hooks let the editing core ask about fields without knowing their types; they capture
    // this, which holds because the core is a member and dies with the inspector.
    BRTTextViewInspectorEditingCore::Hooks hooks;
    hooks.editableFieldAtIndex = [this](qint64 index) { return editableFieldAtIndexField(index); };
    // While the placeholder shows, the value is grey; once text is typed it is black. Both carry
    // the placeholder property, so the value run stays findable.
    hooks.valueFormat = [this](qint64 index, const QString &placeholder, bool showsPlaceholder) {
        const BRTTextViewInspectorField *field = fieldAtIndex(index);
        return showsPlaceholder ? placeholderValueAttributesWithValueForTextField(placeholder, field)
                                : typingAttributesForPlaceholderValueForTextField(placeholder, field);
    };
    // No field means no completion; any non-text field counts as completing, and a text field only
    // when it supports completion.
    hooks.completesAtIndex = [this](qint64 index) {
        const BRTTextViewInspectorField *field = fieldAtIndex(index);
        if (!field)
            return false;
        const auto *textField = qobject_cast<const BRTTextViewInspectorTextField *>(field);
        return !textField || textField->supportTextCompletion();
    };
    hooks.completionDue = [this] { doCompletionRequest(); };
    m_core = std::make_unique<BRTTextViewInspectorEditingCore>(*document(), std::move(hooks));

    // What an inspector woken from an interface file gets, for one made in
    // code too: the layout hooks, no undo, plain text only.
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setAcceptDrops(false);
    setTabChangesFocus(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setMouseTracking(true);
    // This margin is also the line padding that followingViewWidth subtracts on each side.
    document()->setDocumentMargin(5);
    m_attachmentHandler = new BRTTextViewInspectorAttachmentHandler(this);
    // Characters with this object type are measured and drawn by the attachment handler, which is
    // how attached controls get room in the text.
    document()->documentLayout()->registerHandler(AttachmentObjectType, m_attachmentHandler);
    // Both caret moves and selection changes go to the same slot.
    connect(this, &QTextEdit::cursorPositionChanged, this, &BRTTextViewInspector::selectionMoved);
    connect(this, &QTextEdit::selectionChanged, this, &BRTTextViewInspector::selectionMoved);
    // Starts the document in the same state a rebuild starts from: one line end with default
    // formats.
    removeSubviewsAndEmptyTextStorage();
    updateCaret();
}

BRTTextViewInspector::~BRTTextViewInspector()
{
    // Stopped first so a pending completion cannot call doCompletionRequest while the inspector is
    // being torn down.
    m_core->stopCompletionTimer();
    // Attached controls belong to their fields and the shared views to the
    // process: none may die with the viewport.
    for (const QPointer<QWidget> &view : std::as_const(m_attachedViews)) {
        // Only views still parented to the viewport are returned; one already moved elsewhere is
        // left to its new parent.
        if (view && view->parentWidget() == viewport())
            BRTTextViewInspectorViewController::returnView(view);
    }
    BRTTextViewInspectorViewController::returnView(m_sharedView);
    for (BRTTextViewInspectorField *field : std::as_const(m_fieldsArray)) {
        // A field that now points at another inspector keeps that link; only links to this one are
        // cleared.
        if (field && field->textViewInspector() == static_cast<QObject *>(this))
            field->setTextViewInspector(nullptr);
    }
}

BRTTextViewInspectorField *BRTTextViewInspector::fieldToEdit() const
{
    // Null when nothing is pending or the object is not a field; recreateFieldTextStorage consumes
    // this to put the keyboard back after a rebuild.
    return qobject_cast<BRTTextViewInspectorField *>(m_fieldToEdit.data());
}

void BRTTextViewInspector::setMinFieldLabelWidth(float width)
{
    // Affects every inspector, each at its next recalcMaxLabelWidth; nothing is rebuilt here.
    s_minFieldLabelWidth = width;
}

// ---- Attributes ----------------------------------------------------------------

QTextCharFormat BRTTextViewInspector::labelAttributes()
{
    // Built once per process. The label property, set with an empty string, marks label characters
    // so they can be told apart from value characters.
    static const QTextCharFormat attributes = [] {
        QTextCharFormat format;
        format.setFont(systemFont(FontSize, true));
        format.setForeground(darkGrey());
        format.setProperty(labelProperty(), QString());
        return format;
    }();
    return attributes;
}

namespace {

// The override applies only when positive, so 0 or -1 keeps the 11-pixel size. The placeholder
// property is set only for a valid variant; it marks the value run that updateDisplayOfTextField
// and jumpToField look for.
QTextCharFormat valueAttributes(const QVariant &placeholder, const BRTTextViewInspectorField *field, const QColor &colour)
{
    qreal size = FontSize;
    if (const auto *textField = qobject_cast<const BRTTextViewInspectorTextField *>(field)) {
        if (textField->overrideFontSizeWithPointSize() > 0)
            size = textField->overrideFontSizeWithPointSize();
    }
    QTextCharFormat format;
    format.setFont(systemFont(size));
    format.setForeground(colour);
    if (placeholder.isValid())
        format.setProperty(placeholderProperty(), placeholder.toString());
    return format;
}

} // namespace

QTextCharFormat BRTTextViewInspector::placeholderValueAttributesWithValueForTextField(
    const QVariant &value, const BRTTextViewInspectorField *field) const
{
    return valueAttributes(value, field, grey());
}

QTextCharFormat BRTTextViewInspector::typingAttributesForPlaceholderValueForTextField(
    const QVariant &placeholder, const BRTTextViewInspectorField *field) const
{
    return valueAttributes(placeholder, field, Qt::black);
}

QTextCharFormat BRTTextViewInspector::replacementStringAttributes()
{
    // Carries no field or placeholder property; insertFieldEntry adds the field when it writes the
    // replacement string.
    static const QTextCharFormat attributes = [] {
        QTextCharFormat format;
        format.setFont(systemFont(FontSize));
        format.setForeground(Qt::black);
        return format;
    }();
    return attributes;
}

QTextBlockFormat BRTTextViewInspector::tabStopAttributes() const
{
    QTextBlockFormat format;
    // An entry is written as tab, label, tab, value. The first stop right-aligns labels 10 pixels
    // before the value column, the second starts the value: with a label width of 120, labels end
    // at 110 and values begin at 120.
    format.setTabPositions({QTextOption::Tab(m_maxLabelWidth - 10, QTextOption::RightTab),
                            QTextOption::Tab(m_maxLabelWidth, QTextOption::LeftTab)});
    format.setBottomMargin(ParagraphSpacing);
    // A hanging indent: wrapped value lines start in the value column.
    format.setLeftMargin(m_maxLabelWidth);
    format.setTextIndent(-m_maxLabelWidth);
    // Zero top margin is the baseline applyTypesetterRules measures its extra room against.
    format.setTopMargin(0);
    return format;
}

// ---- Display -------------------------------------------------------------------

void BRTTextViewInspector::setDisplaymode(qint32 mode)
{
    // Setting the current mode again does nothing, so it never triggers a needless rebuild.
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    // Form mode rebuilds the text; recreateFieldTextStorage itself also forces form mode.
    if (mode == FormMode) {
        recreateFieldTextStorage();
        return;
    }
    // The edit is committed before the text holding it is removed.
    if (isEditing())
        endEditing();
    removeSubviewsAndEmptyTextStorage();
    if (mode == NoSelectionMode)
        showSharedView(BRTTextViewInspectorViewController::noSelectionView());
    else if (mode == MultipleSelectionMode)
        showSharedView(BRTTextViewInspectorViewController::multipleSelectionView());
}

void BRTTextViewInspector::showSharedView(QWidget *view)
{
    if (!view)
        return;
    // Centring example: a 300×200 inspector and a 100×40 view give x 100 and y 80; with the
    // viewport at (1, 1) the view moves to (99, 79). Odd halves are truncated toward zero.
    const float x = float((width() - view->width()) * 0.5);
    const float y = float((height() - view->height()) * 0.5);
    view->setParent(viewport());
    // Centred in the inspector's frame, whose origin the viewport shares up
    // to the frame width.
    view->move(QPoint(int(std::trunc(x)), int(std::trunc(y))) - viewport()->pos());
    view->show();
    m_sharedView = view;
}

void BRTTextViewInspector::allFieldsShouldShowNoSelection(bool flag)
{
    // The same flag again causes no rebuild.
    if (flag == m_showNoSelection)
        return;
    m_showNoSelection = flag;
    recreateFieldTextStorage();
}

void BRTTextViewInspector::updateTextFieldStorage()
{
    // A positive counter means a batch of field changes is open; endFieldEditing rebuilds once
    // when it closes.
    if (m_fieldEditingCounter <= 0)
        recreateFieldTextStorage();
}

void BRTTextViewInspector::beginFieldEditing()
{
    ++m_fieldEditingCounter;
}

void BRTTextViewInspector::endFieldEditing()
{
    // Nested pairs rebuild only at the outermost end: two begins give 2, the first end leaves 1
    // without a rebuild, the second sets 0 and rebuilds. An end without a begin also rebuilds and
    // leaves 0, never a negative count.
    if (m_fieldEditingCounter > 1) {
        --m_fieldEditingCounter;
        return;
    }
    m_fieldEditingCounter = 0;
    recreateFieldTextStorage();
}

void BRTTextViewInspector::removeSubviewsAndEmptyTextStorage()
{
    for (const QPointer<QWidget> &view : std::as_const(m_attachedViews)) {
        if (view && view->parentWidget() == viewport())
            BRTTextViewInspectorViewController::returnView(view);
    }
    m_attachedViews.clear();
    if (m_sharedView && m_sharedView->parentWidget() == viewport())
        BRTTextViewInspectorViewController::returnView(m_sharedView);
    m_sharedView = nullptr;

    // Marks the edits below as the inspector's own while they run.
    m_applyingSelection = true;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // The surviving empty block is reset to default formats and one line end is added, so no
    // label, field or cell property survives into the next build.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.endEditBlock();
    // The caret goes back to the start of the new, almost empty text.
    setTextCursor(QTextCursor(document()));
    m_applyingSelection = false;
    // The cells go after the text that pointed at them.
    m_cells.clear();
}

void BRTTextViewInspector::recreateFieldTextStorage()
{
    // A rebuild while a field is edited commits it first and puts the
    // keyboard back into the same field afterwards.
    if (isEditing()) {
        // Taken before endEditing, because afterwards no edit is current. A target already
        // pending, for example from a read-only click, takes precedence over the edited field.
        BRTTextViewInspectorField *edited = activeField();
        endEditing();
        if (!m_fieldToEdit)
            m_fieldToEdit = edited;
    }
    // So a rebuild called while showing a shared view switches back to the form.
    if (m_displayMode != FormMode)
        m_displayMode = FormMode;
    // Recalculated before any entry is written, so the tab stops merged below match the current
    // labels.
    recalcMaxLabelWidth();

    QTextCursor batch(document());
    // Groups the whole rebuild into one edit of the document.
    batch.beginEditBlock();
    m_visibleFieldsArray.clear();
    removeSubviewsAndEmptyTextStorage();
    for (BRTTextViewInspectorField *field : std::as_const(m_fieldsArray)) {
        // Hidden fields get no text and stay out of m_visibleFieldsArray; visible ones are enabled
        // by the same editable state.
        if (!field->shouldBeVisibleWithEditableState(editableState()))
            continue;
        field->setEnabled(field->shouldBeEnabledWithEditableState(editableState()));
        appendFieldEntry(field);
    }
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    // Entries written during a rebuild set no block format, so the tab stops and hanging indent
    // are merged over every block here.
    all.mergeBlockFormat(tabStopAttributes());
    batch.endEditBlock();
    layoutDidChange();

    // Cleared before the jump so the pending target is consumed once, even if the jump leads to
    // another rebuild.
    if (BRTTextViewInspectorField *field = fieldToEdit()) {
        m_fieldToEdit = nullptr;
        jumpToField(field);
    }
    viewport()->update();
}

void BRTTextViewInspector::recalcMaxLabelWidth()
{
    // Example: a widest label of 80 pixels gives 90, plus 10 gives 100; a floor of 120 raises it
    // to 120. Labels with a null string are skipped; hidden labels still count.
    const QFontMetricsF metrics(labelAttributes().font());
    qreal width = 0;
    for (const BRTTextViewInspectorField *field : std::as_const(m_fieldsArray)) {
        if (field->label() && !field->label()->label().isNull())
            width = std::max(width, metrics.horizontalAdvance(field->label()->label()) + 10);
    }
    qreal result = std::trunc(float(width + 10));
    if (s_minFieldLabelWidth > result)
        result = s_minFieldLabelWidth;
    m_maxLabelWidth = result;
}

// ---- Entries -------------------------------------------------------------------

namespace {

// Writes an entry's text from a position on.
class EntryWriter
{
public:
    // Each insertion advances the cursor, so position() is always the end of what has been
    // written.
    EntryWriter(QTextDocument *document, qint64 position)
        : m_cursor(document)
    {
        m_cursor.setPosition(int(position));
    }
    void text(const QString &text, const QTextCharFormat &format) { m_cursor.insertText(text, format); }
    // The new block starts with default formats, so the next entry does not inherit this entry's
    // field property.
    void lineEnd() { m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat()); }
    qint64 position() const { return m_cursor.position(); }
    QTextCursor &cursor() { return m_cursor; }

private:
    QTextCursor m_cursor;
};

} // namespace

bool BRTTextViewInspector::appendTextField(BRTTextViewInspectorTextField *field)
{
    // Writes at the end of the text as the last visible row. Unlike the view variant it merges no
    // tab stops and reports no layout change itself.
    insertFieldEntry(field, BRTTextViewInspectorRuns(*document()).length(), m_visibleFieldsArray.size());
    return true;
}

bool BRTTextViewInspector::appendViewField(BRTTextViewInspectorField *field)
{
    return insertViewFieldAtCharacterIndexVisibleRowIndex(field, BRTTextViewInspectorRuns(*document()).length(),
                                                          m_visibleFieldsArray.size());
}

bool BRTTextViewInspector::insertViewFieldAtCharacterIndexVisibleRowIndex(BRTTextViewInspectorField *field,
                                                                          qint64 index, qint64 visibleIndex)
{
    // Only non-text fields with a view are accepted; on false the document is untouched.
    if (qobject_cast<BRTTextViewInspectorTextField *>(field) || !field->property("view").value<QWidget *>())
        return false;
    QTextCursor batch(document());
    batch.beginEditBlock();
    // insertFieldEntry returns the position after the entry, so index up to end covers exactly the
    // new text.
    const qint64 end = insertFieldEntry(field, index, visibleIndex);
    // An entry inserted outside a rebuild gets the tab stops itself.
    QTextCursor entry(document());
    entry.setPosition(int(index));
    entry.setPosition(int(end), QTextCursor::KeepAnchor);
    entry.mergeBlockFormat(tabStopAttributes());
    batch.endEditBlock();
    layoutDidChange();
    return true;
}

qint64 BRTTextViewInspector::insertFieldEntry(BRTTextViewInspectorField *field, qint64 index, qint64 visibleIndex)
{
    auto *textField = qobject_cast<BRTTextViewInspectorTextField *>(field);
    QWidget *view = field->property("view").value<QWidget *>();
    // A field with neither text nor view writes nothing; returning the start position gives
    // callers an empty range.
    if (!textField && !view)
        return index;
    EntryWriter out(document(), index);
    const QTextCharFormat fieldFormat = withField(QTextCharFormat(), field);
    const QTextCharFormat label = withField(labelAttributes(), field);
    const QString tab = QStringLiteral("\t");
    const bool isSeparator = field->isSeparator();
    // A label is shown only when it is not hidden and the label object exists.
    const bool hasLabel = !field->isLabelHidden() && field->label();
    const auto *compound = qobject_cast<const BRTTextViewInspectorCompoundField *>(field->compoundField());
    // The compound's label is written only before its first subfield, so it appears once per
    // compound.
    const bool showsCompoundLabel = compound && compound->label() && !compound->isLabelHidden()
        && compound->indexOfField(field) == 0;

    // Row buttons of a list row, at the start of its line; a space goes
    // before the remove button.
    const BRTTextViewInspectorListRows::RowButtons buttons = listRows().rowButtonsForField(field);
    // The add button comes first, then a space, then the remove button, all before the label
    // column.
    if (buttons.add)
        appendViewAttachment(out.cursor(), buttons.add, fieldFormat);
    if (buttons.remove) {
        out.text(QStringLiteral(" "), fieldFormat);
        appendViewAttachment(out.cursor(), buttons.remove, fieldFormat);
    }

    // Label column.
    if (!field->isLabelHidden() && field->shouldDisplayLabelMenu() && (textField || editableState())) {
        QWidget *popUp = field->labelSelectionPopup();
        popUp->setFont(labelAttributes().font());
        out.text(tab, fieldFormat);
        appendViewAttachment(out.cursor(), popUp, fieldFormat);
        if (!textField)
            out.text(QStringLiteral(":"), label);
        out.text(tab, fieldFormat);
    } else if (hasLabel) {
        const QString text = field->label()->label();
        out.text(tab, fieldFormat);
        out.text(text, label);
        // Avoids a doubled colon: "Name:" stays as it is, "Name" becomes "Name:".
        if (!textField && !text.endsWith(QLatin1Char(':')))
            out.text(QStringLiteral(":"), label);
        out.text(tab, fieldFormat);
    } else if (showsCompoundLabel) {
        out.text(tab, fieldFormat);
        out.text(compound->label()->label(), label);
        out.text(tab, fieldFormat);
    } else if (!isSeparator && visibleIndex > 0 && m_visibleFieldsArray.value(visibleIndex - 1)
               && m_visibleFieldsArray.value(visibleIndex - 1)->shouldAppendNewline()) {
        out.text(tab + tab, fieldFormat);
    }

    // Value column.
    if (textField) {
        const auto [text, format] = newTextFieldValueStringForTextField(textField);
        out.text(text, withField(format, field));
    } else if (!editableState() && !isSeparator && !field->property("viewShouldAlwaysBeVisible").toBool()) {
        out.text(field->notEditableReplacementString(), withField(replacementStringAttributes(), field));
    } else {
        auto cell = std::make_unique<BRTTextViewInspectorFieldTextAttachmentCell>();
        const bool elsewhere = field->property("viewShouldNotShowAtAttachmentPosition").toBool();
        if (!isSeparator) {
            view->setEnabled(field->isEnabled());
            // The cell is 1 wide and as tall as the view, so the line is tall enough for it; a
            // view shown elsewhere reserves only a 1×6 cell.
            cell->setOverrideCellSize(elsewhere ? QSizeF(1, 6) : QSizeF(1, view->height()));
        }
        // A negative width from followingViewWidth leaves the view's width as it is.
        if (const int width = followingViewWidth(field); width >= 0)
            view->resize(width, view->height());
        cell->setField(field);
        appendAttachment(out.cursor(), std::move(cell), fieldFormat);
    }

    // The entry ends either its line or a plain space. The space has no field property, so it
    // belongs to no field, and fieldAtIndex returns null there.
    if (field->shouldAppendNewline())
        out.lineEnd();
    else
        out.text(QStringLiteral(" "), QTextCharFormat());
    // Out-of-range indices are clamped: 10 with three visible fields inserts at 3, and -1 inserts
    // at 0.
    m_visibleFieldsArray.insert(std::clamp<qint64>(visibleIndex, 0, m_visibleFieldsArray.size()), field);
    // UniqueConnection keeps repeated watching, once from addField and once per build, to one
    // connection.
    watchField(field);
    field->hasBecomeVisibleInInspector(this);
    return out.position();
}

void BRTTextViewInspector::appendViewAttachment(QTextCursor &cursor, QWidget *view, const QTextCharFormat &fieldFormat)
{
    auto cell = std::make_unique<BRTTextViewInspectorViewTextAttachmentCell>();
    cell->setView(view);
    // Width 1, height of the view, as for field cells.
    cell->setOverrideCellSize(QSizeF(1, view->height()));
    appendAttachment(cursor, std::move(cell), fieldFormat);
}

void BRTTextViewInspector::appendAttachment(QTextCursor &cursor,
                                            std::unique_ptr<BRTTextViewInspectorViewTextAttachmentCell> cell,
                                            const QTextCharFormat &fieldFormat)
{
    QWidget *view = cell->view();
    cell->setLabelFont(labelAttributes().font());
    // The attachment character carries the entry's field property and points at the cell. The cell
    // itself is owned by m_cells until removeSubviewsAndEmptyTextStorage clears it after the text.
    QTextCharFormat attachment = fieldFormat;
    setCell(attachment, cell.get());
    m_cells.push_back(std::move(cell));
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), attachment);
    // The view starts hidden, parented to the viewport, and listed so it can be returned when the
    // text is emptied.
    view->hide();
    view->setParent(viewport());
    m_attachedViews.append(view);
}

int BRTTextViewInspector::followingViewWidth(const BRTTextViewInspectorField *field) const
{
    // The text container is as wide as the viewport; the document margin
    // is its line padding on either side.
    const qreal padding = document()->documentMargin();
    const qreal width = viewport()->width();
    // Example with a 300-pixel viewport, margin 5 and label width 100: a separator gets 290, an
    // adjusted view 300 - 100 - 5 - 10 = 185. -1 means leave the width alone.
    if (field->isSeparator())
        return int(width - 2 * padding);
    if (!field->property("viewShouldNotShowAtAttachmentPosition").toBool()
        && field->property("viewWidthShouldBeAdjusted").toBool())
        return int(width - m_maxLabelWidth - padding - 10);
    return -1;
}

std::pair<QString, QTextCharFormat> BRTTextViewInspector::newTextFieldValueStringForTextField(
    BRTTextViewInspectorTextField *field) const
{
    const QString placeholder = field->placeholder();
    // Only a null placeholder gives an invalid variant and so no placeholder property; an empty
    // but non-null one keeps it.
    const QVariant p = placeholder.isNull() ? QVariant() : QVariant(placeholder);
    const qint32 state = field->valueState();
    // Value state 1 shows the localized several-values text and 2 the no-selection text, both in
    // grey.
    if (state == 1)
        return {StringsTable::localizedString(Table, QStringLiteral("BRTTextViewInspectorMultipleValues")),
                placeholderValueAttributesWithValueForTextField(p, field)};
    if (state == 2)
        return {StringsTable::localizedString(Table, QStringLiteral("BRTTextViewInspectorNoSelection")),
                placeholderValueAttributesWithValueForTextField(p, field)};
    const QString display = field->displayStringForValue();
    const QString replacement = field->notEditableReplacementString();
    // A non-empty display string is used, except in a read-only form whose field has a
    // replacement. Example: editable, empty value and placeholder "Title" falls through to grey
    // "Title".
    if (!display.isEmpty() && !(!replacement.isNull() && !editableState()))
        return {display, typingAttributesForPlaceholderValueForTextField(p, field)};
    if (!editableState() && !replacement.isNull())
        return {replacement, typingAttributesForPlaceholderValueForTextField(p, field)};
    if (p.isValid())
        return {placeholder, placeholderValueAttributesWithValueForTextField(p, field)};
    // The last resort carries no placeholder property, so updateDisplayOfTextField finds no value
    // run in it.
    return {StringsTable::localizedString(QStringLiteral("BRTTextViewInspectorForm"), QStringLiteral("MissingPlaceholder")),
            placeholderValueAttributesWithValueForTextField(QVariant(), field)};
}

// ---- Field list ----------------------------------------------------------------

void BRTTextViewInspector::addField(BRTTextViewInspectorField *field)
{
    // A null field is ignored.
    if (!field)
        return;
    m_fieldsArray.append(field);
    // List fields also hand their rows to the list row manager.
    if (auto *list = qobject_cast<BRTTextViewInspectorListField *>(field))
        listRows().adoptListField(list);
    watchField(field);
    // Each added field rebuilds the form unless a batch is open, so addFieldsArray rebuilds once
    // per field unless wrapped in beginFieldEditing and endFieldEditing.
    if (m_fieldEditingCounter <= 0)
        recreateFieldTextStorage();
}

void BRTTextViewInspector::watchField(BRTTextViewInspectorField *field)
{
    // The owner keeps its fields; one that goes leaves the form at once.
    connect(field, &QObject::destroyed, this, &BRTTextViewInspector::fieldDestroyed, Qt::UniqueConnection);
}

void BRTTextViewInspector::fieldDestroyed(QObject *gone)
{
    // Compared as QObject, since the field is already being destroyed and can no longer be cast.
    m_fieldsArray.removeIf([gone](BRTTextViewInspectorField *f) { return static_cast<QObject *>(f) == gone; });
    // Its characters must not outlive it: the text goes at once, the form
    // comes back with one rebuild for however many fields go.
    if (m_visibleFieldsArray.removeIf([gone](BRTTextViewInspectorField *f) { return static_cast<QObject *>(f) == gone; }) > 0) {
        removeSubviewsAndEmptyTextStorage();
        if (!m_rebuildPending) {
            m_rebuildPending = true;
            // Queued, so several fields destroyed in one turn of the event loop cause one rebuild;
            // it is skipped if a batch is open or another mode is shown by then.
            QMetaObject::invokeMethod(this, [this] {
                m_rebuildPending = false;
                if (m_fieldEditingCounter <= 0 && m_displayMode == FormMode)
                    recreateFieldTextStorage();
            }, Qt::QueuedConnection);
        }
    }
}

void BRTTextViewInspector::addFieldsArray(const QList<BRTTextViewInspectorField *> &fields)
{
    for (BRTTextViewInspectorField *field : fields)
        addField(field);
}

void BRTTextViewInspector::removeAllFields()
{
    if (isEditing())
        endEditing();
    for (BRTTextViewInspectorField *field : std::as_const(m_fieldsArray)) {
        // Removed fields no longer call fieldDestroyed when they go.
        disconnect(field, &QObject::destroyed, this, nullptr);
        if (field->textViewInspector() == static_cast<QObject *>(this))
            field->setTextViewInspector(nullptr);
    }
    m_fieldsArray.clear();
    m_visibleFieldsArray.clear();
    // A pending keyboard target is dropped with the fields.
    m_fieldToEdit = nullptr;
    removeSubviewsAndEmptyTextStorage();
    // The text is empty, not the one line end of a built form.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    // Removes even the one line end that removeSubviewsAndEmptyTextStorage leaves.
    m_applyingSelection = true;
    cursor.removeSelectedText();
    m_applyingSelection = false;
}

QList<BRTTextViewInspectorField *> BRTTextViewInspector::fieldsWithIdentifier(const QString &identifier) const
{
    QList<BRTTextViewInspectorField *> found;
    // Searches all fields, visible or not, in the order they were added.
    for (BRTTextViewInspectorField *field : m_fieldsArray) {
        if (field->identifier() == identifier)
            found.append(field);
    }
    return found;
}

BRTTextViewInspectorField *BRTTextViewInspector::firstFieldWithIdentifier(const QString &identifier) const
{
    const auto found = fieldsWithIdentifier(identifier);
    return found.isEmpty() ? nullptr : found.first();
}

BRTTextViewInspectorField *BRTTextViewInspector::fieldWithIdentifier(const QString &identifier) const
{
    return firstFieldWithIdentifier(identifier);
}

namespace {

// Sets the value of the first top-level field with `identifier`; false when
// there is none.
bool setFieldValue(BRTTextViewInspector *inspector, const QVariant &value, const QString &identifier)
{
    // Only the first match is set; later fields with the same identifier keep their values.
    BRTTextViewInspectorField *field = inspector->firstFieldWithIdentifier(identifier);
    if (!field)
        return false;
    field->setValue(value);
    // Rebuilds the text unless a batch of field edits is open.
    inspector->updateTextFieldStorage();
    return true;
}

} // namespace

void BRTTextViewInspector::setObjectValueForFieldWithIdentifier(const QVariant &value, const QString &identifier)
{
    if (!setFieldValue(this, value, identifier))
        qWarning().noquote() << QStringLiteral("BRTTextViewInspector: could not set object value for field with identifier: %1")
                                    .arg(identifier);
}

void BRTTextViewInspector::setValueForFieldWithIdentifier(const QVariant &value, const QString &identifier)
{
    if (!setFieldValue(this, value, identifier))
        qWarning().noquote() << QStringLiteral("BRTTextViewInspector: could not set value for field with identifier: %1")
                                    .arg(identifier);
}

BRTTextViewInspectorField *BRTTextViewInspector::fieldAtIndex(qint64 index) const
{
    // Reads the field property of the character at index; null for characters that belong to no
    // field, such as the spaces between entries.
    return qobject_cast<BRTTextViewInspectorField *>(fieldOf(BRTTextViewInspectorRuns(*document()).formatAt(index)));
}

TextRange BRTTextViewInspector::charRangeOfField(const BRTTextViewInspectorField *field) const
{
    // The longest run with this field property is the whole entry: row buttons, label, tabs and
    // value.
    return BRTTextViewInspectorRuns(*document()).longestRangeWithObject(fieldProperty(), field);
}

QList<QWidget *> BRTTextViewInspector::viewsInCharacterRange(TextRange range) const
{
    QList<QWidget *> views;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only fragments that start inside the range count. An attachment's format differs
            // from its neighbours by its cell, so it is its own fragment.
            if (fragment.position() < range.location || fragment.position() >= range.end())
                continue;
            if (const auto *cell = cellOf(fragment.charFormat()); cell && cell->view())
                views.append(cell->view());
        }
    }
    return views;
}

void BRTTextViewInspector::updateDisplayOfTextField(BRTTextViewInspectorTextField *field)
{
    const BRTTextViewInspectorRuns runs(*document());
    const TextRange entry = runs.longestRangeWithObject(fieldProperty(), field);
    if (entry.location == NotFound)
        return;
    // Only the value run, found by its placeholder property inside the entry, is replaced; the
    // label column stays as written.
    const TextRange value = runs.rangeForAttributeInRange(placeholderProperty(), entry);
    if (value.location == NotFound)
        return;
    const auto [text, format] = newTextFieldValueStringForTextField(field);
    m_applyingSelection = true;
    QTextCursor cursor(document());
    cursor.setPosition(int(value.location));
    cursor.setPosition(int(value.end()), QTextCursor::KeepAnchor);
    cursor.insertText(text, withField(format, field));
    m_applyingSelection = false;
    layoutDidChange();
}

QString BRTTextViewInspector::stringRepresentation() const
{
    // Example: "\tName:\tBob" then a line end then "\tAge:\t3" becomes " Name: Bob", a newline,
    // "Age: 3": tabs turn into spaces and a space right after a newline is dropped.
    QString text = BRTTextViewInspectorRuns(*document()).text();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QStringLiteral("\n "), QStringLiteral("\n"));
    return text;
}

// ---- Editing ------------------------------------------------------------------

void BRTTextViewInspector::setEditableState(bool editable)
{
    // The core learns the new state first; the current edit is then committed and the form rebuilt
    // for the new state.
    m_core->setEditableState(editable);
    if (isEditing())
        endEditing();
    // Set on the viewport too, since that is the widget under the mouse in a QTextEdit.
    setCursor(editable ? Qt::IBeamCursor : Qt::ArrowCursor);
    viewport()->setCursor(editable ? Qt::IBeamCursor : Qt::ArrowCursor);
    if (m_fieldEditingCounter <= 0 && m_displayMode == FormMode)
        recreateFieldTextStorage();
}

BRTTextViewInspectorField *BRTTextViewInspector::activeField() const
{
    // The edited field is the one owning the character where the current edit starts.
    return isEditing() ? fieldAtIndex(currentEditedStartLocation()) : nullptr;
}

bool BRTTextViewInspector::editableFieldAtIndexField(qint64 index, BRTTextViewInspectorField **found) const
{
    // A text field counts when isEditable says so; a view field when its view takes focus and is
    // enabled. NotFound or a character without a field gives false, and found is set to null then.
    BRTTextViewInspectorField *field = index == NotFound ? nullptr : fieldAtIndex(index);
    bool editable = false;
    if (field) {
        if (field->isEditable()) {
            editable = true;
        } else if (QWidget *view = field->property("view").value<QWidget *>()) {
            editable = view->focusPolicy() != Qt::NoFocus && view->isEnabled();
        }
    }
    if (found)
        *found = editable ? field : nullptr;
    return editable;
}

TextRange BRTTextViewInspector::nextEditableRangeForward(qint64 index, bool forward) const
{
    return m_core->nextEditableRange(index, forward);
}

BRTTextViewInspectorField *BRTTextViewInspector::nextEditableFieldForwardFieldRange(qint64 index, bool forward,
                                                                                   TextRange *range) const
{
    const TextRange found = m_core->nextEditableFieldRange(index, forward);
    // The range is written even when nothing is found, so callers see NotFound in it too.
    if (range)
        *range = found;
    return found.location == NotFound ? nullptr : fieldAtIndex(found.location);
}

void BRTTextViewInspector::endEditing()
{
    // The core ends the edit and reports the field, its text and whether it changed; the selection
    // is collapsed only in an editable form, then the text is committed.
    const BRTTextViewInspectorEditingCore::EndedEdit ended = m_core->endEditing();
    if (m_completer)
        m_completer->popup()->hide();
    m_core->stopCompletionTimer();
    if (editableState())
        applySelection({0, 0});
    commitEndedEdit(ended);
    updateCaret();
    viewport()->update();
}

void BRTTextViewInspector::commitEndedEdit(const BRTTextViewInspectorEditingCore::EndedEdit &ended)
{
    auto *field = qobject_cast<BRTTextViewInspectorTextField *>(ended.field);
    // Leaving a field whose text has not changed pushes nothing, whatever it
    // shows (several values, no selection, a reduced multi-line text).
    if (!field || !ended.changed)
        return;
    const QVariant value = field->valueObjectForString(ended.text);
    const QVariant current = field->value();
    // Two invalid values count as the same; otherwise KeyValue::isEqual decides, and an equal
    // value is not pushed.
    const bool same = (!value.isValid() && !current.isValid()) || KeyValue::isEqual(value, current);
    if (same)
        return;
    // Order: the field takes the value, its binding gets it, then the delegate and last the field
    // itself are told.
    field->setValue(value);
    field->propagateValueForBinding(value, QStringLiteral("value"));
    if (m_inspectorDelegate && m_inspectorDelegate->respondsToTextViewInspectorDidChangedValueOfField())
        m_inspectorDelegate->textViewInspectorDidChangedValueOfField(this, field);
    field->valueDidChangedFromTextInspector();
}

void BRTTextViewInspector::insertNewline()
{
    const auto *field = qobject_cast<const BRTTextViewInspectorTextField *>(activeField());
    // A line separator breaks the line inside the same block, so the entry stays one block; fields
    // without new-line support end the edit on Return.
    if (field && field->supportNewLine())
        typeText(selectedRange(), QString(QChar::LineSeparator));
    else
        endEditing();
}

namespace {

void moveToField(BRTTextViewInspector *inspector, bool forward)
{
    // Taken before endEditing, which leaves no current edit; the search then starts from where the
    // old edit began.
    const qint64 start = inspector->currentEditedStartLocation();
    inspector->endEditing();
    const TextRange range = inspector->editingCore().findEditableRange(start, forward);
    BRTTextViewInspectorField *field = nullptr;
    if (range.location == NotFound || !inspector->editableFieldAtIndexField(range.location, &field))
        return;
    // Text fields get their value selected; view fields get keyboard focus instead.
    if (qobject_cast<BRTTextViewInspectorTextField *>(field)) {
        inspector->setSelectedRange(range);
    } else if (QWidget *view = field->property("view").value<QWidget *>()) {
        view->setFocus(Qt::TabFocusReason);
    }
    inspector->scrollRangeToVisible(range);
}

} // namespace

void BRTTextViewInspector::insertTab()
{
    moveToField(this, true);
}

void BRTTextViewInspector::insertBacktab()
{
    moveToField(this, false);
}

void BRTTextViewInspector::jumpToField(BRTTextViewInspectorField *field)
{
    // An entry not in the text, for example a hidden field, is left alone.
    const TextRange entry = charRangeOfField(field);
    if (entry.location == NotFound)
        return;
    if (qobject_cast<BRTTextViewInspectorTextField *>(field)) {
        TextRange value = BRTTextViewInspectorRuns(*document()).rangeForAttributeInRange(placeholderProperty(), entry);
        if (value.location != NotFound && editableFieldAtIndexField(value.location)) {
            // A selection cannot leave the edited value: end that edit first.
            if (isEditing() && currentEditedStartLocation() != value.location) {
                endEditing();
                value = BRTTextViewInspectorRuns(*document())
                            .rangeForAttributeInRange(placeholderProperty(), charRangeOfField(field));
            }
            setFocus(Qt::OtherFocusReason);
            setSelectedRange(value);
        }
    } else if (QWidget *view = field->property("view").value<QWidget *>()) {
        if (view->focusPolicy() != Qt::NoFocus)
            view->setFocus(Qt::OtherFocusReason);
    }
    // The field's characters, found again: ending another edit may have
    // moved them.
    scrollRangeToVisible(charRangeOfField(field));
}

void BRTTextViewInspector::scrollRangeToVisible(TextRange range)
{
    // Document coordinates are the scroll bars' values.
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QRectF bounds;
    for (const QRectF &rect : lineRectsForRange(range))
        bounds = bounds.isNull() ? rect : bounds.united(rect);
    // An attached control stands where its character is drawn, give or take
    // its alignment with the label: all of it comes into view.
    for (const QWidget *view : viewsInCharacterRange(range)) {
        if (view->isVisible())
            bounds = bounds.united(QRectF(view->geometry()).translated(scroll));
    }
    if (bounds.isNull())
        return;
    // Example: viewport height 200, bar at 0, bounds 150 to 260: the bottom check sets 60. The top
    // is checked second, so when a range is taller than the viewport its top wins.
    const auto reveal = [](QScrollBar *bar, qreal from, qreal to, int extent) {
        if (std::ceil(to) > bar->value() + extent)
            bar->setValue(int(std::ceil(to)) - extent);
        if (std::floor(from) < bar->value())
            bar->setValue(int(std::floor(from)));
    };
    reveal(verticalScrollBar(), bounds.top(), bounds.bottom(), viewport()->height());
    reveal(horizontalScrollBar(), bounds.left(), bounds.right(), viewport()->width());
}

QStringList BRTTextViewInspector::completionsForPartialWordRangeIndexOfSelectedItem(TextRange range, qint64 *index) const
{
    // Outside an edit or for an empty range no completions are offered.
    if (!isEditing() || range.length == 0)
        return {};
    auto *field = qobject_cast<BRTTextViewInspectorTextField *>(activeField());
    if (!field)
        return {};
    return field->completionsForPartialStringIndexOfSelectedItem(BRTTextViewInspectorRuns(*document()).text(range), index);
}

// ---- Mouse --------------------------------------------------------------------

void BRTTextViewInspector::mousePressEvent(QMouseEvent *event)
{
    const qint64 index = characterIndexAt(event->position().toPoint());
    BRTTextViewInspectorField *field = index == NotFound ? nullptr : fieldAtIndex(index);
    if (!editableState()) {
        // A read-only form takes no selection; it asks its owner.
        if (event->button() == Qt::LeftButton && m_inspectorDelegate
            && m_inspectorDelegate->respondsToDelegateShouldChangeEditStateForTextViewInspector()) {
            // The field is remembered only if it would be editable once the form is, and its
            // compound too; the delegate is asked on every left click, field or not.
            const BRTTextViewInspectorField *compound = field ? field->compoundField() : nullptr;
            if (field && field->shouldBeEditableWithEditableState(true)
                && (!compound || compound->shouldBeEditableWithEditableState(true)))
                m_fieldToEdit = field;
            m_inspectorDelegate->delegateShouldChangeEditStateForTextViewInspector(this);
        }
        return;
    }
    // Other buttons go to QTextEdit, for example for its context menu.
    if (event->button() != Qt::LeftButton) {
        QTextEdit::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Clicks on non-editable fields are swallowed after taking focus.
    if (field && !field->isEditable())
        return;
    const BRTTextViewInspectorRuns runs(*document());
    const TextRange run = runs.runAt(index);
    // The click falls in the run of the edited value when that run starts where the edit started.
    if (isEditing() && run.location == currentEditedStartLocation()) {
        // Inside the edited value: the caret and drags; never a drag of the
        // selected text out of the form.
        applySelection({index, 0});
        QTextEdit::mousePressEvent(event);
        return;
    }
    // Any other click ends the current edit; a click on a value then selects its whole run, while
    // a click on a label selects nothing.
    endEditing();
    // The commit may have rewritten text before the click: look again.
    const qint64 clicked = characterIndexAt(event->position().toPoint());
    const BRTTextViewInspectorRuns after(*document());
    if (clicked != NotFound && after.hasAttributeAt(placeholderProperty(), clicked))
        setSelectedRange(after.runAt(clicked));
}

void BRTTextViewInspector::mouseMoveEvent(QMouseEvent *event)
{
    // Left drags go to QTextEdit only during an edit in an editable form, so a drag cannot select
    // across fields.
    if ((event->buttons() & Qt::LeftButton) && (!editableState() || !isEditing()))
        return;
    QTextEdit::mouseMoveEvent(event);
}

void BRTTextViewInspector::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Double clicks work only inside an edit.
    if (!editableState() || !isEditing())
        return;
    QTextEdit::mouseDoubleClickEvent(event);
}

// ---- Minimum height and inset -------------------------------------------------

void BRTTextViewInspector::applyTypesetterRules()
{
    // One top-down pass: each block's first line is pushed down to the
    // minimum height the field above claims, and moved right by its field's
    // inset; then the fields' last lines are recorded for the blocks below.
    // Block margins stand in for line fragment adjustments, so the rules
    // work per block, and an inset also narrows the wrap width.
    QHash<const BRTTextViewInspectorField *, int> positions;
    // Maps each visible field to its row, so the field above a block can be found.
    for (int i = 0; i < m_visibleFieldsArray.size(); ++i)
        positions.insert(m_visibleFieldsArray[i], i);
    const BRTTextViewInspectorRuns runs(*document());
    QAbstractTextDocumentLayout *documentLayout = document()->documentLayout();

    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        auto *field = qobject_cast<BRTTextViewInspectorField *>(fieldOf(runs.formatAt(block.position())));
        // Blocks without a field at their start and empty blocks, whose only character is the
        // block end, are skipped.
        if (!field || block.length() <= 1)
            continue;
        // Asking for the bounding rect makes the layout lay the block out, so its lines exist
        // before they are read.
        documentLayout->blockBoundingRect(block); // lays the block out
        QTextBlockFormat format = block.blockFormat();
        // A block's top margin and the bottom margin of the block above
        // collapse into the larger: the extra room is what exceeds the
        // paragraph spacing.
        const qreal oldExtra = std::max<qreal>(format.topMargin() - ParagraphSpacing, 0);
        const QTextLayout *layout = block.layout();
        if (!layout || layout->lineCount() == 0)
            continue;
        // The old extra is taken off so repeated passes measure from the same natural position
        // instead of adding up.
        const qreal naturalTop = layout->position().y() + layout->lineAt(0).y() - oldExtra;
        qreal extra = 0;

        // A field not in the visible list gets row 0 and so no minimum-height rule.
        const int i = positions.value(field, 0);
        if (i > 0) {
            BRTTextViewInspectorField *above = m_visibleFieldsArray[i - 1];
            // A field above that belongs to another compound is replaced by that compound; within
            // the same compound the subfield itself is used.
            if (BRTTextViewInspectorField *compound = above->compoundField(); compound && !field->isSubFieldOf(compound))
                above = compound;
            // Fields above that suppress the minimum height are skipped, walking up to the first
            // one that does not.
            for (int k = i - 2; k >= 0 && above->suppressMinimumHeight(); --k)
                above = m_visibleFieldsArray[k];
            if (above->minimumHeight() != 0 && !field->suppressMinimumHeight()) {
                // Example: the field above starts at y 40 with minimum height 30, so minimumTop is
                // 70; a natural top of 58 gives extra 12 and a top margin of 19.
                const qreal minimumTop = float(above->lineFragmentRect().y() + above->minimumHeight());
                if (naturalTop < minimumTop)
                    extra = minimumTop - naturalTop;
            }
        }
        // A negative inset counts as zero; the inset is added to the label column, moving value
        // lines right.
        const qreal left = m_maxLabelWidth + std::max<qreal>(field->insetValue(), 0);
        // The format is rewritten only on a real change, which avoids needless relayouts; adding 1
        // makes qFuzzyCompare usable for values near zero.
        if (!qFuzzyCompare(1 + extra, 1 + oldExtra) || !qFuzzyCompare(1 + left, 1 + format.leftMargin())) {
            format.setTopMargin(extra > 0 ? extra + ParagraphSpacing : 0);
            format.setLeftMargin(left);
            format.setTextIndent(-m_maxLabelWidth);
            QTextCursor cursor(block);
            m_applyingSelection = true;
            cursor.setBlockFormat(format);
            m_applyingSelection = false;
            // Laid out again so the line rectangles recorded below reflect the new margins.
            documentLayout->blockBoundingRect(block);
        }
        // Each field of the block records the last line it stands on.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            auto *owner = qobject_cast<BRTTextViewInspectorField *>(fieldOf(fragment.charFormat()));
            if (!owner)
                continue;
            // The fragment's last character relative to the block gives the line it ends on, which
            // is the line recorded for that field.
            const int last = fragment.position() + fragment.length() - 1 - block.position();
            const QTextLine line = block.layout()->lineForTextPosition(last);
            if (line.isValid())
                owner->setLineFragmentRect(QRectF(block.layout()->position() + line.rect().topLeft(), line.rect().size()));
        }
    }
}
