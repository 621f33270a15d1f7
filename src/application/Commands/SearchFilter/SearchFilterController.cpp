#include "SearchFilterController.h"

#include "CSVDocument.h"
#include "CSVDocumentDisplay.h"
#include "CSVSearchFilter.h"
#include "StringsTable.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>

SearchFilterController::SearchFilterController(CSVDocument *document, QLineEdit *searchField, QObject *parent)
    : QObject(parent), m_document(document), m_searchField(searchField), m_typingPause(new QTimer(this))
{
    m_typingPause->setSingleShot(true);
    m_typingPause->setInterval(kTypingPauseMs);
    connect(m_typingPause, &QTimer::timeout, this, &SearchFilterController::searchStringDidChanged);
    // Only the user's edits filter: a command that empties the field has
    // already shown all rows itself.
    connect(searchField, &QLineEdit::textEdited, m_typingPause, qOverload<>(&QTimer::start));
    connect(searchField, &QLineEdit::returnPressed, this, &SearchFilterController::searchStringDidChanged);
    m_menuButton = searchField->addAction(searchField->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::LeadingPosition);
    connect(m_menuButton, &QAction::triggered, this, &SearchFilterController::showSearchMenu);
    // The clear button empties the field without an edit signal on some
    // styles; an empty field always shows all rows at once.
    connect(searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty() && m_document->filteredRowArrays() && m_document->displayMode() == CSVDisplayModeFilteredRows) {
            m_typingPause->stop();
            applySearchText(text);
        }
    });
    buildAndSetSearchMenu();
}

SearchFilterController::~SearchFilterController()
{
    delete m_searchMenu;
}

void SearchFilterController::buildAndSetSearchMenu()
{
    delete m_searchMenu;
    m_searchMenu = nullptr;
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
    const QString format = localizedString(QStringLiteral("LSColumn"));
    for (const CSVTableColumnPointer &column : m_document->tableColumns()) {
        if (!column->isEditable())
            continue;
        QAction *item = m_searchMenu->addAction(QString(format).replace(QStringLiteral("%@"), column->title()));
        item->setCheckable(true);
        item->setData(column->identifier());
    }
    for (QAction *item : m_searchMenu->actions()) {
        if (!item->isSeparator())
            connect(item, &QAction::triggered, this, [this, item] {
                // The menu has toggled the item already; the choice toggles
                // it itself.
                item->setChecked(!item->isChecked());
                searchMenuItemSelected(item);
            });
    }
    return m_searchMenu;
}

void SearchFilterController::searchMenuItemSelected(QAction *item)
{
    const QList<QAction *> items = searchMenu()->actions();
    if (!item->data().isValid()) {
        for (QAction *each : items)
            each->setChecked(false);
        items.first()->setChecked(true);
        return;
    }
    item->setChecked(!item->isChecked());
    bool anyColumn = false;
    for (QAction *each : items) {
        if (each->data().isValid() && each->isChecked())
            anyColumn = true;
    }
    items.first()->setChecked(!anyColumn);
}

QList<qint64> SearchFilterController::chosenStorageIndexes() const
{
    QList<qint64> indexes;
    if (!m_searchMenu)
        return indexes; // not built since the last change: all columns
    const QList<QAction *> items = m_searchMenu->actions();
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
    const CSVRowArray selected = m_document->selectedRows();

    if (text.isEmpty()) {
        m_document->setFilteredRowArrays(std::nullopt);
        m_document->setDisplayMode(CSVDisplayModeAllRows);
    } else {
        m_document->setFilteredRowArrays(
            CSVSearchFilter::matchingRows(m_document->rowArrays(), text, chosenStorageIndexes()));
        m_document->setDisplayMode(CSVDisplayModeFilteredRows);
    }
    if (!display)
        return;

    display->reloadData();
    // Markers number the rows shown, which are others now.
    display->removeAllRulerMarkers();
    display->setMarkedColumn(NotFound);
    display->rulerNeedsDisplay();
    display->selectRowIndexes(m_document->displayIndexesOfRows(selected), false);
    display->updateUI();
}

void SearchFilterController::showSearchMenu()
{
    if (m_searchField)
        searchMenu()->popup(m_searchField->mapToGlobal(QPoint(0, m_searchField->height())));
}
