/*
 * Runs the find sheet for one window. showSearchDialog() fills the sheet from the document's find
 * state and the user defaults, then begins it with abortSearchDialog() as the end handler. That
 * handler writes the sheet's texts and options to the user defaults and to the document, then
 * passes the pressed tag to the finder. The finder reads its settings back from the document.
 */
#include "tabwright/application/Commands/FindReplace/FindReplaceCommand.h"

#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Commands/FindReplace/FindReplaceSheet.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/UserDefaults.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace tabwright;

// Parented to the window, so it is deleted with it; the finder is a member built on the same
// document and presenter.
FindReplaceCommand::FindReplaceCommand(CSVDocument *document, QWidget *window, FindResultPresenter *presenter)
    : QObject(window), m_document(document), m_window(window), m_finder(document, presenter)
{
}

FindReplaceSheet *FindReplaceCommand::searchWindow()
{
    // The QPointer turns null if the sheet has been destroyed, so a new one is made on the next
    // use.
    if (!m_sheet)
        m_sheet = new FindReplaceSheet(m_window);
    return m_sheet;
}

void FindReplaceCommand::showSearchDialog()
{
    FindReplaceSheet *sheet = searchWindow();
    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    BRTSheetPresentation::sharedSheetPresentation()->prepareSheetPresentationForWindow(m_window);
    // The columns are filled again on every showing, so the popup lists the table's current
    // columns.
    sheet->fillColumns(m_document->tableColumns(), m_document->findReplaceColumnIdentifier());
    sheet->findSearchTextField()->setText(defaults->stringForKey(TBWDefaultSearchStringKey));
    sheet->findReplaceTextField()->setText(defaults->stringForKey(TBWDefaultReplaceStringKey));
    sheet->findUseRegexButton()->setChecked(defaults->boolForKey(TBWDefaultUseRegexKey));
    sheet->findIgnorCaseButton()->setChecked(defaults->boolForKey(TBWDefaultIgnorCaseKey));
    sheet->setReplaceEnabled(m_document->isEditable());
    sheet->findSearchTextField()->selectAll();
    sheet->findSearchTextField()->setFocus();
    // The callback receives the tag of the button that ended the sheet.
    SheetPresenter::beginSheet(sheet, m_window, [this](qint64 tag) { abortSearchDialog(tag); });
}

void FindReplaceCommand::abortSearchDialog(qint64 tag)
{
    // The presentation is cleaned up for every tag, Cancel included.
    BRTSheetPresentation::sharedSheetPresentation()->cleanUpSheetPresentationForWindow(m_window);
    // Cancel stores nothing and runs nothing.
    if (tag == CSVFindReplace::Cancel)
        return;
    FindReplaceSheet *sheet = searchWindow();
    const QString searchText = sheet->findSearchTextField()->text();
    const QString replaceText = sheet->findReplaceTextField()->text();
    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    defaults->setObjectForKey(searchText, TBWDefaultSearchStringKey);
    defaults->setObjectForKey(replaceText, TBWDefaultReplaceStringKey);
    defaults->setBoolForKey(sheet->findIgnorCaseButton()->isChecked(), TBWDefaultIgnorCaseKey);
    defaults->setBoolForKey(sheet->findUseRegexButton()->isChecked(), TBWDefaultUseRegexKey);

    m_document->setFindReplaceMode(tag);
    // A new search text starts from the top; other changes continue after
    // the remembered hit.
    if (m_document->oldFindReplaceString() != searchText)
        m_document->forgetFindHit();
    // Stored after the comparison above, so the next showing compares against this text.
    m_document->setOldFindReplaceString(searchText);
    m_document->setFindReplaceString(searchText);
    m_document->setFindReplaceReplaceString(replaceText);
    m_document->setFindReplaceColumnIdentifier(sheet->selectedColumnIdentifier());
    m_document->setFindReplaceIgnoreCase(sheet->findIgnorCaseButton()->isChecked());
    m_document->setFindReplaceUseRegex(sheet->findUseRegexButton()->isChecked());
    m_document->setFindReplaceSelectedRowsOnly(sheet->findSelectedRowsButton()->isChecked());
    // Must come last: the finder takes every setting from the document written above.
    m_finder.performMode(tag);
}
