// The safe fly height of a job: the Z of the top of its tallest component, measured by touching it
// with the needle after the operator has centred the back camera over it, or Low Profile Flight
// (the value −32000) for a board without components on its test surface. The test run lifts the
// probe to it between points.
//
// SafeFlyHeight is the dialog frmBRProberSafeFlyHeight without its window (safe_fly_height_dialog.h
// shows it).
#pragma once

#include "database/board_model.h"
#include "prober/camera_switch.h"
#include "prober/jog_dialog_session.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ktv
{

inline constexpr const char* kMsgSafeFlyHeightInstruction
    = "Move Prober to Tallest Component on Board and click Save";
inline constexpr const char* kMsgConfirmLowProfileFlight
    = "Please ensure that the board under test is suitable for the Low Profile Flight option, as "
      "an unsuitable board will cause serious damage to the Prober.  A suitable board has no "
      "components mounted on the test surface.  Are you sure you wish to enable the Low Profile "
      "Flight option?";

// The Z a move to the safe fly height goes to: the top of the Z axis under Low Profile Flight,
// never the marker value itself.
std::int32_t safeFlyZ(std::int32_t safeFlyHeight);

class SafeFlyHeight
{
public:
    // `setTimers` runs the dialog's jog-panel timers (nothing without a window).
    SafeFlyHeight(CameraSwitch& cameras, BoardModel& model = gBoardModel,
        std::function<void(bool)> setTimers = {});

    void Form_Load();
    void Form_Unload();
    // The save action (SFH_Save), also the joystick's save button.
    void cmdJoystickSave_Click();
    void cmdCancel_Click();

    bool lowProfileFlight() const { return lowProfileFlight_; }
    void setLowProfileFlight(bool on) { lowProfileFlight_ = on; }
    int step() const { return session_.step(); }
    const std::string& instruction() const { return instruction_; }
    bool closed() const { return session_.closed(); }
    JogPanel& jogPanel() { return session_.jogPanel(); }
    // Called when the dialog should close.
    void setCloseListener(std::function<void()> close)
    {
        session_.setCloseListener(std::move(close));
    }

private:
    void SFH_ShowLowProfile();
    void SFH_Start();
    void SFH_Save();
    void measure();

    JogDialogSession session_;
    BoardModel& model_;
    bool lowProfileFlight_ = false;
    std::string instruction_ = "Operator Instruction";
};

// The main window's "Set Safe Fly Height": the dialog (`showDialog`) once the safety circuit is
// ready; nothing more when it is not (its messages have been shown).
void MDI_Prober_SafeFlyHeight(const std::function<void()>& showDialog);

} // namespace ktv
