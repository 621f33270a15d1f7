#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Tabwright");
    QApplication::setApplicationName("Tabwright");

    QMainWindow window;
    window.setWindowTitle("Tabwright");
    window.resize(900, 600);
    window.show();
    return app.exec();
}
