// The probe calibration: measures anew the offset between the back camera and the probe needle.
// The operator centres the camera on the calibration block; the needle, sent there with the
// present offset, presses an indent into the block; the operator centres the camera on the
// indent. The distance between the two camera positions is the error of the present offset and
// is added to it; the new offset goes to ktv.ini ([Prober] "Calibration X" and "Calibration Y")
// and to the motion library.
//
// ProbeCalibration is the dialog frmBRProberCalibrate without its window
// (probe_calibration_dialog.h shows it).
#pragma once

#include "prober/camera_switch.h"
#include "prober/jog_dialog_session.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ktv
{

inline constexpr const char* kMsgCentreOnCalBlock = "Centre Camera on Cal Block";
inline constexpr const char* kMsgZeroOnIndent = "Zero on indent using Camera";
inline constexpr const char* kMsgCalibrationImplausible
    = "Prober Calibration exceeds a reasonable distance.  Calibration will not be stored.";

// Whether a probe offset (thou) is plausible: |X| ≤ 1500 and |Y − 1060| ≤ 1500, limits included.
bool calibrationPlausible(double x, double y);

class ProbeCalibration
{
public:
    // `setTimers` runs the dialog's jog-panel timers (nothing without a window).
    explicit ProbeCalibration(CameraSwitch& cameras, std::function<void(bool)> setTimers = {});

    void Form_Load();
    void Form_Unload();
    // The save action (CAL_CalibrateStep), also the joystick's save button.
    void cmdJoystickSave_Click();
    void cmdCancel_Click();

    // 0 none, 1 centring on the block, 2 centring on the indent.
    int step() const { return session_.step(); }
    const std::string& instruction() const { return instruction_; }
    // The picture of the present step: 1 or 2 (0 while none).
    int picture() const { return step() == 1 || step() == 2 ? step() : 0; }
    bool closed() const { return session_.closed(); }
    JogPanel& jogPanel() { return session_.jogPanel(); }
    // The first camera position (thou, not rounded).
    double p1X() const { return p1X_; }
    double p1Y() const { return p1Y_; }
    // Called after each change of what the dialog shows; `close` when the dialog should close.
    void setViewListener(std::function<void()> changed, std::function<void()> close);

private:
    void CAL_ShowStep();
    void CAL_CalibrateStep();
    void centredOnBlock();
    void centredOnIndent();

    JogDialogSession session_;
    double p1X_ = 0;
    double p1Y_ = 0;
    std::string instruction_ = "Operator Instruction";
    std::function<void()> changed_;
};

// The main window's "Prober Calibration": once the safety circuit is ready, homes the prober and
// shows the dialog (`showDialog`); nothing more when it is not (its messages have been shown).
void MDI_Prober_Calibrate(const std::function<void()>& showDialog);

} // namespace ktv
