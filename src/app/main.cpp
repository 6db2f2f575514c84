#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Tollbeam"));
    QMainWindow window;
    window.setWindowTitle(QObject::tr("Velmora Tollbeam"));
    window.show();
    return app.exec();
}
