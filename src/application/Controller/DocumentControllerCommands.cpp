/*
 * Installs the application's commands into one document window's menus. New, Open…, Open Recent,
 * Import… and New from Selected Rows are moved ahead of the File menu's first existing item, while
 * Reopen with Encoding and Quit are appended at its end. Each handler holds the controllers and
 * the document through QPointer, so a command does nothing once its target is gone. The
 * recent-file, encoding and window-list menus are filled on aboutToShow rather than at install
 * time. Selection changes in the table are passed to the controller as a change of restorable
 * state.
 */
#include "tabwright/application/Controller/DocumentControllerCommands.h"

#include "tabwright/application/Controller/AppController.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/application/Controller/DocumentController.h"
#include "tabwright/application/Controller/RecentDocuments.h"
#include "tabwright/platform/StandardShortcut.h"
#include "tabwright/platform/StringsTable.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>

namespace {

const QString FileMenu = QStringLiteral("File");

// Looks up an ASCII key in the strings table; every key used here is a Latin-1 literal.
QString text(const char *key)
{
    return localizedString(QString::fromLatin1(key));
}

// Lists the recent files each time the menu opens; choosing one opens it as
// File > Open would.
void fillRecentMenu(QMenu *menu, DocumentController *controller)
{
    // Cleared first because aboutToShow refills the same menu each time it opens, and the items
    // would otherwise pile up.
    menu->clear();
    const QStringList paths = RecentDocuments::recentDocumentPaths();
    for (const QString &path : paths) {
        // Only the file name is shown, and the full path goes in the tooltip, so two files with
        // the same name in different folders can still be told apart.
        QAction *item = menu->addAction(QFileInfo(path).fileName());
        item->setToolTip(path);
        // The path is captured by value, so each item opens the file it listed even after a later
        // refill.
        QObject::connect(item, &QAction::triggered, controller,
                         [controller, path] { controller->openDocumentWithContentsOfURL(path); });
    }
    if (!paths.isEmpty())
        menu->addSeparator();
    // Clear always stays in the menu but is disabled when there is nothing to clear.
    QAction *clear = menu->addAction(text("LSMenuClearRecent"));
    clear->setEnabled(!paths.isEmpty());
    QObject::connect(clear, &QAction::triggered, menu, [] { RecentDocuments::clearRecentDocuments(); });
}

// Dynamic property that marks the items fillWindowList added, so the next fill removes only those
// and leaves the Window menu's own items in place.
const char *const WindowListItemProperty = "documentWindowListItem";

// A document's name as its title bar shows it, marked "*" while edited; an
// "&" in it is no mnemonic.
QString windowListTitle(const CSVDocument &document)
{
    QString title = document.displayName();
    // Doubled so that a name such as "A&B.csv" shows its ampersand instead of underlining B as a
    // shortcut.
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return document.isDocumentEdited() ? title + QLatin1Char('*') : title;
}

// Lists the open document windows below the menu's own items each time the
// Window menu opens; the window the menu belongs to is checked, choosing one
// brings it to the front.
void fillWindowList(QMenu *menu, DocumentController *controller, QWidget *window)
{
    // Removes the previous fill's entries, separator included; actions() returns a copy of the
    // list, so removing items during the loop does not disturb the iteration.
    for (QAction *item : menu->actions()) {
        if (item->property(WindowListItemProperty).toBool()) {
            menu->removeAction(item);
            delete item;
        }
    }
    const QList<CSVDocument *> documents = controller->documents();
    // With no documents, not even the separator is added.
    if (documents.isEmpty())
        return;
    menu->addSeparator()->setProperty(WindowListItemProperty, true);
    auto *group = new QActionGroup(menu);
    for (CSVDocument *document : documents) {
        QAction *item = menu->addAction(windowListTitle(*document));
        item->setProperty(WindowListItemProperty, true);
        item->setCheckable(true);
        // Checked when the document owns the window this menu belongs to; the group is exclusive,
        // so at most one entry is checked.
        item->setChecked(document->windows().contains(window));
        group->addAction(item);
        // Guarded because an entry can be chosen after its document has gone, and a closed
        // document that is still waiting for deletion must not be shown again.
        const QPointer<CSVDocument> shown(document);
        QObject::connect(item, &QAction::triggered, controller, [controller, shown] {
            if (shown && !shown->isClosed())
                controller->showDocument(shown);
        });
    }
}

} // namespace

void installDocumentControllerCommands(CSVDocumentWindow &window, AppController &app)
{
    // A window can outlive the controllers (a closed document waits for the
    // event loop to delete it): its commands then do nothing.
    const QPointer<DocumentController> controller(app.documentController());
    const QPointer<AppController> application(&app);
    QMenu *file = window.documentMenu(FileMenu);
    // Without a File menu nothing at all is installed, not even the Window list or the selection
    // hook below.
    if (!controller || !file)
        return;
    const QPointer<CSVDocument> document(window.document());
    // For an empty menu this is null, and moveBeforeWindowItems then leaves each item where
    // addCommand appended it.
    QAction *windowItems = file->actions().value(0);
    // addCommand() appends; the controller's opening items go first.
    const auto moveBeforeWindowItems = [file, windowItems](QAction *item) {
        if (!item || !windowItems)
            return;
        file->removeAction(item);
        file->insertAction(windowItems, item);
    };

    // Every insertion goes in before the same anchor, so these items end up above the window's own
    // items in the order of these calls.
    moveBeforeWindowItems(window.addCommand(FileMenu, QStringLiteral("newDocument"), text("LSMenuNew"),
                                            [controller](qint64) {
                                                if (controller)
                                                    controller->newDocument();
                                            }, 0,
                                            QKeySequence::New));
    moveBeforeWindowItems(window.addCommand(FileMenu, QStringLiteral("openDocument"), text("LSMenuOpen"),
                                            [controller](qint64) {
                                                if (controller)
                                                    controller->openDocument();
                                            }, 0,
                                            QKeySequence::Open));
    // Parented to File, so it is deleted together with that menu.
    auto *recent = new QMenu(text("LSMenuOpenRecent"), file);
    recent->setObjectName(QStringLiteral("OpenRecentMenu"));
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, controller] {
        if (controller)
            fillRecentMenu(recent, controller);
    });
    file->insertMenu(windowItems, recent);
    moveBeforeWindowItems(window.addCommand(FileMenu, QStringLiteral("insertDocument"), text("LSMenuImport"),
                                            [controller, document](qint64) {
                                                if (controller)
                                                    controller->insertDocument(document);
                                            }));
    moveBeforeWindowItems(window.addCommand(
        FileMenu, QStringLiteral("newDocumentFromSelection"), text("LSMenuNewFromSelection"),
        [controller, document](qint64) {
            if (controller)
                controller->newDocumentFromSelection(document);
        }));
    // Separates the inserted opening items from the window's own items.
    if (windowItems)
        file->insertSeparator(windowItems);
    // Once the controller is gone, the validators answer false and disable both items; the name is
    // captured on each pass so that each validator asks about its own action.
    for (const char *action : {"insertDocument", "newDocumentFromSelection"}) {
        const QString name = QString::fromLatin1(action);
        window.setActionValidator(name, [controller, document, name](qint64) {
            return controller && controller->validateAction(name, document);
        });
    }

    // Reopen with Encoding: some hundred items, built when first shown.
    file->addSeparator();
    auto *encodings = new QMenu(text("LSMenuReopenWithEncoding"), file);
    encodings->setObjectName(QStringLiteral("ReopenWithEncodingMenu"));
    // Built on first display only; once the menu holds items, later openings reuse them.
    QObject::connect(encodings, &QMenu::aboutToShow, encodings, [encodings, application, document] {
        if (encodings->isEmpty() && document && application)
            application->buildReopenWithEncodingMenu(encodings, document);
    });
    file->addMenu(encodings);
    // Enablement is checked again each time File opens, and once right away so the item starts in
    // the correct state.
    const auto updateReopen = [encodings, application, document] {
        encodings->menuAction()->setEnabled(document && application && application->validateReopenWithEncoding(document));
    };
    QObject::connect(file, &QMenu::aboutToShow, encodings, updateReopen);
    updateReopen();

    file->addSeparator();
    // Quit goes last, after its own separator.
    window.addCommand(FileMenu, QStringLiteral("terminate"), text("LSMenuQuit"), [application](qint64) {
        if (application)
            application->terminate();
    },
                      0, StandardShortcut::keySequence(QKeySequence::Quit));

    if (QMenu *windows = window.documentMenu(QStringLiteral("Window"))) {
        // The window is captured by reference, and the controller is the connection's context, so
        // the list stops being filled once the controller is destroyed.
        QObject::connect(windows, &QMenu::aboutToShow, controller, [windows, controller, &window] {
            fillWindowList(windows, controller, &window);
        });
    }

    // Selection changes mark the restorable state as stale, so the selected rows get saved for the
    // next start; if the view has no selection model, nothing is connected.
    if (QItemSelectionModel *selection = window.tableView()->selectionModel()) {
        QObject::connect(selection, &QItemSelectionModel::selectionChanged, controller,
                         &DocumentController::invalidateRestorableState);
    }
}
