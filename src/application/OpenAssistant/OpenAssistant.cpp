/*
 * Runs the assistant window modally, either to open or to import a file. It returns the chosen
 * preset, or nothing when the dialog does not end with result 1.
 */
#include "tabwright/application/OpenAssistant/OpenAssistant.h"

#include "tabwright/application/OpenAssistant/OpenAssistantWindow.h"
#include "tabwright/platform/SheetPresenter.h"

using namespace tabwright;

Error OpenAssistant::cancelledError()
{
    return Error(ErrorDomain, UserCancelledError);
}

bool OpenAssistant::isCancelledError(const Error &error)
{
    return error.domain() == ErrorDomain && error.code() == UserCancelledError;
}

std::optional<CSVImportExportPreset> OpenAssistant::runOpenAssistant(const QString &path, QWidget *parent,
                                                                     Error *error)
{
    OpenAssistantWindow window(path, OpenAssistantWindow::Purpose::Open, parent);
    if (SheetPresenter::runModal(&window) != 1) {
        reportError(error, cancelledError());
        return std::nullopt;
    }
    // Only an accepted open stores the choices as defaults. The import path neither stores them
    // nor reports a cancel error.
    window.storeChoicesAsDefaults();
    return window.preset();
}

std::optional<CSVImportExportPreset> OpenAssistant::runImportAssistant(const QString &path, QWidget *parent)
{
    OpenAssistantWindow window(path, OpenAssistantWindow::Purpose::Import, parent);
    if (SheetPresenter::runModal(&window) != 1)
        return std::nullopt;
    return window.preset();
}
