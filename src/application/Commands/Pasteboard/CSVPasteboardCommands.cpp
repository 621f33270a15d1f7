/*
 * Adds clipboard commands to one document window: copy, cut and paste handlers and validators, a
 * refresh of the window's action states when the clipboard changes, and a File command that opens
 * a new document built from the clipboard. Each handler and validator captures the window's
 * document pointer at install time. The new-document path hands the document to the shared
 * controller when one exists, and otherwise lets the document own itself.
 */
#include "tabwright/application/Commands/Pasteboard/CSVPasteboardCommands.h"

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Commands/Pasteboard/CSVDocumentPasteboard.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Controller/DocumentController.h"
#include "tabwright/platform/StringsTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>

using namespace tabwright;

namespace {

void showDocumentFromPasteboard()
{
    // Filled in by the reader, then reported once the document is shown; when no document is made,
    // nothing is shown or reported.
    CSVDocumentPasteboard::PasteProblem problem = CSVDocumentPasteboard::PasteProblem::None;
    std::unique_ptr<CSVDocument> made = CSVDocumentPasteboard::initWithDataFromGeneralPasteboard(&problem);
    if (!made)
        return;
    // Taken before `made` is moved into the controller, because the document is still needed for
    // the report at the end.
    CSVDocument *document = made.get();
    // Kept by the application's documents: the same window and menus as
    // every other document, asked about when quitting.
    if (DocumentController *controller = DocumentController::sharedDocumentController()) {
        controller->showDocument(controller->addDocument(std::move(made)));
    } else {
        // With no controller, nothing else owns the document, so it deletes itself through
        // deleteLater when it closes.
        made.release();
        QObject::connect(document, &Document::closed, document, &QObject::deleteLater);
        CSVDocumentWindow::makeWindowForDocument(document)->show();
    }
    // The new document is empty: say why.
    CSVDocumentPasteboard::showPasteProblem(*document, problem);
}

} // namespace

void installPasteboardCommands(CSVDocumentWindow &window)
{
    CSVDocument *document = window.document();
    // The qint64 argument of these handlers is ignored.
    window.setActionHandler(QStringLiteral("copy"), [document](qint64) { CSVDocumentPasteboard::copy(*document); });
    window.setActionHandler(QStringLiteral("cut"), [document](qint64) { CSVDocumentPasteboard::cut(*document); });
    window.setActionHandler(QStringLiteral("paste"), [document](qint64) { CSVDocumentPasteboard::paste(*document); });
    // Copy and cut share one validator.
    for (const QString &actionName : {QStringLiteral("copy"), QStringLiteral("cut")}) {
        window.setActionValidator(actionName,
                                  [document](qint64) { return CSVDocumentPasteboard::validateCopyOrCut(*document); });
    }
    window.setActionValidator(QStringLiteral("paste"),
                              [document](qint64) { return CSVDocumentPasteboard::validatePaste(*document); });
    // Paste follows what other programs put on the clipboard: in the window
    // in front now, in the others when they come to the front.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &window, [&window] {
        if (window.isActiveWindow())
            window.updateActionStates();
    });
    window.addCommand(QStringLiteral("File"), QStringLiteral("newDocumentFromPasteboard"),
                      localizedString(QStringLiteral("LSMenuNewDocumentFromPasteboard")),
                      [](qint64) { showDocumentFromPasteboard(); });
}
