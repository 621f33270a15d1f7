// A session of many documents coming back at start: how long until the
// application answers (the start returns to the event loop), until every
// window is back, and what a focus change then costs with all of them open.
// Settings and the session live in a temporary folder. Run by hand on a
// release build:
//   QT_QPA_PLATFORM=offscreen ./build/bench/session_restore_bench [documents]
#include "tabwright/application/Controller/AppController.h"
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/application/Controller/DocumentController.h"
#include "tabwright/application/Controller/RestorableSession.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace tabwright;

namespace {

void report(const char *stage, QElapsedTimer &timer)
{
    std::printf("%-44s %10.1f ms\n", stage, timer.nsecsElapsed() / 1e6);
    timer.restart();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Tabwright");
    QApplication::setApplicationName("Tabwright");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;

    QList<RestorableSession::Entry> entries;
    for (int i = 0; i < count; ++i) {
        const QString path = home.filePath(QStringLiteral("doc%1.csv").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("name,value\nalpha,1\nbeta,2\n");
        entries.append({path, QCborMap(), {}});
    }
    if (!RestorableSession().save(entries))
        return 1;

    // The session comes back only when the user asked for it.
    UserDefaults::standardUserDefaults()->setBoolForKey(true, TBWDefaultOpenLastEditedDocumentKey);
    QElapsedTimer timer;
    timer.start();
    AppController controller;
    controller.applicationWillFinishLaunching();
    controller.openDocumentsAtLaunch({});
    controller.applicationDidFinishLaunching();
    std::printf("documents: %d, back at once: %lld\n", count,
                qlonglong(controller.documentController()->documents().size()));
    report("start until the event loop runs", timer);
    // A session that does not come back whole ends the benchmark with the
    // count it reached, not in an endless wait.
    QElapsedTimer waiting;
    waiting.start();
    while (controller.documentController()->documents().size() < count) {
        if (waiting.elapsed() > 600000) {
            std::fprintf(stderr, "only %lld of %d documents came back\n",
                         qlonglong(controller.documentController()->documents().size()), count);
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    report("every window back", timer);

    // Focus going back and forth in the front window, all windows open.
    QWidget *front = controller.documentController()->documents().first()->windows().first();
    front->activateWindow();
    QCoreApplication::processEvents();
    auto *search = front->findChild<QLineEdit *>();
    timer.restart();
    for (int i = 0; i < 50; ++i) {
        search->setFocus();
        QCoreApplication::processEvents();
        front->setFocus();
        QCoreApplication::processEvents();
    }
    report("100 focus changes", timer);
    for (CSVDocument *document : controller.documentController()->documents())
        document->close();
    return 0;
}
