// Entry point of the operator program.
#include "app/camera_commands.h"
#include "app/main_window.h"
#include "app/station_commands.h"
#include "boardview/board_view_window.h"
#include "platform/file_dialogs.h"
#include "platform/qt_operator_messages.h"
#include "prober/prober_commands.h"

#include <QApplication>
#include <QMdiSubWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KTV730"));
    ktv::MainWindow window;
    ktv::registerStationCommands(window);
    ktv::QtOperatorMessages messages(&window);
    ktv::setOperatorMessages(&messages);
    ktv::QtFileDialogs dialogs(&window);
    ktv::setFileDialogs(&dialogs);
    window.addChildView(new ktv::BoardView)->show();
    window.show();
    ktv::MDI_Prober_Initialise();
    ktv::openCameraView(window);
    const int rc = app.exec();
    ktv::unloadMotionLibrary();
    ktv::setFileDialogs(nullptr);
    ktv::setOperatorMessages(nullptr);
    return rc;
}
