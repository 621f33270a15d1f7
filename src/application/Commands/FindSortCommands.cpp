/*
 * Wires sorting, the toolbar search filter and find and replace into one document window.
 * installFindSortCommands builds the command objects for the window's document, gives the find
 * command a presenter tied to the window's ruler, and registers each menu command as a lambda that
 * captures its command object and ignores the qint64 argument. Validators enable sorting and the
 * two replace commands only while the document is editable. The window redraws its UI whenever the
 * document's remembered find hit changes.
 */
#include "tabwright/application/Commands/FindSortCommands.h"

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Commands/FindReplace/FindReplaceCommand.h"
#include "tabwright/application/Commands/FindReplace/RulerFindResultPresenter.h"
#include "tabwright/application/Commands/SearchFilter/SearchFilterController.h"
#include "tabwright/application/Commands/Sort/SortRowsCommand.h"
#include "tabwright/platform/StringsTable.h"

#include <QKeySequence>

using namespace tabwright;

void installFindSortCommands(CSVDocumentWindow &window)
{
    CSVDocument *document = window.document();
    auto *sort = new SortRowsCommand(document, &window);
    auto *filter = new SearchFilterController(document, window.searchField(), &window);
    // The presenter is made first because the find command takes it at construction.
    auto *presenter = new RulerFindResultPresenter(window.ruler(), &window);
    auto *find = new FindReplaceCommand(document, &window, presenter);
    // The filter builds and sets the search menu each time the window asks for it.
    window.setSearchMenuBuilder([filter] { filter->buildAndSetSearchMenu(); });

    // Editing commands stay off in a read-only document.
    const auto editable = [document](qint64) { return document->isEditable(); };
    window.addCommand(QStringLiteral("Rows"), QStringLiteral("sortRows"), localizedString(QStringLiteral("LSSortMenuSortRows")),
                      [sort](qint64) { sort->sortRows(); });
    window.setActionValidator(QStringLiteral("sortRows"), editable);

    // Find and Find Next use the platform's standard key sequences, so their shortcuts match those
    // of other programs.
    window.addCommand(QStringLiteral("Find"), QStringLiteral("showSearchDialog"),
                      localizedString(QStringLiteral("LSFindMenuFind")), [find](qint64) { find->showSearchDialog(); }, 0,
                      QKeySequence::Find);
    window.addCommand(QStringLiteral("Find"), QStringLiteral("findNextAction"),
                      localizedString(QStringLiteral("LSFindMenuFindNext")), [find](qint64) { find->findNextAction(); },
                      0, QKeySequence::FindNext);
    window.addCommand(QStringLiteral("Find"), QStringLiteral("replaceAction"),
                      localizedString(QStringLiteral("LSFindMenuReplace")), [find](qint64) { find->replaceAction(); });
    window.addCommand(QStringLiteral("Find"), QStringLiteral("replaceAndFindNextAction"),
                      localizedString(QStringLiteral("LSFindMenuReplaceAndFindNext")),
                      [find](qint64) { find->replaceAndFindNextAction(); });
    // Find and Find Next get no validator: they only read the document, so they stay enabled when
    // it is read-only.
    window.setActionValidator(QStringLiteral("replaceAction"), editable);
    // Replace and Find depends on the remembered hit, so the window refreshes whenever the hit
    // changes.
    window.setActionValidator(QStringLiteral("replaceAndFindNextAction"), editable);
    // The continuations follow the remembered hit.
    QObject::connect(document, &CSVDocument::findHitChanged, &window, [&window] { window.updateUI(); });
}
