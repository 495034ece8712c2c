#include "prober/probe_calibration.h"

#include "database/settings.h"
#include "platform/compat/numbers.h"
#include "platform/compat/operator_messages.h"
#include "prober/prober.h"

#include <cmath>

namespace ktv
{
namespace
{

    constexpr double kCalibrationLimit = 1500;
    constexpr double kCalibrationCentreY = 1060;

} // namespace

bool calibrationPlausible(double x, double y)
{
    return std::abs(x) <= kCalibrationLimit
        && std::abs(y - kCalibrationCentreY) <= kCalibrationLimit;
}

ProbeCalibration::ProbeCalibration(CameraSwitch& cameras, std::function<void(bool)> setTimers)
    : cameras_(cameras)
    , jog_(std::move(setTimers))
{
}

void ProbeCalibration::setViewListener(std::function<void()> changed, std::function<void()> close)
{
    changed_ = std::move(changed);
    close_ = std::move(close);
}

void ProbeCalibration::Form_Load()
{
    loaded_ = true;
    closed_ = false;
    // The mapping is put back as it was found when the dialog closes.
    mappingWasOn_ = PRB_FiducialOffsetsEnabled();
    PRB_EnableFiducialOffsets(0);
    step_ = 1;
    CAL_ShowStep();
}

void ProbeCalibration::Form_Unload()
{
    if (!loaded_)
        return;
    loaded_ = false;
    jog_.stop();
    step_ = 0;
    PRB_EnableFiducialOffsets(mappingWasOn_ ? 1 : 0);
}

void ProbeCalibration::CAL_ShowStep()
{
    instruction_ = step_ == 1 ? kMsgCentreOnCalBlock : kMsgZeroOnIndent;
    if (changed_)
        changed_();
    cameras_.switchCameraBack();
    jog_.start();
}

void ProbeCalibration::cmdJoystickSave_Click()
{
    CAL_CalibrateStep();
}

void ProbeCalibration::cmdCancel_Click()
{
    close();
}

void ProbeCalibration::close()
{
    if (closed_)
        return;
    closed_ = true;
    if (close_)
        close_();
    Form_Unload();
}

void ProbeCalibration::CAL_CalibrateStep()
{
    jog_.stop();
    if (step_ == 1)
        centredOnBlock();
    else if (step_ == 2)
        centredOnIndent();
}

void ProbeCalibration::centredOnBlock()
{
    cameras_.switchCameraFront();
    ProberPosition position {};
    PRB_GetPosition(position);
    p1X_ = PRB_MmToMils(position.X);
    p1Y_ = PRB_MmToMils(position.Y);
    // The needle over the block's centre, as far as the present offset is right.
    PRB_EnableProbeOffset(1);
    if (!PRB_MoveXY(PRB_MilsToMm(p1X_), PRB_MilsToMm(p1Y_))) {
        // Later moves must not keep the needle's offset, and the operator gets the camera back.
        PRB_EnableProbeOffset(0);
        cameras_.switchCameraBack();
        close();
        return;
    }
    if (gCfgRfHeadMounted != 0) {
        PRB_RFTouchZ(0);
        PRB_RFParkZ();
    } else {
        PRB_TouchZ(-1, 0, 0);
        PRB_ParkZ();
    }
    PRB_EnableProbeOffset(0);
    cameras_.switchCameraBack();
    // The camera over the block again, where the indent should be.
    PRB_MoveXY(PRB_MilsToMm(p1X_), PRB_MilsToMm(p1Y_));
    step_ = 2;
    CAL_ShowStep();
}

void ProbeCalibration::centredOnIndent()
{
    ProberPosition position {};
    PRB_GetPosition(position);
    const std::int32_t p2X = toInt32(PRB_MmToMils(position.X));
    const std::int32_t p2Y = toInt32(PRB_MmToMils(position.Y));
    const double dx = p2X - p1X_;
    const double dy = p2Y - p1Y_;
    if (calibrationPlausible(gCfgCalibrationX + dx, gCfgCalibrationY + dy)) {
        gCfgCalibrationX += dx;
        gCfgCalibrationY += dy;
        // A failed write has told the operator; the library still gets the measured offset.
        CFG_SaveGlobalSettings();
        ProberOffset offset {};
        offset.X = PRB_MilsToMm(gCfgCalibrationX);
        offset.Y = PRB_MilsToMm(gCfgCalibrationY);
        PRB_SetProbeOffset(offset);
    } else {
        showMessage(kMsgCalibrationImplausible, MsgButtons::OK, MsgIcon::Exclamation);
    }
    step_ = 0;
    close();
}

void MDI_Prober_Calibrate(const std::function<void()>& showDialog)
{
    if (!PRB_CheckSafetyCircuit())
        return;
    PRB_Home();
    if (showDialog)
        showDialog();
}

} // namespace ktv
