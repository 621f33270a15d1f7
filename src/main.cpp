#include "AppController.h"
#include "DocumentController.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Tabwright");
    QApplication::setApplicationName("Tabwright");

    AppController controller;
    controller.applicationWillFinishLaunching();
    QStringList files = QApplication::arguments();
    files.removeFirst();
    controller.openDocumentsAtLaunch(files);
    controller.applicationDidFinishLaunching();
    // Nothing opened (every assistant cancelled, no untitled document
    // wanted): without a window there is nothing left to quit from.
    if (controller.documentController()->documents().isEmpty())
        return 0;
    return app.exec();
}
