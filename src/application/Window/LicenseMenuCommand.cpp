#include "LicenseMenuCommand.h"

#include "BRTLicenseWindowController.h"
#include "CSVDocumentWindow.h"
#include "StringsTable.h"

void installLicenseMenuCommand(CSVDocumentWindow &window)
{
    window.addCommand(QStringLiteral("Help"), QStringLiteral("showLicenseWindow"),
                      localizedString(QStringLiteral("LSMenuLicenseAgreement")),
                      [](qint64) { BRTLicenseWindowController::sharedLicenseWindow()->showLicenseWindow(); });
}
