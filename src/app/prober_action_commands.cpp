/*
 * Registers the prober's action commands in a CommandRegistry; each handler builds its dialog or
 * panel over the main window only when the command runs. One RegistryCameraSwitch is shared by the
 * safe fly height, calibration and slow down-up handlers, and it switches cameras by running
 * camera keys through the same registry. StationDiagnostics adapts the window and registry to the
 * diagnostics' services, including homing through a registry key. The handlers keep the window and
 * registry by reference, so both must outlive the registered commands.
 */
#include "app/prober_action_commands.h"

#include "app/camera_command_keys.h"
#include "app/main_window.h"
#include "app/main_window_keys.h"
#include "boardview/board_view_keys.h"
#include "prober/compare/visual_compare_dialog.h"
#include "prober/probe_calibration_dialog.h"
#include "prober/prober_diagnostics_dialog.h"
#include "prober/prober_keys.h"
#include "prober/safe_fly_height_dialog.h"
#include "prober/slow_down_up.h"

#include <memory>

namespace ktv
{
namespace
{

    // The diagnostics' windows over the main window, and the main window's homing.
    class StationDiagnostics : public DiagnosticsServices
    {
    public:
        // cameras_ is declared after registry_ and is built from the same registry, so its camera
        // commands go through the registry the station uses.
        StationDiagnostics(MainWindow& window, CommandRegistry& registry)
            : window_(window)
            , registry_(registry)
            , cameras_(registry)
        {
        }
        void switchCameraFront() override { cameras_.switchCameraFront(); }
        void switchCameraBack() override { cameras_.switchCameraBack(); }
        // The panel is modal and blocks until closed; it gets the same camera switch used for
        // front and back.
        void showPanel() override
        {
            ProberDiagnosticsDialog dialog(cameras_, &window_);
            dialog.exec();
        }
        std::optional<std::string> askServiceCode() override
        {
            return ServiceCodeDialog::ask(&window_);
        }
        // Homing goes through the registry key, so it runs whatever handler MDI_Prober_Home has
        // when called.
        void homeProber() override { registry_.run(keys::MDI_Prober_Home); }

    private:
        MainWindow& window_;
        CommandRegistry& registry_;
        RegistryCameraSwitch cameras_;
    };

} // namespace

RegistryCameraSwitch::RegistryCameraSwitch(CommandRegistry& registry)
    : registry_(registry)
{
}

void RegistryCameraSwitch::switchCameraFront()
{
    registry_.run(keys::CAM_Switch_Front);
}

void RegistryCameraSwitch::switchCameraBack()
{
    registry_.run(keys::CAM_Switch_Back);
}

void installProberActionCommands(MainWindow& window, CommandRegistry& registry)
{
    // Held in a shared_ptr, so every handler copy keeps the one switch alive for as long as the
    // registry keeps the handler.
    auto cameras = std::make_shared<RegistryCameraSwitch>(registry);
    registry.add(keys::MDI_Prober_SafeFlyHeight, [cameras, &window] {
        MDI_Prober_SafeFlyHeight([&] {
            SafeFlyHeightDialog dialog(*cameras, &window);
            // Building the dialog can leave it already closed; exec() is only called when it is
            // not.
            if (!dialog.safeFlyHeight().closed())
                dialog.exec();
        });
    });
    registry.add(keys::MDI_Prober_Calibrate, [cameras, &window] {
        MDI_Prober_Calibrate([&] {
            ProbeCalibrationDialog dialog(*cameras, &window);
            if (!dialog.calibration().closed())
                dialog.exec();
        });
    });
    registry.add(keys::BV_Slow_DownUp, [cameras] { BV_Slow_DownUp(*cameras); });
    auto diagnostics = std::make_shared<StationDiagnostics>(window, registry);
    registry.add(
        keys::MDI_Prober_Diagnostics, [diagnostics] { MDI_Prober_Diagnostics(*diagnostics); });
    // The toggle callback runs ToggleCameraViewSize through the registry each time it is called.
    registry.add(keys::MDI_Visual_Compare, [&window, &registry] {
        MDI_Visual_Compare(
            cameraView(), [&registry] { registry.run(keys::ToggleCameraViewSize); }, nullptr,
            &window);
    });
}

} // namespace ktv
