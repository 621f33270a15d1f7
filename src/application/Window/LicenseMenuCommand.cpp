/*
 * Adds a Help menu command to a document window that opens the shared licence window; the command
 * ignores its qint64 argument.
 */
#include "tabwright/application/Window/LicenseMenuCommand.h"

#include "tabwright/BRTAppKit/BRTLicenseWindowController/BRTLicenseWindowController.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/platform/StringsTable.h"

using namespace tabwright;

void installLicenseMenuCommand(CSVDocumentWindow &window)
{
    // The menu title is looked up in the strings table.
    window.addCommand(QStringLiteral("Help"), QStringLiteral("showLicenseWindow"),
                      localizedString(QStringLiteral("LSMenuLicenseAgreement")),
                      [](qint64) { BRTLicenseWindowController::sharedLicenseWindow()->showLicenseWindow(); });
}
