// The board alignment in the running program: "Align Board", the auto-alignment and the
// availability of auto-alignment entered into the command registry, over the main window's board
// view, camera view, test list and toolbar.
#pragma once

#include "platform/command_registry.h"
#include "prober/board_alignment.h"

namespace ktv
{

class MainWindow;

// What the alignment asks of the main window and its views, through their command keys.
class StationAlignmentServices : public AlignmentServices
{
public:
    StationAlignmentServices(MainWindow& window, CommandRegistry& registry);

    void showPointOnBoardView(double x, double y) override;
    void switchCameraBack() override;
    void switchCameraFront() override;
    bool saveBackCameraImage(const std::filesystem::path& file) override;
    void setAutoAlignButtons(bool enable) override;
    void pumpMessages() override;
    bool autoAlign(const std::filesystem::path& reference, const AutoAlignGoOn& goOn) override;
    // A test run is on and its stop was asked for (the test list's Stop, the touch-screen panel's
    // Stop, the automation's TL_StopTest).
    bool runStopRequested() const override;
    void showAlignmentDialog() override;
    void testListAllViews() override;

private:
    MainWindow& window_;
    CommandRegistry& registry_;
};

// Registers "MDI_Prober_Align", "MDI_Prober_Auto_Align" and "MDI_DisableOrEnableAutoAlign", and
// gives the auto-align loop the camera view's snapshot.
void installAlignmentCommands(MainWindow& window, CommandRegistry& registry = commands());

} // namespace ktv
