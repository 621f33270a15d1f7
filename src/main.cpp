#include "AppController.h"
#include "ApplicationIdentity.h"
#include "CommandLine.h"
#include "ConsoleLog.h"
#include "CrashLog.h"
#include "DocumentController.h"
#include "RunningInstance.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

int main(int argc, char **argv)
{
    // --help and --version answer without a display and touch nothing.
    CommandLine commandLine = CommandLine::fromMain(argc, argv);
    if (const std::optional<CommandLineAnswer> answer = commandLine.answerBeforeStart())
        return CommandLine::print(*answer);
    // First of all, so that a crash anywhere later leaves a log to offer.
    CrashLog::installHandler();
    ConsoleLog::install();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Tabwright");
    QApplication::setApplicationName("Tabwright");
    ApplicationIdentity::apply();

    if (const std::optional<CommandLineAnswer> answer = commandLine.answerAfterStart(QApplication::arguments()))
        return CommandLine::print(*answer);
    const QStringList files = commandLine.files();
    // One copy per user: a later start hands its files to the first and
    // ends before it restores any session or reads any file.
    RunningInstance instance;
    if (instance.handOverToRunningCopy(files))
        return 0;
    instance.listen();

    AppController controller;
    controller.applicationWillFinishLaunching();
    QObject::connect(&instance, &RunningInstance::filesReceived, &controller,
                     &AppController::openFilesFromAnotherStart);
    controller.openDocumentsAtLaunch(files);
    controller.applicationDidFinishLaunching();
    // Nothing opened (every assistant cancelled, no untitled document
    // wanted): without a window there is nothing left to quit from. An
    // alert about a file that failed to open still waits to be read; closing
    // it, the last window, ends the application.
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool anyWindowShown = std::any_of(windows.cbegin(), windows.cend(), [](QWidget *w) { return w->isVisible(); });
    if (controller.documentController()->documents().isEmpty() && !anyWindowShown)
        return 0;
    return app.exec();
}
