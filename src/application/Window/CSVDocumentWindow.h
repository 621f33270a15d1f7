// The window of one document: the table of its shown rows with the
// row-number ruler beside it and the column header above, the bar shown over
// the table in the duplicate rows view, the main toolbar with the search
// field, the status line and the menu bar. It is the document's display (the
// document tells it every change) and decides which document commands are
// enabled. Feature modules add their commands by name with addCommand().
// Owned by its document (Document::addWindow); it leaves the document's
// display when destroyed.
#pragma once

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/application/Window/CSVMenuValidation.h"
#include "tabwright/application/Window/CSVTableColumnHeaderView.h"
#include "tabwright/application/Window/FocusedTextField.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <optional>

class BRTContainerBox;
class BRTLineNumberRulerWithMarker;

class CSVMainToolbar;
class CSVTableModel;
class CSVTableView;
class QAction;
class QHeaderView;
class QLabel;
class QLineEdit;
class QMenu;
namespace tabwright { class UndoMenuItems; }

class CSVDocumentWindow : public QMainWindow, public CSVDocumentDisplay, public CSVTableHeaderViewDelegate
{
    Q_OBJECT
public:
    using Handler = std::function<void(qint64 tag)>;
    using Validator = std::function<bool(qint64 tag)>;

    // Makes the window of `document`, hands it to the document and installs
    // every feature's commands. Show it with show().
    static CSVDocumentWindow *makeWindowForDocument(CSVDocument *document);
    ~CSVDocumentWindow() override;

    CSVDocument *document() const;
    CSVTableView *tableView() const { return m_tableView; }
    CSVTableModel *tableModel() const { return m_model; }
    BRTLineNumberRulerWithMarker *ruler() const { return m_ruler; }
    CSVTableColumnHeaderView *headerView() const { return m_headerView; }
    QLineEdit *searchField() const { return m_searchField; }
    BRTContainerBox *duplicateRowsBar() const { return m_duplicateRowsBar; }
    CSVMainToolbar *mainToolbar() const { return m_toolbar; }
    QLabel *statusLabelField() const { return m_statusLabel; }

    // ---- Commands

    // "File", "Edit", "Rows", "Columns", "Find", "View", "Window", "Help";
    // null for any other key. A menu with no items is not shown.
    QMenu *documentMenu(const QString &key) const;
    // Adds an item to a menu that runs `handler(tag)`; enabled when
    // validateAction() says so (and the extra validator, if any, agrees).
    // The item's object name is the action name and its Tag the tag.
    QAction *addCommand(const QString &menuKey, const QString &actionName, const QString &title, Handler handler,
                        qint64 tag = 0, const QKeySequence &shortcut = {});
    // A command without a menu item of its own (copy, cut and paste, whose
    // Edit items the window makes; toolbar-only commands).
    void setActionHandler(const QString &actionName, Handler handler);
    bool hasHandlerForAction(const QString &actionName) const;
    // A further condition for an action, ANDed with the validation table
    // (for instance: is there something on the clipboard to paste).
    void setActionValidator(const QString &actionName, Validator validator);
    // Runs the handler registered for the action; nothing when none is.
    void performAction(const QString &actionName, qint64 tag = 0);
    // The document's validation table over the window's current state.
    bool validateAction(const QString &actionName, qint64 tag) const;
    bool validateToolbarItem(const QString &identifier) const;
    CSVValidationState validationState() const;
    // The widget the Edit commands and the focus-bound validation are for:
    // the window's focus widget, also while a menu of the window is open.
    QWidget *firstResponder() const;
    // Brings every menu item and toolbar item up to date.
    void updateActionStates();

    // ---- Hooks of other features

    // The in-place column title editor: while set, every command is off.
    QWidget *attachedWindow() const { return m_attachedWindow; }
    void setAttachedWindow(QWidget *window);
    // A double click on a column header.
    void setShowTitleEditWindowHandler(std::function<void(const CSVTableColumnPointer &column)> handler);
    // A click on a column header's arrow.
    void setHeaderContextMenuHandler(
        std::function<void(const CSVTableColumnPointer &column, qint64 visibleIndex, const QPoint &globalPosition)>
            handler);
    // Opens the column menu of an editable column at a point of the screen,
    // as a click on its header's arrow does.
    void showColumnMenu(qint64 visibleIndex, const QPoint &globalPosition);
    // Builds the search field's column menu (run by buildAndSetSearchMenu()).
    void setSearchMenuBuilder(std::function<void()> builder);

    // ---- Font

    QFont tableViewFont() const;
    // Keeps the font in the document, sets the row height from it and
    // repaints the table and the ruler.
    void setTableViewFont(const QFont &font);
    // The font of the user defaults, else the application's font.
    static QFont defaultTableFont();

    // ---- Dragging rows within the table

    // Remembers the rows of a drag that starts; false (refused) unless the
    // document is editable, shows all rows and has two rows or more.
    bool beginRowDrag(const tabwright::IndexSet &rows);
    void endRowDrag();
    const std::optional<tabwright::IndexSet> &indexesOfMovedRows() const { return m_indexesOfMovedRows; }
    // Whether the remembered rows may be dropped into the gap before `row`.
    bool validateRowDrop(qint64 row) const;
    // Moves the remembered rows to that gap as one undoable step.
    bool acceptRowDrop(qint64 row);

    // ---- CSVDocumentDisplay

    void reloadData() override;
    void rowsInserted(const tabwright::IndexSet &rows) override;
    void rowsRemoved(const tabwright::IndexSet &rows) override;
    void rowsChanged(const tabwright::IndexSet &rows) override;
    void columnsReloaded() override;
    void columnInserted(qint64 column) override;
    void columnRemoved(qint64 column) override;
    void columnsInserted(qint64 first, qint64 count) override;
    void columnsRemoved(qint64 first, qint64 count) override;
    void columnMoved(qint64 from, qint64 to) override;
    void columnTitleChanged(qint64 column) override;
    tabwright::IndexSet selectedRowIndexes() const override;
    void selectRowIndexes(const tabwright::IndexSet &rows, bool byExtendingSelection) override;
    void scrollRowToVisible(qint64 row) override;
    void setCurrentCell(qint64 row, qint64 column) override;
    void makeCellCurrent(qint64 row, qint64 column) override;
    qint64 currentRow() const override;
    qint64 currentColumn() const override;
    tabwright::IndexSet selectedColumnIndexes() const override;
    void selectColumnIndexes(const tabwright::IndexSet &columns, bool byExtendingSelection) override;
    void scrollColumnToVisible(qint64 column) override;
    void rulerNeedsDisplay() override;
    void removeAllRulerMarkers() override;
    void setMarkedColumn(qint64 column) override;
    void updateUI() override;
    QString searchFieldString() const override;
    void setSearchFieldString(const QString &string) override;
    void buildAndSetSearchMenu() override;
    bool isEditingCell() const override;
    bool hasTypedTextInCell() const override;
    bool commitEditing() override;
    void discardEditing() override;

    // CSVTableHeaderViewDelegate
    void showContextMenuForTableHeaderView(CSVTableColumnHeaderView *headerView, const CSVTableColumnPointer &column,
                                           qint64 visibleIndex, QMouseEvent *event) override;

protected:
    explicit CSVDocumentWindow(CSVDocument *document);
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Command
    {
        QPointer<QAction> action;
        QString actionName;
        qint64 tag = 0;
    };

    void buildTable();
    void buildDuplicateRowsBar(QWidget *parent);
    // A command that ran out of memory was stopped: says so in an alert.
    void reportOutOfMemory(const QString &actionName, qint64 tag);
    void buildToolbar();
    void buildMenus();
    void buildEditMenu(QMenu *menu);
    void applyColumnWidths();
    void userMovedSection(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void scheduleRefresh();
    void flushRefresh();
    bool isActionEnabled(const CSVValidationState &state, const QString &actionName, qint64 tag) const;

    QPointer<CSVDocument> m_document;
    CSVTableView *m_tableView = nullptr;
    CSVTableModel *m_model = nullptr;
    CSVTableColumnHeaderView *m_headerView = nullptr;
    BRTLineNumberRulerWithMarker *m_ruler = nullptr;
    BRTContainerBox *m_duplicateRowsBar = nullptr;
    CSVMainToolbar *m_toolbar = nullptr;
    QLineEdit *m_searchField = nullptr;
    QLabel *m_statusLabel = nullptr;
    tabwright::UndoMenuItems *m_undoMenuItems = nullptr;

    QHash<QString, QMenu *> m_menus;
    QList<Command> m_commands;
    QHash<QString, QHash<qint64, Handler>> m_handlers;
    QHash<QString, Validator> m_validators;
    // The Edit items that act on a focused text field's text.
    QHash<QString, FocusedTextField::EditCommand> m_textCommands;

    QPointer<QWidget> m_attachedWindow;
    // The last focus widget of the window other than its menu bar.
    QPointer<QWidget> m_lastContentFocus;
    std::function<void(const CSVTableColumnPointer &)> m_titleEditHandler;
    std::function<void(const CSVTableColumnPointer &, qint64, const QPoint &)> m_headerMenuHandler;
    std::function<void()> m_searchMenuBuilder;

    std::optional<tabwright::IndexSet> m_indexesOfMovedRows;
    bool m_applyingColumnWidths = false;
    bool m_refreshScheduled = false;
    bool m_didShow = false;
};
