// Entry point of the operator program: the station starts, then the window message loop runs
// until the main window has closed. No command-line argument is read.
#include "app/station_startup.h"
#include "platform/station_application.h"

int main(int argc, char** argv)
{
    ktv::StationApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KTV730"));
    std::unique_ptr<ktv::Station> station = ktv::startStation();
    if (!station)
        return 1;
    return app.exec();
}
