// A text view that shows an object's properties as a form: one entry per
// visible field, a label column right-aligned against a common tab stop and
// a value column. A text field's value is a run of the text that the user
// edits in place; a view field's value is a control placed over an
// attachment character. Instead of the form it can show the shared
// no-selection or multiple-selection view.
//
// The editing rules live in BRTTextViewInspectorEditingCore; this widget
// routes every input path (keys, input method, paste, cut, context menu,
// mouse) through them before the document changes, places attached controls
// after each layout, and draws the raised editor around the edited value.
// The inspector keeps its fields alive; fields point back to it weakly.
#pragma once

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorDelegate.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorEditingCore.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorListRows.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTextField.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextEdit>

#include <memory>
#include <vector>

class QCompleter;
class QStringListModel;
class BRTTextViewInspectorField;
class BRTTextViewInspectorCompoundField;
class BRTTextViewInspectorTextField;
class BRTTextViewInspectorViewTextAttachmentCell;
class BRTTextViewInspectorAttachmentHandler;

class BRTTextViewInspector : public QTextEdit, public BRTTextViewInspectorTextFieldDisplay
{
    Q_OBJECT
public:
    // What the view shows.
    enum DisplayMode : qint32 {
        FormMode = 0,
        NoSelectionMode = 1,
        MultipleSelectionMode = 2,
    };

    explicit BRTTextViewInspector(QWidget *parent = nullptr);
    ~BRTTextViewInspector() override;

    // Class-wide lower bound of the label column, from the next rebuild on.
    static void setMinFieldLabelWidth(float width);

    std::shared_ptr<BRTTextViewInspectorDelegate> inspectorDelegate() const { return m_inspectorDelegate; }
    void setInspectorDelegate(std::shared_ptr<BRTTextViewInspectorDelegate> delegate);

    // Display.
    qint32 displayMode() const { return m_displayMode; }
    void setDisplaymode(qint32 mode);
    bool showNoSelection() const { return m_showNoSelection; }
    void allFieldsShouldShowNoSelection(bool flag);
    void recreateFieldTextStorage();
    void updateTextFieldStorage();
    void beginFieldEditing();
    void endFieldEditing();
    qint64 fieldEditingCounter() const { return m_fieldEditingCounter; }

    // Fields.
    void addField(BRTTextViewInspectorField *field);
    void addFieldsArray(const QList<BRTTextViewInspectorField *> &fields);
    void removeAllFields();
    const QList<BRTTextViewInspectorField *> &fieldsArray() const { return m_fieldsArray; }
    const QList<BRTTextViewInspectorField *> &visibleFieldsArray() const { return m_visibleFieldsArray; }
    QList<BRTTextViewInspectorField *> fieldsWithIdentifier(const QString &identifier) const;
    BRTTextViewInspectorField *firstFieldWithIdentifier(const QString &identifier) const;
    BRTTextViewInspectorField *fieldWithIdentifier(const QString &identifier) const;
    void setObjectValueForFieldWithIdentifier(const QVariant &value, const QString &identifier);
    void setValueForFieldWithIdentifier(const QVariant &value, const QString &identifier);
    BRTTextViewInspectorField *fieldAtIndex(qint64 index) const;
    tabwright::TextRange charRangeOfField(const BRTTextViewInspectorField *field) const;
    QList<QWidget *> viewsInCharacterRange(tabwright::TextRange range) const;
    // Replaces the field's value run by its current value, without a rebuild.
    void updateDisplayOfTextField(BRTTextViewInspectorTextField *field) override;
    // Entries. A view field is any field with a "view" (QWidget *) property;
    // it may also answer "viewShouldNotShowAtAttachmentPosition",
    // "viewWidthShouldBeAdjusted" and "viewShouldAlwaysBeVisible".
    bool appendTextField(BRTTextViewInspectorTextField *field);
    bool appendViewField(BRTTextViewInspectorField *field);
    bool insertViewFieldAtCharacterIndexVisibleRowIndex(BRTTextViewInspectorField *field, qint64 index,
                                                        qint64 visibleIndex);
    // An entry put in at `index` outside a rebuild: only a view field gets
    // one (true); any other field gets none (false).
    bool insertFieldAtCharacterIndexVisibleRowIndex(BRTTextViewInspectorField *field, qint64 index, qint64 visibleIndex)
    {
        return insertViewFieldAtCharacterIndexVisibleRowIndex(field, index, visibleIndex);
    }
    // The entries of the compound's visible sub-fields, at the end.
    bool appendCompoundField(BRTTextViewInspectorCompoundField *compound);
    // The row buttons and partial updates of list fields.
    BRTTextViewInspectorListRows &listRows();
    // The text and attributes of a text field's value run.
    std::pair<QString, QTextCharFormat> newTextFieldValueStringForTextField(BRTTextViewInspectorTextField *field) const;
    qreal maxLabelWidth() const { return m_maxLabelWidth; }
    void recalcMaxLabelWidth();

    // The text with tabs as spaces and no space after a line end.
    QString stringRepresentation() const;

    // Attributes of the form text.
    static QTextCharFormat labelAttributes();
    QTextCharFormat placeholderValueAttributesWithValueForTextField(const QVariant &value,
                                                                   const BRTTextViewInspectorField *field) const;
    QTextCharFormat typingAttributesForPlaceholderValueForTextField(const QVariant &placeholder,
                                                                   const BRTTextViewInspectorField *field) const;
    static QTextCharFormat replacementStringAttributes();
    QTextBlockFormat tabStopAttributes() const;

    // Editing.
    bool editableState() const { return m_core->editableState(); }
    void setEditableState(bool editable);
    bool isEditing() const { return m_core->isEditing(); }
    qint64 currentEditedStartLocation() const { return m_core->editedStart(); }
    BRTTextViewInspectorField *activeField() const;
    tabwright::TextRange currentEditingCharRange() const { return m_core->currentEditingCharRange(); }
    // Qt's layout keeps one glyph position per character: the same range.
    tabwright::TextRange currentEditingGlyphRange() const { return currentEditingCharRange(); }
    tabwright::TextRange selectedRange() const;
    // Passed on only in editable state; a read-only form keeps its selection.
    void setSelectedRange(tabwright::TextRange range);
    bool editableFieldAtIndexField(qint64 index, BRTTextViewInspectorField **field = nullptr) const;
    tabwright::TextRange nextEditableRangeForward(qint64 index, bool forward) const;
    BRTTextViewInspectorField *nextEditableFieldForwardFieldRange(qint64 index, bool forward, tabwright::TextRange *range) const;
    void jumpToField(BRTTextViewInspectorField *field);
    // Commits the edited value and leaves it.
    void endEditing();
    void insertNewline();
    void insertTab();
    void insertBacktab();
    BRTTextViewInspectorField *fieldToEdit() const;
    BRTTextViewInspectorEditingCore &editingCore() { return *m_core; }

    // Completion.
    void startCompletionTimer() { m_core->startCompletionTimer(); }
    void stopCompletionTimer() { m_core->stopCompletionTimer(); }
    void doCompletion() { m_core->doCompletion(); }
    QStringList completionsForPartialWordRangeIndexOfSelectedItem(tabwright::TextRange range, qint64 *index) const;
    QCompleter *completer() const { return m_completer; }

    // Drawing.
    QRectF selectedRect() const { return m_selectedRect; }
    void setSelectedRect(const QRectF &rect) { m_selectedRect = rect; }
    void calcSelectedRect();
    QImage shadowImageAroundPath(const QPainterPath &path) const;
    QPainterPath rolloverForCharacterRange(tabwright::TextRange range) const;
    QPainterPath rollover() const { return m_rollover; }
    void setRollover(const QPainterPath &path);
    static QTextCharFormat rolloverAttributes();
    // The rectangle (document coordinates) of the characters of `range`,
    // one per line they stand on.
    QList<QRectF> lineRectsForRange(tabwright::TextRange range) const;
    // Scrolls the characters of `range` into the viewport.
    void scrollRangeToVisible(tabwright::TextRange range);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class BRTTextViewInspectorFormBuilder;
    friend class BRTTextViewInspectorListRows;

    // Form text.
    void removeSubviewsAndEmptyTextStorage();
    // Writes the entry of a text or view field at `index` and lists the field
    // at `visibleIndex`; answers the end of the entry.
    qint64 insertFieldEntry(BRTTextViewInspectorField *field, qint64 index, qint64 visibleIndex);
    // A compound field's sub-fields, or the field's own entry, at the end.
    void appendFieldEntry(BRTTextViewInspectorField *field);
    void watchField(BRTTextViewInspectorField *field);
    void fieldDestroyed(QObject *field);
    // Typing.
    void typeText(tabwright::TextRange range, const QString &text);
    void deleteRange(tabwright::TextRange range);
    QString pastedText(const QString &text) const;
    void cutSelection();
    void pasteClipboard();
    // Selection.
    void selectionMoved();
    void applySelection(tabwright::TextRange range);
    // Commits the edit that the proposed selection leaves, if any, and moves
    // `proposed` along with the text the commit rewrote; true when it did.
    bool commitEditLeftBy(tabwright::TextRange &proposed);
    qint64 characterIndexAt(const QPoint &viewportPoint) const;
    // Layout.
    void layoutDidChange();
    void applyTypesetterRules();
    // The width of a field's control when it follows the viewport's width
    // (the value column, or the whole line for a separator); -1 when the
    // control keeps its own width.
    int followingViewWidth(const BRTTextViewInspectorField *field) const;
    void fitFollowingViewWidths();
    void placeAttachedViews();
    // Appends an attachment character whose cell shows `view` (a control
    // placed over it, hidden until the next layout places it), 1 wide.
    void appendViewAttachment(QTextCursor &cursor, QWidget *view, const QTextCharFormat &fieldFormat);
    // The same for a cell made by the caller; the cell has its view.
    void appendAttachment(QTextCursor &cursor, std::unique_ptr<BRTTextViewInspectorViewTextAttachmentCell> cell,
                          const QTextCharFormat &fieldFormat);
    void showSharedView(QWidget *view);
    void updateCaret();
    void doCompletionRequest();
    void commitEndedEdit(const BRTTextViewInspectorEditingCore::EndedEdit &ended);

    std::unique_ptr<BRTTextViewInspectorEditingCore> m_core;
    std::unique_ptr<BRTTextViewInspectorListRows> m_listRows;
    BRTTextViewInspectorAttachmentHandler *m_attachmentHandler = nullptr;
    std::vector<std::unique_ptr<BRTTextViewInspectorViewTextAttachmentCell>> m_cells;
    QList<QPointer<QWidget>> m_attachedViews;
    QPointer<QWidget> m_sharedView;
    QPainterPath m_rollover;
    QList<BRTTextViewInspectorField *> m_fieldsArray;
    QList<BRTTextViewInspectorField *> m_visibleFieldsArray;
    qint64 m_fieldEditingCounter = 0;
    qreal m_maxLabelWidth = 0;
    bool m_showNoSelection = true;
    QRectF m_selectedRect;
    std::shared_ptr<BRTTextViewInspectorDelegate> m_inspectorDelegate;
    qint32 m_displayMode = FormMode;
    QPointer<QObject> m_fieldToEdit; // a BRTTextViewInspectorField
    QCompleter *m_completer = nullptr;
    QStringListModel *m_completionModel = nullptr;
    tabwright::TextRange m_completionRange{tabwright::NotFound, 0}; // the partial word a completion replaces
    bool m_applyingSelection = false;
    bool m_layingOut = false;
    int m_fittedViewportWidth = -1; // the viewport width the following controls were last fitted to
    bool m_rebuildPending = false;
    mutable QImage m_shadowImage;
    mutable QString m_shadowImageKey;
};
