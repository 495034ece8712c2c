// The camera view in the running program: opened as one of the main window's child views, with
// its procedures and the ScreenCam procedures it serves entered into the command registry under
// their own names, so the main window's camera buttons, the settings dialog, the other prober
// windows and the automation reach them by key.
#pragma once

#include "platform/camera/camera_control.h"
#include "platform/command_registry.h"

#include <filesystem>
#include <memory>

namespace ktv
{

class CameraView;
class MainWindow;

// The keys the camera view serves while it is open.
const std::vector<std::string>& cameraViewCommandKeys();

// Opens the camera view (the station's cameras unless `system` is given), loads it and registers
// its keys; they leave the registry when the view goes.
CameraView* openCameraView(MainWindow& window, CommandRegistry& registry = commands(),
    std::shared_ptr<camera::CameraSystem> system = {});

// Saves the back camera's present picture as the auto-alignment's image (ShiftPoint.bmp in the
// private runtime folder), opening the camera view first when it is not open, and gives its path.
// A failure is thrown to the caller (camera::CameraError), as the snapshot's callers handle it.
std::filesystem::path saveShiftPointImage(
    MainWindow& window, CommandRegistry& registry = commands());

} // namespace ktv
