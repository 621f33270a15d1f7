#include "tabwright/application/Window/CSVDocumentWindow.h"

#include "tabwright/AppKitExtensions/ViewExtensions/AnyLengthEditors.h"
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"
#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerWithMarker.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Window/CSVDocumentWindowCommands.h"
#include "tabwright/application/Window/CSVMainToolbar.h"
#include "tabwright/application/Window/CSVStatusLine.h"
#include "tabwright/application/Window/CSVTableModel.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/platform/DocumentAlerts.h"
#include "tabwright/application/Window/FocusedTextField.h"
#include "tabwright/FoundationExtensions/Collections/MoveObjectsAtIndexes.h"
#include "tabwright/platform/StandardShortcut.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/SystemColors.h"
#include "tabwright/platform/Tag.h"
#include "tabwright/platform/UndoManager.h"
#include "tabwright/platform/UndoMenuItems.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

namespace {

const char *const MenuKeys[] = {"File", "Edit", "Rows", "Columns", "Find", "View", "Window", "Help"};

// The toolbar items that run a document command.
struct ToolbarCommand
{
    const char *identifier;
    const char *labelKey;
    const char *image;
    QStyle::StandardPixmap fallback;
    const char *action;
    const char *toolTipKey;
};
const ToolbarCommand ToolbarCommands[] = {
    {"AddRow", "LSAddRow", "rowAdd", QStyle::SP_FileDialogNewFolder, "addNewRow", "LSAddRowToolTip"},
    {"AddColumn", "LSAddColumn", "columnAdd", QStyle::SP_FileDialogDetailedView, "addNewColumn", "LSAddColumnToolTip"},
    {"RemoveRow", "LSRemoveRow", "rowRemove", QStyle::SP_TrashIcon, "removeSelectedRows", "LSRemoveRowToolTip"},
    {"RemoveColumn", "LSRemoveColumn", "columnRemove", QStyle::SP_DialogDiscardButton, "removeSelectedColumns",
     "LSRemoveColumnToolTip"},
};

QString menuTitle(const QString &key)
{
    return localizedString(QStringLiteral("LSMenu") + key);
}

QIcon toolbarIcon(const QString &name, QStyle::StandardPixmap fallback)
{
    QIcon icon(QStringLiteral(":/images/%1.png").arg(name));
    if (icon.isNull() || icon.availableSizes().isEmpty())
        icon = QApplication::style()->standardIcon(fallback);
    return icon;
}

// The font as the font dialog lists it: the family and style that the font
// matched on this system. Without a style name the dialog cannot find the
// style in its list and falls back on the family's first one (an oblique,
// say), which the table would then take over.
QFont fontAsListed(const QFont &font)
{
    const QFontInfo info(font);
    QFont listed(info.family());
    listed.setStyleName(info.styleName());
    listed.setPointSizeF(info.pointSizeF());
    return listed;
}

} // namespace

CSVDocumentWindow *CSVDocumentWindow::makeWindowForDocument(CSVDocument *document)
{
    auto *window = new CSVDocumentWindow(document);
    document->addWindow(window);
    installDocumentCommands(*window);
    window->updateActionStates();
    return window;
}

CSVDocumentWindow::CSVDocumentWindow(CSVDocument *document) : m_document(document)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(960, 640);
    document->setDisplay(this);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildDuplicateRowsBar(central);
    layout->addWidget(m_duplicateRowsBar);
    buildTable();
    auto *tableRow = new QHBoxLayout;
    tableRow->setContentsMargins(0, 0, 0, 0);
    tableRow->setSpacing(0);
    tableRow->addWidget(m_ruler);
    tableRow->addWidget(m_tableView, 1);
    layout->addLayout(tableRow, 1);
    setCentralWidget(central);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setContentsMargins(6, 0, 6, 0);
    statusBar()->addWidget(m_statusLabel, 1);
    statusBar()->setSizeGripEnabled(true);

    buildToolbar();
    buildMenus();

    setTableViewFont(defaultTableFont());
    // The document's columns are those of its contents already.
    columnsReloaded();
    updateUI();

    // Remembered so that commands chosen from an open menu (which takes the
    // focus) still act on the table or the field the keyboard was in.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (now && now->window() == this && !qobject_cast<QMenuBar *>(now))
            m_lastContentFocus = now;
        // Cut, Copy and Paste act on the text of a field that has the
        // keyboard (a cell editor, the search field) and on the rows while
        // the table has it; their keys work only while their items are
        // enabled, so a move of the keyboard between these brings this
        // window's items up to date.
        const auto editTarget = [this](QWidget *widget) {
            if (!widget || widget->window() != this)
                return 0;
            if (FocusedTextField::canPerform(widget, FocusedTextField::EditCommand::Copy))
                return 1;
            return widget == m_tableView || m_tableView->isAncestorOf(widget) ? 2 : 0;
        };
        if (editTarget(old) != editTarget(now))
            updateActionStates();
    });
}

// Menus validate as they open and commands as they run; a window that comes
// to the front brings its toolbar and shortcuts up to date once. Of focus
// changes only the keyboard moving between this window's table, a text
// field and elsewhere validates, in this window alone: with many windows
// open, every window
// doing so on every focus change froze the application.
void CSVDocumentWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        updateActionStates();
}

CSVDocumentWindow::~CSVDocumentWindow()
{
    // The children go only later, in ~QWidget, when this window's own part
    // is gone and its document may be in its destructor: what they emit on
    // their way out (an open cell editor closing, the focus moving between
    // them) must reach neither. The editor's text is dropped: a close that
    // keeps it commits it before the window goes.
    QObjectList senders = findChildren<QObject *>();
    senders << QCoreApplication::instance() << UserDefaults::standardUserDefaults() << QGuiApplication::clipboard()
            << m_document.data();
    for (const QObject *sender : std::as_const(senders)) {
        if (sender)
            disconnect(sender, nullptr, this, nullptr);
    }
    m_tableView->discardEditing();
    m_tableView->setDocumentWindow(nullptr);
    // A document in its destructor has let go of its display already.
    if (m_document && m_document->display() == this) {
        m_document->setDisplay(nullptr);
        // The dropped text is no change of the document any more.
        m_document->updateEditedState();
    }
}

CSVDocument *CSVDocumentWindow::document() const
{
    return m_document;
}

// ---------------------------------------------------------------------------
// Set-up

void CSVDocumentWindow::buildTable()
{
    m_tableView = new CSVTableView(this);
    m_tableView->setDocumentWindow(this);
    m_headerView = new CSVTableColumnHeaderView(m_tableView);
    m_headerView->setDelegate(this);
    m_tableView->setHorizontalHeader(m_headerView);
    m_model = new CSVTableModel(m_document, this);
    m_tableView->setModel(m_model);

    m_ruler = new BRTLineNumberRulerWithMarker(m_tableView, this);
    m_ruler->setBackgroundColor(systemColor(SystemColor::SecondarySelectedControl));
    m_ruler->setEditable(false);
    // A plain header, only for the look of the ruler's corner.
    m_ruler->setTableHeaderView(new QHeaderView(Qt::Horizontal));

    connect(m_headerView, &CSVTableColumnHeaderView::columnSelectionWillBegin, m_tableView,
            &CSVTableView::beginColumnSelection);
    connect(m_headerView, &QHeaderView::sectionPressed, this, [this] { updateActionStates(); });
    connect(m_headerView, &QHeaderView::sectionMoved, this, &CSVDocumentWindow::userMovedSection);
    connect(m_headerView, &QHeaderView::sectionResized, this, [this](int logicalIndex, int, int newSize) {
        if (m_applyingColumnWidths)
            return;
        if (const CSVTableColumnPointer column = m_model->tableColumn(logicalIndex))
            column->setWidth(newSize);
    });
    connect(m_headerView, &QHeaderView::sectionDoubleClicked, this, [this](int logicalIndex) {
        commitEditing();
        const CSVTableColumnPointer column = m_model->tableColumn(logicalIndex);
        if (column && m_titleEditHandler)
            m_titleEditHandler(column);
    });
    connect(m_tableView, &CSVTableView::selectionDidChange, this, [this] { updateUI(); });
    connect(m_tableView, &CSVTableView::editingStateChanged, this, [this] {
        if (m_document)
            m_document->updateEditedState();
    });
    connect(UserDefaults::standardUserDefaults(), &UserDefaults::defaultsChanged, this, [this](const QString &key) {
        if (key == TBWDefaultDrawCellBackgroundColorKey)
            reloadData();
    });
}

void CSVDocumentWindow::buildDuplicateRowsBar(QWidget *parent)
{
    m_duplicateRowsBar = new BRTContainerBox(parent);
    m_duplicateRowsBar->setBackgroundColor(QColor::fromRgbF(1, 1, 0, 1));
    m_duplicateRowsBar->setSecondBackgroundColor(QColor::fromRgbF(1, 1, 128.0 / 255.0, 1));
    m_duplicateRowsBar->setHasGradient(true);
    m_duplicateRowsBar->setHasLeftLine(false);
    m_duplicateRowsBar->setHasRightLine(false);
    m_duplicateRowsBar->setHasTopLine(false);
    m_duplicateRowsBar->setHasBottomLine(true);
    auto *layout = new QHBoxLayout(m_duplicateRowsBar);
    layout->setContentsMargins(10, 4, 10, 4);
    auto *label = new QLabel(localizedString(QStringLiteral("LSDuplicateRowsBarText")), m_duplicateRowsBar);
    label->setObjectName(QStringLiteral("DuplicateRowsBarLabel"));
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(labelPalette);
    layout->addWidget(label, 1);
    m_duplicateRowsBar->setMinimumHeight(30);
    m_duplicateRowsBar->hide();
}

void CSVDocumentWindow::buildToolbar()
{
    m_toolbar = new CSVMainToolbar(this);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    for (const ToolbarCommand &item : ToolbarCommands) {
        auto *action = new QAction(toolbarIcon(QString::fromLatin1(item.image), item.fallback),
                                   localizedString(QString::fromLatin1(item.labelKey)), m_toolbar);
        action->setToolTip(localizedString(QString::fromLatin1(item.toolTipKey)));
        const QString actionName = QString::fromLatin1(item.action);
        connect(action, &QAction::triggered, this, [this, actionName] { performAction(actionName); });
        m_toolbar->addItem(QString::fromLatin1(item.identifier), action);
    }

    auto *fonts = new QAction(toolbarIcon(QStringLiteral("fonts"), QStyle::SP_FileDialogInfoView),
                              localizedString(QStringLiteral("LSShowFonts")), m_toolbar);
    fonts->setToolTip(localizedString(QStringLiteral("LSShowFontsToolTip")));
    connect(fonts, &QAction::triggered, this, [this] {
        const QFont original = tableViewFont();
        auto *dialog = new QFontDialog(fontAsListed(original), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QFontDialog::currentFontChanged, this, &CSVDocumentWindow::setTableViewFont);
        // The table shows each choice at once; Cancel takes them back.
        connect(dialog, &QDialog::rejected, this, [this, original] { setTableViewFont(original); });
        dialog->show();
    });
    m_toolbar->addItem(CSVMainToolbar::ShowFontsItem, fonts);

    m_searchField = AnyLengthEditors::takeAnyLength(new QLineEdit);
    m_searchField->setObjectName(QStringLiteral("SearchFilterField"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setPlaceholderText(localizedString(QStringLiteral("LSSearchFilter")));
    m_searchField->setToolTip(localizedString(QStringLiteral("LSSearchFilterToolTip")));
    m_searchField->setMinimumWidth(180);
    m_searchField->setMaximumWidth(260);
    auto *search = new QWidgetAction(m_toolbar);
    search->setDefaultWidget(m_searchField);
    search->setText(localizedString(QStringLiteral("LSSearchFilter")));
    search->setIconText(localizedString(QStringLiteral("LSSearchFilter")));
    m_toolbar->addItem(QStringLiteral("SearchFilter"), search);

    m_toolbar->restoreItemIdentifiers();
}

void CSVDocumentWindow::buildMenus()
{
    for (const char *key : MenuKeys) {
        const QString name = QString::fromLatin1(key);
        QMenu *menu = menuBar()->addMenu(menuTitle(name));
        menu->setObjectName(name + QStringLiteral("Menu"));
        connect(menu, &QMenu::aboutToShow, this, &CSVDocumentWindow::updateActionStates);
        m_menus.insert(name, menu);
        menu->menuAction()->setVisible(false);
    }

    addCommand(QStringLiteral("File"), QStringLiteral("saveDocument"), localizedString(QStringLiteral("LSMenuSave")),
               [this](qint64) { m_document->saveDocument(); }, 0, QKeySequence::Save);
    addCommand(QStringLiteral("File"), QStringLiteral("saveDocumentAs"),
               localizedString(QStringLiteral("LSMenuSaveAs")), [this](qint64) { m_document->saveDocumentAs(); }, 0,
               StandardShortcut::keySequence(QKeySequence::SaveAs));
    addCommand(QStringLiteral("File"), QStringLiteral("revertDocumentToSaved"),
               localizedString(QStringLiteral("LSMenuRevert")), [this](qint64) { m_document->revertDocumentToSaved(); });
    m_menus.value(QStringLiteral("File"))->addSeparator();
    addCommand(QStringLiteral("File"), QStringLiteral("performClose"), localizedString(QStringLiteral("LSMenuClose")),
               [this](qint64) { m_document->performClose(); }, 0, QKeySequence::Close);

    buildEditMenu(m_menus.value(QStringLiteral("Edit")));

    addCommand(QStringLiteral("Window"), QStringLiteral("performMiniaturize"),
               localizedString(QStringLiteral("LSMenuMinimize")), [this](qint64) { showMinimized(); }, 0,
               QKeySequence(Qt::CTRL | Qt::Key_M));
}

void CSVDocumentWindow::buildEditMenu(QMenu *menu)
{
    menu->menuAction()->setVisible(true);
    QAction *undo = menu->addAction(localizedString(QStringLiteral("LSMenuUndo")));
    QAction *redo = menu->addAction(localizedString(QStringLiteral("LSMenuRedo")));
    // Connected before the undo items' own handlers: the text of an open
    // cell becomes a step first, so that undo takes back the latest change.
    for (QAction *item : {undo, redo})
        connect(item, &QAction::triggered, this, [this] { commitEditing(); });
    m_undoMenuItems = new UndoMenuItems(undo, redo, this);
    m_undoMenuItems->setUndoManager(m_document->undoManager());
    menu->addSeparator();

    using FocusedTextField::EditCommand;
    struct Item
    {
        const char *actionName;
        const char *titleKey;
        QKeySequence::StandardKey key;
        EditCommand command;
        void (CSVTableView::*onRows)();
    };
    const Item items[] = {{"cut", "LSMenuCut", QKeySequence::Cut, EditCommand::Cut, &CSVTableView::cut},
                          {"copy", "LSMenuCopy", QKeySequence::Copy, EditCommand::Copy, &CSVTableView::copy},
                          {"paste", "LSMenuPaste", QKeySequence::Paste, EditCommand::Paste, &CSVTableView::paste},
                          {"selectAll", "LSMenuSelectAll", QKeySequence::SelectAll, EditCommand::SelectAll,
                           &CSVTableView::selectAll}};
    for (const Item &item : items) {
        const QString actionName = QString::fromLatin1(item.actionName);
        QAction *action = menu->addAction(localizedString(QString::fromLatin1(item.titleKey)));
        action->setObjectName(actionName);
        action->setShortcut(item.key);
        action->setShortcutContext(Qt::WindowShortcut);
        // The text being typed when a text field has the focus (an open cell
        // editor, the search field); only otherwise the rows.
        connect(action, &QAction::triggered, this, [this, item, actionName] {
            // A shortcut runs on the state last validated: decided afresh.
            if (!isActionEnabled(validationState(), actionName, 0))
                return;
            if (!FocusedTextField::perform(firstResponder(), item.command))
                (m_tableView->*item.onRows)();
        });
        m_textCommands.insert(actionName, item.command);
        m_commands.append({action, actionName, 0});
    }
    menu->addSeparator();
}

// ---------------------------------------------------------------------------
// Commands

QMenu *CSVDocumentWindow::documentMenu(const QString &key) const
{
    return m_menus.value(key);
}

QAction *CSVDocumentWindow::addCommand(const QString &menuKey, const QString &actionName, const QString &title,
                                       Handler handler, qint64 tag, const QKeySequence &shortcut)
{
    QMenu *menu = m_menus.value(menuKey);
    if (!menu)
        return nullptr;
    m_handlers[actionName].insert(tag, std::move(handler));
    QAction *action = menu->addAction(title);
    // The item carries its command: the action name and the tag.
    action->setObjectName(actionName);
    Tag::setTag(action, tag);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, [this, actionName, tag] {
        if (isActionEnabled(validationState(), actionName, tag))
            performAction(actionName, tag);
    });
    menu->menuAction()->setVisible(true);
    m_commands.append({action, actionName, tag});
    action->setEnabled(isActionEnabled(validationState(), actionName, tag));
    return action;
}

void CSVDocumentWindow::setActionHandler(const QString &actionName, Handler handler)
{
    m_handlers[actionName].insert(0, std::move(handler));
    updateActionStates();
}

bool CSVDocumentWindow::hasHandlerForAction(const QString &actionName) const
{
    return !m_handlers.value(actionName).isEmpty();
}

void CSVDocumentWindow::setActionValidator(const QString &actionName, Validator validator)
{
    m_validators.insert(actionName, std::move(validator));
    updateActionStates();
}

void CSVDocumentWindow::performAction(const QString &actionName, qint64 tag)
{
    // Every command reads or changes the rows: an open cell is written first.
    commitEditing();
    const auto handlers = m_handlers.constFind(actionName);
    if (handlers == m_handlers.cend() || handlers->isEmpty())
        return;
    const auto exact = handlers->constFind(tag);
    const Handler handler = exact != handlers->cend() ? *exact : handlers->cbegin().value();
    try {
        if (handler)
            handler(tag);
    } catch (const std::bad_alloc &) {
        // The command's own memory is gone with the unwinding; the
        // application goes on with this and every other document.
        reportOutOfMemory(actionName, tag);
    }
    updateActionStates();
}

void CSVDocumentWindow::reportOutOfMemory(const QString &actionName, qint64 tag)
{
    QString command = actionName;
    for (const Command &each : std::as_const(m_commands)) {
        if (each.action && each.actionName == actionName && each.tag == tag)
            command = each.action->iconText();
    }
    const QString name = m_document ? m_document->displayName() : windowTitle();
    const Error error(Document::ErrorDomain, 0,
                      localizedString(QStringLiteral("LSAOutOfMemoryCommandMessage")).arg(command, name));
    DocumentAlerts::showError(this, localizedString(QStringLiteral("LSAOutOfMemoryTitle")), error);
}

CSVValidationState CSVDocumentWindow::validationState() const
{
    CSVValidationState state;
    state.selectedRows = m_tableView->selectedRowIndexes().count();
    state.selectedColumns = m_tableView->selectedColumnIndexes().count();
    state.titleEditorOpen = !m_attachedWindow.isNull();
    QWidget *focus = firstResponder();
    state.tableHasFocus = focus && (focus == m_tableView || m_tableView->isAncestorOf(focus));
    if (m_document) {
        state.numberOfRows = m_document->rowArrays().size();
        state.tableColumns = m_document->tableColumns().size();
        state.editable = m_document->isEditable();
        state.duplicateMode = m_document->displayMode() == CSVDisplayModeDuplicateRows;
        state.findHit = m_document->findReplaceRow() != NotFound;
        state.hasFile = !m_document->filePath().isEmpty();
        state.edited = m_document->isDocumentEdited();
    }
    return state;
}

QWidget *CSVDocumentWindow::firstResponder() const
{
    // A menu opened with the mouse is a window of its own and leaves the
    // focus here; keyboard navigation of the menu bar moves it to the bar.
    // Either way the commands are for the widget the user was working in.
    QWidget *focus = focusWidget();
    if (qobject_cast<QMenuBar *>(focus))
        return m_lastContentFocus;
    return focus;
}

bool CSVDocumentWindow::validateAction(const QString &actionName, qint64 tag) const
{
    return validateDocumentAction(validationState(), actionName, tag);
}

bool CSVDocumentWindow::validateToolbarItem(const QString &identifier) const
{
    return ::validateToolbarItem(validationState(), identifier);
}

bool CSVDocumentWindow::isActionEnabled(const CSVValidationState &state, const QString &actionName, qint64 tag) const
{
    if (!m_document)
        return false;
    const auto textCommand = m_textCommands.constFind(actionName);
    if (textCommand != m_textCommands.cend()) {
        if (!m_attachedWindow.isNull())
            return false;
        // A focused text field decides by its own text; Select All of the
        // rows is always possible.
        if (const std::optional<bool> inField = FocusedTextField::canPerform(firstResponder(), *textCommand))
            return *inField;
        if (actionName == QLatin1String("selectAll"))
            return true;
    }
    if (!hasHandlerForAction(actionName) || !validateDocumentAction(state, actionName, tag))
        return false;
    const auto validator = m_validators.constFind(actionName);
    return validator == m_validators.cend() || (*validator)(tag);
}

void CSVDocumentWindow::updateActionStates()
{
    // One snapshot for every item: this runs on each focus, selection and
    // clipboard change.
    const CSVValidationState state = validationState();
    for (const Command &command : std::as_const(m_commands)) {
        if (command.action)
            command.action->setEnabled(isActionEnabled(state, command.actionName, command.tag));
    }
    for (const ToolbarCommand &command : ToolbarCommands) {
        const QString identifier = QString::fromLatin1(command.identifier);
        if (QAction *item = m_toolbar->item(identifier))
            item->setEnabled(hasHandlerForAction(QString::fromLatin1(command.action))
                             && ::validateToolbarItem(state, identifier));
    }
    if (QAction *fonts = m_toolbar->item(CSVMainToolbar::ShowFontsItem))
        fonts->setEnabled(::validateToolbarItem(state, CSVMainToolbar::ShowFontsItem));
    if (m_document) {
        // The search field is the item's view: enabled as the item, and off
        // in the duplicate rows view.
        const bool searchable = ::validateToolbarItem(state, QStringLiteral("SearchFilter")) && !state.duplicateMode;
        m_searchField->setEnabled(searchable);
    }
}

// ---------------------------------------------------------------------------
// Hooks

void CSVDocumentWindow::setAttachedWindow(QWidget *window)
{
    m_attachedWindow = window;
    updateActionStates();
}

void CSVDocumentWindow::setShowTitleEditWindowHandler(std::function<void(const CSVTableColumnPointer &)> handler)
{
    m_titleEditHandler = std::move(handler);
}

void CSVDocumentWindow::setHeaderContextMenuHandler(
    std::function<void(const CSVTableColumnPointer &, qint64, const QPoint &)> handler)
{
    m_headerMenuHandler = std::move(handler);
}

void CSVDocumentWindow::setSearchMenuBuilder(std::function<void()> builder)
{
    m_searchMenuBuilder = std::move(builder);
}

void CSVDocumentWindow::showColumnMenu(qint64 visibleIndex, const QPoint &globalPosition)
{
    const CSVTableColumnPointer column = m_model->tableColumn(int(visibleIndex));
    if (!column || !column->isEditable() || !m_headerMenuHandler)
        return;
    commitEditing();
    m_headerMenuHandler(column, visibleIndex, globalPosition);
}

void CSVDocumentWindow::showContextMenuForTableHeaderView(CSVTableColumnHeaderView *, const CSVTableColumnPointer &column,
                                                          qint64 visibleIndex, QMouseEvent *event)
{
    commitEditing();
    if (m_headerMenuHandler)
        m_headerMenuHandler(column, visibleIndex, event->globalPosition().toPoint());
}

// ---------------------------------------------------------------------------
// Font

QFont CSVDocumentWindow::defaultTableFont()
{
    return ::defaultTableFont();
}

QFont CSVDocumentWindow::tableViewFont() const
{
    return m_document ? m_document->tableViewFont() : m_tableView->font();
}

void CSVDocumentWindow::setTableViewFont(const QFont &font)
{
    if (m_document)
        m_document->setTableViewFont(font);
    m_tableView->setFont(font);
    // A row's text is as tall as an empty string drawn with the font. A row
    // of this table also holds what other tables keep between rows: the
    // grid line under it, and the pixel that a line editor keeps free above
    // and below its text (without them the cell being edited cuts its
    // descenders). The header's own least size comes from its font, not
    // the table's.
    constexpr int LineEditorMargins = 2;
    const int height = int(std::ceil(QFontMetricsF(font).size(0, QString()).height()));
    if (height > 0) {
        const int rowHeight = height + LineEditorMargins + (m_tableView->showGrid() ? 1 : 0);
        m_tableView->verticalHeader()->setMinimumSectionSize(rowHeight);
        m_tableView->resizeSectionsUniformly(Qt::Vertical, rowHeight);
    }
    reloadData();
    rulerNeedsDisplay();
}

// ---------------------------------------------------------------------------
// Columns

void CSVDocumentWindow::applyColumnWidths()
{
    m_applyingColumnWidths = true;
    const int count = m_model->columnCount();
    static const CSVTableColumnArray none;
    const CSVTableColumnArray &columns = m_document ? m_document->tableColumns() : none;
    const int known = int(std::min<qsizetype>(count, columns.size()));
    const auto widthOf = [&columns](int i) {
        return int(std::max(columns.at(i)->width(), columns.at(i)->minWidth()));
    };
    std::unordered_map<int, int> uses;
    for (int i = 0; i < known; ++i)
        ++uses[widthOf(i)];
    // Each resizeSection() costs time in proportion to the number of
    // sections: the most common width goes to all of them in one step as the
    // default, and only the others are resized one by one.
    const auto common = std::max_element(uses.begin(), uses.end(),
                                         [](const auto &a, const auto &b) { return a.second < b.second; });
    const int commonWidth = common != uses.end() && common->second > 1 ? common->first : -1;
    if (commonWidth >= 0)
        m_tableView->resizeSectionsUniformly(Qt::Horizontal, commonWidth);
    for (int i = 0; i < known; ++i) {
        if (const int width = widthOf(i); width != commonWidth)
            m_headerView->resizeSection(i, width);
    }
    m_applyingColumnWidths = false;
}

void CSVDocumentWindow::userMovedSection(int, int oldVisualIndex, int newVisualIndex)
{
    // Model columns are the visible order: the header's own move is taken
    // back and the document's column list moved instead, so that no field
    // ever moves and undo sees one step.
    {
        const QSignalBlocker blocker(m_headerView);
        m_headerView->moveSection(newVisualIndex, oldVisualIndex);
    }
    if (!m_document || !m_document->isEditable() || oldVisualIndex == newVisualIndex)
        return;
    commitEditing();
    m_document->tableViewColumnDidMove(oldVisualIndex, newVisualIndex);
    m_model->columnMoved(oldVisualIndex, newVisualIndex);
    applyColumnWidths();
    buildAndSetSearchMenu();
    updateUI();
}

// ---------------------------------------------------------------------------
// Dragging rows

bool CSVDocumentWindow::beginRowDrag(const IndexSet &rows)
{
    m_indexesOfMovedRows.reset();
    if (!m_document || rows.isEmpty() || !m_document->isEditable() || m_document->filteredRowArrays().has_value()
        || m_document->rowArrays().size() < 2)
        return false;
    m_indexesOfMovedRows = rows;
    return true;
}

void CSVDocumentWindow::endRowDrag()
{
    m_indexesOfMovedRows.reset();
}

bool CSVDocumentWindow::validateRowDrop(qint64 row) const
{
    return m_indexesOfMovedRows && row >= 0 && !m_indexesOfMovedRows->containsIndex(row) && m_document
           && m_document->isEditable() && !m_document->filteredRowArrays().has_value()
           && row <= m_document->rowArrays().size() && m_indexesOfMovedRows->lastIndex() < m_document->rowArrays().size();
}

bool CSVDocumentWindow::acceptRowDrop(qint64 row)
{
    if (!validateRowDrop(row))
        return false;
    const IndexSet moved = *m_indexesOfMovedRows;
    CSVRowArray rows;
    rows.reserve(moved.count());
    const CSVRowArray &all = m_document->rowArrays();
    for (qint64 index : moved)
        rows.append(all.at(index));
    m_document->removeCSVRowsAtIndexes(moved);
    const qint64 target = dropIndexAfterRemovingIndexes(moved, row);
    m_document->insertCSVRowsAtIndexes(rows, IndexSet(IndexRange{target, qint64(rows.size())}));
    m_document->undoManager()->setActionName(localizedString(QStringLiteral("LSUDRowsMoved")));
    return true;
}

// ---------------------------------------------------------------------------
// CSVDocumentDisplay

void CSVDocumentWindow::reloadData()
{
    m_model->reloadSettings();
    m_model->reloadRows();
    scheduleRefresh();
}

void CSVDocumentWindow::rowsInserted(const IndexSet &rows)
{
    m_model->rowsInsertedAt(rows);
    scheduleRefresh();
}

void CSVDocumentWindow::rowsRemoved(const IndexSet &rows)
{
    m_model->rowsRemovedAt(rows);
    scheduleRefresh();
}

void CSVDocumentWindow::rowsChanged(const IndexSet &rows)
{
    m_model->rowsChanged(rows);
}

void CSVDocumentWindow::columnsReloaded()
{
    m_model->reloadColumns();
    applyColumnWidths();
    scheduleRefresh();
}

void CSVDocumentWindow::columnInserted(qint64 column)
{
    columnsInserted(column, 1);
}

void CSVDocumentWindow::columnRemoved(qint64 column)
{
    columnsRemoved(column, 1);
}

void CSVDocumentWindow::columnsInserted(qint64 first, qint64 count)
{
    m_model->columnsInserted(int(first), int(count));
    applyColumnWidths();
    scheduleRefresh();
}

void CSVDocumentWindow::columnsRemoved(qint64 first, qint64 count)
{
    m_model->columnsRemoved(int(first), int(count));
    scheduleRefresh();
}

void CSVDocumentWindow::columnMoved(qint64 from, qint64 to)
{
    m_model->columnMoved(int(from), int(to));
    applyColumnWidths();
    scheduleRefresh();
}

void CSVDocumentWindow::columnTitleChanged(qint64 column)
{
    m_model->columnTitleChanged(int(column));
}

IndexSet CSVDocumentWindow::selectedRowIndexes() const
{
    return m_tableView->selectedRowIndexes();
}

void CSVDocumentWindow::selectRowIndexes(const IndexSet &rows, bool byExtendingSelection)
{
    m_tableView->selectRowIndexes(rows, byExtendingSelection);
}

void CSVDocumentWindow::scrollRowToVisible(qint64 row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int column = std::max(0, m_tableView->columnAt(0));
    if (m_model->columnCount() > 0)
        m_tableView->scrollTo(m_model->index(int(row), column));
}

void CSVDocumentWindow::setCurrentCell(qint64 row, qint64 column)
{
    if (row < 0 || row >= m_model->rowCount() || column < 0 || column >= m_model->columnCount())
        return;
    // The column at that place as shown, wherever the header put it.
    m_tableView->setCurrentCell(m_model->index(int(row), m_tableView->horizontalHeader()->logicalIndex(int(column))));
}

void CSVDocumentWindow::makeCellCurrent(qint64 row, qint64 column)
{
    if (row < 0 || row >= m_model->rowCount() || column < 0 || column >= m_model->columnCount())
        return;
    setCurrentCell(row, column);
    // Typing fills it, also when the keyboard was in the search field.
    m_tableView->setFocus(Qt::OtherFocusReason);
}

qint64 CSVDocumentWindow::currentRow() const
{
    const QModelIndex current = m_tableView->currentIndex();
    return current.isValid() ? current.row() : NotFound;
}

qint64 CSVDocumentWindow::currentColumn() const
{
    const QModelIndex current = m_tableView->currentIndex();
    return current.isValid() ? m_tableView->horizontalHeader()->visualIndex(current.column()) : NotFound;
}

IndexSet CSVDocumentWindow::selectedColumnIndexes() const
{
    return m_tableView->selectedColumnIndexes();
}

void CSVDocumentWindow::selectColumnIndexes(const IndexSet &columns, bool byExtendingSelection)
{
    m_tableView->selectColumnIndexes(columns, byExtendingSelection);
}

void CSVDocumentWindow::scrollColumnToVisible(qint64 column)
{
    if (column < 0 || column >= m_model->columnCount() || m_model->rowCount() == 0)
        return;
    const int row = std::max(0, m_tableView->rowAt(0));
    m_tableView->scrollTo(m_model->index(row, int(column)));
}

void CSVDocumentWindow::rulerNeedsDisplay()
{
    m_ruler->invalidateLineIndices();
    m_ruler->update();
}

void CSVDocumentWindow::removeAllRulerMarkers()
{
    m_ruler->removeAllMarker();
    m_ruler->update();
}

void CSVDocumentWindow::setMarkedColumn(qint64 column)
{
    m_headerView->setIndexOfColumnToMark(column);
}

void CSVDocumentWindow::updateUI()
{
    if (m_document) {
        const qint64 shown = m_document->displayRowArrays().size();
        const qint64 total = m_document->rowArrays().size();
        m_statusLabel->setText(statusLineText(m_tableView->selectedRowIndexes().count(), shown, total));
        m_duplicateRowsBar->setVisible(m_document->displayMode() == CSVDisplayModeDuplicateRows);
        m_headerView->setSectionsMovable(m_document->isEditable());
    }
    updateActionStates();
}

QString CSVDocumentWindow::searchFieldString() const
{
    return m_searchField->text();
}

void CSVDocumentWindow::setSearchFieldString(const QString &string)
{
    m_searchField->setText(string);
}

void CSVDocumentWindow::buildAndSetSearchMenu()
{
    if (m_searchMenuBuilder)
        m_searchMenuBuilder();
}

bool CSVDocumentWindow::isEditingCell() const
{
    return m_tableView->isEditingCell();
}

bool CSVDocumentWindow::hasTypedTextInCell() const
{
    return m_tableView->editorTextDiffersFromCell();
}

bool CSVDocumentWindow::commitEditing()
{
    if (!m_tableView->commitEditing())
        return false;
    if (m_document)
        m_document->undoManager()->closeEventGroup();
    return true;
}

void CSVDocumentWindow::discardEditing()
{
    m_tableView->discardEditing();
}

void CSVDocumentWindow::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, &CSVDocumentWindow::flushRefresh);
}

void CSVDocumentWindow::flushRefresh()
{
    m_refreshScheduled = false;
    rulerNeedsDisplay();
    updateUI();
}

void CSVDocumentWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_didShow)
        return;
    m_didShow = true;
    raise();
    activateWindow();
    if (m_document)
        m_document->windowDidLoad();
}
