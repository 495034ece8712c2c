/*
 * Adapts the board alignment's service interface to the running program. Each
 * StationAlignmentServices method reaches the board view, the camera view, the test list or the
 * toolbar, either directly or by running a command key through the registry it was built with, so
 * the alignment code needs no view types of its own. installAlignmentCommands creates a single
 * services object that every alignment command it registers shares. It also puts a snapshot hook
 * into the auto-align hooks. That hook refers to the window and the registry, so it is taken out
 * again when the window is destroyed.
 */
#include "app/alignment_commands.h"

#include "app/camera_command_keys.h"
#include "app/camera_commands.h"
#include "app/main_window.h"
#include "app/window_status_panels.h"
#include "boardview/board_view_keys.h"
#include "platform/camera/camera_control.h"
#include "platform/compat/operator_messages.h"
#include "prober/alignment_dialog.h"
#include "prober/auto_align_loop.h"
#include "prober/camera_view.h"
#include "prober/prober_keys.h"
#include "testlist/run_state.h"
#include "testlist/test_list_window.h"
#include "viewcore/view_context.h"
#include "viewcore/view_navigation.h"

#include <QCoreApplication>

namespace ktv
{
StationAlignmentServices::StationAlignmentServices(MainWindow& window, CommandRegistry& registry)
    : window_(window)
    , registry_(registry)
{
}

void StationAlignmentServices::showPointOnBoardView(double x, double y)
{
    // Only an open board view has a picture to put the cursor on. Cursor tracking is off while
    // aligning, so the cursor does not move the prober.
    if (!gBoardViewContext.Picture)
        return;
    WindowStatusPanels panels(window_);
    // GE_SetCursor reports through the window's status panels, which a WindowStatusPanels made on
    // the stack hands it for these calls.
    GE_SetCursor(gBoardViewContext, x, y, panels);
    GE_CentreOnCursor(gBoardViewContext);
    registry_.run(keys::BV_Display_BoardView);
}

void StationAlignmentServices::switchCameraBack()
{
    registry_.run(keys::CAM_Switch_Back);
}

void StationAlignmentServices::switchCameraFront()
{
    registry_.run(keys::CAM_Switch_Front);
}

bool StationAlignmentServices::saveBackCameraImage(const std::filesystem::path& file)
{
    try {
        CameraView* view = cameraView();
        // A closed camera view is opened, and its keys registered, before saving, so the save
        // works whichever views the operator has open.
        if (!view)
            view = openCameraView(window_, registry_);
        SC_SaveBackCameraImage(*view, file.string());
        return true;
    } catch (const camera::CameraError& e) {
        showMessage("Unable to save the camera image " + file.string() + "\r\n\r\n" + e.what(),
            MsgButtons::OK, MsgIcon::Critical);
    } catch (const std::exception& e) {
        showMessage("Unable to save the camera image " + file.string() + "\r\n\r\n" + e.what(),
            MsgButtons::OK, MsgIcon::Critical);
    }
    return false;
}

void StationAlignmentServices::setAutoAlignButtons(bool enable)
{
    // The test list binds its button's procedure, which takes the flag, as a flag.
    registry_.setFlag("TL_DisableOrEnableTestAllAutoAlignToolBarButton", enable ? -1 : 0);
    window_.MDI_DisableOrEnableAutoAlignToolBarButton(enable);
}

void StationAlignmentServices::pumpMessages()
{
    QCoreApplication::processEvents();
}

bool StationAlignmentServices::autoAlign(
    const std::filesystem::path& reference, const AutoAlignGoOn& goOn)
{
    return PRB_AutoAlign(reference.string(), goOn);
}

bool StationAlignmentServices::runStopRequested() const
{
    const TestListWindow* list = testListWindow();
    // True only while a test list window exists with an active run and at least one of the two
    // stop flags equals -1.
    return list && list->runActive() && (frmBRTestList.StopRequested == -1 || gStopTest == -1);
}

void StationAlignmentServices::showAlignmentDialog()
{
    AlignmentDialog dialog(*this, &window_);
    // The dialog is run only if its alignment is still open after construction; otherwise nothing
    // is shown.
    if (!dialog.alignment().closed())
        dialog.exec();
}

void StationAlignmentServices::testListAllViews()
{
    registry_.run("TL_Display_AllViews");
}

void installAlignmentCommands(MainWindow& window, CommandRegistry& registry)
{
    // Shared ownership lets every registered command keep the one services object alive for as
    // long as the registry holds that command.
    auto services = std::make_shared<StationAlignmentServices>(window, registry);
    registry.add(keys::MDI_Prober_Align, [services] { MDI_Prober_Align(*services); });
    registry.add(keys::MDI_Prober_Auto_Align, [services] { MDI_Prober_Auto_Align(*services); });
    registry.add(keys::AL_AutoAlignProber,
        [services] { MDI_Prober_Auto_Align_SelectOpenManualAlign(*services, false); });
    registry.add(keys::MDI_DisableOrEnableAutoAlign,
        [services] { MDI_DisableOrEnableAutoAlign(*services); });

    // Starting from the current hooks keeps every field other than saveSnapshot as it was.
    AutoAlignHooks hooks = autoAlignHooks();
    hooks.saveSnapshot = [&window, &registry] {
        try {
            saveShiftPointImage(window, registry);
            return true;
        } catch (const std::exception&) {
            // The loop gives up; its caller says the board is not aligned.
            return false;
        }
    };
    setAutoAlignHooks(std::move(hooks));
    // Clearing the hook when the window goes stops the auto-align loop from calling into a
    // destroyed window.
    QObject::connect(&window, &QObject::destroyed, [] {
        AutoAlignHooks without = autoAlignHooks();
        without.saveSnapshot = {};
        setAutoAlignHooks(std::move(without));
    });
}

} // namespace ktv
