/*
 * Runs the sort command of one document window. sortRows() refills the sheet's column pop-up from
 * the document and begins the sheet; the sheet's ending tag comes back to abortSortRows(). That
 * method ends the presentation and clears the search field whatever the tag. On Sort, with a
 * column chosen, it reads the direction and comparison from the sheet, sorts the document's rows
 * and installs them as one named undo step. The sheet is made on first use and reused after that.
 */
#include "tabwright/application/Commands/Sort/SortRowsCommand.h"

#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Commands/Sort/CSVRowSorter.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/application/Commands/Sort/SortRowsSheet.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"

#include <QApplication>

using namespace tabwright;

SortRowsCommand::SortRowsCommand(CSVDocument *document, QWidget *window)
    : QObject(window), m_document(document), m_window(window)
{
}

bool SortRowsCommand::canSortRows() const
{
    return m_document->isEditable();
}

SortRowsSheet *SortRowsCommand::sortRowsWindow()
{
    // m_sheet is a QPointer, so it reads null once the sheet has been destroyed, and a fresh one
    // is made here.
    if (!m_sheet)
        m_sheet = new SortRowsSheet(m_window);
    return m_sheet;
}

void SortRowsCommand::sortRows()
{
    if (!canSortRows())
        return;
    SortRowsSheet *sheet = sortRowsWindow();
    // The pop-up is refilled on every opening, so it shows the document's columns as they are now.
    sheet->fillColumns(m_document->tableColumns());
    BRTSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(m_window);
    SheetPresenter::beginSheet(sheet, m_window, [this](qint64 tag) { abortSortRows(tag); });
}

void SortRowsCommand::abortSortRows(qint64 tag)
{
    BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(m_window);
    m_document->resetSearchField();
    const QString identifier = sortRowsWindow()->selectedColumnIdentifier();
    // The cleanup above runs before this check, so Cancel gets it too. Editability is checked
    // again because it may change while the sheet is open.
    if (tag != 1 || identifier.isEmpty() || !canSortRows())
        return;
    const auto order = sortRowsWindow()->sortTypeTag() == 0 ? CSVRowSorter::Order::Text : CSVRowSorter::Order::Natural;
    const bool ascending = sortRowsWindow()->ascendingTag() == 0;

    // The sort runs synchronously on the GUI thread, so the wait cursor covers it. It uses the
    // default locale and every core.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CSVRowArray sorted = CSVRowSorter::sortedRows(m_document->rowArrays(), identifier.toLongLong(), ascending, order);
    m_document->setRowsArrayUndoable(sorted);
    m_document->undoManager()->setActionName(localizedString(QStringLiteral("LSUDSortRows")));
    QApplication::restoreOverrideCursor();
}
