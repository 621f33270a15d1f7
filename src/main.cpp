#include "tabwright/platform/AddressSpaceReserve.h"
#include "tabwright/application/Controller/AppController.h"
#include "tabwright/platform/ApplicationIdentity.h"
#include "tabwright/application/Controller/CommandLine.h"
#include "tabwright/platform/ConsoleLog.h"
#include "tabwright/platform/CrashLog.h"
#include "tabwright/application/Controller/DocumentController.h"
#include "tabwright/application/Controller/RunningInstance.h"
#include "tabwright/application/Controller/TerminationRequests.h"
#include "tabwright/platform/WindowingSystemStart.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

using namespace tabwright;

int main(int argc, char **argv)
{
    // --help, --version and unknown options answer without a display and
    // touch nothing.
    CommandLine commandLine = CommandLine::fromMain(argc, argv);
    if (const std::optional<CommandLineAnswer> answer = commandLine.answerBeforeStart())
        return CommandLine::print(*answer);
    // First of all, so that a crash anywhere later leaves a log to offer.
    CrashLog::installHandler();
    ConsoleLog::install();
    // Before any thread: under a limit on the address space (ulimit -v) the
    // heap's arenas would otherwise take the room of threads.
    AddressSpaceReserve::keepHeapArenasFew();
    // No display to talk to ends the start here, with Qt's reason and status 1.
    WindowingSystemStart::begin();
    QApplication app(argc, argv);
    WindowingSystemStart::end();
    QApplication::setOrganizationName("Tabwright");
    QApplication::setApplicationName("Tabwright");
    ApplicationIdentity::apply();

    if (const std::optional<CommandLineAnswer> answer = commandLine.answerAfterStart(QApplication::arguments()))
        return CommandLine::print(*answer);
    const QStringList files = commandLine.files();
    // One copy per user: a later start hands its files to the first and
    // ends before it restores any session or reads any file.
    RunningInstance instance;
    const RunningInstance::HandOver handOver = instance.handOverToRunningCopy(files);
    if (handOver == RunningInstance::HandOver::Delivered)
        return 0;
    // A copy runs but did not take the files: this start opens them and
    // leaves that copy its socket and its session.
    const bool besideRunningCopy = handOver == RunningInstance::HandOver::NotAcknowledged;
    if (!besideRunningCopy)
        instance.listen();

    AppController controller;
    // SIGTERM and SIGHUP quit as File > Quit does, from here on.
    TerminationRequests terminationRequests(controller);
    controller.applicationWillFinishLaunching();
    QObject::connect(&instance, &RunningInstance::filesReceived, &controller,
                     &AppController::openFilesFromAnotherStart);
    controller.openDocumentsAtLaunch(files, besideRunningCopy ? AppController::LastSession::LeaveToRunningCopy
                                                              : AppController::LastSession::Restore);
    controller.applicationDidFinishLaunching();
    // Nothing opened (every assistant cancelled, no untitled document
    // wanted): without a window there is nothing left to quit from. An
    // alert about a file that failed to open still waits to be read; closing
    // it, the last window, ends the application.
    DocumentController *documents = controller.documentController();
    const auto nothingShown = [documents] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return documents->documents().isEmpty()
               && std::none_of(windows.cbegin(), windows.cend(), [](QWidget *w) { return w->isVisible(); });
    };
    if (!documents->isCheckingInterruptedSaves() && nothingShown())
        return 0;
    // The same once what the notes of interrupted saves hold is offered.
    QObject::connect(documents, &DocumentController::interruptedSavesCheckedAtStart, &app, [nothingShown] {
        if (nothingShown())
            QCoreApplication::quit();
    });
    terminationRequests.startAnswering();
    return app.exec();
}
