#include "app/camera_commands.h"

#include "app/main_window.h"
#include "platform/camera/station_cameras.h"
#include "platform/compat/paths.h"
#include "prober/camera_view.h"

#include <QMdiSubWindow>

namespace ktv
{

const std::vector<std::string>& cameraViewCommandKeys()
{
    static const std::vector<std::string> keys = {
        "CAM_Switch_Front",
        "CAM_Switch_Back",
        "CAM_ChangeCrossHairSize",
        "CAM_Camera_Initialise",
        "SC_ConnectBackCamera",
        "SC_ConnectFrontCamera",
        "SC_DisconnectCameras",
        "SC_SizeCameraFrames",
        "SC_ToggleCameraSize",
        "SC_ShowBackCamera",
        "SC_ShowCrossHair",
        "SC_HideCrossHair",
        "SC_PlaceCrossHair",
    };
    return keys;
}

CameraView* openCameraView(
    MainWindow& window, CommandRegistry& registry, std::shared_ptr<camera::CameraSystem> system)
{
    if (!system)
        system = camera::makeStationCameraSystem();
    auto* view = new CameraView(std::move(system));
    window.addChildView(view)->show();
    auto add = [&registry, view](const std::string& key, void (*proc)(CameraView&)) {
        registry.add(key, [view, proc] { proc(*view); });
    };
    add("CAM_Switch_Front", [](CameraView& v) { v.CAM_Switch_Front(); });
    add("CAM_Switch_Back", [](CameraView& v) { v.CAM_Switch_Back(); });
    add("CAM_ChangeCrossHairSize", [](CameraView& v) { v.CAM_ChangeCrossHairSize(); });
    add("CAM_Camera_Initialise", [](CameraView& v) { v.CAM_Camera_Initialise(); });
    add("SC_ConnectBackCamera", [](CameraView& v) { SC_ConnectBackCamera(v); });
    add("SC_ConnectFrontCamera", [](CameraView& v) { SC_ConnectFrontCamera(v); });
    add("SC_DisconnectCameras", [](CameraView& v) { SC_DisconnectCameras(v); });
    add("SC_SizeCameraFrames", [](CameraView& v) { SC_SizeCameraFrames(v); });
    add("SC_ToggleCameraSize", [](CameraView& v) { SC_ToggleCameraSize(v); });
    // The main window's size button knows the toggle by this name.
    add("SC_ShowBackCamera", [](CameraView& v) { SC_ToggleCameraSize(v); });
    add("SC_ShowCrossHair", [](CameraView& v) { SC_ShowCrossHair(v); });
    add("SC_HideCrossHair", [](CameraView& v) { SC_HideCrossHair(v); });
    add("SC_PlaceCrossHair", [](CameraView& v) { SC_PlaceCrossHair(v); });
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
    SC_SaveBackCameraImage(*view, file.string());
    return file;
}

} // namespace ktv
