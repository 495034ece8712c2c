/*
 * Registers the camera view's procedures in the command registry for as long as the view exists. A
 * static table pairs each key with a plain function that calls one procedure on a given view.
 * openCameraView creates a view, shows it as a child of the main window and binds every table
 * entry to that view. It removes all the table's keys when the view is destroyed.
 * saveShiftPointImage reuses the open view or opens one, then saves the back camera's image to the
 * shift-point path.
 */
#include "app/camera_commands.h"

#include "app/camera_command_keys.h"
#include "app/main_window.h"
#include "platform/camera/station_cameras.h"
#include "platform/compat/paths.h"
#include "prober/camera_view.h"

#include <QMdiSubWindow>

namespace ktv
{

namespace
{

    // The camera view's procedures and the ScreenCam procedures it serves, by key.
    struct CameraCommand {
        std::string_view key;
        // A plain function pointer fits because every table lambda captures nothing; the view is
        // passed in at call time.
        void (*proc)(CameraView&);
    };

    const std::vector<CameraCommand>& cameraCommands()
    {
        static const std::vector<CameraCommand> table = {
            { keys::CAM_Switch_Front, [](CameraView& v) { v.CAM_Switch_Front(); } },
            { keys::CAM_Switch_Back, [](CameraView& v) { v.CAM_Switch_Back(); } },
            { keys::CAM_ChangeCrossHairSize, [](CameraView& v) { v.CAM_ChangeCrossHairSize(); } },
            { keys::CAM_Camera_Initialise, [](CameraView& v) { v.CAM_Camera_Initialise(); } },
            { keys::SC_ConnectBackCamera, [](CameraView& v) { SC_ConnectBackCamera(v); } },
            { keys::SC_ConnectFrontCamera, [](CameraView& v) { SC_ConnectFrontCamera(v); } },
            { keys::SC_DisconnectCameras, [](CameraView& v) { SC_DisconnectCameras(v); } },
            { keys::SC_SizeCameraFrames, [](CameraView& v) { SC_SizeCameraFrames(v); } },
            { keys::SC_ToggleCameraSize, [](CameraView& v) { SC_ToggleCameraSize(v); } },
            // The main window's size button knows the toggle by this name.
            { keys::SC_ShowBackCamera, [](CameraView& v) { SC_ToggleCameraSize(v); } },
            { keys::SC_ShowCrossHair, [](CameraView& v) { SC_ShowCrossHair(v); } },
            { keys::SC_HideCrossHair, [](CameraView& v) { SC_HideCrossHair(v); } },
            { keys::SC_PlaceCrossHair, [](CameraView& v) { SC_PlaceCrossHair(v); } },
        };
        return table;
    }

} // namespace

const std::vector<std::string>& cameraViewCommandKeys()
{
    // Built once from the table, in table order, as owned strings: thirteen keys, one per table
    // row.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const CameraCommand& command : cameraCommands())
            out.emplace_back(command.key);
        return out;
    }();
    return keys;
}

CameraView* openCameraView(
    MainWindow& window, CommandRegistry& registry, std::shared_ptr<camera::CameraSystem> system)
{
    if (!system)
        system = camera::makeStationCameraSystem();
    auto* view = new CameraView(std::move(system));
    window.addChildView(view)->show();
    for (const CameraCommand& command : cameraCommands())
        registry.add(command.key, [view, proc = command.proc] { proc(*view); });
    // The cleanup holds the registry by reference, so the registry must outlive the view. It
    // removes every key in the shared key list by name.
    QObject::connect(view, &QObject::destroyed, [&registry] {
        for (const std::string& key : cameraViewCommandKeys())
            registry.remove(key);
    });
    view->load();
    return view;
}

std::filesystem::path saveShiftPointImage(MainWindow& window, CommandRegistry& registry)
{
    CameraView* view = cameraView();
    if (!view)
        view = openCameraView(window, registry);
    const std::filesystem::path file = paths::shiftPointImagePath();
    // Errors from the save are not caught here and reach the caller, unlike the alignment
    // service's save, which reports them itself.
    SC_SaveBackCameraImage(*view, file.string());
    return file;
}

} // namespace ktv
