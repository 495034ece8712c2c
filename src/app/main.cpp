// Entry point of the operator program.
#include "app/main_window.h"
#include "app/station_commands.h"
#include "platform/qt_operator_messages.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KTV730"));
    ktv::MainWindow window;
    ktv::registerStationCommands(window);
    ktv::QtOperatorMessages messages(&window);
    ktv::setOperatorMessages(&messages);
    window.show();
    const int rc = app.exec();
    ktv::setOperatorMessages(nullptr);
    return rc;
}
