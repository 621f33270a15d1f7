/*
 * Adds the application-wide menu commands to one document window. Each command forwards to the
 * AppController through a guarded pointer, and the website item carries an enabling rule.
 */
#include "tabwright/application/Controller/ApplicationCommands.h"

#include "tabwright/application/Controller/AppController.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/platform/StringsTable.h"

#include <QKeySequence>
#include <QPointer>

using namespace tabwright;

void installApplicationCommands(CSVDocumentWindow &window, AppController &app)
{
    // With a QPointer, a command triggered after the controller is gone does nothing instead of
    // calling through a dangling reference.
    const QPointer<AppController> controller(&app);
    // Wraps a no-argument member function in the qint64-taking handler that addCommand expects;
    // the tag is ignored.
    auto run = [controller](void (AppController::*command)()) {
        return [controller, command](qint64) {
            if (controller)
                (controller.data()->*command)();
        };
    };
    window.addCommand(QStringLiteral("Edit"), QStringLiteral("showPreferences"),
                      localizedString(QStringLiteral("LSMenuPreferences")), run(&AppController::showPreferences), 0,
                      QKeySequence(Qt::CTRL | Qt::Key_Comma));
    window.addCommand(QStringLiteral("Help"), QStringLiteral("showAboutBox"),
                      localizedString(QStringLiteral("LSMenuAbout")), run(&AppController::showAboutBox));
    window.addCommand(QStringLiteral("Help"), QStringLiteral("showSendFeedbackDialog"),
                      localizedString(QStringLiteral("LSMenuSendFeedback")),
                      run(&AppController::showSendFeedbackDialog));
    window.addCommand(QStringLiteral("Help"), QStringLiteral("visitURL"),
                      localizedString(QStringLiteral("LSMenuVisitWebsite")), run(&AppController::visitURL));
    // The website item is enabled only while the localized link is non-empty, which matches
    // visitURL() doing nothing for an empty address.
    window.setActionValidator(QStringLiteral("visitURL"), [](qint64) { return !AppController::webLink().isEmpty(); });
}
