// The prober's actions in the running program: "Set Safe Fly Height", "Prober Calibration" and the
// board view's slow down-and-up entered into the command registry, with the camera view switched
// through its command keys.
#pragma once

#include "platform/command_registry.h"
#include "prober/camera_switch.h"

namespace ktv
{

class MainWindow;

// Switches the camera view through its keys; nothing while no camera view is open.
class RegistryCameraSwitch : public CameraSwitch
{
public:
    explicit RegistryCameraSwitch(CommandRegistry& registry);
    void switchCameraFront() override;
    void switchCameraBack() override;

private:
    CommandRegistry& registry_;
};

// Registers "MDI_Prober_SafeFlyHeight", "MDI_Prober_Calibrate" and "BV_Slow_DownUp"; the dialogs
// are shown over `window`.
void installProberActionCommands(MainWindow& window, CommandRegistry& registry = commands());

} // namespace ktv
