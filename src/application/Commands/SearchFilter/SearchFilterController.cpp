/*
 * Connects a search field to a CSVDocument's row filter. Edits restart a single-shot timer, and
 * its timeout or Return calls searchStringDidChanged, which hands the field's text to
 * applySearchText. That method replaces the document's filtered rows and display mode, then
 * refreshes the display. searchMenu builds the column menu lazily and buildAndSetSearchMenu drops
 * it. chosenStorageIndexes reads the choice from the menu items, or from m_listChoice when the
 * menu offers a list. The all-columns item comes first, and only column items carry data (their
 * identifier), which is how the code tells them apart.
 */
#include "tabwright/application/Commands/SearchFilter/SearchFilterController.h"

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/application/Commands/SearchFilter/CSVSearchFilter.h"
#include "tabwright/application/Commands/ColumnChooser.h"
#include "tabwright/platform/StringsTable.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>

#include <algorithm>

using namespace tabwright;

SearchFilterController::SearchFilterController(CSVDocument *document, QLineEdit *searchField, QObject *parent)
    : QObject(parent), m_document(document), m_searchField(searchField), m_typingPause(new QTimer(this))
{
    m_typingPause->setSingleShot(true);
    m_typingPause->setInterval(kTypingPauseMs);
    // Every edit restarts the timer, so the filter runs kTypingPauseMs after the last keystroke,
    // not once per keystroke.
    connect(m_typingPause, &QTimer::timeout, this, &SearchFilterController::searchStringDidChanged);
    // Only the user's edits filter: a command that empties the field has
    // already shown all rows itself.
    connect(searchField, &QLineEdit::textEdited, m_typingPause, qOverload<>(&QTimer::start));
    // searchStringDidChanged stops the timer first, so text applied with Return is not applied
    // again when the pause ends.
    connect(searchField, &QLineEdit::returnPressed, this, &SearchFilterController::searchStringDidChanged);
    // The icon action at the field's leading edge opens the column menu.
    m_menuButton = searchField->addAction(searchField->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::LeadingPosition);
    connect(m_menuButton, &QAction::triggered, this, &SearchFilterController::showSearchMenu);
    // The clear button empties the field without an edit signal on some
    // styles; an empty field always shows all rows at once.
    connect(searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Acts only while a filter is shown. Stopping the timer keeps a pending run from filtering
        // again after the rows have been reset.
        if (text.isEmpty() && m_document->filteredRowArrays() && m_document->displayMode() == CSVDisplayModeFilteredRows) {
            m_typingPause->stop();
            applySearchText(text);
        }
    });
    buildAndSetSearchMenu();
}

SearchFilterController::~SearchFilterController()
{
    // The menu is created without a parent, so the controller deletes it itself.
    delete m_searchMenu;
}

void SearchFilterController::buildAndSetSearchMenu()
{
    delete m_searchMenu;
    m_searchMenu = nullptr;
    // Clearing the list choice too means the next menu starts at all columns in both layouts.
    m_listChoice.clear();
}

QMenu *SearchFilterController::searchMenu()
{
    if (m_searchMenu)
        return m_searchMenu;
    m_searchMenu = new QMenu;
    QAction *all = m_searchMenu->addAction(localizedString(QStringLiteral("LSAllColumns")));
    all->setCheckable(true);
    all->setChecked(true);
    m_searchMenu->addSeparator();
    const CSVTableColumnArray &columns = m_document->tableColumns();
    // Only editable columns get items, so only they count towards the list threshold.
    const qsizetype editable =
        std::count_if(columns.cbegin(), columns.cend(), [](const auto &column) { return column->isEditable(); });
    m_offersColumnList = editable > ColumnChooser::MenuEntryLimit;
    if (m_offersColumnList) {
        // Its text is set by showListChoiceInMenu, which expects this item to be the menu's last
        // action.
        QAction *list = m_searchMenu->addAction(QString());
        connect(list, &QAction::triggered, this, &SearchFilterController::chooseColumnsFromList);
        showListChoiceInMenu();
    } else {
        addColumnItems(editable);
    }
    connect(all, &QAction::triggered, this, [this, all] {
        // The menu has toggled the item already; the choice toggles it
        // itself.
        all->setChecked(!all->isChecked());
        searchMenuItemSelected(all);
    });
    return m_searchMenu;
}

void SearchFilterController::addColumnItems(qsizetype editableColumns)
{
    const QString format = localizedString(QStringLiteral("LSColumn"));
    QList<QAction *> items;
    items.reserve(editableColumns);
    for (const CSVTableColumnPointer &column : m_document->tableColumns()) {
        if (!column->isEditable())
            continue;
        // The localized format's "%@" placeholder takes the column title. The identifier stored as
        // data is read back as a number by chosenStorageIndexes.
        auto *item = new QAction(QString(format).replace(QStringLiteral("%@"), column->title()), m_searchMenu);
        item->setCheckable(true);
        item->setData(column->identifier());
        connect(item, &QAction::triggered, this, [this, item] {
            // Undoes the toggle the menu already made, so that the toggle in
            // searchMenuItemSelected leaves the item changed exactly once.
            item->setChecked(!item->isChecked());
            searchMenuItemSelected(item);
        });
        items.append(item);
    }
    m_searchMenu->addActions(items);
}

void SearchFilterController::chooseColumnsFromList()
{
    QList<ColumnChooser::Column> columns;
    for (const CSVTableColumnPointer &column : m_document->tableColumns()) {
        if (column->isEditable())
            columns.append({column->title(), column->identifier()});
    }
    // The current choice is passed in so that it shows as checked in the list.
    const QSet<QString> checked(m_listChoice.cbegin(), m_listChoice.cend());
    QWidget *window = m_searchField ? m_searchField->window() : nullptr;
    // The list may answer after the controller is gone; the QPointer guard then drops the answer.
    ColumnChooser::begin(std::move(columns), checked, window, [guard = QPointer<SearchFilterController>(this)](
                                                                  const QStringList &chosen) {
        if (!guard)
            return;
        guard->m_listChoice = chosen;
        guard->showListChoiceInMenu();
    });
}

// Item 0 is on for all columns; the list item tells how many are chosen.
void SearchFilterController::showListChoiceInMenu()
{
    if (!m_searchMenu || !m_offersColumnList)
        return;
    const QList<QAction *> items = m_searchMenu->actions();
    // Relies on the list layout: the all-columns item first, then a separator, then the list item
    // last.
    items.first()->setChecked(m_listChoice.isEmpty());
    items.last()->setText(m_listChoice.isEmpty()
                              ? localizedString(QStringLiteral("LSChooseColumns"))
                              : localizedString(QStringLiteral("LSChosenColumns")).arg(m_listChoice.size()));
}

void SearchFilterController::searchMenuItemSelected(QAction *item)
{
    const QList<QAction *> items = searchMenu()->actions();
    // The all-columns item carries no data. Choosing it clears every column choice and leaves only
    // itself checked.
    if (!item->data().isValid()) {
        m_listChoice.clear();
        for (QAction *each : items)
            each->setChecked(false);
        items.first()->setChecked(true);
        showListChoiceInMenu();
        return;
    }
    item->setChecked(!item->isChecked());
    bool anyColumn = false;
    for (QAction *each : items) {
        if (each->data().isValid() && each->isChecked())
            anyColumn = true;
    }
    // All columns is re-checked when no column item is left checked: unchecking the only checked
    // column returns to searching all columns.
    items.first()->setChecked(!anyColumn);
}

QList<qint64> SearchFilterController::chosenStorageIndexes() const
{
    QList<qint64> indexes;
    if (!m_searchMenu)
        return indexes; // not built since the last change: all columns
    // In list mode the chosen identifiers are converted to numbers; an empty choice yields an
    // empty list, meaning all columns.
    if (m_offersColumnList) {
        for (const QString &identifier : m_listChoice)
            indexes.append(identifier.toLongLong());
        return indexes;
    }
    const QList<QAction *> items = m_searchMenu->actions();
    // A checked all-columns item wins even if column items are still checked.
    if (items.isEmpty() || items.first()->isChecked())
        return indexes;
    for (QAction *item : items) {
        if (item->data().isValid() && item->isChecked())
            indexes.append(item->data().toString().toLongLong());
    }
    return indexes;
}

void SearchFilterController::searchStringDidChanged()
{
    m_typingPause->stop();
    if (m_searchField)
        applySearchText(m_searchField->text());
}

void SearchFilterController::applySearchText(const QString &text)
{
    // The duplicate rows view owns the table until it is left.
    if (m_document->displayMode() == CSVDisplayModeDuplicateRows)
        return;
    // Filtering replaces the rows shown: a cell still open is written first.
    m_document->commitPendingEdits();
    CSVDocumentDisplay *display = m_document->display();
    // Taken before the rows are replaced, so it can be mapped onto the new rows at the end.
    const CSVRowArray selected = m_document->selectedRows();

    if (text.isEmpty()) {
        // Clearing the filtered rows also disarms the field's empty-text handler, which checks for
        // them.
        m_document->setFilteredRowArrays(std::nullopt);
        m_document->setDisplayMode(CSVDisplayModeAllRows);
    } else {
        m_document->setFilteredRowArrays(
            CSVSearchFilter::matchingRows(m_document->rowArrays(), text, chosenStorageIndexes()));
        m_document->setDisplayMode(CSVDisplayModeFilteredRows);
    }
    // Without a display, only the document's rows and mode change.
    if (!display)
        return;

    display->reloadData();
    // Markers number the rows shown, which are others now.
    display->removeAllRulerMarkers();
    // NotFound clears the marked column.
    display->setMarkedColumn(NotFound);
    display->rulerNeedsDisplay();
    // The rows selected before are mapped to their positions among the rows now shown.
    display->selectRowIndexes(m_document->displayIndexesOfRows(selected), false);
    display->updateUI();
}

void SearchFilterController::showSearchMenu()
{
    // Pops the menu up just below the field's lower-left corner, in global coordinates.
    if (m_searchField)
        searchMenu()->popup(m_searchField->mapToGlobal(QPoint(0, m_searchField->height())));
}
