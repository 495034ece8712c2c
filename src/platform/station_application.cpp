#include "platform/station_application.h"

#include "platform/command_guard.h"

namespace ktv
{

StationApplication::StationApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool StationApplication::notify(QObject* receiver, QEvent* event)
{
    const EventDelivery delivery;
    return QApplication::notify(receiver, event);
}

} // namespace ktv
